#pragma once
// What the link-analysis panel does to the BERT fields of a channel's
// set-up and how it shows the receive BERT counts, apart from any window.
#include <cstdint>

#include "AnsiString.h"
#include "Graphics.h"
#include "Tq31Api.h"

constexpr int kPrnPatternCount = 20;
extern const char* const kPrnPatternNames[kPrnPatternCount];

void ToggleBertEnable(Tq31ChannelSetup& setup);
void ToggleForcedError(Tq31ChannelSetup& setup);
void StepPrnPattern(Tq31ChannelSetup& setup);
const char* PrnPatternName(int index);

// The 32-bit user pattern, its most significant byte in RrcFilterBeta_0.
uint32_t UserPattern(const Tq31ChannelSetup& setup);
void SetUserPattern(Tq31ChannelSetup& setup, uint32_t pattern);
// Eight upper-case hexadecimal digits, byte 0 first.
AnsiString UserPatternText(const Tq31ChannelSetup& setup);
// What the pattern query's text gives: its first eight characters,
// upper-cased, read in base 16 (what does not convert counts as the digits
// read before it; an empty text is 0).
uint32_t UserPatternFromText(const AnsiString& text);

// The user pattern is 1 to 32 bits long.
constexpr int kMinUserPatternLength = 1;
constexpr int kMaxUserPatternLength = 32;
int UserPatternLength(const Tq31ChannelSetup& setup);
void SetUserPatternLength(Tq31ChannelSetup& setup, int length);

// What the panel shows of the receive BERT counts.
struct BertView {
  bool lampEnabled;
  TColor lampColour;
  AnsiString errorCount;
  AnsiString ber;
};
// rxBert of the channel; lockFlag is Flags[1] of the channel's link-analysis
// item; panelColour is what a lamp that is not enabled shows.
BertView BertViewFor(const Tq31ChannelSetup& setup, const Tq31RxBertStatus& rxBert, bool lockFlag,
                     TColor panelColour);
