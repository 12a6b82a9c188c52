// The 13 exports. The IRIG exports pass the IRIG gate; the bit synchronizer
// exports check the card and channel and hold the card's mutex for their one
// exchange. No exception leaves an export.
#include <windows.h>

#include <memory>

#include "CardLock.h"
#include "ExportGuard.h"
#include "LogFrontEnds.h"
#include "Tq31Api.h"
#include "Tq31BitsyncClass.h"
#include "Tq31CardClass.h"
#include "Tq31Library.h"
#include "Tq38Irig.h"

namespace {

// Admits an IRIG call holding the card's mutex, or gives the refusal code.
class IrigGate {
 public:
  // The checks run in a fixed order (library opened, then card index, then mutex), and the first
  // one that fails sets the code that Result returns.
  explicit IrigGate(int card) : card_(card) {
    CardTable<tq31cardclass>& lib = Tq31Library;
    if (!lib.opened) {
      result_ = TQ31_NOT_OPENED;
      return;
    }
    if (!lib.Has(card)) {
      result_ = TQ31_BAD_CARD;
      return;
    }
    // The lock lives as long as the gate, so the card's mutex stays held until the export's lambda
    // returns.
    lock_ = std::make_unique<CardLock>(lib.mutexes[card], kIrigLockWaitMs, card, &lib.lockFailures);
    if (!lock_->Held()) result_ = TQ31_CARD_LOCKED;
  }
  IrigGate(const IrigGate&) = delete;
  IrigGate& operator=(const IrigGate&) = delete;

  // A refused gate may have no lock object at all, which is why the pointer is tested before Held.
  bool Admitted() const { return lock_ && lock_->Held(); }
  int Result() const { return result_; }
  // The card's IRIG object, null when the card has no IRIG section.
  tq38irigclass* Irig() const {
    // This is reached only after Admitted, so card_ has already passed Has.
    const tq31cardclass* card = Tq31Library.cards[card_];
    return card && card->irigPresent ? card->irig : nullptr;
  }

 private:
  int card_;
  int result_ = TQ31_OK;
  std::unique_ptr<CardLock> lock_;
};

// Names the false argument at the calls from card-wide exports, which skip the channel check.
constexpr bool kNoChannelArgument = false;

// The card's channel-0 object when the card index and, for the exports that
// take one, the channel pass the checks of the bit synchronizer exports.
tq31bitsyncclass* BitsyncFor(const char* exportName, int card, int channel, bool hasChannel = true) {
  // Unlike IrigGate, this path does not read the opened flag.
  const CardTable<tq31cardclass>& lib = Tq31Library;
  if (!lib.Has(card)) {
    LogWithLocation(__FILE__, __LINE__, exportName, "Not enough cards for this call", card);
    return nullptr;
  }
  const tq31cardclass* object = lib.cards[card];
  if (!object) return nullptr;
  // The channel must be 0 or 1 and its object must exist. The channel-0 object is still the one
  // returned, and exports that need the channel number pass it to the method themselves.
  if (hasChannel && (channel < 0 || channel > 1 || !object->channels[channel])) return nullptr;
  return object->channels[0];
}

// Runs one exchange of a bit synchronizer export under the card's mutex: two
// threads (or processes) must never interleave their frames in the card's one
// FIFO. The wait outlasts any exchange that another caller can be running.
template <typename Exchange>
bool Exchanged(const char* exportName, int card, int channel, bool hasChannel, Exchange exchange) {
  // False goes where the IRIG exports pass their own failure code.
  return GuardExport(exportName, card, false, [&] {
    tq31bitsyncclass* bitsync = BitsyncFor(exportName, card, channel, hasChannel);
    if (!bitsync) return false;
    CardTable<tq31cardclass>& lib = Tq31Library;
    // The mutex is taken only after the card checks pass, and it is released when the lambda
    // returns.
    CardLock lock(lib.mutexes[card], kBitsyncLockWaitMs, card, &lib.lockFailures);
    // The exchange runs only while the mutex is held; otherwise the export returns false without
    // touching the card.
    return lock.Held() && exchange(bitsync);
  });
}

}  // namespace

extern "C" {

// Null output pointers are skipped. A card slot with no object reports both channels as 0. The
// call succeeds even when no cards were found.
int TQ31_API Tq31ApiOpen(uint8_t* reserved, int* cardCount, int channel0Present[8], int channel1Present[8]) {
  const CardTable<tq31cardclass>& lib = Tq31Library;
  if (reserved) *reserved = 0;
  if (cardCount) *cardCount = lib.count;
  for (int i = 0; i < lib.count; ++i) {
    const tq31cardclass* card = lib.cards[i];
    if (channel0Present) channel0Present[i] = card && card->channel0Present ? 1 : 0;
    if (channel1Present) channel1Present[i] = card && card->channel1Present ? 1 : 0;
  }
  // Only IrigGate reads this flag in this file, so it admits the IRIG exports.
  Tq31Library.opened = 1;
  return TQ31_OK;
}

// Only the flag is cleared; the cards stay open until the library unloads.
void TQ31_API Tq31ApiClose() { Tq31Library.opened = 0; }

int TQ31_API Tq31ApiGetIrigStatus(int card, int* status) {
  return GuardExport("Tq31ApiGetIrigStatus", card, static_cast<int>(TQ31_IRIG_STATUS_FAILED), [&]() -> int {
    IrigGate gate(card);
    if (!gate.Admitted()) return gate.Result();
    tq38irigclass* irig = gate.Irig();
    if (!irig) return TQ31_NO_IRIG;
    // Reading into a local means the caller's status is written only on success.
    int32_t value = 0;
    if (!status || !irig->GetIrigStatus(&value)) return TQ31_IRIG_STATUS_FAILED;
    *status = value;
    return TQ31_OK;
  });
}

int TQ31_API Tq31ApiGetIrigNowtime(int card, double* seconds) {
  return GuardExport("Tq31ApiGetIrigNowtime", card, static_cast<int>(TQ31_IRIG_TIME_FAILED), [&]() -> int {
    IrigGate gate(card);
    if (!gate.Admitted()) return gate.Result();
    tq38irigclass* irig = gate.Irig();
    if (!irig) return TQ31_NO_IRIG;
    if (!seconds || !irig->GetIrigNowtime(seconds)) return TQ31_IRIG_TIME_FAILED;
    return TQ31_OK;
  });
}

int TQ31_API Tq31ApiLoadIrigSetup(int card, IrigSetupRecord* setup) {
  return GuardExport("Tq31ApiLoadIrigSetup", card, static_cast<int>(TQ31_IRIG_SETUP_FAILED), [&]() -> int {
    IrigGate gate(card);
    if (!gate.Admitted()) return gate.Result();
    tq38irigclass* irig = gate.Irig();
    if (!irig) return TQ31_NO_IRIG;
    AnsiString error;
    // Presets the message because LoadIrigSetup, which would fill it in, never runs when setup is
    // null.
    if (!setup) error = "No IRIG set-up given";
    if (!setup || !irig->LoadIrigSetup(setup, 0, 0, &error)) {
      LogInfo(error, 1, false);
      return TQ31_IRIG_SETUP_FAILED;
    }
    return TQ31_OK;
  });
}

// A null out pointer still passes the checks and takes the mutex, then returns false without an
// exchange.
bool TQ31_API ReadTq31LaFspEsnoStatus(int card, int channel, Tq31LaFspEsnoStatus* out) {
  return Exchanged("ReadTq31LaFspEsnoStatus", card, channel, true,
                   [&](tq31bitsyncclass* b) { return out && b->ReadTq31LaFspEsnoStatus(out); });
}

bool TQ31_API ReadTq31VoltsStatus(int card, int channel, Tq31VoltsStatus* out) {
  return Exchanged("ReadTq31VoltsStatus", card, channel, true,
                   [&](tq31bitsyncclass* b) { return out && b->ReadTq31VoltsStatus(out); });
}

// Here the channel is both checked by BitsyncFor and handed to the channel-0 object's method.
bool TQ31_API ReadTq31CurrentSetupStatus(int card, int channel, Tq31CurrentSetupStatus* out) {
  return Exchanged("ReadTq31CurrentSetupStatus", card, channel, true,
                   [&](tq31bitsyncclass* b) { return out && b->ReadTq31CurrentSetupStatus(channel, out); });
}

bool TQ31_API ReadTq31RxBertStatus(int card, int channel, Tq31RxBertStatus* out) {
  return Exchanged("ReadTq31RxBertStatus", card, channel, true,
                   [&](tq31bitsyncclass* b) { return out && b->ReadTq31RxBertStatus(channel, out); });
}

bool TQ31_API ReadTq31ExtendedStatus(int card, int channel, Tq31ExtendedStatus* out) {
  return Exchanged("ReadTq31ExtendedStatus", card, channel, true,
                   [&](tq31bitsyncclass* b) { return out && b->ReadTq31ExtendedStatus(channel, out); });
}

// This card-wide call needs only the card and its channel-0 object to exist.
bool TQ31_API ReadTq31GpioStatus(int card, Tq31GpioSetup* out) {
  return Exchanged("ReadTq31GpioStatus", card, 0, kNoChannelArgument,
                   [&](tq31bitsyncclass* b) { return out && b->ReadTq31GpioStatus(out); });
}

bool TQ31_API SetTq31GpioSetup(int card, const Tq31GpioSetup* setup) {
  return Exchanged("SetTq31GpioSetup", card, 0, kNoChannelArgument,
                   [&](tq31bitsyncclass* b) { return setup && b->SetTq31GpioSetup(setup); });
}

bool TQ31_API SetTq31Setup(int card, int channel, const Tq31ChannelSetup* setup) {
  return Exchanged("SetTq31Setup", card, channel, true,
                   [&](tq31bitsyncclass* b) { return setup && b->SetTq31Setup(channel, setup); });
}

}  // extern "C"

