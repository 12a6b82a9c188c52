/*
 * Implements the two Tq27Port back ends. LibraryPort forwards each call to its card library export
 * and reports true when the code equals TQ27ER_NONE. SimulationPort answers every call true and
 * makes its readings from MaskedRandom. Readings go into a caller's Tq27LinkAnalysisRecord, and a
 * failed library call leaves the record's field as it was. The simulation changes a reading only
 * while that card slot's bit error test is on. LibraryPort keeps a reference to the entries table
 * and the status array pointer, so both must outlive the port.
 */
#include "Tq27Ports.h"

#include <cstdlib>

#include "AnsiString.h"
#include "Conversions.h"
#include "LogFrontEnds.h"

int (*SimulationRandom)() = std::rand;

// Only the mask's set bits can appear in the result: MaskedRandom(5) gives 0, 1, 4 or 5, never 2
// or 3.
int MaskedRandom(int mask) { return SimulationRandom() & mask; }

namespace {

using LinkTextExport = decltype(&Tq27ApiGetSignalVoltage);

// The export fills an 18-byte text of 17 blanks; what it gives is converted
// to a number. An empty offset frequency reads as 0.
bool ReadLinkText(LinkTextExport export_, int card, const char* failure, bool emptyIsZero, double& value) {
  // The buffer is 17 blanks plus a terminator, so an export that writes nothing leaves a text that
  // trims to empty.
  char text[18];
  for (int i = 0; i < 17; ++i) text[i] = ' ';
  text[17] = '\0';
  // A failed export returns false without logging, and value keeps what it held.
  if (export_(card, text) != TQ27ER_NONE) return false;
  AnsiString reading = AnsiString(text).Trim();
  // Only the offset frequency passes emptyIsZero, so its blank reading converts to 0. For the
  // other readings an empty text falls through to the failure log below.
  if (emptyIsZero && reading.IsEmpty()) reading = "0.0e0";
  double converted = 0;
  // An empty text, or one TextToDouble rejects, is logged with the caller's message and leaves
  // value untouched.
  if (reading.IsEmpty() || !TextToDouble(reading, converted)) {
    WriteErrorLog(failure, 0);
    return false;
  }
  value = converted;
  return true;
}

// Flags the library gives as characters, kept only when the call succeeded.
template <int N>
bool KeepFlags(bool ok, const char (&from)[N], uint8_t (&to)[N]) {
  // The template ties both arrays to one length N. Each char is copied as a byte, so a char of -1
  // becomes 255.
  if (ok)
    for (int i = 0; i < N; ++i) to[i] = static_cast<uint8_t>(from[i]);
  return ok;
}

// A count the library gives as a signed number, kept only when the call
// succeeded.
bool KeepCount(bool ok, int32_t count, uint32_t& to) {
  // A negative count turns into a large unsigned value; for example -1 becomes 4294967295.
  if (ok) to = static_cast<uint32_t>(count);
  return ok;
}

class LibraryPort final : public Tq27Port {
 public:
  // lastStatus is indexed by card in GetBitsyncStatus, so it needs an entry for every card index
  // asked about.
  LibraryPort(const Tq27DllEntries& entries, int32_t* lastStatus) : e_(entries), lastStatus_(lastStatus) {}

  bool GetIrigStatus(int card, int& status) override {
    int32_t value = 0;
    const bool ok = e_.pTq27ApiGetIrigStatus(card, &value) == TQ27ER_NONE;
    status = value;  // 0 after a failed read, never a stale value
    return ok;
  }
  bool GetIrigNowtime(int card, double& seconds) override {
    double value = 0;
    const bool ok = e_.pTq27ApiGetIrigNowtime(card, &value) == TQ27ER_NONE;
    seconds = ok ? value : 0.0;
    return ok;
  }
  bool LoadIrigSetup(int card, const IrigSetupRecord* setup) override {
    // The export takes a non-const record but only reads it.
    return e_.pTq27ApiLoadIrigSetup(card, const_cast<IrigSetupRecord*>(setup)) == TQ27ER_NONE;
  }
  // A call that leaves the value alone keeps the previous status.
  bool GetBitsyncStatus(int card, int& status) override {
    status = 0;
    // value starts at the card's previous status, so an export that returns without writing it
    // reports that status again. The result is stored back even when the call failed.
    int32_t value = lastStatus_[card];
    const bool ok = e_.pTq27ApiGetBitsyncStatus(card, &value) == TQ27ER_NONE;
    status = value;
    lastStatus_[card] = value;
    return ok;
  }
  bool LoadBitsyncSetup(int card, Tq27BitsyncSetup* setup, int32_t* result) override {
    // The raw library code goes back through result when that pointer is non-null. The return only
    // says whether it was TQ27ER_NONE.
    const int32_t code = e_.pTq27ApiLoadBitsyncSetup(card, setup);
    if (result) *result = code;
    return code == TQ27ER_NONE;
  }
  bool SetBitsyncQuickReactMode(int card, uint8_t mode) override {
    return e_.pTq27ApiSetBitsyncQuickReactMode(card, mode) == TQ27ER_NONE;
  }
  bool GetBitsyncOptions(int card, uint8_t pair[2]) override {
    return e_.pTq27ApiGetBitsyncOptions(card, &pair[0], &pair[1]) == TQ27ER_NONE;
  }
  bool GetBitsyncProgrammedBitRate(int card, Tq27LinkAnalysisRecord* record) override {
    // The export writes straight into the record's ProgrammedBitRate, without the local copy the
    // other readings go through.
    return e_.pTq27ApiGetBitsyncProgrammedBitRate(card, &record->ProgrammedBitRate) == TQ27ER_NONE;
  }
  bool GetBitSyncOperationalStatus(int card, Tq27LinkAnalysisRecord* record) override {
    // The four flags land in a zeroed local array first, so the record changes only when the
    // export succeeded.
    char s[4] = {};
    return KeepFlags(e_.pTq27ApiGetBitSyncOperationalStatus(card, &s[0], &s[1], &s[2], &s[3]) == TQ27ER_NONE, s,
                     record->BitsyncStatusFlags);
  }
  bool GetBIT(int card, Tq27LinkAnalysisRecord* record) override {
    // The five BIT bytes are handled like the status flags: copied into the record only after a
    // successful call.
    char b[5] = {};
    return KeepFlags(e_.pTq27ApiGetBIT(card, &b[0], &b[1], &b[2], &b[3], &b[4]) == TQ27ER_NONE, b, record->BitBytes);
  }
  bool GetLinkAnalysisBitCount(int card, Tq27LinkAnalysisRecord* record) override {
    // The count is read into a local, so a failed call leaves the record's BitCount as it was.
    int32_t count = 0;
    return KeepCount(e_.pTq27ApiGetLinkAnalysisBitCount(card, &count) == TQ27ER_NONE, count, record->BitCount);
  }
  bool GetLinkAnalysisErrorCount(int card, Tq27LinkAnalysisRecord* record) override {
    int32_t count = 0;
    return KeepCount(e_.pTq27ApiGetLinkAnalysisErrorCount(card, &count) == TQ27ER_NONE, count, record->ErrorCount);
  }
  bool GetGetOffsetFrequency(int card, Tq27LinkAnalysisRecord* record) override {
    // This is the one reading where a blank text means 0 rather than a failure.
    return ReadLinkText(e_.pTq27ApiGetGetOffsetFrequency, card, "progtq27unit.GetGetOffsetFrequency  failed", true,
                        record->OffsetFrequency);
  }
  bool GetSignalVoltage(int card, Tq27LinkAnalysisRecord* record) override {
    return ReadLinkText(e_.pTq27ApiGetSignalVoltage, card, "progtq27unit.GetSignalVoltage  failed", false,
                        record->SignalVoltage);
  }
  bool GetEstimatedEsNo(int card, Tq27LinkAnalysisRecord* record) override {
    return ReadLinkText(e_.pTq27ApiGetEstimatedEsNo, card, "progtq27unit.GetEstimatedEsNo  failed", false,
                        record->EsNo);
  }
  bool GetLinkAnalysisOperationalStatus(int card, Tq27LinkAnalysisRecord* record) override {
    char s[3] = {};
    return KeepFlags(e_.pTq27ApiGetLinkAnalysisOperationalStatus(card, &s[0], &s[1], &s[2]) == TQ27ER_NONE, s,
                     record->LinkStatusFlags);
  }

 private:
  const Tq27DllEntries& e_;
  int32_t* lastStatus_;
};

// The IRIG section runs on the PC's clock, the bit synchronizer locks most
// of the time, set-ups are taken without a card, and the link readings
// change at every read while the card's bit error test is on (else they keep
// their values).
class SimulationPort final : public SimulatedIrig<Tq27Port> {
 public:
  // BerTesting indexes slots by card without a check, so slots must hold an entry for every card
  // asked about.
  explicit SimulationPort(const Tq27CardSlot* slots) : slots_(slots) {}

  bool GetBitsyncStatus(int, int& status) override {
    // MaskedRandom(50) yields 0, 2, 16, 18, 32, 34, 48 or 50. Six of those eight exceed 10, so
    // with even random bits the status is 2 about three times in four.
    status = MaskedRandom(50) > 10 ? 2 : 1;  // LOCK, now and then SEARCH
    return true;
  }
  // These calls succeed without touching their arguments, so the option pair, the programmed bit
  // rate and both counts keep whatever the caller held.
  bool LoadBitsyncSetup(int, Tq27BitsyncSetup*, int32_t*) override { return true; }
  bool SetBitsyncQuickReactMode(int, uint8_t) override { return true; }
  bool GetBitsyncOptions(int, uint8_t[2]) override { return true; }
  bool GetBitsyncProgrammedBitRate(int, Tq27LinkAnalysisRecord*) override { return true; }
  bool GetLinkAnalysisBitCount(int, Tq27LinkAnalysisRecord*) override { return true; }
  bool GetLinkAnalysisErrorCount(int, Tq27LinkAnalysisRecord*) override { return true; }
  bool GetBitSyncOperationalStatus(int card, Tq27LinkAnalysisRecord* record) override {
    if (BerTesting(card))
      for (uint8_t& flag : record->BitsyncStatusFlags) flag = MaskedRandom(50) > 25;
    return true;
  }
  bool GetBIT(int card, Tq27LinkAnalysisRecord* record) override {
    if (BerTesting(card)) {
      uint8_t* bytes = record->BitBytes;
      // Each byte ORs a random 0..255 with a fixed mask, so that mask's bits are always set, and
      // byte 2 is always 0xFF.
      bytes[0] = static_cast<uint8_t>(MaskedRandom(255) | 0x22);
      bytes[1] = static_cast<uint8_t>(MaskedRandom(255) | 0xE1);
      bytes[2] = 0xFF;
      bytes[3] = static_cast<uint8_t>(MaskedRandom(255) | 0xA1);
      bytes[4] = static_cast<uint8_t>(MaskedRandom(255) | 0xC0);
    }
    return true;
  }
  bool GetGetOffsetFrequency(int card, Tq27LinkAnalysisRecord* record) override {
    // With mask 5 the offset frequency is 200000, 200001, 200004 or 200005.
    if (BerTesting(card)) record->OffsetFrequency = 200000 + MaskedRandom(5);
    return true;
  }
  bool GetSignalVoltage(int card, Tq27LinkAnalysisRecord* record) override {
    // The voltage takes one of 0, 1, 4 or 5.
    if (BerTesting(card)) record->SignalVoltage = MaskedRandom(5);
    return true;
  }
  bool GetEstimatedEsNo(int card, Tq27LinkAnalysisRecord* record) override {
    // Mask 25 gives an EsNo of 0, 1, 8, 9, 16, 17, 24 or 25.
    if (BerTesting(card)) record->EsNo = MaskedRandom(25);
    return true;
  }
  bool GetLinkAnalysisOperationalStatus(int card, Tq27LinkAnalysisRecord* record) override {
    if (BerTesting(card))
      for (uint8_t& flag : record->LinkStatusFlags) flag = MaskedRandom(50) > 25;
    return true;
  }

 private:
  // The slot's set-up is read at each call, so switching its bit error test changes the simulated
  // readings from the next read on.
  bool BerTesting(int card) const { return slots_[card].Setup.BerTestingEnabled != 0; }

  const Tq27CardSlot* slots_;
};

}  // namespace

std::unique_ptr<Tq27Port> MakeTq27LibraryPort(const Tq27DllEntries& entries, int32_t* lastStatus) {
  return std::make_unique<LibraryPort>(entries, lastStatus);
}

std::unique_ptr<Tq27Port> MakeTq27SimulationPort(const Tq27CardSlot* slots) {
  return std::make_unique<SimulationPort>(slots);
}
