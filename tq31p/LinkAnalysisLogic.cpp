/*
 * Edits the BERT fields of a channel's set-up in place and turns the receive BERT counts into the
 * texts and lamp colour that the link-analysis panel shows, keeping no state between calls. Each
 * toggle or stepper changes one field. The 32-bit user pattern is held one byte per field in
 * RrcFilterBeta_0..3, top byte first, so UserPattern, SetUserPattern and UserPatternText all read
 * and write the same four fields.
 */
#include "LinkAnalysisLogic.h"

#include "Conversions.h"

const char* const kPrnPatternNames[kPrnPatternCount] = {
    "All 0s", "All 1s", "Alt 1 & 0", "PRN 3",  "PRN 4",  "PRN 5",  "PRN 6",  "PRN 7", "PRN 9", "PRN 10",
    "PRN 11", "PRN 15", "PRN 17",    "PRN 18", "PRN 20", "PRN 21", "PRN 22", "PRN 23", "USER", "SPARE"};

void ToggleBertEnable(Tq31ChannelSetup& setup) { setup.BertEnable = setup.BertEnable ? 0 : 1; }

void ToggleForcedError(Tq31ChannelSetup& setup) { setup.BertForceError = setup.BertForceError ? 0 : 1; }

// Any index outside 0..19 restarts at 0, including a negative one read back; e.g. 19 ("SPARE")
// steps to 0 ("All 0s").
void StepPrnPattern(Tq31ChannelSetup& setup) {
  int next = setup.BertPatternSelect + 1;
  setup.BertPatternSelect = next >= kPrnPatternCount || next < 0 ? 0 : next;
}

const char* PrnPatternName(int index) {
  return index >= 0 && index < kPrnPatternCount ? kPrnPatternNames[index] : "";
}

// Byte 0 becomes the top byte: the bytes FE 6B 28 40 give 0xFE6B2840.
uint32_t UserPattern(const Tq31ChannelSetup& setup) {
  return (uint32_t{setup.RrcFilterBeta_0} << 24) | (uint32_t{setup.RrcFilterBeta_1} << 16) |
         (uint32_t{setup.RrcFilterBeta_2} << 8) | uint32_t{setup.RrcFilterBeta_3};
}

void SetUserPattern(Tq31ChannelSetup& setup, uint32_t pattern) {
  setup.RrcFilterBeta_0 = static_cast<uint8_t>(pattern >> 24);
  setup.RrcFilterBeta_1 = static_cast<uint8_t>(pattern >> 16);
  setup.RrcFilterBeta_2 = static_cast<uint8_t>(pattern >> 8);
  setup.RrcFilterBeta_3 = static_cast<uint8_t>(pattern);
}

AnsiString UserPatternText(const Tq31ChannelSetup& setup) {
  return IntToHexText(setup.RrcFilterBeta_0, 2, false) + IntToHexText(setup.RrcFilterBeta_1, 2, false) +
         IntToHexText(setup.RrcFilterBeta_2, 2, false) + IntToHexText(setup.RrcFilterBeta_3, 2, false);
}

// Characters after the eighth are dropped, so "FE6B2840AB" reads as FE6B2840; the int result is
// carried to uint32_t through the cast.
uint32_t UserPatternFromText(const AnsiString& text) {
  AnsiString digits = text.SubString(1, 8).UpperCase();
  int value = 0;
  TextToIntBase(digits, value, 16);
  return static_cast<uint32_t>(value);
}

// The set-up holds the length less one, so a stored 0..31 stands for 1..32 bits;
// SetUserPatternLength stores length - 1 as given.
int UserPatternLength(const Tq31ChannelSetup& setup) { return setup.BertUserPatLengthMinus1 + 1; }

void SetUserPatternLength(Tq31ChannelSetup& setup, int length) { setup.BertUserPatLengthMinus1 = length - 1; }

BertView BertViewFor(const Tq31ChannelSetup& setup, const Tq31RxBertStatus& rxBert, bool lockFlag,
                     TColor panelColour) {
  // Both counts become doubles so the ratio is not an integer division; e.g. 3 errors in 1 000 000
  // bits give 3e-6, and no bits or no errors give 0.
  double errors = rxBert.ErrorCount;
  double bits = rxBert.BitCount;
  double ber = errors != 0 && bits != 0 ? errors / bits : 0.0;
  BertView view;
  // The lamp is lit only while BERT is enabled and the link reports lock. It then takes kLampOn's
  // value for no errors over a non-zero bit count, else kLampOff's value, so zero bits counted
  // never reads as error free.
  view.lampEnabled = setup.BertEnable && lockFlag;
  if (view.lampEnabled)
    view.lampColour = ber == 0 && bits > 0 ? 0x00FF00 : 0x00FFFF;
  else
    view.lampColour = panelColour;
  // The error count reads "0" while the lamp is off, but the BER text is built from the counts
  // either way.
  view.errorCount = view.lampEnabled ? FloatToFixedText(12, 0, errors) : AnsiString("0");
  view.ber = FloatToExpText(5, 4, ber);
  return view;
}
