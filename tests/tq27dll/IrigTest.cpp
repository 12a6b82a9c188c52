/*
 * Checks the IRIG helpers and the tq38irigclass object against the card model. The tests cover
 * status precedence, BCD time unpacking and conversion to seconds, the seed message and generator
 * BCD forms, the carrier control register, setup loading, the time latch and the generator
 * registers. Pure helpers are called directly. Object tests first build a ModelBench, so that
 * register accesses, sleeps and PC clock readings reach the model, and then open the object
 * through OpenIrig before any other call. The scripted PC clock starts at 07:05:02.900 on 9
 * January and moves 50 ms per reading, which fixes the expected seeds and times.
 */
#include <gtest/gtest.h>

#include "ModelBench.h"
#include "irig/Tq38Irig.h"

namespace {

// Builds a zeroed setup record with only the source and flywheel fields set. The generator fields
// stay 0 unless a test sets them afterwards.
IrigSetupRecord MakeSetup(int format, int external, int flywheel) {
  IrigSetupRecord s{};
  s.SourceFormat = format;
  s.SourceExternal = static_cast<uint8_t>(external);
  s.FlywheelEnabled = static_cast<uint8_t>(flywheel);
  return s;
}

// Opens an IRIG object on the bench's handle at construction. The bench must already exist, and
// must outlive this object, because it supplies the handle. A failed open is reported through
// EXPECT rather than ASSERT, so the test still runs on.
struct OpenIrig {
  explicit OpenIrig(ModelBench& bench, uint8_t generator = 0) : irig(0, generator) {
    AnsiString error;
    EXPECT_TRUE(irig.OpenIrig(0, bench.Handle(), &error));
  }
  tq38irigclass irig;
};

TEST(IrigStatus, PrecedenceErrorBusyInternalFlywheelNormal) {
  struct Case {
    uint8_t reg31;
    bool internal;
    int32_t expected;
  } cases[] = {
      {0x13, false, 4}, {0x90, true, 4},  {0x80, true, 2}, {0x20, true, 5},
      {0x20, false, 3}, {0xA0, false, 2}, {0x03, false, 1}, {0x00, true, 5},
  };
  // The register value is streamed in hex on failure, so a failing row can be told apart from the
  // others.
  for (const Case& c : cases)
    EXPECT_EQ(IrigStatusCode(c.reg31, c.internal), c.expected) << std::hex << int(c.reg31);
}

TEST(IrigTime, UnpacksBcdRegistersAndConvertsToSeconds) {
  // BCD digits as the test reads them: day hundreds 3, day tens and units 0x65, then hours 23,
  // minutes 59, seconds 58, then milliseconds 123 and microseconds 456 spread over the last three
  // bytes.
  const uint8_t regs[8] = {0x03, 0x65, 0x23, 0x59, 0x58, 0x12, 0x34, 0x56};
  IrigTimeFields t{};
  ASSERT_TRUE(UnpackIrigTime(regs, &t));
  EXPECT_EQ(t.day, 365);
  EXPECT_EQ(t.hours, 23);
  EXPECT_EQ(t.minutes, 59);
  EXPECT_EQ(t.seconds, 58);
  EXPECT_EQ(t.milliseconds, 123);
  EXPECT_EQ(t.microseconds, 456);
  // 365 * 86400 + 23 * 3600 + 59 * 60 + 58 = 31622398, plus 0.123456 for the fractional part.
  EXPECT_DOUBLE_EQ(IrigTimeToSeconds(t), 365 * 86400.0 + 23 * 3600 + 59 * 60 + 58 + 0.123456);

  IrigTimeFields midnight{1, 0, 0, 0, 0, 0};
  // Day 1 at midnight gives 86400 rather than 0, so the day number is multiplied in as it stands
  // and is not taken from a zero base.
  EXPECT_DOUBLE_EQ(IrigTimeToSeconds(midnight), 86400.0);
}

TEST(IrigTime, RefusesDigitsThatAreNotATimeOfTheYear) {
  const uint8_t bad[][8] = {
      {0x03, 0x65, 0x23, 0x59, 0x5A, 0x12, 0x34, 0x56},  // seconds units 0xA
      {0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // day hundreds 12
      {0x03, 0x67, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // day 367
      {0x00, 0x10, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00},  // hour 24
      {0x00, 0x10, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00},  // minute 60
  };
  for (const auto& regs : bad) {
    // The output starts at 7 in every field, so any write made by a refused unpack would show in
    // day.
    IrigTimeFields t{7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(UnpackIrigTime(regs, &t));
    EXPECT_EQ(t.day, 7) << "a refused time leaves the output alone";
  }
}

TEST(IrigSeed, NinthOfJanuaryAtSevenFiveThree) {
  // The 12-byte message is 0x01 and 'A', then three day digits and two digits each for hour,
  // minute and second, then 0x17.
  const auto seed = BuildIrigSeedMessage(9, 7, 5, 3);
  const std::array<uint8_t, 12> expected = {0x01, 'A', '0', '0', '9', '0', '7', '0', '5', '0', '3', 0x17};
  EXPECT_EQ(seed, expected);
  const auto late = BuildIrigSeedMessage(366, 23, 59, 59);
  // Bytes 2 through 10 hold the nine digits. Day 366 with 23:59:59 checks the widest values.
  EXPECT_EQ(std::string(late.begin() + 2, late.begin() + 11), "366235959");
}

TEST(IrigGenerator, DayCountsFromZeroInGeneratorForm) {
  SYSTEMTIME first{};
  first.wYear = 2026;
  first.wMonth = 1;
  first.wDay = 1;
  first.wHour = 13;
  first.wMinute = 45;
  first.wSecond = 9;
  // 1 January is day 1 of the year and becomes generator day 0, so both day fields are 0. The
  // hours, minutes and seconds are packed as BCD, so 13 becomes 0x13.
  IrigGeneratorBcd bcd = SystemTimeToGeneratorBcd(first);
  EXPECT_EQ(bcd.dayHundreds, 0);
  EXPECT_EQ(bcd.dayTensUnits, 0x00);
  EXPECT_EQ(bcd.hours, 0x13);
  EXPECT_EQ(bcd.minutes, 0x45);
  EXPECT_EQ(bcd.seconds, 0x09);
  SYSTEMTIME last = first;
  last.wMonth = 12;
  last.wDay = 31;  // day 365, generator day 364
  bcd = SystemTimeToGeneratorBcd(last);
  EXPECT_EQ(bcd.dayHundreds, 3);
  // Generator day 364 splits into hundreds 3 and tens-units 0x64 in BCD.
  EXPECT_EQ(bcd.dayTensUnits, 0x64);
}

TEST(IrigCarrier, ControlRegisterFromSourceFlywheelAndTrack) {
  struct Case {
    uint8_t external;
    int32_t format;
    uint8_t flywheel;
    int32_t track;
    uint8_t expected;
  } cases[] = {
      {1, 2, 1, 0, 0x07}, {1, 5, 1, 0, 0x04}, {1, 0, 0, 0, 0x01}, {1, 1, 0, 1, 0x12},
      {0, 2, 0, 2, 0x20}, {1, -1, 0, 3, 0x00},
  };
  for (const Case& c : cases) {
    // Each row gets a new bench and object, so the control register starts from the model's
    // default and no earlier row can leak into it.
    ModelBench bench;
    OpenIrig open(bench);
    EXPECT_TRUE(open.irig.SetCarrierMode(c.external, c.format, c.flywheel, c.track));
    EXPECT_EQ(bench.model.irig.control, c.expected);
  }
}

TEST(IrigSetup, UnopenedObjectKeepsTheSetupButFails) {
  tq38irigclass irig(0, 0);
  AnsiString error;
  const IrigSetupRecord s = MakeSetup(1, 0, 1);
  // The object was never opened, so the load fails. Even so, the setup is stored and internalClock
  // follows SourceExternal == 0.
  EXPECT_FALSE(irig.LoadIrigSetup(&s, 0, 0, &error));
  EXPECT_EQ(error, "IRIG CARD INVALID");
  EXPECT_EQ(irig.setup.SourceFormat, 1);
  EXPECT_EQ(irig.internalClock, 1);
  int32_t status = 99;
  EXPECT_FALSE(irig.GetIrigStatus(&status));
  // A failed status read leaves the caller's value untouched.
  EXPECT_EQ(status, 99);
  AnsiString openError;
  EXPECT_FALSE(irig.OpenIrig(0, nullptr, &openError));
  EXPECT_EQ(openError, "Invalid decom driver");
}

TEST(IrigSetup, InternalClockSeedsTheNextPcSecondAndTheCardRunsFromIt) {
  SimIrigOptions frozen;
  frozen.frozen = true;
  ModelBench bench({}, frozen);
  OpenIrig open(bench);
  AnsiString error;
  const IrigSetupRecord s = MakeSetup(0, 0, 1);
  // The frozen IRIG model does not advance its time by itself, so the time read back later is
  // exactly the seed.
  ASSERT_TRUE(open.irig.LoadIrigSetup(&s, 0, 0, &error)) << error.c_str();
  EXPECT_EQ(bench.model.irig.control, 0x04) << "internal source with the flywheel bit";
  ASSERT_EQ(bench.model.irig.seeds.size(), 1u);
  // The scripted PC clock stood at 07:05:02.900 on 9 January.
  const std::vector<uint8_t> expected = {0x01, 'A', '0', '0', '9', '0', '7', '0', '5', '0', '3', 0x17};
  // The seed carries 07:05:03, the PC second after the 07:05:02.900 reading.
  EXPECT_EQ(bench.model.irig.seeds[0], expected);
  EXPECT_GE(bench.sleptMs, 50u) << "the control write is given 50 ms";

  int32_t status = 0;
  ASSERT_TRUE(open.irig.GetIrigStatus(&status));
  EXPECT_EQ(status, IrigStatusInternalClock);
  double seconds = 0;
  ASSERT_TRUE(open.irig.GetIrigNowtime(&seconds));
  // 9 * 86400 + 7 * 3600 + 5 * 60 + 3 = 803103 seconds, which is the seeded time.
  EXPECT_DOUBLE_EQ(seconds, 9 * 86400.0 + 7 * 3600 + 5 * 60 + 3);
}

TEST(IrigSetup, ExternalSourceWritesTheCarrierModeOnly) {
  ModelBench bench;
  OpenIrig open(bench);
  AnsiString error;
  const IrigSetupRecord s = MakeSetup(2, 1, 0);
  ASSERT_TRUE(open.irig.LoadIrigSetup(&s, 0, 0, &error));
  EXPECT_EQ(bench.model.irig.control, 0x03);
  EXPECT_TRUE(bench.model.irig.seedBytes.empty());
  EXPECT_EQ(open.irig.internalClock, 0);
}

TEST(IrigSetup, SeedByteNotTakenFailsTheLoad) {
  SimIrigOptions stuck;
  stuck.stuckBusy = true;
  ModelBench bench({}, stuck);
  OpenIrig open(bench);
  AnsiString error;
  const IrigSetupRecord s = MakeSetup(0, 0, 0);
  // A model that stays busy never takes a seed byte, so the load fails before any byte is
  // accepted.
  EXPECT_FALSE(open.irig.LoadIrigSetup(&s, 0, 0, &error));
  EXPECT_EQ(error, "IRIG SET TIME FAIL");
  EXPECT_TRUE(bench.model.irig.seedBytes.empty());
}

TEST(IrigSetup, ExternalSignalLostShowsErrorOrFlywheel) {
  SimIrigOptions noSignal;
  noSignal.externalSignal = false;
  // The same lost external signal is tried without and then with the flywheel. Only the flywheel
  // case gives a readable time.
  for (int flywheel = 0; flywheel <= 1; ++flywheel) {
    ModelBench bench({}, noSignal);
    OpenIrig open(bench);
    AnsiString error;
    const IrigSetupRecord s = MakeSetup(0, 1, flywheel);
    ASSERT_TRUE(open.irig.LoadIrigSetup(&s, 0, 0, &error));
    int32_t status = 0;
    ASSERT_TRUE(open.irig.GetIrigStatus(&status));
    EXPECT_EQ(status, flywheel ? IrigStatusFlywheel : IrigStatusError);
    double seconds = -1;
    EXPECT_EQ(open.irig.GetIrigNowtime(&seconds), flywheel == 1) << "the error bit fails the read";
    if (!flywheel) {
      // A failed read sets seconds to 0 rather than leaving the -1 it came in with.
      EXPECT_EQ(seconds, 0.0);
    }
  }
}

TEST(IrigTime, LatchBusyIsWaitedOutButAStuckLatchIsNotRead) {
  SimIrigOptions slow;
  slow.latchBusyReads = 5;
  slow.frozen = true;
  slow.startSeconds = 100 * 86400.0 + 12 * 3600;
  {
    // The latch reads busy five times and then clears. The read must wait this out and latch only
    // once.
    ModelBench bench({}, slow);
    OpenIrig open(bench);
    double seconds = 0;
    ASSERT_TRUE(open.irig.GetIrigNowtime(&seconds));
    EXPECT_DOUBLE_EQ(seconds, 100 * 86400.0 + 12 * 3600);
    EXPECT_EQ(bench.model.irig.latches, 1);
  }
  SimIrigOptions stuck = slow;
  stuck.stuckBusy = true;
  {
    ModelBench bench({}, stuck);
    OpenIrig open(bench);
    double seconds = 5;
    const unsigned long long slept = bench.sleptMs;
    EXPECT_FALSE(open.irig.GetIrigNowtime(&seconds));
    EXPECT_EQ(seconds, 0.0);
    // With the latch stuck busy, the wait polls without sleeping, so sleptMs must not change.
    EXPECT_EQ(bench.sleptMs, slept) << "the busy readings follow each other without a pause";
  }
  SimIrigOptions bad = slow;
  bad.badDigits = true;
  {
    ModelBench bench({}, bad);
    OpenIrig open(bench);
    double seconds = 5;
    EXPECT_FALSE(open.irig.GetIrigNowtime(&seconds)) << "0x5A seconds is no time";
  }
}

TEST(IrigGenerator, WritesTheRegistersInOrderOnlyOnACardWithOne) {
  SimIrigOptions withGenerator;
  withGenerator.hasGenerator = true;
  ModelBench bench({}, withGenerator);
  // Generator argument 1 opens the object for a card whose model was built with a generator.
  OpenIrig open(bench, 1);
  IrigSetupRecord s = MakeSetup(0, 1, 0);
  s.GeneratorFormat = 2;
  ASSERT_TRUE(open.irig.LoadGenerator(&s, 1));
  // Clock 07:05:02 on 9 January: seconds of day 25502 = 0x639E.
  EXPECT_EQ(bench.model.irig.generator[11], 0x80 | 0x0C | 0x10);
  // Registers 0 to 4 take the BCD seconds, minutes and hours, then day 9 as generator day 8, then
  // hundreds 0.
  EXPECT_EQ(bench.model.irig.generator[0], 0x02);
  EXPECT_EQ(bench.model.irig.generator[1], 0x05);
  EXPECT_EQ(bench.model.irig.generator[2], 0x07);
  EXPECT_EQ(bench.model.irig.generator[3], 0x08);
  EXPECT_EQ(bench.model.irig.generator[4], 0x00);
  // The seconds of the day are written low byte first: 0x9E into register 9 and 0x63 into register
  // 10.
  EXPECT_EQ(bench.model.irig.generator[9], 0x9E);
  EXPECT_EQ(bench.model.irig.generator[10], 0x63);
  EXPECT_EQ(bench.model.irig.generatorWrites, 9);

  ModelBench plain;
  OpenIrig without(plain);
  // The same setup is refused on a card without a generator, and the reason is kept in errorText.
  EXPECT_FALSE(without.irig.LoadGenerator(&s, 0));
  EXPECT_STREQ(without.irig.errorText, "Can not control IRIG generator with this type of card");
}

}  // namespace
