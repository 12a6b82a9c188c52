#pragma once
// The bit synchronizer set-up panel's menus, edits, rate limit, loop
// bandwidth check and texts, free of windows.
#include <cstdint>
#include <vector>

#include "AnsiString.h"
#include "Tq27Api.h"

// One item of a popup menu: name prefix + entry number, caption, tag.
struct PopupEntry {
  AnsiString name;
  AnsiString caption;
  int tag;
  bool visible;
};

// 13 sources with extended inputs, else 4; the last one hidden while
// "tulsinar.atf" lies in the current folder.
std::vector<PopupEntry> InputSourceMenuEntries(bool extendedInputs, bool lastHidden);
std::vector<PopupEntry> InputCodeMenuEntries();
// With the extended bandwidth marker: "5.0" (tag -1) first, and the eight
// names stored one above their index.
std::vector<PopupEntry> LoopBandwidthMenuEntries(bool extendedBandwidth);
std::vector<PopupEntry> OutputCodeMenuEntries();

// The marker file that hides the last input source.
bool InputSourceMarkerPresent();

// Corrects a loop bandwidth wider than the bit rate allows to the widest
// allowed, with two log lines and two clicks; true when it corrected.
bool CheckLoopBandwidth(Tq27BitsyncSetup& setup, bool extendedBandwidth);

// The edits. Each leaves the set-up as the panel then shows it.
void ChooseInputSource(Tq27BitsyncSetup& setup, int tag);
void ChooseInputCode(Tq27BitsyncSetup& setup, int tag, bool extendedBandwidth);
void ChooseLoopBandwidth(Tq27BitsyncSetup& setup, int tag, bool extendedBandwidth);
void ChooseOutputCode(Tq27BitsyncSetup& setup, int tag);
// A rate that the prompt left (already within its bounds), then the check.
void StoreBitRate(Tq27BitsyncSetup& setup, int bitRate, bool extendedBandwidth);
void ToggleFilterMethod(Tq27BitsyncSetup& setup);
void ToggleQuickReact(uint8_t& quickReact);

struct BitsyncSetupTexts {
  AnsiString bitRate, source, inputCode, loopBandwidth, filterMethod, quickReact, outputCode;
  bool clockOut90;
};
BitsyncSetupTexts BitsyncSetupTextsOf(const Tq27BitsyncSetup& setup, uint8_t quickReact, bool extendedBandwidth);
