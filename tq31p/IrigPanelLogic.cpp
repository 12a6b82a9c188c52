/*
 * Holds the IRIG panel's name lists and the small rules that step, toggle and name its set-up
 * fields, and chooses the status and time shown after each poll. None of it touches a window, so
 * the panel and the card window can share it.
 */
#include "IrigPanelLogic.h"

#include <cmath>

#include "TimeOfYear.h"

const char* const kIrigCodeNames[kIrigCodeCount] = {"IRIG B", "IRIG A", "IRIG G"};
const char* const kIrigTrackNames[kIrigTrackCount] = {"REALTIME", "HALF RATE", "TWICE RATE"};
const char* const kIrigStatusNames[kIrigStatusCount] = {"OFF", "OK", "BUSY", "FLYWHEEL", "ERROR", "RTC"};

namespace {
// An index outside the list names nothing, so the caption becomes an empty string.
const char* Entry(const char* const* list, int count, int index) {
  return index >= 0 && index < count ? list[index] : "";
}
}  // namespace

void StepIrigCode(IrigSetupRecord& setup) {
  // Steps through the codes and wraps: 2 goes to 0, and a stray negative such as -5 gives -4,
  // which also resets to 0.
  int next = setup.SourceFormat + 1;
  setup.SourceFormat = next >= kIrigCodeCount || next < 0 ? 0 : next;
}

void ToggleIrigSource(IrigSetupRecord& setup) { setup.SourceExternal = setup.SourceExternal ? 0 : 1; }

void ToggleIrigFlywheel(IrigSetupRecord& setup) { setup.FlywheelEnabled = setup.FlywheelEnabled ? 0 : 1; }

void StepIrigTrack(int& track) {
  int next = track + 1;
  track = next >= kIrigTrackCount || next < 0 ? 0 : next;
}

const char* IrigCodeName(const IrigSetupRecord& setup) {
  return Entry(kIrigCodeNames, kIrigCodeCount, setup.SourceFormat);
}

const char* IrigSourceName(const IrigSetupRecord& setup) {
  return setup.SourceExternal ? "External" : "Internal RTC";
}

const char* IrigFlywheelName(const IrigSetupRecord& setup) { return setup.FlywheelEnabled ? "Enabled" : "Off"; }

const char* IrigTrackName(int track) { return Entry(kIrigTrackNames, kIrigTrackCount, track); }

const char* IrigStatusText(const IrigSetupRecord& setup, int status) {
  if (!setup.SourceExternal) return "INTERNAL RTC";
  if (status < 0 || status >= kIrigStatusCount) return kIrigStatusNames[4];
  return kIrigStatusNames[status];
}

AnsiString IrigTimeText(double seconds) { return AnsiString(SecondsToDayTimeText(seconds)); }

int IrigStatusForPoll(bool simulate, const IrigSetupRecord& setup, bool readOk, int readStatus) {
  // In simulation the status comes from the set-up alone: external with flywheel gives 3
  // (FLYWHEEL), external without gives 2 (BUSY), and internal gives 1 (OK).
  if (simulate) return setup.SourceExternal ? (setup.FlywheelEnabled ? 3 : 2) : 1;
  return readOk ? readStatus : 0;
}

double IrigTimeForPoll(bool readOk, double readSeconds) {
  return readOk && std::isfinite(readSeconds) ? readSeconds : 0.0;
}
