/*
 * Installs a fake card binding for the window tests and records what it is sent. The fake exports
 * append every channel setup and IRIG load to static vectors, and static fields script the results
 * and values of the IRIG reads. InstallFakeBinding resets that state, routes beeps and message
 * boxes to recorders, points the start folder where no library is found, hands the binding the
 * fake export table, opens it and publishes it as CardBinding. RemoveFakeBinding deletes that
 * binding and restores the system beep and message box, so each install is paired with a remove.
 */
#include "FakeTq31Card.h"

#include <cstring>

#include "LogStart.h"
#include "MessageBoxSeam.h"
#include "Prog31BitsyncClass.h"
#include "ProgTq31Class.h"
#include "Speaker.h"
#include "Tq31Globals.h"

std::vector<SentSetup> FakeTq31Card::setups;
std::vector<IrigSetupRecord> FakeTq31Card::irigLoads;
bool FakeTq31Card::setupResult = true;
int FakeTq31Card::irigLoadResult = 0;
int FakeTq31Card::irigStatus = 1;
int FakeTq31Card::irigStatusResult = 0;
double FakeTq31Card::irigTime = 0;
int FakeTq31Card::irigTimeResult = 0;
std::vector<DWORD> FakeTq31Card::tones;

namespace {

// Card count that FakeOpen reports; InstallFakeBinding sets it just before OpenApi.
int g_openCount = 0;

// Every card has both channels but card 1 of three or more.
int TQ31_API FakeOpen(uint8_t*, int* count, int* present0, int* present1) {
  *count = g_openCount;
  // All eight presence slots are filled whatever the count.
  for (int card = 0; card < 8; ++card) {
    present0[card] = 1;
    present1[card] = g_openCount > 2 && card == 1 ? 0 : 1;
  }
  return 0;
}
void TQ31_API FakeClose() {}
int TQ31_API FakeIrigStatus(int, int* status) {
  // The status is written only on a zero result, so a scripted failure leaves the caller's
  // variable as it was.
  if (FakeTq31Card::irigStatusResult == 0) *status = FakeTq31Card::irigStatus;
  return FakeTq31Card::irigStatusResult;
}
int TQ31_API FakeIrigNowtime(int, double* seconds) {
  if (FakeTq31Card::irigTimeResult == 0) *seconds = FakeTq31Card::irigTime;
  return FakeTq31Card::irigTimeResult;
}
int TQ31_API FakeLoadIrig(int, IrigSetupRecord* setup) {
  FakeTq31Card::irigLoads.push_back(*setup);
  return FakeTq31Card::irigLoadResult;
}
bool TQ31_API FakeReadLa(int, int, Tq31LaFspEsnoStatus*) { return true; }
bool TQ31_API FakeReadVolts(int, int, Tq31VoltsStatus*) { return true; }
bool TQ31_API FakeReadCurrent(int, int, Tq31CurrentSetupStatus*) { return true; }
bool TQ31_API FakeReadBert(int, int, Tq31RxBertStatus*) { return true; }
bool TQ31_API FakeReadExtended(int, int, Tq31ExtendedStatus*) { return true; }
bool TQ31_API FakeReadGpio(int, Tq31GpioSetup* out) {
  std::memset(out, 0, sizeof *out);
  return true;
}
bool TQ31_API FakeSetGpio(int, const Tq31GpioSetup*) { return true; }
bool TQ31_API FakeSetSetup(int card, int channel, const Tq31ChannelSetup* setup) {
  // ChannelBusy is captured at the moment of the call, so tests can check the channel was marked
  // busy while its setup was sent.
  FakeTq31Card::setups.push_back({card, channel, *setup, ChannelBusy[card][channel]});
  return FakeTq31Card::setupResult;
}

BOOL WINAPI RecordTone(DWORD frequency, DWORD) {
  // Zero-frequency calls are not recorded, so only audible tones are counted.
  if (frequency) FakeTq31Card::tones.push_back(frequency);
  return TRUE;
}

int WINAPI NoBox(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

}  // namespace

void FakeTq31Card::Reset() {
  setups.clear();
  irigLoads.clear();
  setupResult = true;
  irigLoadResult = 0;
  irigStatus = 1;
  irigStatusResult = 0;
  irigTime = 0;
  irigTimeResult = 0;
  tones.clear();
}

int FakeTq31Card::Buzzes() {
  int count = 0;
  for (DWORD tone : tones) count += tone == 100;
  // Each buzz is two 100 Hz tones, so the count is halved with integer division, e.g. five such
  // tones count as two buzzes.
  return count / 2;
}

int FakeTq31Card::Clicks() {
  int count = 0;
  for (DWORD tone : tones) count += tone == 37;
  return count;
}

void InstallFakeBinding(int cardCount, bool simulate) {
  FakeTq31Card::Reset();
  BeepSink = RecordTone;
  ShowMessageBox = NoBox;
  // No library in this folder: the binding loads nothing and shows its box
  // (answered above); the fake's exports then take the library's place.
  std::strcpy(StartDirectory, "C:\\tq31p-window-tests-without-library");
  SetDefaultColours();
  // Clears the per-channel busy and link-analysis flags so that state left by an earlier test
  // cannot carry over.
  for (int card = 0; card < Tq31MaxCards; ++card)
    for (int channel = 0; channel < Tq31ChannelsPerCard; ++channel) {
      ChannelBusy[card][channel] = false;
      LinkAnalysisVisible[card][channel] = false;
    }
  auto* binding = new progtq31class();
  // In binding order.
  const Tq31DllEntries fake{FakeOpen,        FakeClose,        FakeIrigStatus, FakeIrigNowtime, FakeLoadIrig,
                            FakeReadLa,      FakeReadVolts,    FakeReadCurrent, FakeReadBert,   FakeReadExtended,
                            FakeReadGpio,    FakeSetGpio,      FakeSetSetup};
  binding->UseEntries(fake);
  // Without cards the binding simulates two.
  g_openCount = simulate ? 0 : cardCount;
  binding->OpenApi();
  CardBinding = binding;
  FakeTq31Card::tones.clear();  // the binding's own "FATAL ERROR" tones
}

void RemoveFakeBinding() {
  delete CardBinding;
  CardBinding = nullptr;
  BeepSink = ::Beep;
  // Restores the real system calls replaced in InstallFakeBinding.
  ShowMessageBox = MessageBoxA;
}
