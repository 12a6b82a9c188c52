/*
 * Applies the set-up panel's edits as free functions on a Tq31ChannelSetup. Each one picks or
 * steps one choice, maps it onto the record's fields, and returns true when a dependent field had
 * to be corrected, so the panel knows to recheck. The dependencies run from input code to bit rate
 * to loop bandwidth, and from source to impedance. The text and bar helpers turn live values into
 * display strings and bar geometry without touching the record.
 */
#include "SetupPanelLogic.h"

#include <cmath>

#include "Conversions.h"

#include "BitRateRange.h"

const char* const kInputSourceNames[kInputSourceCount] = {"SE Input 1", "SE Input 2", "Diff Input", "Int BSync PRN",
                                                          "PCM Sim Ch"};
const char* const kDetectorMethodNames[kDetectorMethodCount] = {"Integrate/Dump", "RRC   0.3", "RRC   0.7"};
const char* const kLoopBandwidthNames[kLoopBandwidthCount] = {"0.01", "0.02", "0.05", "0.10",
                                                              "0.20", "0.50", "1.00", "2.00"};
const char* const kPcmCodeNames[kPcmCodeCount] = {
    "NRZL",     "NRZM",     "NRZS",     "R11NRZ_L", "R11NRZ_M", "R11NRZ_S", "R15NRZ_L",   "R15NRZ_M",
    "R15NRZ_S", "R17NRZ_L", "R17NRZ_M", "R17NRZ_S", "R23NRZ_L", "R23NRZ_M", "R23NRZ_S",   "BIOL",
    "BIOM",     "BIOS",     "RZ",       "DMM",      "DMS",      "DBIO_M",   "DBIO_S",     "MDMM",
    "MDMS",     "K7_VITERBI", "K7_VITERBI_NRZM"};
const char* const kClockPhaseNames[kClockPhaseCount] = {"0 Deg", "90 Deg", "180 Deg", "270 Deg"};
const char* const kSingleEndedImpedanceNames[kImpedanceCount] = {"50 Ohm", "75 Ohm", "120 Ohm", "1000 Ohm"};
const char* const kDiffImpedanceNames[kImpedanceCount] = {"120 Ohm", "Invalid", "1000 Ohm", "Invalid"};

const char* ListEntry(const char* const* list, int count, int index) {
  return index >= 0 && index < count ? list[index] : "";
}

// The loop-back flag wins over InputSelect, so a record with both set reads as source 4.
int SourceChoiceOf(const Tq31ChannelSetup& setup) {
  return setup.Tq38PcmSimLoopback ? kPcmSimSource : setup.InputSelect;
}

// Choosing the simulator clears InputSelect to 0, and any other choice clears the loop-back, so
// the two fields never both name the source.
void SetSourceChoice(Tq31ChannelSetup& setup, int choice) {
  if (choice == kPcmSimSource) {
    setup.InputSelect = 0;
    setup.Tq38PcmSimLoopback = 1;
  } else {
    setup.InputSelect = choice;
    setup.Tq38PcmSimLoopback = 0;
  }
}

// E.g. from 1 ("SE Input 2") the step lands on 2, the differential input, where an impedance of 1
// or 3 is reset to 0 and true is returned. A value out of range restarts at 0.
bool StepSourceChoice(Tq31ChannelSetup& setup) {
  int choice = SourceChoiceOf(setup) + 1;
  if (choice > kPcmSimSource || choice < 0) choice = 0;
  SetSourceChoice(setup, choice);
  return CorrectDiffImpedance(setup);
}

// Any non-zero BitDm with a beta other than 70 reads as RRC 0.3; e.g. beta 50 gives 1.
int DetectorChoiceOf(const Tq31ChannelSetup& setup) {
  if (setup.BitDm == 0) return 0;
  return setup.RrcFilterBeta == 70 ? 2 : 1;
}

// A choice out of range falls back to integrate and dump, with beta 0.
void SetDetectorChoice(Tq31ChannelSetup& setup, int choice) {
  static const int kBeta[kDetectorMethodCount] = {0, 30, 70};
  if (choice < 0 || choice >= kDetectorMethodCount) choice = 0;
  setup.BitDm = choice == 0 ? 0 : 1;
  setup.RrcFilterBeta = kBeta[choice];
}

// Cycles 0, 1, 2, 0; DetectorChoiceOf yields only 0..2, so the modulo keeps the choice in range.
void StepDetectorChoice(Tq31ChannelSetup& setup) { SetDetectorChoice(setup, (DetectorChoiceOf(setup) + 1) % 3); }

void StepClockPhase(Tq31ChannelSetup& setup) {
  int phase = setup.PcmOutClockPhase + 1;
  setup.PcmOutClockPhase = phase >= kClockPhaseCount || phase < 0 ? 0 : phase;
}

// E.g. code 15 ("BIOL") allows 12 500 000, while codes 0..14 and 25..26 keep the full 25 000 000.
int MaxBitRateForCode(int pcmInputCode) {
  return pcmInputCode >= 15 && pcmInputCode <= 24 ? kMaxBitRate / 2 : kMaxBitRate;
}

// The list runs from the narrowest bandwidth (index 0) to the widest (7);
// range 0 (the lowest rates) allows every entry, and each higher range one
// entry less, as the TQ27 panel limits its reversed list.
int LoopBandwidthBound(int bitRate) { return kLoopBandwidthCount - 1 - GetBitRateRangeIndex(bitRate); }

// A negative or too wide LoopBw is set to the bound itself, the widest allowed; e.g. with bound 5,
// an LoopBw of 7 becomes 5.
bool LimitLoopBandwidth(Tq31ChannelSetup& setup) {
  int bound = LoopBandwidthBound(setup.Bitrate);
  if (setup.LoopBw >= 0 && setup.LoopBw <= bound) return false;
  setup.LoopBw = bound;
  return true;
}

// The code is stored even when the rate must drop; e.g. a rate of 20 000 000 with code 16 becomes
// 12 500 000, while a rate at or below the maximum is kept.
bool SetInputCode(Tq31ChannelSetup& setup, int code) {
  setup.PcmInputCode = code;
  int maxRate = MaxBitRateForCode(code);
  if (maxRate >= setup.Bitrate) return false;
  setup.Bitrate = maxRate;
  return true;
}

bool IsInvalidDiffImpedance(int index) { return index == 1 || index == 3; }

bool ChooseImpedance(Tq31ChannelSetup& setup, int index) {
  if (index < 0 || index >= kImpedanceCount) return false;
  // The check looks at InputSelect, so under the simulator loop-back (InputSelect 0) the
  // single-ended list applies.
  if (setup.InputSelect == kDiffInputSource && IsInvalidDiffImpedance(index)) return false;
  setup.InputImpedence = index;
  return true;
}

// Out-of-range values are corrected as well as the "Invalid" entries; index 0 ("120 Ohm") is the
// first valid differential entry.
bool CorrectDiffImpedance(Tq31ChannelSetup& setup) {
  if (setup.InputSelect != kDiffInputSource) return false;
  if (setup.InputImpedence >= 0 && setup.InputImpedence < kImpedanceCount &&
      !IsInvalidDiffImpedance(setup.InputImpedence))
    return false;
  setup.InputImpedence = 0;
  return true;
}

// Index 0 reads "120 Ohm" on the differential input but "50 Ohm" on the others; an index out of
// range gives "".
const char* ImpedanceName(const Tq31ChannelSetup& setup) {
  const char* const* list =
      setup.InputSelect == kDiffInputSource ? kDiffImpedanceNames : kSingleEndedImpedanceNames;
  return ListEntry(list, kImpedanceCount, setup.InputImpedence);
}

void SetDisableFlags(Tq31ChannelSetup& setup, bool enhancedAcq, bool disableOnUnlock, bool disableOnEsno,
                     bool disableAtTapeOut) {
  setup.EnhancedAcqMode = enhancedAcq ? 1 : 0;
  setup.DisableOutputOnPllUnlock = disableOnUnlock ? 1 : 0;
  setup.DisableOutputAnEsno5 = disableOnEsno ? 1 : 0;
  setup.DisableOnTapeOutOn = disableAtTapeOut ? 1 : 0;
}

// Each band scales the rate to the unit it names; e.g. 1 500 000 is shown as 1.5 in MBps and 2 500
// as 2.5 in kBps.
AnsiString BitRateText(int bitRate) {
  double b = bitRate;
  if (bitRate >= 1000000) return FloatToFixedText(8, 4, b * 0.000001) + " MBps";
  if (bitRate >= 1000) return FloatToFixedText(8, 2, b * 0.001) + " kBps";
  return FloatToFixedText(8, 2, b) + " Bps";
}

AnsiString EsNoText(double esNo) {
  // The negated comparison also catches NaN, which fails every comparison, so it is shown as -10.
  if (!(esNo >= -10.0)) esNo = -10.0;
  return FloatToFixedText(8, 2, esNo);
}

AnsiString VppText(double vpp) { return FloatToFixedText(12, 2, vpp); }

// The median of scale, 5 and the height clamps it to 5..scale; e.g. 2 % of scale 100 rounds to 2
// and is raised to 5. The top is measured up from baseLine.
BarPlace ConfidenceBar(double percent, int scale, int baseLine) {
  int height = RoundToInt(percent * 0.01 * scale);
  height = static_cast<int>(MedianOfThree(scale, 5, height));
  return {baseLine - height, height};
}

// E.g. with scale 100 and density 30, the ones' bar is 30 high and the zeros' bar 70, both
// standing on baseLine.
DensityBars DensityBarsFor(int densityPercent, int scale, int baseLine) {
  int p = densityPercent < 0 ? 0 : (densityPercent > 100 ? 100 : densityPercent);
  DensityBars bars;
  bars.percent = p;
  int ones = RoundToInt(p * 0.01 * scale);
  int zeros = RoundToInt((100 - p) * 0.01 * scale);
  bars.ones = {baseLine - ones, ones};
  bars.zeros = {baseLine - zeros, zeros};
  // 0 or 100 % picks one colour, 1..10 or 90..99 a second, and anything else a third.
  if (p == 0 || p == 100)
    bars.colour = 0x0000FF;
  else if (p <= 10 || p >= 90)
    bars.colour = 0x00FFFF;
  else
    bars.colour = 0x00FF00;
  return bars;
}
