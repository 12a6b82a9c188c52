#pragma once
// What the bit synchronizer set-up panel does to a channel's set-up and how
// it draws the channel's live values, apart from any window, so that tests
// call it without a screen.
#include <cstdint>

#include "AnsiString.h"
#include "Graphics.h"
#include "Tq31Api.h"

// Name lists of the panel; each popup item's tag is its index.
constexpr int kInputSourceCount = 5;
constexpr int kDetectorMethodCount = 3;
constexpr int kLoopBandwidthCount = 8;
constexpr int kPcmCodeCount = 27;
constexpr int kClockPhaseCount = 4;
constexpr int kImpedanceCount = 4;
constexpr int kDiffInputSource = 2;    // "Diff Input"
constexpr int kPcmSimSource = 4;       // "PCM Sim Ch"
constexpr int kMaxBitRate = 25000000;  // bits per second
constexpr int kMinBitRate = 10;

extern const char* const kInputSourceNames[kInputSourceCount];
extern const char* const kDetectorMethodNames[kDetectorMethodCount];
extern const char* const kLoopBandwidthNames[kLoopBandwidthCount];
extern const char* const kPcmCodeNames[kPcmCodeCount];
extern const char* const kClockPhaseNames[kClockPhaseCount];
extern const char* const kSingleEndedImpedanceNames[kImpedanceCount];
extern const char* const kDiffImpedanceNames[kImpedanceCount];

// The entry of a list, or "" for an index outside it (a value read from
// elsewhere never indexes past a list).
const char* ListEntry(const char* const* list, int count, int index);

// Input source: 0..3 are InputSelect, 4 is the PCM simulator loopback.
int SourceChoiceOf(const Tq31ChannelSetup& setup);
void SetSourceChoice(Tq31ChannelSetup& setup, int choice);
// The next source (after 4 comes 0). Returns true when the step moved the
// channel onto the differential input with an impedance that input lacks;
// the impedance is then set to its first valid entry.
bool StepSourceChoice(Tq31ChannelSetup& setup);

// Detector method: 0 integrate and dump, 1 RRC 0.3, 2 RRC 0.7.
int DetectorChoiceOf(const Tq31ChannelSetup& setup);
void SetDetectorChoice(Tq31ChannelSetup& setup, int choice);
void StepDetectorChoice(Tq31ChannelSetup& setup);

void StepClockPhase(Tq31ChannelSetup& setup);

// The highest bit rate an input code allows: half the card's rate for the
// biphase, RZ and delay-modulation codes (15..24).
int MaxBitRateForCode(int pcmInputCode);
// The widest loop bandwidth index allowed at a bit rate.
int LoopBandwidthBound(int bitRate);
// Brings LoopBw to the bound when it lies outside; true when it did.
bool LimitLoopBandwidth(Tq31ChannelSetup& setup);
// Stores the input code; a rate above the new code's maximum is lowered to
// it. True when the rate was lowered (the loop bandwidth check is due).
bool SetInputCode(Tq31ChannelSetup& setup, int code);

// "Invalid" entries of the differential impedance list.
bool IsInvalidDiffImpedance(int index);
// Stores an impedance chosen from the list that the source shows; false
// (nothing stored) for an index outside 0..3 or an "Invalid" entry of the
// differential list.
bool ChooseImpedance(Tq31ChannelSetup& setup, int index);
// On the differential input an impedance that input lacks becomes its first
// valid entry, so that it is never sent; true when it was corrected.
bool CorrectDiffImpedance(Tq31ChannelSetup& setup);
const char* ImpedanceName(const Tq31ChannelSetup& setup);

// Reads the four check boxes into the record, in the panel's order.
void SetDisableFlags(Tq31ChannelSetup& setup, bool enhancedAcq, bool disableOnUnlock, bool disableOnEsno,
                     bool disableAtTapeOut);

AnsiString BitRateText(int bitRate);
// Eb/No, never below -10 (nor a value that is not a number).
AnsiString EsNoText(double esNo);
AnsiString VppText(double vpp);

// A bar standing on a base line.
struct BarPlace {
  int top;
  int height;
};
// Confidence bars: the height is v % of the scale, limited to 5..scale.
BarPlace ConfidenceBar(double percent, int scale, int baseLine);
// Density bars: the ones' and the zeros' bar for a density of ones in
// percent, limited to 0..100 first so that no bar is drawn upwards.
struct DensityBars {
  BarPlace ones;
  BarPlace zeros;
  TColor colour;
  int percent;  // the density shown, 0..100
};
DensityBars DensityBarsFor(int densityPercent, int scale, int baseLine);

constexpr TColor kLampOn = 0x00FF00;
constexpr TColor kLampOff = 0x00FFFF;
constexpr TColor kStrongBarColour = 0x84FF84;
constexpr TColor kDefiniteBarColour = 0x00FF00;
constexpr TColor kSumBarColour = 0x008000;
inline TColor LampColour(bool on) { return on ? kLampOn : kLampOff; }
