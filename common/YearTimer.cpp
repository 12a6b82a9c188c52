#include "YearTimer.h"

#include <mmsystem.h>

#include "ClockSeam.h"
#include "TimeOfYear.h"

bormulttimerclass::bormulttimerclass(bool createSuspended) : TThread(createSuspended) {
  timeBeginPeriod(1);
  ResetTimeBase();
  AfterConstruction();
}

bormulttimerclass::~bormulttimerclass() {
  Terminate();
  Sleep(1);
  WaitFor();
  timeEndPeriod(1);
}

void bormulttimerclass::Execute() {
  while (!Terminated()) Sleep(1);
}

void bormulttimerclass::ResetTimeBase() {
  LARGE_INTEGER frequency = {}, count = {};
  TheClockSource.frequency(&frequency);
  tickLength = frequency.QuadPart > 0 ? 1.0 / static_cast<double>(frequency.QuadPart) : 0.0;
  TheClockSource.counter(&count);
  baseCount = static_cast<double>(count.QuadPart);
  baseTime = GetYearTimeSeconds();
}

double bormulttimerclass::GetElapsedSeconds() {
  LARGE_INTEGER count = {};
  if (!TheClockSource.counter(&count)) return 1.0;
  double elapsed = static_cast<double>(count.QuadPart) - baseCount;
  return (elapsed < 0 ? -elapsed : elapsed) * tickLength;
}

double bormulttimerclass::GetTime() { return baseTime + GetElapsedSeconds(); }
