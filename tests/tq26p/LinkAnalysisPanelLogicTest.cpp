// The link-analysis panel's edits, texts and lamps.
#include <gtest/gtest.h>

#include "BitsyncLaPanelLogic.h"
#include "Tq27SetupTables.h"

namespace {
// Every test here starts from card 0's defaults, so the memcmp below compares two records built
// the same way.
Tq27BitsyncSetup DefaultSetup() {
  Tq27BitsyncSetup setup{};
  SetTq27BitsyncSetupDefaults(0, setup);
  return setup;
}
}  // namespace

// The defaults read as BERT off, internal 15-bit pattern and no forced error; the BERT rows stay
// hidden while BERT mode is off.
TEST(LinkAnalysisPanelEdits, EachSettingTogglesItsOwnField) {
  Tq27BitsyncSetup setup = DefaultSetup();
  LaSetupTexts texts = LaSetupTextsOf(setup);
  EXPECT_EQ(texts.bertMode, "Disabled");
  EXPECT_EQ(texts.patternSource, "Internal");
  EXPECT_EQ(texts.patternBit, "15 Bit");
  EXPECT_EQ(texts.forcedError, "Off");
  EXPECT_FALSE(texts.bertRowsVisible);

  // Each toggle flips exactly one field; turning BERT mode on is also what makes the BERT rows
  // visible.
  ToggleBertSetting(setup, BertSetting::BertMode);
  ToggleBertSetting(setup, BertSetting::PatternSource);
  ToggleBertSetting(setup, BertSetting::PatternBit);
  ToggleBertSetting(setup, BertSetting::ForcedError);
  texts = LaSetupTextsOf(setup);
  EXPECT_EQ(texts.bertMode, "Enabled");
  EXPECT_EQ(texts.patternSource, "External");
  EXPECT_EQ(texts.patternBit, "11 Bit");
  EXPECT_EQ(texts.forcedError, "On");
  EXPECT_TRUE(texts.bertRowsVisible);
  EXPECT_EQ(setup.BerTestingEnabled, 1);
  EXPECT_EQ(setup.ExtBerMode, 1);
  // A 15-bit flag of 0 reads "11 Bit".
  EXPECT_EQ(setup.Pattern15Bit, 0);
  EXPECT_EQ(setup.KnownErrorMode, 1);
  // Nothing else of the set-up moved.
  Tq27BitsyncSetup expected = DefaultSetup();
  expected.BerTestingEnabled = 1;
  expected.ExtBerMode = 1;
  expected.Pattern15Bit = 0;
  expected.KnownErrorMode = 1;
  // A byte-by-byte compare of the whole record catches a toggle that also wrote some other field.
  EXPECT_EQ(memcmp(&setup, &expected, sizeof setup), 0);
}

TEST(LinkAnalysisPanelEdits, CheckBoxesGoToTheirFiveFields) {
  Tq27BitsyncSetup setup = DefaultSetup();
  // The boxes go in the order auto test, NRZ-L on unlock, NRZ-L on Es/No, PCM on unlock, PCM on
  // Es/No.
  StoreLaCheckBoxes(setup, {false, true, false, true, false});
  EXPECT_EQ(setup.StartupAutoTestEnabled, 0);
  EXPECT_EQ(setup.NrzlDcOutputDisabledAtSymbolUnlock, 1);
  EXPECT_EQ(setup.NrzlDcOutputDisabledAtEsNo5Db, 0);
  EXPECT_EQ(setup.PcmEncoderOutputDisabledAtSymbolUnlock, 1);
  EXPECT_EQ(setup.PcmEncoderOutputDisabledAtEsNo5Db, 0);
  // The second store flips every box, so each field must move; reading them back shows that no two
  // boxes share a field.
  StoreLaCheckBoxes(setup, {true, false, true, false, true});
  LaCheckBoxes boxes = LaCheckBoxesOf(setup);
  EXPECT_TRUE(boxes.enableAutoTest);
  EXPECT_FALSE(boxes.nrzlDisableUnlock);
  EXPECT_TRUE(boxes.nrzlDisableEsno);
  EXPECT_FALSE(boxes.pcmDisableUnlock);
  EXPECT_TRUE(boxes.pcmDisableEsno);
}

// ComputeBer gives 2 / 4000000000 = 5e-10, written with four decimals and a four-digit exponent;
// 200002 rounds to 2.0000E+0005; the voltage and Es/No keep one decimal, so 2.25 reads "2.3".
TEST(LinkAnalysisPanelValues, TextsOfTheRecord) {
  Tq27LinkAnalysisRecord values;
  values.ProgrammedBitRate = 1024000;
  values.BitCount = 4000000000u;  // above the signed range
  values.ErrorCount = 2;
  ComputeBer(values);
  values.OffsetFrequency = 200002;
  values.SignalVoltage = 2.25;
  values.EsNo = 16;
  LaValueTexts texts = LaValueTextsOf(values, true);
  EXPECT_EQ(texts.bitRate, "1024000");
  // The count reads as unsigned; a signed read of 4000000000 would come out negative.
  EXPECT_EQ(texts.clockCount, "4000000000");
  EXPECT_EQ(texts.errorCount, "2");
  EXPECT_EQ(texts.ber, "5.0000E-0010");
  EXPECT_EQ(texts.offsetFreq, "2.0000E+0005");
  EXPECT_EQ(texts.signalVoltage, "2.3");
  EXPECT_EQ(texts.esNo, "16.0");
  // Without the bit error rate test the error count reads 0.
  EXPECT_EQ(LaValueTextsOf(values, false).errorCount, "0");
}

TEST(LinkAnalysisPanelLamps, StatusLamps) {
  Tq27LinkAnalysisRecord values;
  values.BitsyncStatusFlags[0] = 1;
  values.BitsyncStatusFlags[1] = 0;
  values.BitsyncStatusFlags[2] = 1;
  values.LinkStatusFlags[0] = 0;
  values.LinkStatusFlags[1] = 0;
  values.LinkStatusFlags[2] = 0;
  // Status 2 lights the bitsync lamp lime; the bitsync flags mean good when set, so the one clear
  // flag gives the one red lamp.
  LaStatusLamps lamps = LaStatusLampsOf(2, values, true);
  EXPECT_EQ(lamps.bitsyncStatus, clLime);
  EXPECT_EQ(lamps.inputSignalThreshold, clLime);
  EXPECT_EQ(lamps.pllLocked, clRed);
  EXPECT_EQ(lamps.inputQualityThreshold, clLime);
  // The link status flags report faults: all 0 is all lime.
  EXPECT_EQ(lamps.prnPatternLocked, clLime);
  EXPECT_EQ(lamps.prnPatternSyncLost, clLime);
  EXPECT_EQ(lamps.errorCountOverflow, clLime);
  values.LinkStatusFlags[1] = 1;
  EXPECT_EQ(LaStatusLampsOf(2, values, true).prnPatternSyncLost, clRed);

  // Without BERT the three link lamps are gray whatever the flags hold.
  lamps = LaStatusLampsOf(2, values, false);
  EXPECT_EQ(lamps.prnPatternLocked, clGray);
  EXPECT_EQ(lamps.prnPatternSyncLost, clGray);
  EXPECT_EQ(lamps.errorCountOverflow, clGray);

  // The status maps 0 to black, 1 to red, 2 to lime, 3 to yellow and 5 to gray.
  EXPECT_EQ(LaStatusLampsOf(5, values, false).bitsyncStatus, clGray);
  EXPECT_EQ(LaStatusLampsOf(0, values, false).bitsyncStatus, clBlack);
  EXPECT_EQ(LaStatusLampsOf(1, values, false).bitsyncStatus, clRed);
  EXPECT_EQ(LaStatusLampsOf(3, values, false).bitsyncStatus, clYellow);
}

// In each byte a set bit is lime and a clear bit red, so 0x81 makes bits 0 and 7 lime and bits 1,
// 3, 4 and 5 red.
TEST(LinkAnalysisPanelLamps, BuiltInTestBits) {
  Tq27LinkAnalysisRecord values;
  values.BitBytes[0] = 0x81;  // bits 0 and 7
  values.BitBytes[1] = 0x12;  // bits 1 and 4
  values.BitBytes[2] = 0xA3;
  values.BitBytes[3] = 0x02;  // bit 1; bit 6 clear
  values.BitBytes[4] = 0x21;  // bits 0 and 5
  LaBitLamps lamps = LaBitLampsOf(values);
  EXPECT_EQ(lamps.bit0, clLime);
  EXPECT_EQ(lamps.bit1, clRed);
  EXPECT_EQ(lamps.bit3, clRed);
  EXPECT_EQ(lamps.bit4, clRed);
  EXPECT_EQ(lamps.bit5, clRed);
  EXPECT_EQ(lamps.bit7, clLime);
  EXPECT_EQ(lamps.sintf[1], clLime);
  EXPECT_EQ(lamps.sintf[2], clRed);
  EXPECT_EQ(lamps.sintf[3], clRed);
  EXPECT_EQ(lamps.sintf[4], clLime);
  // Byte 2 is a version, not lamps: shown as four hex digits, so 0xA3 reads "00A3".
  EXPECT_EQ(lamps.swVersion, "00A3");
  EXPECT_EQ(lamps.gen[1], clLime);
  EXPECT_EQ(lamps.gen[2], clRed);
  // General bit 6 is the one lamp shown gray, not red, when its bit is clear; set, it turns lime.
  EXPECT_EQ(lamps.gen[6], clGray);
  EXPECT_EQ(lamps.pw[0], clLime);
  EXPECT_EQ(lamps.pw[1], clRed);
  EXPECT_EQ(lamps.pw[5], clLime);
  values.BitBytes[3] = 0x40;
  EXPECT_EQ(LaBitLampsOf(values).gen[6], clLime);
}
