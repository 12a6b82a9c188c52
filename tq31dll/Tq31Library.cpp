// Finding, opening and closing the cards at load and unload, and the summary
// of what was found.
#include "Tq31Library.h"

#include <string>

#include "CardLock.h"
#include "CardRegisterPort.h"
#include "CardSearch.h"
#include "Conversions.h"
#include "LogFrontEnds.h"
#include "Tq31BitsyncClass.h"
#include "Tq31CardClass.h"

// The single table shared by the load and unload routines and by every export.
CardTable<tq31cardclass> Tq31Library;

namespace {

const CardKind kTq31Kind = {"TQ31", kTq31Subsystem, "38as31.txt",
                            "HAVE FAKE 31 USING AN TQ38..REMOVE THE FILE 38AS31.TXT FOR SHIPPING"};

void LogLine(const AnsiString& text, int code) { LogInfo(text, code, false); }

AnsiString Dashes(int count) { return AnsiString(std::string(count, '-')); }

}  // namespace

void StartTq31Cards() {
  CardTable<tq31cardclass>& lib = Tq31Library;
  // Every slot is cleared first, so the slots past count stay null for the exports and the
  // summary.
  for (int i = 0; i < kMaxCards; ++i) {
    lib.cards[i] = nullptr;
    lib.mutexes[i] = nullptr;
  }
  lib.count = FindCards(kTq31Kind, lib.records, lib.is9056);
  // A card object is kept even when its open fails; it then simply has no IRIG or channel objects.
  for (int i = 0; i < lib.count; ++i) lib.cards[i] = new tq31cardclass(i, lib.records[i]);
  // The mutexes are created after all the cards, and each export takes mutexes[i] for card i.
  for (int i = 0; i < lib.count; ++i) lib.mutexes[i] = CreateCardMutex("TQ31_CARD_", i);
  LogTq31CardsFound();
}

void LogTq31CardsFound() {
  const CardTable<tq31cardclass>& lib = Tq31Library;
  LogLine(Dashes(33), 0);
  LogLine("Done Counting Cards on ATTACH.  Cards Found Are:", 0);
  LogLine("  Total Tq31 Cards " + FloatToFixedText(2, 0, lib.count), 0);
  for (int i = 0; i < lib.count; ++i) {
    // Each card's lines are logged with its zero-based index as the code.
    LogLine("--   Tq31 card info found for card " + FloatToFixedText(2, 0, i + 1) + " -------", i);
    const tq31bitsyncclass* channel0 = lib.cards[i] ? lib.cards[i]->channels[0] : nullptr;
    // A card whose open or channel 0 failed has no feature block to report.
    if (!channel0) {
      // Nothing came up on this card: there are no features to show.
      LogLine("  No TQ31 bitsync channel on this card", i);
      continue;
    }
    const Tq31FeatureBlock& f = channel0->features;
    LogLine("  Num TQ31 Channels Used is " + FloatToFixedText(2, 0, f.EnabledChannels), i);
    // The rate is scaled by 1e-6, so a MaxBitRate of 20000000 is shown as 20.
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
  CardTable<tq31cardclass>& lib = Tq31Library;
  CardPort().sleepMs(150);
  for (int i = 0; i < lib.count; ++i) {
    // Deleting the card runs Close, which frees its sub-objects and closes its handle before its
    // mutex handle is closed.
    delete lib.cards[i];
    lib.cards[i] = nullptr;
    if (lib.mutexes[i]) CloseHandle(lib.mutexes[i]);
    lib.mutexes[i] = nullptr;
  }
  // Zeroing the count empties the table for every later loop over count.
  lib.count = 0;
}
