/*
 * Counts one kind of card for a card library on vendor 0x10B5. Cards with device 0x9080 are
 * counted first, then device 0x9056 into the places left, and the places the second pass filled
 * are marked in is9056. Both passes share one interrupt-problem flag and one flags array.
 */
#include "CardSearch.h"

#include <string>

#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "Speaker.h"

namespace {

void LogFramingLines() {
  const std::string equals(67, '=');
  LogInfoText(equals.c_str(), 0, false);
  LogInfoText(equals.c_str(), 0, false);
}

// Clamps a count to 0 through limit; for example -1 becomes 0, and 9 with a limit of 8 becomes 8.
int Kept(int count, int limit) { return count < 0 ? 0 : count > limit ? limit : count; }

}  // namespace

int FindCards(const CardKind& kind, PlxCardRecord records[kMaxCards], uint8_t is9056[kMaxCards]) {
  const bool fake = DoesFileExist(kind.fakeMarker);
  if (fake) {
    SpeakerTwoTone();
    SpeakerDoubleBuzz();
    SpeakerTwoTone();
    LogFramingLines();
    LogInfoText(kind.fakeWarning, 0, false);
  }
  // With the marker file present, the TQ38 subsystem replaces the kind's own for both passes.
  const uint32_t subsystem = fake ? kTq38Subsystem : kind.subsystem;
  bool interruptProblem = false;
  uint8_t flags[kMaxCards] = {};
  const int first = Kept(CountInstalledCards(kind.name, false, 0x10B5, 0x9080, subsystem, &interruptProblem,
                                             flags, kMaxCards, records),
                         kMaxCards);
  // The second pass writes after the first; with first = 3 it fills records 3 to 7, with a limit
  // of 5.
  const int second = Kept(CountInstalledCards(kind.name, false, 0x10B5, 0x9056, subsystem, &interruptProblem,
                                              flags + first, kMaxCards - first, records + first),
                          kMaxCards - first);
  if (fake) LogFramingLines();
  // For example, first = 2 and second = 3 mark places 2, 3 and 4 as 9056 and clear all the others.
  for (int i = 0; i < kMaxCards; ++i) is9056[i] = i >= first && i < first + second ? 1 : 0;
  return first + second;
}
