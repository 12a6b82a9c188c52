/*
 * Converts the local clock to seconds of the year and back into texts. GetYearTimeSeconds builds
 * the value from DayOfYear and the time of day. SplitSeconds breaks a value into day of year,
 * hours, minutes and seconds; the text functions format that split, or a row of X's when the value
 * is outside 0 to MaxYearSeconds. SecondsOfYearToDateTimeText reparses the millisecond text to
 * turn the day of year into a month/day/year date.
 */
#include "TimeOfYear.h"

#include <cmath>
#include <cstdio>

#include "ClockSeam.h"
#include "Conversions.h"

double GetYearTimeSeconds() {
  SYSTEMTIME now;
  TheClockSource.localTime(&now);
  double seconds = DayOfYear(now.wYear, now.wMonth, now.wDay) * 86400.0 + now.wHour * 3600.0 +
                   now.wMinute * 60.0 + now.wSecond + now.wMilliseconds * 0.001;
  // A NaN or negative sum fails the first test, and more than 367 days fails the second; either
  // gives 0.
  if (!(seconds >= 0) || seconds > MaxYearSeconds) return 0;
  return seconds;
}

int DayOfYear(int year, int month, int day) {
  // Days before each month with February left out; February's length is added below for later
  // months, so March 1 of 2023 gives 31 + 28 + 1 = 60.
  static const int daysBefore[12] = {0, 31, 31, 62, 92, 123, 153, 184, 215, 245, 276, 306};
  // Every year divisible by 4 counts as leap here, century years included.
  int february = year % 4 == 0 ? 29 : 28;
  if (month > 12) month = 1;
  int monthLength = 31;
  if (month == 2) monthLength = february;
  if (month == 4 || month == 6 || month == 9 || month == 11) monthLength = 30;
  // A day past the month's end becomes day 1: April 31 of 2023 gives 62 + 28 + 1 = 91.
  if (day > monthLength) day = 1;
  // Months below 1 are not corrected; they only must not index outside the table.
  int before = month >= 1 ? daysBefore[month - 1] : 0;
  return before + (month > 2 ? february : 0) + day;
}

int DayOfYearFromSystemTime(const SYSTEMTIME& time) {
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int day = 0;
  for (int m = 1; m < time.wMonth && m <= 12; ++m) day += lengths[m - 1];
  day += time.wDay;
  // Century years get no leap day here, 2000 included.
  if (time.wYear % 100 != 0 && time.wYear % 4 == 0 && time.wMonth > 2) day += 1;
  return day;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool SplitSeconds(double t, int& day, int& hours, int& minutes, double& secondsPart) {
  if (!std::isfinite(t) || t < 0 || t > MaxYearSeconds) {
    day = hours = minutes = 0;
    secondsPart = 0;
    return false;
  }
  // For t = 90061.5: day 1, then 1 hour, 1 minute and 1.5 seconds left.
  day = FloorToInt(t * (1.0 / 86400.0));
  double r = t - day * 86400.0;
  hours = FloorToInt(r * (1.0 / 3600.0));
  r -= hours * 3600.0;
  minutes = FloorToInt(r * (1.0 / 60.0));
  secondsPart = r - minutes * 60.0;
  // The products by the reciprocals can round a whole quotient down.
  if (secondsPart >= 60) {
    secondsPart = 0;
    minutes += 1;
  }
  if (minutes >= 60) {
    minutes = 0;
    hours += 1;
  }
  if (hours >= 24) {
    hours = 0;
    day += 1;
  }
  return true;
}

std::string SecondsToDayTimeText(double t) {
  int day, hours, minutes;
  double seconds;
  if (!SplitSeconds(t, day, hours, minutes, seconds)) return "XXX:XX:XX:XX.XXX";
  char text[64];
  std::snprintf(text, sizeof text, "%03d:%02d:%02d:%06.3f", day, hours, minutes, seconds);
  return text;
}

namespace {
AnsiString CarriedDayTimeText(double t, const char* invalid, double threshold, const char* format) {
  int day, hours, minutes;
  double seconds;
  if (!SplitSeconds(t, day, hours, minutes, seconds)) return invalid;
  // Seconds that the format would round up to 60 are carried into the minute first, so 59.9996
  // prints as the next minute with 00.000, not as 60.000.
  if (seconds >= threshold) {
    seconds = 0;
    minutes += 1;
    if (minutes >= 60) {
      minutes = 0;
      hours += 1;
      if (hours > 23) {
        hours = 0;
        day += 1;
      }
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, format, day, hours, minutes, seconds);
  return text;
}
}  // namespace

AnsiString SecondsToDayTimeMicroText(double t) {
  return CarriedDayTimeText(t, "XXX:XX:XX:XX.XXXXXX", 59.999999, "%03d:%02d:%02d:%09.6f");
}

AnsiString SecondsToDayTimeMilliText(double t) {
  return CarriedDayTimeText(t, "XXX:XX:XX:XX.XXX", 59.999, "%03d:%02d:%02d:%06.3f");
}

AnsiString SecondsOfYearToDateTimeText(int year, double t) {
  // Day of year on which each following month begins; 32 is February 1.
  static const int commonStarts[12] = {32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
  static const int leapStarts[12] = {32, 61, 92, 122, 153, 183, 214, 245, 275, 306, 336, 367};
  AnsiString s = SecondsToDayTimeMilliText(t);
  int day = 0;
  TextToInt(s.SubString(1, 3), day);  // "XXX" leaves day 0
  AnsiString timePart = s.SubString(5, 12);
  const int* starts = IsLeapYear(year) ? leapStarts : commonStarts;
  int month = 12;
  for (int i = 0; i < 12; ++i) {
    if (day < starts[i]) {
      month = i + 1;
      break;
    }
  }
  // Day 60 of 2023 is below 91 but not below 60, so month 3 and day 60 - 60 + 1 = 1.
  int dayOfMonth = month == 1 ? day : day - starts[month - 2] + 1;
  // The invalid text's day 0 is shown as December 31.
  if (day == 0) {
    month = 12;
    dayOfMonth = 31;
  }
  AnsiString date = FitTextToWidth(2, '0', FloatToFixedText(16, 0, month)) + "/" +
                    FitTextToWidth(2, '0', FloatToFixedText(16, 0, dayOfMonth)) + "/" +
                    FloatToFixedText(4, 0, year);
  ReplaceChar(date, ' ', '0', true);
  return date + " " + timePart;
}
