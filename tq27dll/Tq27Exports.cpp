// The 27 exports. Every one but Open and Close runs behind the card lock;
// no exception leaves an export.
#include <algorithm>
#include <cstring>
#include <memory>

#include "CardLock.h"
#include "ExportGuard.h"
#include "LogFrontEnds.h"
#include "Tq27Api.h"
#include "Tq27Card.h"
#include "Tq27Library.h"

namespace {

// Irig requires the IRIG object, Bitsync the bit synchronizer, and NewerBitsync the bit
// synchronizer plus newerCard.
enum class Needs { Irig, Bitsync, NewerBitsync };

// Runs body under the card lock after the checks the export needs; body
// returns true on success, else the export answers failureCode.
// A missing output pointer is the export's own failure, checked after the
// guard so that a call before Open still answers 2.
template <typename Body>
int32_t Guarded(const char* exportName, int32_t card, Needs needs, int32_t failureCode,
                bool outputsGiven, Body body) {
  int32_t code = TQ27ER_NONE;
  std::unique_ptr<CardLock> lock;
  // On a failure of the opened flag, the card index or the lock, the export returns that code and
  // the body never runs. The unique_ptr holds the lock until Guarded returns, so the mutex is let
  // go on every return path.
  if (!CheckAndLockCard(card, &code, &lock)) return code;
  return GuardExport(exportName, card, failureCode, [&]() -> int32_t {
    tq27cardclass* c = Tq27Cards[card];
    // The checks run in order. For Needs::Irig a missing IRIG gives TQ27ER_NOIRIG. Any other need
    // first requires the bit synchronizer (TQ27ER_NOBITSYNC), a null card included. Only then does
    // NewerBitsync test newerCard, so an older card with a bitsync answers TQ27ER_NOTNEWERCARD.
    if (needs == Needs::Irig && !(c && c->hasIrig && c->irig)) return TQ27ER_NOIRIG;
    if (needs != Needs::Irig && !(c && c->hasBitsync && c->bitsync)) return TQ27ER_NOBITSYNC;
    if (needs == Needs::NewerBitsync && !c->newerCard) return TQ27ER_NOTNEWERCARD;
    // The && short-circuits: with a missing output pointer the body is never called, nothing is
    // written through null, and the export answers failureCode.
    return outputsGiven && body(*c) ? TQ27ER_NONE : failureCode;
  });
}

// Copies a reading's text, with its zero, into the caller's 18-byte buffer.
void CopyText(const AnsiString& text, char* out) {
  constexpr size_t kCallerBuffer = 18;
  // The length is capped at 17, so the terminating zero lands at out[17] at most. A 25-character
  // reading copies 17 characters; a 5-character one copies 5 plus the zero.
  const size_t length = std::min(static_cast<size_t>(text.Length()), kCallerBuffer - 1);
  std::memcpy(out, text.c_str(), length);
  out[length] = '\0';
}

}  // namespace

extern "C" {

int32_t TQ27_CALL Tq27ApiOpen(uint8_t* reserved, int32_t* cardCount, int32_t bitsyncOpened[8],
                              int32_t secondFlag[8]) {
  // Open takes no card lock and skips CheckAndLockCard. Each output pointer may be null and is
  // then skipped.
  if (reserved) *reserved = 0;
  if (cardCount) *cardCount = Tq27CardCount;
  // Only entries 0..Tq27CardCount-1 are written; an entry whose card object is null reports 0.
  for (int i = 0; i < Tq27CardCount; ++i) {
    const tq27cardclass* card = Tq27Cards[i];
    if (bitsyncOpened) bitsyncOpened[i] = card ? card->bitsyncOpened : 0;
    if (secondFlag) secondFlag[i] = card ? card->secondFlag : 0;
  }
  // The guarded exports pass their first check only once this flag is set.
  Tq27ApiOpened = 1;
  return TQ27ER_NONE;
}

// Close only clears the flag. The cards stay open, and guarded calls answer TQ27ER_NOTOPENED until
// Open runs again.
void TQ27_CALL Tq27ApiClose() { Tq27ApiOpened = 0; }

int32_t TQ27_CALL Tq27ApiGetIrigStatus(int32_t card, int32_t* status) {
  return Guarded("Tq27ApiGetIrigStatus", card, Needs::Irig, TQ27ER_IRIGSTATUS, status != nullptr,
                 [&](tq27cardclass& c) { return c.irig->GetIrigStatus(status); });
}

int32_t TQ27_CALL Tq27ApiGetIrigNowtime(int32_t card, double* seconds) {
  // A time that was not read comes back as 0, never as the caller's old value.
  return Guarded("Tq27ApiGetIrigNowtime", card, Needs::Irig, TQ27ER_IRIGTIME, seconds != nullptr,
                 [&](tq27cardclass& c) { return c.irig->GetIrigNowtime(seconds); });
}

int32_t TQ27_CALL Tq27ApiLoadIrigSetup(int32_t card, IrigSetupRecord* setup) {
  return Guarded("Tq27ApiLoadIrigSetup", card, Needs::Irig, TQ27ER_IRIGSETUP, setup != nullptr,
                 [&](tq27cardclass& c) {
                   AnsiString error;
                   // IRIG track 0 and generator track 0 are passed. On failure the card's error
                   // text is logged under code 1 and the export answers TQ27ER_IRIGSETUP.
                   if (c.irig->LoadIrigSetup(setup, 0, 0, &error)) return true;
                   LogInfo(error, 1, false);
                   return false;
                 });
}

int32_t TQ27_CALL Tq27ApiGetBitsyncStatus(int32_t card, int32_t* status) {
  return Guarded("Tq27ApiGetBitsyncStatus", card, Needs::Bitsync, TQ27ER_BITSYNCSTATUS,
                 status != nullptr, [&](tq27cardclass& c) { return c.GetBitsyncStatus(status); });
}

// Needs only a bit synchronizer, not a newer card; older cards report 3 input sources and newer
// ones 12.
int32_t TQ27_CALL Tq27ApiGetBitsyncMaxInputSource(int32_t card, int32_t* maxSource) {
  return Guarded("Tq27ApiGetBitsyncMaxInputSource", card, Needs::Bitsync, TQ27ER_NOBITSYNC,
                 maxSource != nullptr, [&](tq27cardclass& c) {
                   *maxSource = c.newerCard ? 12 : 3;
                   return true;
                 });
}

int32_t TQ27_CALL Tq27ApiLoadBitsyncSetup(int32_t card, Tq27BitsyncSetup* setup) {
  return Guarded("Tq27ApiLoadBitsyncSetup", card, Needs::Bitsync, TQ27ER_BITSYNCSETUP,
                 setup != nullptr, [&](tq27cardclass& c) {
                   // The text is preset, so a failure that leaves it alone still logs a readable
                   // line. It is logged under code 2700 plus the card index, e.g. 2703 for card 3.
                   AnsiString error = "LoadBitsyncSetup: TQ27ER_BITSYNCSETUP";
                   if (c.LoadBitsyncSetup(setup, &error)) return true;
                   LogInfo(error, 2700 + card, false);
                   return false;
                 });
}

int32_t TQ27_CALL Tq27ApiGetBitsyncOptions(int32_t card, uint8_t* option20Mbit,
                                           uint8_t* optionBert) {
  return Guarded("Tq27ApiGetBitsyncOptions", card, Needs::NewerBitsync, TQ27ER_CONFIGURATION,
                 option20Mbit != nullptr && optionBert != nullptr, [&](tq27cardclass& c) {
                   int32_t version = 0, revision = 0;
                   // The configuration read fills all four values. This export drops version and
                   // revision, and Tq27ApiGetBitsyncFirmware drops the two option bytes. The
                   // options are written even on a failed read, so the caller gets the defaults
                   // together with TQ27ER_CONFIGURATION.
                   return c.GetBitsyncConfig(option20Mbit, optionBert, &version, &revision);
                 });
}

int32_t TQ27_CALL Tq27ApiGetBitsyncFirmware(int32_t card, int32_t* firmwareVersion,
                                            int32_t* firmwareRevision) {
  return Guarded("Tq27ApiGetBitsyncFirmware", card, Needs::NewerBitsync, TQ27ER_CONFIGURATION,
                 firmwareVersion != nullptr && firmwareRevision != nullptr, [&](tq27cardclass& c) {
                   uint8_t option20Mbit = 0, optionBert = 0;
                   return c.GetBitsyncConfig(&option20Mbit, &optionBert, firmwareVersion,
                                             firmwareRevision);
                 });
}

int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedBitRate(int32_t card, int32_t* bitRate) {
  return Guarded("Tq27ApiGetBitsyncProgrammedBitRate", card, Needs::NewerBitsync, TQ27ER_BITRATE,
                 bitRate != nullptr,
                 [&](tq27cardclass& c) { return c.GetProgrammedBitRate(bitRate); });
}

int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedInputCode(int32_t card, int32_t* inputCode) {
  return Guarded("Tq27ApiGetBitsyncProgrammedInputCode", card, Needs::NewerBitsync,
                 TQ27ER_INPUTCODE, inputCode != nullptr,
                 [&](tq27cardclass& c) { return c.GetProgrammedInputCode(inputCode); });
}

int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedOutputCode(int32_t card, int32_t* outputCode) {
  return Guarded("Tq27ApiGetBitsyncProgrammedOutputCode", card, Needs::NewerBitsync,
                 TQ27ER_OUTPUTCODE, outputCode != nullptr,
                 [&](tq27cardclass& c) { return c.GetProgrammedOutputCode(outputCode); });
}

int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedLoopBw(int32_t card, uint8_t* loopBandwidth) {
  return Guarded("Tq27ApiGetBitsyncProgrammedLoopBw", card, Needs::NewerBitsync, TQ27ER_LOOPBW,
                 loopBandwidth != nullptr,
                 [&](tq27cardclass& c) { return c.GetProgrammedLoopBw(loopBandwidth); });
}

int32_t TQ27_CALL Tq27ApiGetBitSyncOperationalStatus(int32_t card, char* s1, char* s2, char* s3,
                                                     char* s4) {
  return Guarded(
      "Tq27ApiGetBitSyncOperationalStatus", card, Needs::NewerBitsync, TQ27ER_OPERATIONALSTATUS,
      s1 != nullptr && s2 != nullptr && s3 != nullptr && s4 != nullptr, [&](tq27cardclass& c) {
        // The card method fills eight flags. Only the first four reach the caller; the rest land
        // in scratch bytes. With enable code 0xE0 off, s1..s4 stay untouched and the export still
        // answers success.
        char scratch[4] = {};
        return c.GetOperationalStatus(s1, s2, s3, s4, &scratch[0], &scratch[1], &scratch[2],
                                      &scratch[3]);
      });
}

int32_t TQ27_CALL Tq27ApiGetBIT(int32_t card, char* b1, char* b2, char* b3, char* b4, char* b5) {
  return Guarded("Tq27ApiGetBIT", card, Needs::NewerBitsync, TQ27ER_BIT,
                 b1 != nullptr && b2 != nullptr && b3 != nullptr && b4 != nullptr && b5 != nullptr,
                 [&](tq27cardclass& c) { return c.GetBIT(b1, b2, b3, b4, b5); });
}

int32_t TQ27_CALL Tq27ApiGetLinkAnalysisBitCount(int32_t card, int32_t* bitCount) {
  return Guarded("Tq27ApiGetLinkAnalysisBitCount", card, Needs::NewerBitsync, TQ27ER_LABITCOUNT,
                 bitCount != nullptr,
                 [&](tq27cardclass& c) { return c.GetLinkAnalysisBitCount(bitCount); });
}

int32_t TQ27_CALL Tq27ApiGetLinkAnalysisErrorCount(int32_t card, int32_t* errorCount) {
  return Guarded("Tq27ApiGetLinkAnalysisErrorCount", card, Needs::NewerBitsync, TQ27ER_LAERRORCOUNT,
                 errorCount != nullptr,
                 [&](tq27cardclass& c) { return c.GetLinkAnalysisErrorCount(errorCount); });
}

int32_t TQ27_CALL Tq27ApiGetLinkAnalysisOperationalStatus(int32_t card, char* s1, char* s2,
                                                          char* s3) {
  return Guarded("Tq27ApiGetLinkAnalysisOperationalStatus", card, Needs::NewerBitsync,
                 TQ27ER_LAOPERATIONALSTATUS, s1 != nullptr && s2 != nullptr && s3 != nullptr,
                 [&](tq27cardclass& c) { return c.GetLinkAnalysisOperationalStatus(s1, s2, s3); });
}

int32_t TQ27_CALL Tq27ApiGetGetOffsetFrequency(int32_t card, char* text) {
  return Guarded("Tq27ApiGetGetOffsetFrequency", card, Needs::NewerBitsync, TQ27ER_OFFSETFREQUENCY,
                 text != nullptr, [&](tq27cardclass& c) {
                   // Each text reading is taken into a local string and copied only on success, so
                   // on failure the caller's buffer keeps its old content.
                   AnsiString value;
                   if (!c.GetOffsetFrequency(&value)) return false;
                   CopyText(value, text);
                   return true;
                 });
}

int32_t TQ27_CALL Tq27ApiGetSignalVoltage(int32_t card, char* text) {
  return Guarded("Tq27ApiGetSignalVoltage", card, Needs::NewerBitsync, TQ27ER_SIGNALVOLTAGE,
                 text != nullptr, [&](tq27cardclass& c) {
                   AnsiString value;
                   if (!c.GetSignalVoltage(&value)) return false;
                   CopyText(value, text);
                   return true;
                 });
}

int32_t TQ27_CALL Tq27ApiGetEstimatedEsNo(int32_t card, char* text) {
  return Guarded("Tq27ApiGetEstimatedEsNo", card, Needs::NewerBitsync, TQ27ER_ESNO, text != nullptr,
                 [&](tq27cardclass& c) {
                   AnsiString value;
                   if (!c.GetEstimatedEsNo(&value)) return false;
                   CopyText(value, text);
                   return true;
                 });
}

int32_t TQ27_CALL Tq27ApiSetBitsyncQuickReactMode(int32_t card, int32_t mode) {
  return Guarded("Tq27ApiSetBitsyncQuickReactMode", card, Needs::NewerBitsync, TQ27ER_QUICKREACT,
                 true, [&](tq27cardclass& c) {
                   AnsiString error;
                   return c.SetQuickReactMode(mode, &error);
                 });
}

int32_t TQ27_CALL Tq27ApiGetBsEnableFspOption(int32_t card, uint8_t* fspOption) {
  // Zeroed before the guard, so the byte reads 0 even when the call fails before the body, e.g.
  // before Open (code 2) or on an older card.
  if (fspOption) *fspOption = 0;
  return Guarded("Tq27ApiGetBsEnableFspOption", card, Needs::NewerBitsync, TQ27ER_NOBITSYNC,
                 fspOption != nullptr, [&](tq27cardclass& c) {
                   bool option = false;
                   const bool ok = c.bitsync->GetBsEnableFspOption(&option);
                   *fspOption = option ? 1 : 0;
                   return ok;
                 });
}

int32_t TQ27_CALL Tq27ApiEnableBsFspSigQualMode(int32_t card, int32_t a, int32_t b, int32_t c,
                                                int32_t d, int32_t e) {
  return Guarded("Tq27ApiEnableBsFspSigQualMode", card, Needs::NewerBitsync, TQ27ER_NOBITSYNC, true,
                 [&](tq27cardclass& k) {
                   // d and e are passed on as unsigned, so a negative value arrives as a large
                   // one, e.g. -1 as 4294967295.
                   return k.bitsync->EnableBsFspSigQualMode(a, b, c, static_cast<uint32_t>(d),
                                                            static_cast<uint32_t>(e));
                 });
}

int32_t TQ27_CALL Tq27ApiDisableBsFspSigQualMode(int32_t card) {
  return Guarded("Tq27ApiDisableBsFspSigQualMode", card, Needs::NewerBitsync, TQ27ER_NOBITSYNC,
                 true, [&](tq27cardclass& c) { return c.bitsync->DisableBsFspSigQualMode(); });
}

int32_t TQ27_CALL Tq27ApiGetBsFspCount(int32_t card, int16_t* count) {
  // Calls the bit synchronizer directly rather than through a tq27cardclass wrapper. The
  // NewerBitsync check gives the same guarantee that Special() gives the wrapped calls.
  return Guarded("Tq27ApiGetBsFspCount", card, Needs::NewerBitsync, TQ27ER_NOBITSYNC,
                 count != nullptr,
                 [&](tq27cardclass& c) { return c.bitsync->GetBsFspCount(count); });
}

}  // extern "C"
