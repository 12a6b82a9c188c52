// The five-tick cycle of the 200 ms poll, per card.
#include <gtest/gtest.h>

#include <string>

#include "Tq26PGlobals.h"
#include "Tq27PollCycle.h"

namespace {
// Turns each tick's action into one letter, so a run of ticks can be compared as a string.
char Letter(BitsyncTickAction action) {
  switch (action) {
    case BitsyncTickAction::ReadStatus: return 'S';
    case BitsyncTickAction::WakeWorker: return 'W';
    default: return '-';
  }
}
}  // namespace

TEST(Tq27PollCycle, FourStatusReadsThenOneWakeUpPerFiveTicks) {
  // The cycles keep state between calls, so each test resets the shared globals first.
  ResetTq26PGlobals();
  std::string ticks;
  for (int i = 0; i < 15; ++i) ticks += Letter(NextBitsyncTick(0, false, true));
  EXPECT_EQ(ticks, "SSSSWSSSSWSSSSW");
}

TEST(Tq27PollCycle, BusyOrHiddenWindowsAreSkippedWithoutAdvancing) {
  ResetTq26PGlobals();
  std::string ticks;
  const struct {
    bool busy, visible;
  } steps[] = {{false, true}, {true, true}, {false, true}, {false, false}, {false, true},
               {false, true}, {true, true}, {false, true}, {false, true}};
  for (const auto& step : steps) ticks += Letter(NextBitsyncTick(1, step.busy, step.visible));
  // Busy or hidden ticks give '-' and do not advance the count, so the five counted ticks SSSSW
  // are spread over eight calls, and the ninth starts a new cycle with S.
  EXPECT_EQ(ticks, "S-S-SS-WS");
}

TEST(Tq27PollCycle, EachCardHasItsOwnCycle) {
  ResetTq26PGlobals();
  // Four ticks bring card 2 to its fifth step. Card 3 is still fresh and reads status, card 2 then
  // wakes, and cards 4 and -1 are outside the cards and get no action.
  for (int i = 0; i < 4; ++i) NextBitsyncTick(2, false, true);
  EXPECT_EQ(Letter(NextBitsyncTick(3, false, true)), 'S');
  EXPECT_EQ(Letter(NextBitsyncTick(2, false, true)), 'W');
  EXPECT_EQ(Letter(NextBitsyncTick(4, false, true)), '-');
  EXPECT_EQ(Letter(NextBitsyncTick(-1, false, true)), '-');
}
