#pragma once
// The calendar snapshot and the high-resolution clock of the log.
#include <windows.h>

#include "UniqueHandle.h"
#include "YearTimeBase.h"

class Ctimeclass {
 public:
  Ctimeclass();
  ~Ctimeclass();
  Ctimeclass(const Ctimeclass&) = delete;
  Ctimeclass& operator=(const Ctimeclass&) = delete;

  void SetTime(double seconds);

  double time;
  double previousTime;
  bool valid;
  int year;
  int day;
  int month;
  int week;
  int yearDay;
  int weekday;
  int hours;
  int minutes;
  int seconds;
  int milliseconds;
};

class Ctimerclass : public Ctimeclass {
 public:
  Ctimerclass();
  ~Ctimerclass();

  void ResetTimeBase();
  double GetElapsedSeconds();
  // Seconds of the year; -1.0 when the clock's mutex was not obtained.
  double GetTime();
  void UpdateTime();
  bool Lock();
  void Unlock();

  YearTimeBase base;
  UniqueHandle mutex;
};
