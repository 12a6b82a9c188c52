// The single-instance check, the bit-rate ranges and the IRIG set-up keys.
#include <gtest/gtest.h>

#include <string>

#include "BitRateRange.h"
#include "IniFiles.h"
#include "IrigSetupKeys.h"
#include "LogTestSupport.h"
#include "SingleInstance.h"

namespace {

// Each index covers a closed band: 0 covers up to 400009, 1 covers 400010..800009, and so on up to
// 6, which covers 10001000..25000000.
TEST(BitRateRange, BoundsOfEveryRange) {
  struct Case {
    int rate, index;
  } cases[] = {
      {-5, 0},        {0, 0},         {49, 0},        {50, 0},        {400009, 0},
      {400010, 1},    {800009, 1},    {800010, 2},    {1600099, 2},   {1600100, 3},
      {3200099, 3},   {3200100, 4},   {5000099, 4},   {5000100, 5},   {10000999, 5},
      {10001000, 6},  {25000000, 6},  {25000001, 0},  {2147483647, 0}, {-2147483647 - 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.index, GetBitRateRangeIndex(c.rate)) << c.rate;
}

TEST(SingleInstance, SecondCreationReportsARunningCopy) {
  // The process id is added to the name so that separate runs do not find each other's mutex.
  std::string name = "Protect TestApp " + std::to_string(GetCurrentProcessId());
  // The test requires that nothing in this process has created InstanceMutex yet.
  ASSERT_EQ(nullptr, InstanceMutex);
  EXPECT_FALSE(IsProgramAlreadyRunning(name.c_str()));
  HANDLE kept = InstanceMutex;
  EXPECT_NE(nullptr, kept);
  // A second copy finds the mutex; the first copy's handle stays.
  EXPECT_TRUE(IsProgramAlreadyRunning(name.c_str()));
  EXPECT_EQ(kept, InstanceMutex);
  EXPECT_STREQ("Protect Tq31App", Tq31InstanceMutexName);
  EXPECT_STREQ("Protect Tq26PApp", Tq26InstanceMutexName);
  EXPECT_STREQ("Protect_Sondrik", SondrikInstanceMutexName);
  EXPECT_STREQ("Protect_FeldrunLog", FeldrunInstanceMutexName);
}

TEST(IrigFormatNames, ExactNamesOnly) {
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"IRIG B", 0}, {"IRIG A", 1}, {"IRIG G", 2}, {"irig a", 0}, {"IRIG A ", 0}, {"", 0}, {"IRIG C", 0}};
  for (const Case& c : cases) EXPECT_EQ(c.index, IrigFormatIndexFromName(c.name)) << c.name;
}

class IrigKeys : public ::testing::Test {
 protected:
  ScratchFolder folder{"irig_keys_test"};
  AnsiString file = AnsiString(folder.File("SETUP.TQ31").c_str());
};

TEST_F(IrigKeys, RoundTripOfEveryKey) {
  IrigSetupRecord written{};
  written.SourceFormat = 2;
  written.SourceExternal = 1;
  written.FlywheelEnabled = 0;
  written.GeneratorFormat = 1;
  // SourceFormat 2 is written as "IRIG G", GeneratorFormat 1 as "IRIG A", and flags as "YES" or
  // "NO".
  WriteIrigSetupKeys(file, "IRIG_1", written);
  FlushIniFile(file);
  std::string text = ReadWholeFile(file.str());
  EXPECT_NE(std::string::npos,
            text.find("[IRIG_1]\r\nSourceFormat=IRIG G\r\nSourceExternal=YES\r\nFlywheelEnabled=NO\r\n"
                      "GeneratorFormat=IRIG A\r\n"))
      << text;

  IrigSetupRecord read{};
  // Starting FlywheelEnabled at 1 proves that the read actually sets it to 0 from "NO".
  read.FlywheelEnabled = 1;
  EXPECT_TRUE(ReadIrigSetupKeys(file, read, "IRIG_1"));
  EXPECT_EQ(2, read.SourceFormat);
  EXPECT_EQ(1, read.SourceExternal);
  EXPECT_EQ(0, read.FlywheelEnabled);
  EXPECT_EQ(1, read.GeneratorFormat);
}

TEST_F(IrigKeys, FormatIndexesPastTheListAreWrittenAsIrigB) {
  IrigSetupRecord written{};
  // Both indexes lie past the three-name list, so both are written as "IRIG B".
  written.SourceFormat = 7;
  written.GeneratorFormat = 3;
  WriteIrigSetupKeys(file, "IRIG_0", written);
  AnsiString text;
  ASSERT_TRUE(ReadIniString(file, "IRIG_0", "SourceFormat", text));
  EXPECT_STREQ("IRIG B", text.c_str());
  ASSERT_TRUE(ReadIniString(file, "IRIG_0", "GeneratorFormat", text));
  EXPECT_STREQ("IRIG B", text.c_str());
}

TEST_F(IrigKeys, MissingKeysKeepTheirFieldsAndOddTextsReadAsDefaults) {
  // "yes" in lower case reads as 0 rather than keeping the field, and the unknown "IRIG X" reads
  // as 0.
  WriteWholeFile(file.str(), "[IRIG_0]\r\nSourceExternal=yes\r\nGeneratorFormat=IRIG X\r\n");
  IrigSetupRecord record{};
  record.SourceFormat = 1;
  record.SourceExternal = 1;
  record.FlywheelEnabled = 1;
  record.GeneratorFormat = 2;
  EXPECT_TRUE(ReadIrigSetupKeys(file, record, "IRIG_0"));
  EXPECT_EQ(1, record.SourceFormat);      // missing: kept
  EXPECT_EQ(0, record.SourceExternal);    // only "YES" is true
  EXPECT_EQ(1, record.FlywheelEnabled);   // missing: kept
  EXPECT_EQ(0, record.GeneratorFormat);   // unknown name: IRIG B

  IrigSetupRecord untouched{};
  untouched.SourceFormat = 2;
  // A section that does not exist still returns true and leaves the record unchanged.
  EXPECT_TRUE(ReadIrigSetupKeys(file, untouched, "IRIG_3"));  // no such section
  EXPECT_EQ(2, untouched.SourceFormat);
}

}  // namespace
