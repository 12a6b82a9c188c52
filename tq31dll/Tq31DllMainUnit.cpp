// The library entry point, the card table and the 13 exports.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "CardRegisterPort.h"
#include "Conversions.h"
#include "LogFrontEnds.h"
#include "LogStart.h"
#include "Speaker.h"
#include "Tq31Api.h"
#include "Tq31BitsyncClass.h"
#include "Tq31CardClass.h"
#include "Tq31Library.h"
#include "Tq38Irig.h"

Tq31LibraryState Tq31Library;

namespace {

constexpr DWORD kIrigLockWaitMs = 500;
constexpr int kLockLogLimit = 10;
const char kFakeCardMarker[] = "38as31.txt";

void LogLine(const AnsiString& text, int code) { LogInfo(text, code, false); }

AnsiString Dashes(int count) { return AnsiString(std::string(count, '-')); }
AnsiString Equals() { return AnsiString(std::string(67, '=')); }

}  // namespace

void StartTq31Cards() {
  Tq31LibraryState& lib = Tq31Library;
  for (int i = 0; i < kTq31MaxCards; ++i) {
    lib.cards[i] = nullptr;
    lib.mutexes[i].Reset();
  }
  const bool fake = GetFileAttributesA(kFakeCardMarker) != INVALID_FILE_ATTRIBUTES;
  uint32_t subsystem = kTq31Subsystem;
  if (fake) {
    SpeakerTwoTone();
    SpeakerDoubleBuzz();
    SpeakerTwoTone();
    LogLine(Equals(), 0);
    LogLine(Equals(), 0);
    LogLine("HAVE FAKE 31 USING AN TQ38..REMOVE THE FILE 38AS31.TXT FOR SHIPPING", 0);
    subsystem = kTq38Subsystem;
  }
  bool interruptProblem = false;
  uint8_t flags[kTq31MaxCards] = {};
  const int first = CountInstalledCards("TQ31", false, 0x10B5, 0x9080, subsystem, &interruptProblem, flags,
                                        kTq31MaxCards, lib.records);
  const int firstKept = first < 0 ? 0 : (first > kTq31MaxCards ? kTq31MaxCards : first);
  int second = 0;
  if (firstKept < kTq31MaxCards)
    second = CountInstalledCards("TQ31", false, 0x10B5, 0x9056, subsystem, &interruptProblem, flags + firstKept,
                                 kTq31MaxCards - firstKept, lib.records + firstKept);
  if (fake) {
    LogLine(Equals(), 0);
    LogLine(Equals(), 0);
  }
  int count = firstKept + (second < 0 ? 0 : second);
  lib.cardCount = count > kTq31MaxCards ? kTq31MaxCards : count;

  for (int i = 0; i < lib.cardCount; ++i) lib.cards[i] = new tq31cardclass(i, lib.records[i]);
  for (int i = 0; i < lib.cardCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "TQ31_CARD_%d_IO_MUTEX", i);
    lib.mutexes[i].Reset(CreateMutexA(nullptr, FALSE, name));
  }
  LogTq31CardsFound();
}

void LogTq31CardsFound() {
  const Tq31LibraryState& lib = Tq31Library;
  LogLine(Dashes(33), 0);
  LogLine("Done Counting Cards on ATTACH.  Cards Found Are:", 0);
  LogLine("  Total Tq31 Cards " + FloatToFixedText(2, 0, lib.cardCount), 0);
  for (int i = 0; i < lib.cardCount; ++i) {
    LogLine("--   Tq31 card info found for card " + FloatToFixedText(2, 0, i + 1) + " -------", i);
    const tq31bitsyncclass* channel0 = lib.cards[i] ? lib.cards[i]->channels[0] : nullptr;
    if (!channel0) {
      // Nothing came up on this card: there are no features to show.
      LogLine("  No TQ31 bitsync channel on this card", i);
      continue;
    }
    const Tq31FeatureBlock& f = channel0->features;
    LogLine("  Num TQ31 Channels Used is " + FloatToFixedText(2, 0, f.EnabledChannels), i);
    LogLine("  Max Bit Rate = " + FloatToFixedText(5, 1, f.MaxBitRate * 1e-6), i);
    LogLine("  Serial Number = " + IntToHexText(static_cast<int>(f.SerialNumber), 4, true), i);
    LogLine(AnsiString("  Dsp Ver Date = ") + f.DspDate, i);
    LogLine("  Fpga Ver = " + FloatToFixedText(9, 0, f.FpgaVersion), i);
  }
  LogLine(Dashes(33), 0);
  LogLine(Dashes(33), 0);
  LogLine("", 0);
}

void StopTq31Cards() {
  Tq31LibraryState& lib = Tq31Library;
  CardPort().sleepMs(150);
  for (int i = 0; i < lib.cardCount; ++i) {
    delete lib.cards[i];
    lib.cards[i] = nullptr;
    lib.mutexes[i].Reset();
  }
  lib.cardCount = 0;
}

namespace {

// Admits an IRIG call holding the card's mutex, or gives the refusal code.
class IrigGate {
 public:
  explicit IrigGate(int card) : card_(card) {
    Tq31LibraryState& lib = Tq31Library;
    if (!lib.opened) {
      result_ = TQ31_NOT_OPENED;
      return;
    }
    if (card < 0 || card >= lib.cardCount) {
      result_ = TQ31_BAD_CARD;
      return;
    }
    const HANDLE mutex = lib.mutexes[card].Get();
    const DWORD wait = mutex ? WaitForSingleObject(mutex, kIrigLockWaitMs) : WAIT_FAILED;
    if (wait == WAIT_OBJECT_0) {
      held_ = mutex;
      return;
    }
    // An abandoned mutex is ours now: hand it back, or the card stays locked.
    if (wait == WAIT_ABANDONED) ReleaseMutex(mutex);
    result_ = TQ31_CARD_LOCKED;
    if (lib.lockLogCounter++ < kLockLogLimit) LogLine("Tq26 Mutex is locked.", 2700 + card);
  }
  ~IrigGate() {
    if (held_) ReleaseMutex(held_);
  }
  IrigGate(const IrigGate&) = delete;
  IrigGate& operator=(const IrigGate&) = delete;

  bool Admitted() const { return held_ != nullptr; }
  int Result() const { return result_; }
  // The card's IRIG object, null when the card has no IRIG section.
  tq38irigclass* Irig() const {
    const tq31cardclass* card = Tq31Library.cards[card_];
    return card && card->irigPresent ? card->irig : nullptr;
  }

 private:
  int card_;
  int result_ = TQ31_OK;
  HANDLE held_ = nullptr;
};

constexpr bool kNoChannelArgument = false;

// The card's channel-0 object when the card index and, for the exports that
// take one, the channel pass the checks of the bit synchronizer exports.
tq31bitsyncclass* BitsyncFor(const char* exportName, int card, int channel, bool hasChannel = true) {
  const Tq31LibraryState& lib = Tq31Library;
  if (card < 0 || card >= lib.cardCount) {
    LogWithLocation(__FILE__, __LINE__, exportName, "Not enough cards for this call", card);
    return nullptr;
  }
  const tq31cardclass* object = lib.cards[card];
  if (!object) return nullptr;
  if (hasChannel && (channel < 0 || channel > 1 || !object->channels[channel])) return nullptr;
  return object->channels[0];
}

template <typename Call>
bool Guarded(Call call) {
  try {
    return call();
  } catch (...) {
    return false;
  }
}

}  // namespace

extern "C" {

int TQ31_API Tq31ApiOpen(uint8_t* reserved, int* cardCount, int channel0Present[8], int channel1Present[8]) {
  const Tq31LibraryState& lib = Tq31Library;
  if (reserved) *reserved = 0;
  if (cardCount) *cardCount = lib.cardCount;
  for (int i = 0; i < lib.cardCount; ++i) {
    const tq31cardclass* card = lib.cards[i];
    if (channel0Present) channel0Present[i] = card && card->channel0Present ? 1 : 0;
    if (channel1Present) channel1Present[i] = card && card->channel1Present ? 1 : 0;
  }
  Tq31Library.opened = true;
  return TQ31_OK;
}

void TQ31_API Tq31ApiClose() { Tq31Library.opened = false; }

int TQ31_API Tq31ApiGetIrigStatus(int card, int* status) {
  try {
    IrigGate gate(card);
    if (!gate.Admitted()) return gate.Result();
    tq38irigclass* irig = gate.Irig();
    if (!irig) return TQ31_NO_IRIG;
    int32_t value = 0;
    if (!status || !irig->GetIrigStatus(&value)) return TQ31_IRIG_STATUS_FAILED;
    *status = value;
    return TQ31_OK;
  } catch (...) {
    return TQ31_IRIG_STATUS_FAILED;
  }
}

int TQ31_API Tq31ApiGetIrigNowtime(int card, double* seconds) {
  try {
    IrigGate gate(card);
    if (!gate.Admitted()) return gate.Result();
    tq38irigclass* irig = gate.Irig();
    if (!irig) return TQ31_NO_IRIG;
    if (!seconds || !irig->GetIrigNowtime(seconds)) return TQ31_IRIG_TIME_FAILED;
    return TQ31_OK;
  } catch (...) {
    return TQ31_IRIG_TIME_FAILED;
  }
}

int TQ31_API Tq31ApiLoadIrigSetup(int card, IrigSetupRecord* setup) {
  try {
    IrigGate gate(card);
    if (!gate.Admitted()) return gate.Result();
    tq38irigclass* irig = gate.Irig();
    if (!irig) return TQ31_NO_IRIG;
    AnsiString error;
    if (!setup) error = "No IRIG set-up given";
    if (!setup || !irig->LoadIrigSetup(setup, 0, 0, &error)) {
      LogLine(error, 1);
      return TQ31_IRIG_SETUP_FAILED;
    }
    return TQ31_OK;
  } catch (...) {
    return TQ31_IRIG_SETUP_FAILED;
  }
}

bool TQ31_API ReadTq31LaFspEsnoStatus(int card, int channel, Tq31LaFspEsnoStatus* out) {
  return Guarded([&] {
    tq31bitsyncclass* bitsync = BitsyncFor("ReadTq31LaFspEsnoStatus", card, channel);
    return bitsync && out && bitsync->ReadTq31LaFspEsnoStatus(out);
  });
}

bool TQ31_API ReadTq31VoltsStatus(int card, int channel, Tq31VoltsStatus* out) {
  return Guarded([&] {
    tq31bitsyncclass* bitsync = BitsyncFor("ReadTq31VoltsStatus", card, channel);
    return bitsync && out && bitsync->ReadTq31VoltsStatus(out);
  });
}

bool TQ31_API ReadTq31CurrentSetupStatus(int card, int channel, Tq31CurrentSetupStatus* out) {
  return Guarded([&] {
    tq31bitsyncclass* bitsync = BitsyncFor("ReadTq31CurrentSetupStatus", card, channel);
    return bitsync && out && bitsync->ReadTq31CurrentSetupStatus(channel, out);
  });
}

bool TQ31_API ReadTq31RxBertStatus(int card, int channel, Tq31RxBertStatus* out) {
  return Guarded([&] {
    tq31bitsyncclass* bitsync = BitsyncFor("ReadTq31RxBertStatus", card, channel);
    return bitsync && out && bitsync->ReadTq31RxBertStatus(channel, out);
  });
}

bool TQ31_API ReadTq31ExtendedStatus(int card, int channel, Tq31ExtendedStatus* out) {
  return Guarded([&] {
    tq31bitsyncclass* bitsync = BitsyncFor("ReadTq31ExtendedStatus", card, channel);
    return bitsync && out && bitsync->ReadTq31ExtendedStatus(channel, out);
  });
}

bool TQ31_API ReadTq31GpioStatus(int card, Tq31GpioSetup* out) {
  return Guarded([&] {
    tq31bitsyncclass* bitsync = BitsyncFor("ReadTq31GpioStatus", card, 0, kNoChannelArgument);
    return bitsync && out && bitsync->ReadTq31GpioStatus(out);
  });
}

bool TQ31_API SetTq31GpioSetup(int card, const Tq31GpioSetup* setup) {
  return Guarded([&] {
    tq31bitsyncclass* bitsync = BitsyncFor("SetTq31GpioSetup", card, 0, kNoChannelArgument);
    return bitsync && setup && bitsync->SetTq31GpioSetup(setup);
  });
}

bool TQ31_API SetTq31Setup(int card, int channel, const Tq31ChannelSetup* setup) {
  return Guarded([&] {
    tq31bitsyncclass* bitsync = BitsyncFor("SetTq31Setup", card, channel);
    return bitsync && setup && bitsync->SetTq31Setup(channel, setup);
  });
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  try {
    if (reason == DLL_PROCESS_ATTACH) {
      StartErrorLog(true, "1.00", nullptr, "TQ31DLL", "\\SYSTEM\\ERLOGS\\", "TQ31DLL");
      StartTq31Cards();
    } else if (reason == DLL_PROCESS_DETACH) {
      StopTq31Cards();
      EndErrorLog(true);
    }
  } catch (...) {
  }
  return TRUE;
}
