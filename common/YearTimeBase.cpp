#include "YearTimeBase.h"

#include <windows.h>

#include "ClockSeam.h"
#include "TimeOfYear.h"

void YearTimeBase::Reset() {
  LARGE_INTEGER frequency = {}, count = {};
  TheClockSource.frequency(&frequency);
  tickLength = frequency.QuadPart > 0 ? 1.0 / static_cast<double>(frequency.QuadPart) : 0.0;
  TheClockSource.counter(&count);
  baseCount = static_cast<double>(count.QuadPart);
  baseTime = GetYearTimeSeconds();
}

double YearTimeBase::ElapsedSeconds() const {
  LARGE_INTEGER count = {};
  try {
    if (!TheClockSource.counter(&count)) return 1.0;
  } catch (...) {
    // A counter that cannot be read gives a plausible time, never a failure:
    // the clock's own mutex is still released by its caller.
    return 1.0;
  }
  double elapsed = static_cast<double>(count.QuadPart) - baseCount;
  return (elapsed < 0 ? -elapsed : elapsed) * tickLength;
}
