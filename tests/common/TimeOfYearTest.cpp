/*
 * Checks the day-of-year and seconds-of-year arithmetic, the time texts, and the timer classes.
 * The FakeClock fixture swaps TheClockSource for a fixed local time and a counter running at 1
 * MHz, so counter values are microseconds. It resets the clock to 2024-01-01 00:00:00.000 before
 * each test and restores the system source afterwards. Seconds of the year count day 1 from 86400,
 * so January 1 at midnight reads as 86400.
 */
#include "TimeOfYear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>

#include "ClockSeam.h"
#include "Clocks.h"
#include "YearTimer.h"

namespace {

SYSTEMTIME fakeNow;
LONGLONG fakeCount = 0;
void WINAPI FakeLocalTime(LPSYSTEMTIME t) { *t = fakeNow; }
BOOL WINAPI FakeCounter(LARGE_INTEGER* c) {
  c->QuadPart = fakeCount;
  return TRUE;
}
BOOL WINAPI FakeFrequency(LARGE_INTEGER* f) {
  // At 1,000,000 ticks per second, fakeCount = 2500000 means 2.5 s.
  f->QuadPart = 1000000;
  return TRUE;
}

class FakeClock : public ::testing::Test {
 protected:
  void SetUp() override {
    TheClockSource = ClockSource{FakeLocalTime, FakeCounter, FakeFrequency};
    SetNow(2024, 1, 1, 0, 0, 0, 0);
    fakeCount = 0;
  }
  void TearDown() override { TheClockSource = SystemClockSource(); }
  static void SetNow(int y, int mo, int d, int h, int mi, int s, int ms) {
    // Field order is year, month, day of week (left 0), day, hour, minute, second, milliseconds.
    fakeNow = SYSTEMTIME{static_cast<WORD>(y), static_cast<WORD>(mo), 0, static_cast<WORD>(d), static_cast<WORD>(h),
                         static_cast<WORD>(mi), static_cast<WORD>(s), static_cast<WORD>(ms)};
  }
};

TEST(DayOfYear, MonthTableAndCorrections) {
  // An impossible day counts as the 1st of its month: April 31, 2023 gives 91, which is April 1,
  // and February 29, 2023 gives 32, which is February 1. Month 13 gives just the day, 5.
  struct Case { int y, m, d, day; } cases[] = {
      {2023, 1, 1, 1},   {2023, 3, 1, 60},   {2024, 3, 1, 61},  {2023, 12, 31, 365}, {2024, 12, 31, 366},
      {2100, 3, 1, 61},  {2023, 4, 31, 91},  {2023, 13, 5, 5},  {2023, 2, 29, 32},   {2024, 2, 29, 60}};
  for (const auto& c : cases) EXPECT_EQ(c.day, DayOfYear(c.y, c.m, c.d)) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DayOfYear, FromSystemTimeAndLeapYears) {
  SYSTEMTIME t = {};
  t.wMonth = 3;
  t.wDay = 1;
  t.wYear = 2100;
  EXPECT_EQ(60, DayOfYearFromSystemTime(t));
  t.wYear = 2000;
  EXPECT_EQ(60, DayOfYearFromSystemTime(t));
  t.wYear = 2024;
  EXPECT_EQ(61, DayOfYearFromSystemTime(t));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
}

TEST(SplitSeconds, CarriesAndRange) {
  int day, hours, minutes;
  double seconds;
  // Day 0 covers seconds 0 to 86399, so 86400 is day 1, 0:00:00.
  ASSERT_TRUE(SplitSeconds(86400, day, hours, minutes, seconds));
  EXPECT_EQ(1, day);
  EXPECT_EQ(0, hours);
  EXPECT_EQ(0, minutes);
  EXPECT_EQ(0.0, seconds);
  ASSERT_TRUE(SplitSeconds(120.0, day, hours, minutes, seconds));
  EXPECT_EQ(2, minutes);
  EXPECT_EQ(0.0, seconds);
  // Every whole minute of the first days: never 60 seconds of the minute before.
  for (int m = 0; m < 3 * 1440; ++m) {
    ASSERT_TRUE(SplitSeconds(m * 60.0, day, hours, minutes, seconds));
    // Recombining the parts must give back the minute, so rounding never leaves 60 seconds of the
    // previous minute.
    ASSERT_EQ(m, (day * 24 + hours) * 60 + minutes) << m;
    ASSERT_EQ(0.0, seconds) << m;
  }
  // MaxYearSeconds itself is accepted and falls on day 367. Anything above it, negative or NaN
  // fails, and day is then reset to 0.
  EXPECT_TRUE(SplitSeconds(MaxYearSeconds, day, hours, minutes, seconds));
  EXPECT_EQ(367, day);
  EXPECT_FALSE(SplitSeconds(MaxYearSeconds + 0.001, day, hours, minutes, seconds));
  EXPECT_EQ(0, day);
  EXPECT_FALSE(SplitSeconds(-1, day, hours, minutes, seconds));
  EXPECT_FALSE(SplitSeconds(std::nan(""), day, hours, minutes, seconds));
}

TEST(TimeTexts, DefaultsAndCarries) {
  EXPECT_EQ("XXX:XX:XX:XX.XXX", SecondsToDayTimeText(-1));
  EXPECT_EQ("001:00:00:00.000", SecondsToDayTimeText(86400));
  // The plain text rounds the seconds without carrying, giving 60.000. The Micro and Milli forms
  // carry into the minute, and here into the next day: 5 days + 86399.9999995 becomes
  // 006:00:00:00.000000.
  EXPECT_EQ("000:00:00:60.000", SecondsToDayTimeText(59.9996));
  EXPECT_STREQ("005:00:01:00.000000", SecondsToDayTimeMicroText(86400 * 5 + 59.9999995).c_str());
  EXPECT_STREQ("006:00:00:00.000000", SecondsToDayTimeMicroText(86400 * 5 + 86399.9999995).c_str());
  EXPECT_STREQ("XXX:XX:XX:XX.XXXXXX", SecondsToDayTimeMicroText(-1).c_str());
  EXPECT_STREQ("002:03:05:00.000", SecondsToDayTimeMilliText(2 * 86400 + 3 * 3600 + 4 * 60 + 59.9995).c_str());
  // 1e9 s lies beyond the year, so the placeholder text is shown.
  EXPECT_STREQ("XXX:XX:XX:XX.XXX", SecondsToDayTimeMilliText(1e9).c_str());
}

TEST(TimeTexts, DateTimeOfYear) {
  // 60 × 86400 is day 60: February 29 in leap 2024, March 1 in 2023.
  EXPECT_STREQ("02/29/2024 00:00:00.000", SecondsOfYearToDateTimeText(2024, 60 * 86400).c_str());
  EXPECT_STREQ("03/01/2023 00:00:00.000", SecondsOfYearToDateTimeText(2023, 60 * 86400).c_str());
  // 45015.25 s is 12 × 3600 + 30 × 60 + 15.25, so day 1 reads 12:30:15.250.
  EXPECT_STREQ("01/01/2023 12:30:15.250", SecondsOfYearToDateTimeText(2023, 86400 + 45015.25).c_str());
  EXPECT_STREQ("12/31/2023 00:00:00.000", SecondsOfYearToDateTimeText(2023, 365 * 86400).c_str());
  // Day 0 is shown as December 31 of the same year number.
  EXPECT_STREQ("12/31/2023 01:00:00.000", SecondsOfYearToDateTimeText(2023, 3600).c_str());  // day 0
}

TEST_F(FakeClock, YearTimeSecondsFromLocalTime) {
  EXPECT_EQ(86400.0, GetYearTimeSeconds());
  SetNow(2023, 12, 15, 1, 0, 12, 345);
  // December 15, 2023 is day 349, plus 1 h and 12.345 s.
  EXPECT_DOUBLE_EQ(349 * 86400.0 + 3600 + 12.345, GetYearTimeSeconds());
}

TEST_F(FakeClock, TimerRunsOnTheCounterAndAcrossNewYear) {
  SetNow(2023, 12, 31, 23, 59, 59, 0);
  Ctimerclass clock;
  // December 31, 2023 is day 365, plus 86399 s for 23:59:59.
  double base = 365 * 86400.0 + 86399.0;
  EXPECT_DOUBLE_EQ(base, clock.GetTime());
  fakeCount = 2500000;  // 2.5 s later; the PC clock is not read again
  SetNow(2024, 1, 1, 0, 0, 1, 500);
  EXPECT_DOUBLE_EQ(base + 2.5, clock.GetTime());
  fakeCount = -500000;  // a counter that went back still counts forward
  EXPECT_DOUBLE_EQ(base + 0.5, clock.GetTime());
  // ResetTimeBase reads the local time again: January 1, 2024 at 00:00:01.500 gives 86400 + 1.5.
  clock.UpdateTime();
  EXPECT_TRUE(clock.valid);
  clock.ResetTimeBase();
  EXPECT_DOUBLE_EQ(86401.5, clock.GetTime());
}

TEST_F(FakeClock, SetTimeLimitsToTheYear) {
  Ctimeclass snapshot;
  EXPECT_EQ(1, snapshot.day);
  // Values outside the year mark the snapshot invalid and are clamped: a negative time to 0, one
  // above the limit to MaxYearSeconds.
  snapshot.SetTime(-3);
  EXPECT_FALSE(snapshot.valid);
  EXPECT_EQ(0.0, snapshot.time);
  snapshot.SetTime(MaxYearSeconds + 1);
  EXPECT_FALSE(snapshot.valid);
  EXPECT_EQ(MaxYearSeconds, snapshot.time);
  EXPECT_EQ(0.0, snapshot.previousTime);
  snapshot.SetTime(100);
  EXPECT_TRUE(snapshot.valid);
}

TEST_F(FakeClock, TimerLockedElsewhereGivesMinusOne) {
  Ctimerclass clock;
  HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The holder thread keeps the clock's mutex until release is set. While it does, GetTime on this
  // thread answers -1, and UpdateTime marks the clock invalid and sets time to 0.
  std::thread holder([&] {
    WaitForSingleObject(clock.mutex.Get(), INFINITE);
    SetEvent(taken);
    WaitForSingleObject(release, INFINITE);
    ReleaseMutex(clock.mutex.Get());
  });
  WaitForSingleObject(taken, INFINITE);
  EXPECT_EQ(-1.0, clock.GetTime());
  clock.UpdateTime();
  EXPECT_FALSE(clock.valid);
  EXPECT_EQ(0.0, clock.time);
  SetEvent(release);
  holder.join();
  CloseHandle(taken);
  CloseHandle(release);
  EXPECT_EQ(86400.0, clock.GetTime());
}

TEST_F(FakeClock, AbandonedTimerMutexCountsAsObtained) {
  Ctimerclass clock;
  // The thread ends while still owning the mutex, which leaves it abandoned. GetTime must treat
  // that as obtained, and reading it twice shows later reads still work.
  std::thread([&] { WaitForSingleObject(clock.mutex.Get(), INFINITE); }).join();  // ends holding it
  EXPECT_EQ(86400.0, clock.GetTime());
  EXPECT_EQ(86400.0, clock.GetTime());
}

BOOL WINAPI ThrowingCounter(LARGE_INTEGER*) { throw std::runtime_error("counter"); }

TEST_F(FakeClock, CounterThatRaisesGivesOneSecond) {
  SetNow(2024, 2, 1, 0, 0, 0, 0);
  Ctimerclass clock;
  bormulttimerclass timer(false);
  TheClockSource.counter = ThrowingCounter;
  // With the counter throwing, elapsed time falls back to 1 s. February 1 is day 32, hence 32 ×
  // 86400 + 1.
  EXPECT_DOUBLE_EQ(1.0, clock.GetElapsedSeconds());
  EXPECT_DOUBLE_EQ(32 * 86400.0 + 1.0, clock.GetTime());
  EXPECT_DOUBLE_EQ(32 * 86400.0 + 1.0, timer.GetTime());
  // The clock's mutex was released: another thread still reads it.
  double fromOtherThread = 0;
  // Read on another thread to show that the throwing counter did not leave the mutex held.
  std::thread([&] { fromOtherThread = clock.GetTime(); }).join();
  EXPECT_DOUBLE_EQ(32 * 86400.0 + 1.0, fromOtherThread);
}

TEST_F(FakeClock, YearTimerReadsWithoutLock) {
  SetNow(2024, 2, 1, 0, 0, 0, 0);
  bormulttimerclass timer(false);
  fakeCount = 1000000;
  // 1,000,000 ticks add 1 s to February 1's 32 × 86400.
  EXPECT_DOUBLE_EQ(32 * 86400.0 + 1.0, timer.GetTime());
}

}  // namespace
