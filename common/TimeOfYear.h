#pragma once
// Seconds of the year (day of year from 1, times 86400, plus the seconds of
// the local day) and their texts.
#include <windows.h>

#include <string>

#include "AnsiString.h"

constexpr double MaxYearSeconds = 31708800.0;  // 367 days

double GetYearTimeSeconds();
int DayOfYear(int year, int month, int day);
int DayOfYearFromSystemTime(const SYSTEMTIME& time);
bool IsLeapYear(int year);
bool SplitSeconds(double seconds, int& day, int& hours, int& minutes, double& secondsPart);
std::string SecondsToDayTimeText(double seconds);
AnsiString SecondsToDayTimeMicroText(double seconds);
AnsiString SecondsToDayTimeMilliText(double seconds);
AnsiString SecondsOfYearToDateTimeText(int year, double seconds);
