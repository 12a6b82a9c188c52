// The panels' edits and drawings on plain records, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "IrigPanelLogic.h"
#include "LinkAnalysisLogic.h"
#include "SetupPanelLogic.h"

namespace {

// A zeroed channel record with only Bitrate set to 1000000.
Tq31ChannelSetup Fresh() {
  Tq31ChannelSetup setup = {};
  setup.Bitrate = 1000000;
  return setup;
}

// Starting from choice 0 (SE Input 1), four steps visit choices 1 to 4 and a fifth wraps back. PCM
// Sim is InputSelect 0 with Tq38PcmSimLoopback 1, so the choice is read from both fields; stepping
// off it clears the loopback.
TEST(SetupPanelLogic, SourceStepsThroughTheFiveInputsAndBack) {
  Tq31ChannelSetup setup = Fresh();
  const char* expected[] = {"SE Input 2", "Diff Input", "Int BSync PRN", "PCM Sim Ch", "SE Input 1"};
  for (const char* name : expected) {
    StepSourceChoice(setup);
    EXPECT_STREQ(name, kInputSourceNames[SourceChoiceOf(setup)]);
  }
  SetSourceChoice(setup, kPcmSimSource);
  EXPECT_EQ(0, setup.InputSelect);
  EXPECT_EQ(1, setup.Tq38PcmSimLoopback);
  EXPECT_EQ(kPcmSimSource, SourceChoiceOf(setup));
  StepSourceChoice(setup);
  EXPECT_EQ(0, setup.InputSelect);
  EXPECT_EQ(0, setup.Tq38PcmSimLoopback);
}

// Stepping from choice 1 onto the differential input resets impedance indexes 1 and 3 to 0 and
// returns true. Indexes 0 and 2 are kept and it returns false.
TEST(SetupPanelLogic, StepOntoDiffInputNeverLeavesAnInvalidImpedance) {
  struct Case {
    int impedance;
    bool corrected;
    int after;
  } cases[] = {{0, false, 0}, {1, true, 0}, {2, false, 2}, {3, true, 0}};
  for (const Case& c : cases) {
    Tq31ChannelSetup setup = Fresh();
    SetSourceChoice(setup, 1);
    setup.InputImpedence = c.impedance;
    EXPECT_EQ(c.corrected, StepSourceChoice(setup)) << c.impedance;
    EXPECT_EQ(kDiffInputSource, setup.InputSelect);
    EXPECT_EQ(c.after, setup.InputImpedence) << c.impedance;
    EXPECT_STRNE("Invalid", ImpedanceName(setup));
  }
  // Leaving the differential input keeps the impedance.
  Tq31ChannelSetup setup = Fresh();
  // Stepping from choice 0 to choice 1 stays single-ended, so index 3 is kept and reads "1000
  // Ohm".
  SetSourceChoice(setup, 0);
  setup.InputImpedence = 3;
  EXPECT_FALSE(StepSourceChoice(setup));
  EXPECT_EQ(3, setup.InputImpedence);
  EXPECT_STREQ("1000 Ohm", ImpedanceName(setup));
}

// On the differential input only indexes 0 and 2 are accepted. The rejected 1 and 3, and the
// out-of-range 4 and -1, leave the stored 2 alone.
TEST(SetupPanelLogic, InvalidDifferentialImpedanceCannotBeChosen) {
  Tq31ChannelSetup setup = Fresh();
  SetSourceChoice(setup, kDiffInputSource);
  setup.InputImpedence = 2;
  EXPECT_FALSE(ChooseImpedance(setup, 1));
  EXPECT_FALSE(ChooseImpedance(setup, 3));
  EXPECT_FALSE(ChooseImpedance(setup, 4));
  EXPECT_FALSE(ChooseImpedance(setup, -1));
  EXPECT_EQ(2, setup.InputImpedence);
  EXPECT_TRUE(ChooseImpedance(setup, 0));
  EXPECT_STREQ("120 Ohm", ImpedanceName(setup));
  SetSourceChoice(setup, 0);
  // Single-ended inputs accept index 1, named "75 Ohm".
  EXPECT_TRUE(ChooseImpedance(setup, 1));
  EXPECT_STREQ("75 Ohm", ImpedanceName(setup));
  // A recalled set-up with the differential input and index 1 is corrected
  // before it is sent.
  SetSourceChoice(setup, kDiffInputSource);
  EXPECT_STREQ("Invalid", ImpedanceName(setup));
  EXPECT_TRUE(CorrectDiffImpedance(setup));
  EXPECT_EQ(0, setup.InputImpedence);
  EXPECT_FALSE(CorrectDiffImpedance(setup));
}

TEST(SetupPanelLogic, DetectorChoiceWritesAndReadsBothFields) {
  struct Case {
    int choice, bitDm, beta;
  } cases[] = {{0, 0, 0}, {1, 1, 30}, {2, 1, 70}};
  for (const Case& c : cases) {
    Tq31ChannelSetup setup = Fresh();
    SetDetectorChoice(setup, c.choice);
    EXPECT_EQ(c.bitDm, setup.BitDm);
    EXPECT_EQ(c.beta, setup.RrcFilterBeta);
    EXPECT_EQ(c.choice, DetectorChoiceOf(setup));
  }
  Tq31ChannelSetup setup = Fresh();
  // Reading back: BitDm 0 means choice 0 whatever the beta. With BitDm 1, any beta other than 70
  // (here 50) reads as choice 1.
  setup.BitDm = 0;
  setup.RrcFilterBeta = 70;
  EXPECT_EQ(0, DetectorChoiceOf(setup));
  setup.BitDm = 1;
  setup.RrcFilterBeta = 50;
  EXPECT_EQ(1, DetectorChoiceOf(setup));
  StepDetectorChoice(setup);
  EXPECT_EQ(2, DetectorChoiceOf(setup));
  StepDetectorChoice(setup);
  EXPECT_EQ(0, DetectorChoiceOf(setup));
  EXPECT_STREQ("RRC   0.3", kDetectorMethodNames[1]);
}

TEST(SetupPanelLogic, ClockPhaseWraps) {
  Tq31ChannelSetup setup = Fresh();
  // From 0 the phase goes 1, 2, 3 and wraps to 0.
  for (int expected : {1, 2, 3, 0}) {
    StepClockPhase(setup);
    EXPECT_EQ(expected, setup.PcmOutClockPhase);
  }
}

TEST(SetupPanelLogic, InputCodeLimitsTheBitRate) {
  struct Case {
    int code, maxRate;
  } cases[] = {{0, 25000000}, {14, 25000000}, {15, 12500000}, {24, 12500000}, {25, 25000000}, {26, 25000000}};
  for (const Case& c : cases) EXPECT_EQ(c.maxRate, MaxBitRateForCode(c.code)) << c.code;

  Tq31ChannelSetup setup = Fresh();
  setup.Bitrate = 25000000;
  // True only when the rate had to come down. 25000000 under code 25 is kept. Code 15 lowers it to
  // 12500000. Code 16 then finds it already within the cap.
  EXPECT_FALSE(SetInputCode(setup, 25));  // K7_VITERBI
  EXPECT_EQ(25000000, setup.Bitrate);
  EXPECT_TRUE(SetInputCode(setup, 15));  // BIOL
  EXPECT_EQ(12500000, setup.Bitrate);
  EXPECT_EQ(15, setup.PcmInputCode);
  EXPECT_FALSE(SetInputCode(setup, 16));
}

TEST(SetupPanelLogic, LoopBandwidthNarrowsAsTheRateRises) {
  struct Case {
    int rate, bound;
  } cases[] = {{49, 7},       {50, 7},       {400009, 7},   {400010, 6},   {800010, 5},
               {1600100, 4},  {3200100, 3},  {5000100, 2},  {10001000, 1}, {25000000, 1},
               {25000001, 7}, {-5, 7}};
  for (const Case& c : cases) EXPECT_EQ(c.bound, LoopBandwidthBound(c.rate)) << c.rate;

  Tq31ChannelSetup setup = Fresh();
  setup.Bitrate = 25000000;
  // Out-of-range values are pulled in both ways: 7 at 25000000 becomes 1, and -1 rises to 1. 0 and
  // an already-valid 1 are left and report false.
  setup.LoopBw = 7;
  EXPECT_TRUE(LimitLoopBandwidth(setup));
  EXPECT_EQ(1, setup.LoopBw);
  EXPECT_FALSE(LimitLoopBandwidth(setup));
  setup.LoopBw = 0;
  EXPECT_FALSE(LimitLoopBandwidth(setup));
  EXPECT_EQ(0, setup.LoopBw);
  setup.LoopBw = -1;
  EXPECT_TRUE(LimitLoopBandwidth(setup));
  EXPECT_EQ(1, setup.LoopBw);
}

TEST(SetupPanelLogic, CheckBoxesFillTheirOwnBytes) {
  Tq31ChannelSetup setup = Fresh();
  // The four flags land in four separate fields, in argument order.
  SetDisableFlags(setup, true, false, true, false);
  EXPECT_EQ(1, setup.EnhancedAcqMode);
  EXPECT_EQ(0, setup.DisableOutputOnPllUnlock);
  EXPECT_EQ(1, setup.DisableOutputAnEsno5);
  EXPECT_EQ(0, setup.DisableOnTapeOutOn);
}

TEST(SetupPanelLogic, Texts) {
  struct Case {
    int rate;
    const char* text;
  } rates[] = {{999, "999.00 Bps"},           {1000, "1.00 kBps"},         {999990, "999.99 kBps"},
               {1000000, "1.0000 MBps"},      {12500000, "12.5000 MBps"},  {25000000, "25.0000 MBps"},
               {10, "10.00 Bps"}};
  for (const Case& c : rates) EXPECT_EQ(c.text, BitRateText(c.rate).str()) << c.rate;
  // Es/No shows no less than -10.00, and NaN also shows -10.00.
  EXPECT_EQ("-10.00", EsNoText(-25.3).str());
  EXPECT_EQ("-10.00", EsNoText(std::numeric_limits<double>::quiet_NaN()).str());
  EXPECT_EQ("-10.00", EsNoText(-10.0).str());
  EXPECT_EQ("12.50", EsNoText(12.5).str());
  EXPECT_EQ("1.25", VppText(1.25).str());
  // Indexes outside the list give an empty name: 27 and -1 do, 26 does not.
  EXPECT_STREQ("", ListEntry(kPcmCodeNames, kPcmCodeCount, 27));
  EXPECT_STREQ("", ListEntry(kPcmCodeNames, kPcmCodeCount, -1));
  EXPECT_STREQ("K7_VITERBI_NRZM", ListEntry(kPcmCodeNames, kPcmCodeCount, 26));
}

TEST(SetupPanelLogic, ConfidenceBarsStayBetweenFivePixelsAndTheScale) {
  const int scale = 100, base = 120;
  struct Case {
    double percent;
    int height;
  } cases[] = {{0, 5}, {3, 5}, {6, 6}, {50, 50}, {100, 100}, {250, 100}, {-40, 5}};
  for (const Case& c : cases) {
    BarPlace bar = ConfidenceBar(c.percent, scale, base);
    EXPECT_EQ(c.height, bar.height) << c.percent;
    EXPECT_EQ(base - c.height, bar.top) << c.percent;
  }
}

TEST(SetupPanelLogic, DensityBarsColourAndNoNegativeBar) {
  const int scale = 100, base = 120;
  struct Case {
    int density;
    TColor colour;
    int ones, zeros;
  } cases[] = {{0, 0x0000FF, 0, 100},   {100, 0x0000FF, 100, 0}, {10, 0x00FFFF, 10, 90},
               {90, 0x00FFFF, 90, 10},  {11, 0x00FF00, 11, 89},  {89, 0x00FF00, 89, 11},
               {150, 0x0000FF, 100, 0}, {-20, 0x0000FF, 0, 100}};
  for (const Case& c : cases) {
    DensityBars bars = DensityBarsFor(c.density, scale, base);
    EXPECT_EQ(c.colour, bars.colour) << c.density;
    EXPECT_EQ(c.ones, bars.ones.height) << c.density;
    EXPECT_EQ(c.zeros, bars.zeros.height) << c.density;
    EXPECT_EQ(base - c.ones, bars.ones.top) << c.density;
    EXPECT_GE(bars.zeros.height, 0) << c.density;
  }
}

TEST(LinkAnalysisLogic, UserPatternTextAndEntry) {
  Tq31ChannelSetup setup = {};
  // The pattern spans four byte fields with RrcFilterBeta_0 most significant: 254, 107, 40 and 64
  // give "FE6B2840".
  setup.RrcFilterBeta_0 = 254;
  setup.RrcFilterBeta_1 = 107;
  setup.RrcFilterBeta_2 = 40;
  setup.RrcFilterBeta_3 = 64;
  EXPECT_EQ("FE6B2840", UserPatternText(setup).str());
  struct Case {
    const char* entry;
    uint32_t pattern;
    const char* shown;
  } cases[] = {{"deadbeef", 0xDEADBEEF, "DEADBEEF"}, {"123456789", 0x12345678, "12345678"},
               {"", 0, "00000000"},                 {"80000000", 0x80000000, "80000000"},
               {"FFFFFFFF", 0xFFFFFFFF, "FFFFFFFF"}, {"1f", 0x1F, "0000001F"}};
  for (const Case& c : cases) {
    SetUserPattern(setup, UserPatternFromText(c.entry));
    EXPECT_EQ(c.pattern, UserPattern(setup)) << c.entry;
    EXPECT_EQ(c.shown, UserPatternText(setup).str()) << c.entry;
  }
  SetUserPattern(setup, 0xDEADBEEF);
  EXPECT_EQ(0xDE, setup.RrcFilterBeta_0);
  EXPECT_EQ(0xAD, setup.RrcFilterBeta_1);
  EXPECT_EQ(0xBE, setup.RrcFilterBeta_2);
  EXPECT_EQ(0xEF, setup.RrcFilterBeta_3);
}

TEST(LinkAnalysisLogic, EditsOfTheBertFields) {
  Tq31ChannelSetup setup = {};
  setup.BertPatternSelect = 19;
  // Pattern 19 ("SPARE") is the last entry, so a step wraps to 0; 20 has no name.
  StepPrnPattern(setup);
  EXPECT_EQ(0, setup.BertPatternSelect);
  EXPECT_STREQ("All 0s", PrnPatternName(setup.BertPatternSelect));
  EXPECT_STREQ("PRN 9", PrnPatternName(8));
  EXPECT_STREQ("SPARE", PrnPatternName(19));
  EXPECT_STREQ("", PrnPatternName(20));
  ToggleBertEnable(setup);
  EXPECT_EQ(1, setup.BertEnable);
  ToggleBertEnable(setup);
  EXPECT_EQ(0, setup.BertEnable);
  ToggleForcedError(setup);
  EXPECT_EQ(1, setup.BertForceError);
  // The length is stored minus one: 31 reads as 32, and a length of 1 stores 0.
  setup.BertUserPatLengthMinus1 = 31;
  EXPECT_EQ(32, UserPatternLength(setup));
  SetUserPatternLength(setup, 1);
  EXPECT_EQ(0, setup.BertUserPatLengthMinus1);
}

TEST(LinkAnalysisLogic, BertCountsLampAndRate) {
  const TColor panel = 0x663301;
  Tq31ChannelSetup setup = {};
  setup.BertEnable = 1;
  Tq31RxBertStatus rx = {};
  rx.ErrorCount = 0;
  rx.BitCount = 1000000;
  // Enabled BERT with no errors lights 0x00FF00. The rate text for 0 errors in 1000000 bits
  // matches that of an all-zero record.
  BertView view = BertViewFor(setup, rx, true, panel);
  EXPECT_TRUE(view.lampEnabled);
  EXPECT_EQ(0x00FF00u, view.lampColour);
  EXPECT_EQ("0", view.errorCount.str());
  EXPECT_EQ(view.ber.str(), BertViewFor(setup, Tq31RxBertStatus{}, true, panel).ber.str());

  // Errors with no bits counted still light 0x00FFFF and show the count.
  rx.ErrorCount = 5;
  rx.BitCount = 0;
  view = BertViewFor(setup, rx, true, panel);
  EXPECT_EQ(0x00FFFFu, view.lampColour);
  EXPECT_EQ("5", view.errorCount.str());

  rx.ErrorCount = 5;
  // 5 errors in 1000 bits give a rate of 5 × 10^-3, shown as "5.0000E-…".
  rx.BitCount = 1000;
  view = BertViewFor(setup, rx, true, panel);
  EXPECT_EQ(0x00FFFFu, view.lampColour);
  EXPECT_NE(std::string::npos, view.ber.str().find("5.0000E-"));

  // With the third argument false, or BERT disabled, the lamp takes the panel colour; the former
  // also shows a count of "0".
  view = BertViewFor(setup, rx, false, panel);
  EXPECT_FALSE(view.lampEnabled);
  EXPECT_EQ(panel, view.lampColour);
  EXPECT_EQ("0", view.errorCount.str());
  setup.BertEnable = 0;
  EXPECT_EQ(panel, BertViewFor(setup, rx, true, panel).lampColour);
}

TEST(IrigPanelLogic, EditsStepAndToggle) {
  IrigSetupRecord setup = {};
  const char* codes[] = {"IRIG A", "IRIG G", "IRIG B"};
  // From a zeroed record, three steps name IRIG A, IRIG G and IRIG B.
  for (const char* code : codes) {
    StepIrigCode(setup);
    EXPECT_STREQ(code, IrigCodeName(setup));
  }
  EXPECT_STREQ("Internal RTC", IrigSourceName(setup));
  ToggleIrigSource(setup);
  EXPECT_STREQ("External", IrigSourceName(setup));
  EXPECT_STREQ("Off", IrigFlywheelName(setup));
  ToggleIrigFlywheel(setup);
  EXPECT_STREQ("Enabled", IrigFlywheelName(setup));
  int track = 0;
  const char* tracks[] = {"HALF RATE", "TWICE RATE", "REALTIME"};
  for (const char* name : tracks) {
    StepIrigTrack(track);
    EXPECT_STREQ(name, IrigTrackName(track));
  }
  // Format 7 lies outside the list: it has no name, and a step wraps it to 0.
  setup.SourceFormat = 7;
  EXPECT_STREQ("", IrigCodeName(setup));
  StepIrigCode(setup);
  EXPECT_EQ(0, setup.SourceFormat);
}

TEST(IrigPanelLogic, StatusTextNeverIndexesPastTheList) {
  IrigSetupRecord internal = {};
  IrigSetupRecord external = {};
  external.SourceExternal = 1;
  // An internal source reads "INTERNAL RTC" whatever the status.
  EXPECT_STREQ("INTERNAL RTC", IrigStatusText(internal, 3));
  struct Case {
    int status;
    const char* text;
  } cases[] = {{0, "OFF"}, {1, "OK"}, {2, "BUSY"}, {3, "FLYWHEEL"}, {4, "ERROR"}, {5, "RTC"}, {6, "ERROR"},
               {-1, "ERROR"}, {123456, "ERROR"}};
  // With an external source, statuses 0 to 5 index the list; 6, -1 and 123456 all read "ERROR".
  for (const Case& c : cases) EXPECT_STREQ(c.text, IrigStatusText(external, c.status)) << c.status;
}

TEST(IrigPanelLogic, PolledStatusAndTime) {
  IrigSetupRecord setup = {};
  // With a true first argument the status comes from the set-up alone, ignoring 77: internal gives
  // 1, external 2, external with flywheel 3.
  EXPECT_EQ(1, IrigStatusForPoll(true, setup, false, 77));
  setup.SourceExternal = 1;
  EXPECT_EQ(2, IrigStatusForPoll(true, setup, false, 77));
  setup.FlywheelEnabled = 1;
  EXPECT_EQ(3, IrigStatusForPoll(true, setup, false, 77));
  // With cards the card's answer counts, and a failed read is 0.
  EXPECT_EQ(4, IrigStatusForPoll(false, setup, true, 4));
  EXPECT_EQ(0, IrigStatusForPoll(false, setup, false, 77));
  // The time is 0 for a false first argument or a value that is not finite; other values pass
  // through.
  EXPECT_EQ(0.0, IrigTimeForPoll(false, 12345.0));
  EXPECT_EQ(0.0, IrigTimeForPoll(true, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(0.0, IrigTimeForPoll(true, std::numeric_limits<double>::infinity()));
  EXPECT_EQ(86400.5, IrigTimeForPoll(true, 86400.5));
  // 86400.5 s is day 001 plus 0.5 s. A negative time and 40000000 both show the X placeholder.
  EXPECT_EQ("001:00:00:00.500", IrigTimeText(86400.5).str());
  EXPECT_EQ("XXX:XX:XX:XX.XXX", IrigTimeText(-1).str());
  EXPECT_EQ("XXX:XX:XX:XX.XXX", IrigTimeText(40000000).str());
}

}  // namespace
