/*
 * Turns the card's set-up and link-analysis record into the texts and lamp colours of the
 * link-analysis page, and writes that page's edits back into the set-up, with no window code.
 * ToggleBertSetting flips one of the four BERT bytes. LaCheckBoxesOf and StoreLaCheckBoxes carry
 * the five check-box bytes to and from bools. The remaining ...Of functions read the records but
 * never change them. Values that depend on BERT take the caller's berTesting flag rather than
 * reading the set-up themselves.
 */
#include "BitsyncLaPanelLogic.h"

#include "Conversions.h"
#include "Tq27SetupTables.h"

namespace {
// Any nonzero flag becomes 0 and 0 becomes 1, so a toggled byte is always 0 or 1, even one that
// held 5 before.
uint8_t Inverted(uint8_t flag) { return flag ? 0 : 1; }
TColor Lamp(bool set) { return set ? LampSet : LampClear; }
// Lime when IsBitSet reports the bit set, red otherwise; BitLamp(0x08, 3) gives LampSet.
TColor BitLamp(uint8_t byte, int bit) { return Lamp(IsBitSet(byte, bit)); }
}  // namespace

// The switch has no default, so a value outside the four enumerators leaves the set-up unchanged.
void ToggleBertSetting(Tq27BitsyncSetup& setup, BertSetting setting) {
  switch (setting) {
    case BertSetting::BertMode: setup.BerTestingEnabled = Inverted(setup.BerTestingEnabled); break;
    case BertSetting::PatternSource: setup.ExtBerMode = Inverted(setup.ExtBerMode); break;
    case BertSetting::PatternBit: setup.Pattern15Bit = Inverted(setup.Pattern15Bit); break;
    case BertSetting::ForcedError: setup.KnownErrorMode = Inverted(setup.KnownErrorMode); break;
  }
}

LaCheckBoxes LaCheckBoxesOf(const Tq27BitsyncSetup& setup) {
  // Any nonzero byte reads as checked; the braces fill LaCheckBoxes in its field order, so the two
  // must stay in step.
  return {setup.StartupAutoTestEnabled != 0, setup.NrzlDcOutputDisabledAtSymbolUnlock != 0,
          setup.NrzlDcOutputDisabledAtEsNo5Db != 0, setup.PcmEncoderOutputDisabledAtSymbolUnlock != 0,
          setup.PcmEncoderOutputDisabledAtEsNo5Db != 0};
}

void StoreLaCheckBoxes(Tq27BitsyncSetup& setup, const LaCheckBoxes& boxes) {
  // Each bool converts to 1 or 0, so a byte that read as 2 comes back as 1 after a show-and-store
  // round trip.
  setup.StartupAutoTestEnabled = boxes.enableAutoTest;
  setup.NrzlDcOutputDisabledAtSymbolUnlock = boxes.nrzlDisableUnlock;
  setup.NrzlDcOutputDisabledAtEsNo5Db = boxes.nrzlDisableEsno;
  setup.PcmEncoderOutputDisabledAtSymbolUnlock = boxes.pcmDisableUnlock;
  setup.PcmEncoderOutputDisabledAtEsNo5Db = boxes.pcmDisableEsno;
}

LaSetupTexts LaSetupTextsOf(const Tq27BitsyncSetup& setup) {
  LaSetupTexts texts;
  texts.bertMode = setup.BerTestingEnabled ? "Enabled" : "Disabled";
  texts.patternSource = setup.ExtBerMode ? "External" : "Internal";
  texts.patternBit = setup.Pattern15Bit ? "15 Bit" : "11 Bit";
  texts.forcedError = setup.KnownErrorMode ? "On" : "Off";
  // The four BERT rows are meant to show only while BER testing is nonzero.
  texts.bertRowsVisible = setup.BerTestingEnabled != 0;
  return texts;
}

LaValueTexts LaValueTextsOf(const Tq27LinkAnalysisRecord& values, bool berTesting) {
  LaValueTexts texts;
  texts.bitRate = FloatToFixedText(9, 0, values.ProgrammedBitRate);
  // With BER testing off, the error count reads "0" whatever the record holds.
  texts.errorCount = berTesting ? FloatToFixedText(12, 0, values.ErrorCount) : AnsiString("0");
  texts.clockCount = FloatToFixedText(12, 0, values.BitCount);
  texts.offsetFreq = FloatToExpText(5, 4, values.OffsetFrequency);
  texts.signalVoltage = FloatToFixedText(12, 1, values.SignalVoltage);
  texts.esNo = FloatToFixedText(12, 1, values.EsNo);
  texts.ber = FloatToExpText(5, 4, values.Ber);
  return texts;
}

LaStatusLamps LaStatusLampsOf(int bitsyncStatus, const Tq27LinkAnalysisRecord& values, bool berTesting) {
  LaStatusLamps lamps;
  // The summary lamp's colour comes from BitsyncStatusColour and the caller's status, not from the
  // record.
  lamps.bitsyncStatus = BitsyncStatusColour(bitsyncStatus);
  lamps.inputSignalThreshold = Lamp(values.BitsyncStatusFlags[0]);
  lamps.pllLocked = Lamp(values.BitsyncStatusFlags[1]);
  lamps.inputQualityThreshold = Lamp(values.BitsyncStatusFlags[2]);
  // The link status flags report faults: lime while a flag is 0.
  lamps.prnPatternLocked = berTesting ? Lamp(!values.LinkStatusFlags[0]) : LampOff;
  lamps.prnPatternSyncLost = berTesting ? Lamp(!values.LinkStatusFlags[1]) : LampOff;
  lamps.errorCountOverflow = berTesting ? Lamp(!values.LinkStatusFlags[2]) : LampOff;
  return lamps;
}

LaBitLamps LaBitLampsOf(const Tq27LinkAnalysisRecord& values) {
  // The empty braces value-initialise the struct, so the unused slots sintf[0], gen[0] and gen[5]
  // hold zero rather than garbage.
  LaBitLamps lamps{};
  // Bytes 0 to 4 of BitBytes are read: 0 for the bit lamps, 1 for sintf, 2 for the version text, 3
  // for gen and 4 for pw.
  const uint8_t* b = values.BitBytes;
  lamps.bit0 = BitLamp(b[0], 0);
  lamps.bit1 = BitLamp(b[0], 1);
  lamps.bit3 = BitLamp(b[0], 3);
  lamps.bit4 = BitLamp(b[0], 4);
  lamps.bit5 = BitLamp(b[0], 5);
  lamps.bit7 = BitLamp(b[0], 7);
  for (int bit = 1; bit <= 4; ++bit) lamps.sintf[bit] = BitLamp(b[1], bit);
  lamps.swVersion = IntToHexText(b[2], 4, false);
  for (int bit = 1; bit <= 4; ++bit) lamps.gen[bit] = BitLamp(b[3], bit);
  // Unlike gen[1] to gen[4], a clear bit 6 shows gray, not red.
  lamps.gen[6] = IsBitSet(b[3], 6) ? LampSet : LampOff;
  for (int bit = 0; bit <= 5; ++bit) lamps.pw[bit] = BitLamp(b[4], bit);
  return lamps;
}
