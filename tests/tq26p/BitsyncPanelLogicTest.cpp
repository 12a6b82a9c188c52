// The bit synchronizer set-up panel: its menus, the rate limit, the loop
// bandwidth check in both encodings and the texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "BitsyncPanelLogic.h"
#include "Tq26PTestSupport.h"
#include "Tq27SetupTables.h"

namespace {
const char kExceeded[] = "Exceeded Maximum Loop BandWidth for Bitrate selected";
const char kSetting[] = " ... setting to maximum Loop BandWidth";

Tq27BitsyncSetup SetupOf(int model, int inputCode, int bitRate, int loopBandwidth) {
  Tq27BitsyncSetup setup{};
  SetTq27BitsyncSetupDefaults(model, setup);
  setup.InputCode = inputCode;
  setup.BitRate = bitRate;
  setup.LoopBandwidth = loopBandwidth;
  return setup;
}
}  // namespace

TEST(BitsyncPanelMenus, InputSourcesByCardAndMarker) {
  std::vector<PopupEntry> four = InputSourceMenuEntries(false, false);
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four[0].caption, "SE_INPUT 1");
  EXPECT_EQ(four[0].name, "SubMenuInputSource0");
  EXPECT_EQ(four[3].tag, 3);
  EXPECT_TRUE(four[3].visible);

  std::vector<PopupEntry> thirteen = InputSourceMenuEntries(true, true);
  ASSERT_EQ(thirteen.size(), 13u);
  EXPECT_EQ(thirteen[8].caption, "DIFF_INPUT 1");
  EXPECT_EQ(thirteen[12].caption, "AUX_INPUT");
  EXPECT_FALSE(thirteen[12].visible);
  EXPECT_TRUE(thirteen[11].visible);
  EXPECT_FALSE(InputSourceMenuEntries(false, true)[3].visible);
}

TEST(BitsyncPanelMenus, MarkerFileHidesTheLastSource) {
  DeleteFileA("tulsinar.atf");
  EXPECT_FALSE(InputSourceMarkerPresent());
  std::ofstream("tulsinar.atf") << "";
  EXPECT_TRUE(InputSourceMarkerPresent());
  DeleteFileA("tulsinar.atf");
}

TEST(BitsyncPanelMenus, CodesAndLoopBandwidths) {
  std::vector<PopupEntry> inputCodes = InputCodeMenuEntries();
  ASSERT_EQ(inputCodes.size(), 32u);
  EXPECT_EQ(inputCodes[11].caption, "INV_BIOL");
  EXPECT_EQ(inputCodes[31].name, "SubMenuInputCode31");
  std::vector<PopupEntry> outputCodes = OutputCodeMenuEntries();
  ASSERT_EQ(outputCodes.size(), 19u);
  EXPECT_EQ(outputCodes[18].caption, "RNRZ9");

  std::vector<PopupEntry> normal = LoopBandwidthMenuEntries(false);
  ASSERT_EQ(normal.size(), 8u);
  EXPECT_EQ(normal[0].caption, "2.0");
  EXPECT_EQ(normal[0].tag, 0);
  EXPECT_EQ(normal[7].caption, "0.01");
  EXPECT_EQ(normal[7].tag, 7);

  std::vector<PopupEntry> extended = LoopBandwidthMenuEntries(true);
  ASSERT_EQ(extended.size(), 9u);
  EXPECT_EQ(extended[0].caption, "5.0");
  EXPECT_EQ(extended[0].tag, -1);
  EXPECT_EQ(extended[0].name, "SubMenuLoopBandwidth99");
  EXPECT_EQ(extended[1].caption, "2.0");
  EXPECT_EQ(extended[1].tag, 1);
  EXPECT_EQ(extended[1].name, "SubMenuLoopBandwidth0");
  EXPECT_EQ(extended[8].tag, 8);
}

TEST(BitsyncPanelRate, InputCodeLowersARateAboveItsMaximum) {
  CapturedOutput output;
  // Model 0, NRZL at 20 Mbps; BIOL halves the maximum to 12.5 Mbps, whose
  // range (6) still allows "0.02".
  Tq27BitsyncSetup setup = SetupOf(0, 0, 20000000, 6);
  ChooseInputCode(setup, 3, false);
  EXPECT_EQ(setup.InputCode, 3);
  EXPECT_EQ(setup.BitRate, 12500000);
  EXPECT_EQ(setup.LoopBandwidth, 6);

  // Model 1 with INV_BIOL: at most 5 Mbps, range 4 ("0.1"): "1.0" is too
  // wide and is corrected.
  setup = SetupOf(1, 0, 9000000, 1);
  ChooseInputCode(setup, 11, false);
  EXPECT_EQ(setup.BitRate, 5000000);
  EXPECT_EQ(setup.LoopBandwidth, 4);
  EXPECT_EQ(output.LinesSaying(kExceeded), 1);

  // A rate within the new maximum stays, and no check runs.
  setup = SetupOf(0, 0, 1024000, 0);
  ChooseInputCode(setup, 4, false);
  EXPECT_EQ(setup.BitRate, 1024000);
  EXPECT_EQ(setup.LoopBandwidth, 0);

  // A damaged negative rate counts as unsigned, so it is lowered.
  setup = SetupOf(0, 0, -5, 6);
  ChooseInputCode(setup, 1, false);
  EXPECT_EQ(setup.BitRate, 25000000);
}

TEST(BitsyncPanelLoopBandwidth, NormalModeCorrectsAWiderBandwidth) {
  CapturedOutput output;
  Tq27BitsyncSetup setup = SetupOf(0, 0, 20000000, 2);  // range 6
  ChooseLoopBandwidth(setup, 0, false);  // "2.0"
  EXPECT_EQ(setup.LoopBandwidth, 6);     // "0.02"
  EXPECT_EQ(output.LinesSaying(kExceeded), 1);
  EXPECT_EQ(output.LinesSaying(kSetting), 1);
  EXPECT_EQ(output.Clicks(), 2);

  output.Clear();
  ChooseLoopBandwidth(setup, 7, false);  // "0.01" is narrower: kept
  EXPECT_EQ(setup.LoopBandwidth, 7);
  EXPECT_EQ(output.LinesSaying(kExceeded), 0);
  EXPECT_EQ(output.Clicks(), 0);

  // A new rate runs the check too.
  setup = SetupOf(0, 0, 100000, 0);
  StoreBitRate(setup, 2000000, false);  // range 3
  EXPECT_EQ(setup.BitRate, 2000000);
  EXPECT_EQ(setup.LoopBandwidth, 3);
}

TEST(BitsyncPanelLoopBandwidth, ExtendedModeChecksWhatReachesTheCard) {
  CapturedOutput output;
  struct Case {
    int rate, chosen, stored;
    bool corrected;
  } cases[] = {
      {20000000, 1, 7, true},   // "2.0" at range 6: "0.02", stored one above
      {20000000, 8, 8, false},  // "0.01" stays
      {20000000, 7, 7, false},  // "0.02" is the widest allowed
      {20000000, -1, 7, true},  // "5.0" reaches the card as "2.0": too wide
      {100000, -1, -1, false},  // range 0 allows the widest
      {100000, 1, 1, false},
      {2000000, 3, 4, true},    // range 3: "0.5" goes as index 2, too wide
  };
  for (const Case& c : cases) {
    output.Clear();
    Tq27BitsyncSetup setup = SetupOf(0, 0, c.rate, 5);
    ChooseLoopBandwidth(setup, c.chosen, true);
    EXPECT_EQ(setup.LoopBandwidth, c.stored) << c.rate << " " << c.chosen;
    EXPECT_EQ(output.LinesSaying(kSetting), c.corrected ? 1 : 0) << c.rate << " " << c.chosen;
    EXPECT_EQ(output.Clicks(), c.corrected ? 2 : 0) << c.rate << " " << c.chosen;
  }
}

TEST(BitsyncPanelTexts, WhatThePanelShows) {
  Tq27BitsyncSetup setup = SetupOf(0, 3, 1024000, 2);
  setup.InputSource = 12;
  setup.OutputCode = 18;
  setup.Do90DegClkOut = 1;
  BitsyncSetupTexts texts = BitsyncSetupTextsOf(setup, 1, false);
  EXPECT_EQ(texts.bitRate, "1.024 Mbps");
  EXPECT_EQ(texts.source, "AUX_INPUT");
  EXPECT_EQ(texts.inputCode, "BIOL");
  EXPECT_EQ(texts.loopBandwidth, "0.5");
  EXPECT_EQ(texts.filterMethod, "NONE");  // BitDecisionDetector 1, the default
  EXPECT_EQ(texts.quickReact, "ON");
  EXPECT_EQ(texts.outputCode, "RNRZ9");
  EXPECT_TRUE(texts.clockOut90);

  ToggleFilterMethod(setup);
  uint8_t quickReact = 1;
  ToggleQuickReact(quickReact);
  texts = BitsyncSetupTextsOf(setup, quickReact, false);
  EXPECT_EQ(texts.filterMethod, "USE RRC FILTER");
  EXPECT_EQ(texts.quickReact, "OFF");

  // The extended encoding: "5.0" for a negative value, the entry one below.
  setup.LoopBandwidth = -1;
  EXPECT_EQ(BitsyncSetupTextsOf(setup, 0, true).loopBandwidth, "5.0");
  setup.LoopBandwidth = 1;
  EXPECT_EQ(BitsyncSetupTextsOf(setup, 0, true).loopBandwidth, "2.0");
  setup.LoopBandwidth = 8;
  EXPECT_EQ(BitsyncSetupTextsOf(setup, 0, true).loopBandwidth, "0.01");

  // Indexes from a damaged file show no name rather than another table's.
  setup.InputSource = 40;
  setup.InputCode = -3;
  texts = BitsyncSetupTextsOf(setup, 0, false);
  EXPECT_EQ(texts.source, "");
  EXPECT_EQ(texts.inputCode, "");
}
