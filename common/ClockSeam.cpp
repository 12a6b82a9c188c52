/*
 * Binds the shared clock pointers to the system's own time functions.
 */
#include "ClockSeam.h"

ClockSource SystemClockSource() { return ClockSource{GetLocalTime, QueryPerformanceCounter, QueryPerformanceFrequency}; }

ClockSource TheClockSource = SystemClockSource();
