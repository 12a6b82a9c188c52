// The card window's caption, the loop bandwidth it sends and the simulated
// IRIG status.
#include <gtest/gtest.h>

#include "Tq27CardWindowLogic.h"

TEST(CardWindowCaption, ChangedMarkAndSimulation) {
  struct Case {
    int card;
    bool changed, simulated;
    const char* caption;
  } cases[] = {
      {0, false, false, "TQ26P Card 1"},
      {0, true, false, "*TQ26P Card 1"},
      {1, false, true, "TQ26P Card 2 SIMULATED"},
      {3, true, true, "*TQ26P Card 4 SIMULATED"},
  };
  for (const Case& c : cases) EXPECT_EQ(CardWindowCaption(c.card, c.changed, c.simulated), c.caption);
}

TEST(LoopBandwidthToSend, ExtendedMarkerSendsOneBelowTheStoredValue) {
  struct Case {
    bool extended;
    int stored, sent, storedAfter;
  } cases[] = {
      {false, 3, 3, 3}, {false, -1, -1, -1}, {false, 0, 0, 0}, {false, 12, 12, 12},
      {true, 3, 2, 3},   {true, 8, 7, 8},     {true, 1, 0, 1},
      {true, -1, 0, -1},  // "5.0" reaches the card as 0 and stays stored
      {true, 0, 0, 1},    // a stored 0 is sent as 0 and stored as 1
  };
  for (const Case& c : cases) {
    int stored = c.stored;
    EXPECT_EQ(LoopBandwidthToSend(stored, c.extended), c.sent) << c.stored << " extended " << c.extended;
    EXPECT_EQ(stored, c.storedAfter) << c.stored << " extended " << c.extended;
  }
}

TEST(SimulatedIrigStatus, FollowsSourceAndFlywheel) {
  IrigSetupRecord setup{};
  setup.SourceExternal = 0;
  setup.FlywheelEnabled = 1;
  EXPECT_EQ(SimulatedIrigStatus(setup), 1);
  setup.SourceExternal = 1;
  EXPECT_EQ(SimulatedIrigStatus(setup), 3);
  setup.FlywheelEnabled = 0;
  EXPECT_EQ(SimulatedIrigStatus(setup), 2);
}
