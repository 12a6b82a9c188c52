// The IRIG reader panel's edits and texts.
#include <gtest/gtest.h>

#include "IrigReaderPanelLogic.h"

// Each text is checked after its step, so from a zeroed record the codes run IRIG A, IRIG G, IRIG
// B and back to IRIG A: three codes in a ring.
TEST(IrigPanelEdits, CodeAndTrackStepAndWrap) {
  IrigSetupRecord setup{};
  const char* codes[] = {"IRIG A", "IRIG G", "IRIG B", "IRIG A"};
  for (const char* code : codes) {
    StepIrigCode(setup);
    EXPECT_EQ(IrigSetupTextsOf(setup, 0).code, code);
  }
  // A format read from elsewhere outside the list steps back to its start.
  setup.SourceFormat = 7;
  StepIrigCode(setup);
  EXPECT_EQ(setup.SourceFormat, 0);

  // The track is a plain int kept outside the record and passed as the texts' second argument;
  // from 0 its steps read HALF RATE, TWICE RATE, REALTIME.
  int track = 0;
  const char* tracks[] = {"HALF RATE", "TWICE RATE", "REALTIME"};
  for (const char* name : tracks) {
    StepIrigTrack(track);
    EXPECT_EQ(IrigSetupTextsOf(setup, track).track, name);
  }
}

// A zeroed record's source reads Internal RTC; each toggle turns its flag byte between 1 and 0.
TEST(IrigPanelEdits, SourceAndFlywheelToggle) {
  IrigSetupRecord setup{};
  setup.FlywheelEnabled = 1;
  EXPECT_EQ(IrigSetupTextsOf(setup, 0).source, "Internal RTC");
  EXPECT_EQ(IrigSetupTextsOf(setup, 0).flywheel, "Enabled");
  ToggleIrigSource(setup);
  ToggleIrigFlywheel(setup);
  EXPECT_EQ(setup.SourceExternal, 1);
  EXPECT_EQ(setup.FlywheelEnabled, 0);
  EXPECT_EQ(IrigSetupTextsOf(setup, 0).source, "External");
  EXPECT_EQ(IrigSetupTextsOf(setup, 0).flywheel, "Off");
  // A flag byte that is set without being 1 still toggles off.
  setup.SourceExternal = 0x40;
  ToggleIrigSource(setup);
  EXPECT_EQ(setup.SourceExternal, 0);
}

// With the internal clock the status value is ignored; with an external source 1, 3, 5 and 0 have
// texts of their own, and any other value, negative too, reads ERROR.
TEST(IrigPanelStatus, InternalClockHidesTheCardStatus) {
  struct Case {
    int status;
    bool external;
    const char* text;
  } cases[] = {
      {3, false, "INTERNAL RTC"}, {1, true, "OK"},    {3, true, "FLYWHEEL"},
      {5, true, "RTC"},           {0, true, "OFF"},   {9, true, "ERROR"},
      {-1, true, "ERROR"},
  };
  for (const Case& c : cases) EXPECT_EQ(IrigStatusText(c.status, c.external), c.text) << c.status;
}
