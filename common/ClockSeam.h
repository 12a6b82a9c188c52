#pragma once
// The clocks read the local time and the performance counter only through
// these pointers, so tests can place the PC anywhere in the year.
#include <windows.h>

struct ClockSource {
  void(WINAPI* localTime)(LPSYSTEMTIME);                // GetLocalTime
  BOOL(WINAPI* counter)(LARGE_INTEGER*);                // QueryPerformanceCounter
  BOOL(WINAPI* frequency)(LARGE_INTEGER*);              // QueryPerformanceFrequency
};

extern ClockSource TheClockSource;

// The system's own functions; tests put them back with this.
ClockSource SystemClockSource();
