/*
 * Turns the IRIG reader panel's clicks into edits of an IrigSetupRecord and a track index, and
 * turns those values back into display texts. The step functions move a value one place along a
 * fixed list. The text functions look the value up in the name tables, so that a stored value
 * outside its list still shows a name.
 */
#include "IrigReaderPanelLogic.h"

const char* const IrigCodeNames[3] = {"IRIG B", "IRIG A", "IRIG G"};
const char* const IrigTrackNames[3] = {"REALTIME", "HALF RATE", "TWICE RATE"};
const char* const IrigStatusNames[6] = {"OFF", "OK", "BUSY", "FLYWHEEL", "ERROR", "RTC"};

namespace {
// A value from a set-up file outside its list steps on from the list's start.
int NextInList(int value, int count) {
  int next = value + 1;
  // With count 3, 0 gives 1 and 2 wraps to 0; a stray 7 or -5 also gives 0.
  return next >= 0 && next < count ? next : 0;
}

const char* NameIn(const char* const* names, int count, int index, int fallback) {
  // The fallback must itself index into names; the shown callers pass 0, or 4 for the six status
  // names.
  return names[index >= 0 && index < count ? index : fallback];
}
}  // namespace

void StepIrigCode(IrigSetupRecord& setup) { setup.SourceFormat = NextInList(setup.SourceFormat, 3); }

void ToggleIrigSource(IrigSetupRecord& setup) { setup.SourceExternal = setup.SourceExternal ? 0 : 1; }

void ToggleIrigFlywheel(IrigSetupRecord& setup) { setup.FlywheelEnabled = setup.FlywheelEnabled ? 0 : 1; }

void StepIrigTrack(int& track) { track = NextInList(track, 3); }

IrigSetupTexts IrigSetupTextsOf(const IrigSetupRecord& setup, int track) {
  IrigSetupTexts texts;
  texts.code = NameIn(IrigCodeNames, 3, setup.SourceFormat, 0);
  texts.source = setup.SourceExternal ? "External" : "Internal RTC";
  texts.flywheel = setup.FlywheelEnabled ? "Enabled" : "Off";
  texts.track = NameIn(IrigTrackNames, 3, track, 0);
  return texts;
}

AnsiString IrigStatusText(int status, bool sourceExternal) {
  if (!sourceExternal) return "INTERNAL RTC";
  return NameIn(IrigStatusNames, 6, status, 4);
}
