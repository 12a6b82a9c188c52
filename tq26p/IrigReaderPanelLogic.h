#pragma once
// The IRIG reader panel's edits and texts, free of windows.
#include "AnsiString.h"
#include "irig/IrigSetupRecord.h"

extern const char* const IrigCodeNames[3];    // "IRIG B", "IRIG A", "IRIG G"
extern const char* const IrigTrackNames[3];   // "REALTIME", "HALF RATE", "TWICE RATE"
extern const char* const IrigStatusNames[6];  // "OFF" .. "RTC"

// The four edits of the panel.
void StepIrigCode(IrigSetupRecord& setup);
void ToggleIrigSource(IrigSetupRecord& setup);
void ToggleIrigFlywheel(IrigSetupRecord& setup);
void StepIrigTrack(int& track);

struct IrigSetupTexts {
  AnsiString code, source, flywheel, track;
};
IrigSetupTexts IrigSetupTextsOf(const IrigSetupRecord& setup, int track);

// "INTERNAL RTC" on the internal clock, else the status name; a code the
// card should never give (outside 0..5) shows as "ERROR".
AnsiString IrigStatusText(int status, bool sourceExternal);
