// The key table machinery of the set-up files: each kind of key written and
// read back, the limits, missing keys, and keys that are written only.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "IniFiles.h"
#include "LogTestSupport.h"
#include "SetupKeyTable.h"

namespace {

struct Sample {
  int32_t count = 0;
  int32_t level = 0;  // 0..9 as it is read
  int32_t rate = 0;   // at most 10 * level, whatever the file says
  uint8_t pattern = 0;
  uint8_t on = 0;
  uint8_t trial = 0;  // written, never read: off after every read
  int32_t colour = 0;
  int32_t shade = 0;  // stored only for colour 1
};

const char* const kColours[] = {"Red", "Blue", ""};
const NameTable Colours = MakeNameTable(kColours);

int ColourOrRed(const AnsiString& text) { return text.IsEmpty() ? 0 : Colours.IndexOf(text); }
void ShadeFromText(Sample& s, const AnsiString& text) {
  if (s.colour == 1) s.shade = text == "dark" ? 1 : 0;
}
bool ShadeText(const Sample& s, AnsiString& text) {
  if (s.colour != 1) return false;
  text = s.shade ? "dark" : "light";
  return true;
}
void LimitRate(Sample& s) {
  if (s.rate > 10 * s.level) s.rate = 10 * s.level;
}
void TrialOff(Sample& s) { s.trial = 0; }

const SetupKey<Sample> kKeys[] = {
    IntegerKey("Count", &Sample::count),
    IntegerKey("Level", &Sample::level).Clamped(0, 9),
    UnsignedKey("Rate", &Sample::rate).LimitedBy(LimitRate),
    LowByteKey("Pattern", &Sample::pattern),
    YesNoKey("On", &Sample::on),
    YesNoKey("Trial", &Sample::trial).WrittenOnly().LimitedBy(TrialOff),
    NameKey("Colour", &Sample::colour, Colours).ReadBy(ColourOrRed),
    TextKey<Sample>("Shade", ShadeFromText, ShadeText),
};

class SetupKeyTable : public ::testing::Test {
 protected:
  ScratchFolder folder{"setup_key_table_test"};
  AnsiString file = AnsiString(folder.File("SAMPLE.CFG").c_str());
  Sample Read(const std::string& body, Sample start = Sample{}) {
    WriteWholeFile(file.str(), "[S]\r\n" + body);
    ReadSetupKeys(kKeys, file, "S", start);
    return start;
  }
};

TEST_F(SetupKeyTable, WritesEveryKeyInTableOrder) {
  Sample s;
  s.count = -3;
  s.level = 12;  // written as it stands; only reading limits
  s.rate = 4000;
  s.pattern = 0xAB;
  s.on = 2;
  s.trial = 1;
  s.colour = 1;
  s.shade = 1;
  ASSERT_TRUE(WriteSetupKeys(kKeys, file, "S", s));
  FlushIniFile(file);
  EXPECT_EQ("[S]\r\nCount=-3\r\nLevel=12\r\nRate=4000\r\nPattern=171\r\nOn=YES\r\nTrial=YES\r\nColour=Blue\r\n"
            "Shade=dark\r\n",
            ReadWholeFile(file.str()));

  // A name past the table is stored as the first one; a text key that has
  // nothing to store for the record is left out.
  DeleteFileA(file.c_str());
  s.colour = 7;
  ASSERT_TRUE(WriteSetupKeys(kKeys, file, "S", s));
  FlushIniFile(file);
  std::string text = ReadWholeFile(file.str());
  EXPECT_NE(std::string::npos, text.find("Colour=Red\r\n")) << text;
  EXPECT_EQ(std::string::npos, text.find("Shade=")) << text;
}

TEST_F(SetupKeyTable, ReadsEachKindWithItsLimits) {
  struct Case {
    const char* body;
    int32_t Sample::*member;
    int32_t expected;
  } cases[] = {
      {"Count=-7\r\n", &Sample::count, -7},
      {"Count=7x\r\n", &Sample::count, 5},  // not a number: missing
      {"Level=12\r\n", &Sample::level, 9},
      {"Level=-1\r\n", &Sample::level, 0},
      {"Level=4\r\nRate=70\r\n", &Sample::rate, 40},  // limited after the section, by the level
      {"Rate=30\r\nLevel=4\r\n", &Sample::rate, 30},
      {"Colour=Blue\r\n", &Sample::colour, 1},
      {"Colour=blue\r\n", &Sample::colour, 0},
      {"Colour=\r\n", &Sample::colour, 0},  // the lookup of the table line, not the empty entry
      {"Colour=Blue\r\nShade=dark\r\n", &Sample::shade, 1},
      {"Colour=Red\r\nShade=dark\r\n", &Sample::shade, 0},
  };
  for (const Case& c : cases) {
    Sample start;
    start.count = 5;
    start.level = 9;
    EXPECT_EQ(c.expected, Read(c.body, start).*c.member) << c.body;
  }
  EXPECT_EQ(0x2C, Read("Pattern=300\r\n").pattern);
  EXPECT_EQ(1, Read("On=YES\r\n").on);
  Sample on;
  on.on = 1;
  EXPECT_EQ(0, Read("On=yes\r\n", on).on);  // only "YES" is set
}

TEST_F(SetupKeyTable, MissingKeysKeepTheirMembersAndLimitsStillRun) {
  Sample start;
  start.count = 11;
  start.level = 2;
  start.rate = 500;
  start.pattern = 9;
  start.on = 1;
  start.trial = 1;
  start.colour = 1;
  start.shade = 1;
  Sample s = Read("Trial=YES\r\nOther=1\r\n", start);
  EXPECT_EQ(11, s.count);
  EXPECT_EQ(2, s.level);
  EXPECT_EQ(20, s.rate);  // the limit runs though the key is missing
  EXPECT_EQ(9, s.pattern);
  EXPECT_EQ(1, s.on);
  EXPECT_EQ(0, s.trial);  // written only: never read, always off after a read
  EXPECT_EQ(1, s.colour);
  EXPECT_EQ(1, s.shade);
}

TEST_F(SetupKeyTable, AWriteTheSystemRefusesIsReported) {
  AnsiString nowhere = AnsiString(folder.File("no such folder\\SAMPLE.CFG").c_str());
  EXPECT_FALSE(WriteSetupKeys(kKeys, nowhere, "S", Sample{}));
}

}  // namespace
