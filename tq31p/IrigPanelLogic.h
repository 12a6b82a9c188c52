#pragma once
// What the IRIG reader panel does to a card's IRIG set-up and how it shows
// the IRIG status and time, apart from any window.
#include "AnsiString.h"
#include "IrigSetupRecord.h"

constexpr int kIrigCodeCount = 3;
constexpr int kIrigTrackCount = 3;
constexpr int kIrigStatusCount = 6;
extern const char* const kIrigCodeNames[kIrigCodeCount];
extern const char* const kIrigTrackNames[kIrigTrackCount];
extern const char* const kIrigStatusNames[kIrigStatusCount];

void StepIrigCode(IrigSetupRecord& setup);
void ToggleIrigSource(IrigSetupRecord& setup);
void ToggleIrigFlywheel(IrigSetupRecord& setup);
void StepIrigTrack(int& track);

const char* IrigCodeName(const IrigSetupRecord& setup);
const char* IrigSourceName(const IrigSetupRecord& setup);
const char* IrigFlywheelName(const IrigSetupRecord& setup);
const char* IrigTrackName(int track);
// "INTERNAL RTC" while the card follows its own clock, else the status
// entry; a code outside the list reads "ERROR".
const char* IrigStatusText(const IrigSetupRecord& setup, int status);
AnsiString IrigTimeText(double seconds);

// The status the card window hands the panel: in simulation 1, or with the
// external source 3 with the flywheel and 2 without; with cards what the
// card reported, or 0 when the read failed.
int IrigStatusForPoll(bool simulate, const IrigSetupRecord& setup, bool readOk, int readStatus);
// The time the card window hands the panel: 0 when the read failed or the
// time is not a finite number.
double IrigTimeForPoll(bool readOk, double readSeconds);
