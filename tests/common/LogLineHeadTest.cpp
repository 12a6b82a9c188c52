/*
 * Checks that FormatLogLineHead writes exactly what snprintf makes of the same code, day, hours,
 * minutes and seconds with the format in Printf, and that its returned length matches the text.
 * The first test picks edge cases; the second sweeps many seconds values of the kinds the clock
 * produces.
 */
#include "LogLineHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::string Printf(int code, int day, int hours, int minutes, double seconds) {
  char text[LogLineHeadRoom];
  std::snprintf(text, sizeof text, "%06d  %03d:%02d:%02d:%09.6f  ", code, day, hours, minutes, seconds);
  return text;
}

std::string Head(int code, int day, int hours, int minutes, double seconds) {
  char text[LogLineHeadRoom];
  size_t length = FormatLogLineHead(text, code, day, hours, minutes, seconds);
  EXPECT_EQ(std::strlen(text), length);
  return text;
}

TEST(LogLineHead, SameTextAsPrintf) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The cases overflow every field width, go negative, sit on or beside rounding at the sixth
  // decimal, and include NaN and 1e300; 1/128 is 0.0078125, an exact tie at six decimals.
  struct Case { int code, day, hours, minutes; double seconds; } cases[] = {
      {0, 1, 0, 0, 0.0},            {7, 349, 1, 0, 12.345},      {999999, 366, 23, 59, 59.9999999},
      {1000000, 1, 2, 3, 4.5},      {-1, 1, 2, 3, 4.5},          {123456789, 12, 2, 3, 4.5},
      {5, 1000, 24, 60, 5.0},       {5, -1, 0, 0, 5.0},          {5, 1, 0, 0, 9.9999995},
      {5, 1, 0, 0, 9.99999949},     {5, 1, 0, 0, 0.0000005},     {5, 1, 0, 0, 1.0 / 128},   // an exact half
      {5, 1, 0, 0, 3.0 / 128},      {5, 1, 0, 0, 99.9999994},    {5, 1, 0, 0, 99.9999996},
      {5, 1, 0, 0, 100.0},          {5, 1, 0, 0, -0.5},          {5, 1, 0, 0, nan},
      {5, 1, 0, 0, 1e300},          {5, 1, 0, 0, 59.99999949999999},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Printf(c.code, c.day, c.hours, c.minutes, c.seconds), Head(c.code, c.day, c.hours, c.minutes, c.seconds))
        << c.code << " " << c.day << " " << c.seconds;
}

TEST(LogLineHead, SecondsOfEveryKindAgreeWithPrintf) {
  // Counter readings as the clock gives them (ticks of 100 ns and of the
  // 3.579545 MHz timer), and values just beside every half microsecond.
  int mismatches = 0;
  // A step of 9973 over 600000000 ticks gives about 60000 steps with three values each, all below
  // 60 s; only the first five mismatches are reported, but all are counted.
  for (long long tick = 0; tick < 600000000LL; tick += 9973) {
    double seconds[3] = {static_cast<double>(tick) / 10000000.0, std::fmod(tick / 3579545.0, 60.0),
                         std::nextafter((tick % 60000000) / 1e6 + 0.5e-6, 0.0)};
    for (double s : seconds) {
      if (Printf(1, 2, 3, 4, s) != Head(1, 2, 3, 4, s) && ++mismatches <= 5) ADD_FAILURE() << s;
    }
  }
  EXPECT_EQ(0, mismatches);
}

}  // namespace
