/*
 * Takes a calendar snapshot at construction and provides a clock that adds elapsed counter seconds
 * to a year-time base, guarded by a named mutex for each object. Both classes raise the multimedia
 * timer resolution to 1 ms for their lifetime. UpdateTime passes GetTime into SetTime, so a failed
 * lock becomes time 0 with valid false.
 */
#include "Clocks.h"

#include <mmsystem.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "Conversions.h"
#include "TimeOfYear.h"

Ctimeclass::Ctimeclass() {
  timeBeginPeriod(1);
  time = GetYearTimeSeconds();
  double secondsPart = 0;
  valid = SplitSeconds(time, day, hours, minutes, secondsPart);
  seconds = FloorToInt(secondsPart);
  // The fraction becomes whole milliseconds: 12.3456 s gives seconds 12 and milliseconds 346.
  milliseconds = RoundToInt((secondsPart - seconds) * 1000);
  previousTime = time;
  std::time_t now = std::time(nullptr);
  std::tm local = {};
  // When localtime fails the fields stay zero, so year reads 1900.
  if (std::tm* broken = std::localtime(&now)) local = *broken;
  year = local.tm_year + 1900;
  month = local.tm_mon;
  yearDay = local.tm_yday;
  week = local.tm_yday / 7;
  weekday = local.tm_wday;
}

Ctimeclass::~Ctimeclass() { timeEndPeriod(1); }

void Ctimeclass::SetTime(double x) {
  // The negated test also catches NaN, which fails every comparison.
  if (!(x >= 0)) {
    x = 0;
    valid = false;
  } else if (x > MaxYearSeconds) {
    x = MaxYearSeconds;
    valid = false;
  } else {
    valid = true;
  }
  previousTime = time;
  time = x;
}

Ctimerclass::Ctimerclass() {
  timeBeginPeriod(1);
  // Named mutexes are visible to the whole session, so the name carries the
  // process id beside the object's address.
  std::string name = "TIMERCLASS_GETTIME_MUTEX_" + DoubleToFixedString(GetCurrentProcessId(), 12, 0) + "_" +
                     std::to_string(reinterpret_cast<uintptr_t>(this));
  mutex.Reset(CreateMutexA(nullptr, FALSE, name.c_str()));
  if (mutex) ReleaseMutex(mutex.Get());
  ResetTimeBase();
  UpdateTime();
}

Ctimerclass::~Ctimerclass() {
  if (mutex) ReleaseMutex(mutex.Get());
  timeEndPeriod(1);
}

void Ctimerclass::ResetTimeBase() { base.Reset(); }

double Ctimerclass::GetElapsedSeconds() { return base.ElapsedSeconds(); }

double Ctimerclass::GetTime() {
  if (!Lock()) return -1.0;
  double result = GetElapsedSeconds() + base.baseTime;
  Unlock();
  return result;
}

void Ctimerclass::UpdateTime() { SetTime(GetTime()); }

bool Ctimerclass::Lock() {
  if (!mutex) return false;
  // An abandoned mutex is owned by the caller all the same.
  DWORD result = WaitForSingleObject(mutex.Get(), 30);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void Ctimerclass::Unlock() {
  if (mutex) ReleaseMutex(mutex.Get());
}
