#include "FakeTq31Library.h"

#include <cstdio>
#include <cstring>

#include "CardLibraryPath.h"
#include "LogStart.h"
#include "Tq31Globals.h"

// Null outside a FakeBindingScope; Lib() dereferences it without a check.
FakeTq31Library* FakeTq31Library::current = nullptr;

// Counts calls whose text starts with prefix: "ReadTq31VoltsStatus 0" matches both
// "ReadTq31VoltsStatus 0 0" and "ReadTq31VoltsStatus 0 1". A call shorter than the prefix never
// matches, and an empty prefix counts every call.
int FakeTq31Library::Count(const std::string& prefix) const {
  int n = 0;
  for (const std::string& call : calls)
    if (call.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

namespace {

FakeTq31Library& Lib() { return *FakeTq31Library::current; }

// Builds "name card" and appends " channel" only when a channel is given, so
// Record("SetTq31Setup", 1, 0) logs "SetTq31Setup 1 0". The entry is logged before onRead runs,
// and onRead fires only for names beginning "Read".
void Record(const char* name, int card, int channel = -1) {
  std::string call = std::string(name) + " " + std::to_string(card);
  if (channel >= 0) call += " " + std::to_string(channel);
  Lib().calls.push_back(call);
  if (Lib().onRead && call.compare(0, 4, "Read") == 0) Lib().onRead(call);
}

// Not logged; it hands back the card count and both eight-entry presence tables.
int TQ31_API Open(uint8_t*, int* count, int* present0, int* present1) {
  *count = Lib().count;
  std::memcpy(present0, Lib().present0, sizeof Lib().present0);
  std::memcpy(present1, Lib().present1, sizeof Lib().present1);
  return 0;
}
void TQ31_API Close() { Record("Tq31ApiClose", 0); }
int TQ31_API IrigStatus(int card, int* status) {
  Record("Tq31ApiGetIrigStatus", card);
  *status = Lib().irigStatus;
  return 0;
}
int TQ31_API IrigNowtime(int card, double* seconds) {
  Record("Tq31ApiGetIrigNowtime", card);
  *seconds = Lib().irigTime;
  return 0;
}
int TQ31_API LoadIrig(int card, IrigSetupRecord*) {
  Record("Tq31ApiLoadIrigSetup", card);
  return 0;
}
bool TQ31_API LaFspEsno(int card, int channel, Tq31LaFspEsnoStatus* out) {
  Record("ReadTq31LaFspEsnoStatus", card, channel);
  *out = Lib().laFspEsno;
  return true;
}
bool TQ31_API Volts(int card, int channel, Tq31VoltsStatus* out) {
  Record("ReadTq31VoltsStatus", card, channel);
  *out = Lib().volts;
  return true;
}
bool TQ31_API CurrentSetup(int card, int channel, Tq31CurrentSetupStatus* out) {
  Record("ReadTq31CurrentSetupStatus", card, channel);
  *out = Lib().readBack;
  return true;
}
bool TQ31_API RxBert(int card, int channel, Tq31RxBertStatus*) {
  Record("ReadTq31RxBertStatus", card, channel);
  return true;
}
bool TQ31_API Extended(int card, int channel, Tq31ExtendedStatus*) {
  Record("ReadTq31ExtendedStatus", card, channel);
  return true;
}
bool TQ31_API GpioStatus(int card, Tq31GpioSetup* out) {
  Record("ReadTq31GpioStatus", card);
  // A failing read is still logged, and out is left untouched.
  if (Lib().gpioReadFails) return false;
  *out = Lib().gpioState;
  return true;
}
bool TQ31_API GpioSetup(int card, const Tq31GpioSetup* setup) {
  Record("SetTq31GpioSetup", card);
  Lib().lastGpioSent = *setup;
  return true;
}
bool TQ31_API Setup(int card, int channel, const Tq31ChannelSetup* setup) {
  Record("SetTq31Setup", card, channel);
  // The set-up is kept even when setupFails makes the call report failure.
  Lib().lastSetup = *setup;
  return !Lib().setupFails;
}

}  // namespace

// The current directory and StartDirectory both point at the empty scratch folder, so the
// binding's own library load finds nothing. Any busy flag left by an earlier test is cleared. The
// fake entries are then handed over, the API is opened, and only then is the global CardBinding
// set.
FakeBindingScope::FakeBindingScope(FakeTq31Library& library) {
  FakeTq31Library::current = &library;
  SetCurrentDirectoryA(folder_.Path().c_str());
  std::snprintf(StartDirectory, sizeof StartDirectory, "%s", folder_.Path().c_str());
  for (auto& card : ChannelBusy)
    for (bool& busy : card) busy = false;
  // No library in the folder: the binding runs without one until given the fake.
  binding_ = std::make_unique<progtq31class>();
  // In binding order.
  const Tq31DllEntries fake{Open,      Close,  IrigStatus, IrigNowtime, LoadIrig,  LaFspEsno, Volts,
                            CurrentSetup, RxBert, Extended,   GpioStatus,  GpioSetup, Setup};
  binding_->UseEntries(fake);
  binding_->OpenApi();
  CardBinding = binding_.get();
}

// Runs in reverse order: CardBinding is cleared before the binding is destroyed. current is
// cleared last, so any entry the binding calls while being destroyed still finds the library.
FakeBindingScope::~FakeBindingScope() {
  CardBinding = nullptr;
  binding_.reset();
  FakeTq31Library::current = nullptr;
}
