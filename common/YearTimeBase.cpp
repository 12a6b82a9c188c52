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
  if (!TheClockSource.counter(&count)) return 1.0;
  double elapsed = static_cast<double>(count.QuadPart) - baseCount;
  return (elapsed < 0 ? -elapsed : elapsed) * tickLength;
}
