/*
 * A seconds-of-year clock: the calendar time at a base plus counter time since, beside a thread
 * that only sleeps until terminated.
 */
#include "YearTimer.h"

#include <mmsystem.h>

#include "TimeOfYear.h"

bormulttimerclass::bormulttimerclass(bool createSuspended) : TThread(createSuspended) {
  // The 1 ms timer period is held for the object's life; the destructor's timeEndPeriod(1) pairs
  // it.
  timeBeginPeriod(1);
  ResetTimeBase();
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

void bormulttimerclass::ResetTimeBase() { base.Reset(); }

double bormulttimerclass::GetElapsedSeconds() { return base.ElapsedSeconds(); }

double bormulttimerclass::GetTime() { return base.baseTime + GetElapsedSeconds(); }
