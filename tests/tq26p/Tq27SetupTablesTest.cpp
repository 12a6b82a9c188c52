// The set-up tables, defaults, rate rules and the BITSYNC keys of the set-up
// files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "IniFiles.h"
#include "TempFolder.h"
#include "Tq27SetupTables.h"

namespace {

// Compares the whole struct byte for byte, so every field counts, including fields a test does not
// name.
bool SameSetup(const Tq27BitsyncSetup& a, const Tq27BitsyncSetup& b) {
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Gives <missing> when ReadIniString reports the key absent, so an empty value and a missing key
// can be told apart.
std::string Key(const std::string& path, const char* section, const char* key) {
  AnsiString value;
  return ReadIniString(path, section, key, value) ? value.str() : std::string("<missing>");
}

// Binary mode keeps the \r\n line ends exactly as the test text writes them.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

// A lookup returns the index of the first equal name and 0 when nothing matches, so an unknown
// name reads the same as the first entry.
TEST(Tq27SetupTables, NameLookupsGiveTheFirstExactMatchOrZero) {
  EXPECT_EQ(ModelIndexFromName("TQ26V2_10TQ31"), 5);
  EXPECT_EQ(ModelIndexFromName("tq26_10"), 0);  // case counts
  EXPECT_EQ(InputSourceIndexFromName("SE_INPUT 7 ( J1-35)"), 6);
  // The input-source table has an empty name at index 12, so an empty string finds it, unlike the
  // model table.
  EXPECT_EQ(InputSourceIndexFromName(""), 12);
  EXPECT_EQ(InputCodeIndexFromName("INV_RNRZ9"), 31);
  EXPECT_EQ(OutputCodeIndexFromName("RNRZ9"), 18);
  // A name found only among the input codes is not in the output table and gives 0.
  EXPECT_EQ(OutputCodeIndexFromName("INV_NRZM"), 0);  // an input code only
  EXPECT_EQ(LoopBandwidthIndexFromName("0.01"), 7);
  EXPECT_EQ(WideLoopBandwidthIndexFromName("3.0"), 16);
  EXPECT_EQ(WideLoopBandwidthIndexFromName("nonsense"), 0);
}

TEST(Tq27SetupTables, AnEmptyModelNameIsNoModel) {
  // The empty entry of the model table is not a model a file can name.
  EXPECT_EQ(ModelIndexFromName(""), 0);
}

// Values 0 to 5 have their own names and colours; -1, 6 and 1000 all give ERROR and one shared
// colour.
TEST(Tq27SetupTables, StatusNamesAndColoursCoverEveryValue) {
  EXPECT_STREQ(BitsyncStatusName(0), "NOCLK_NOSIG");
  EXPECT_STREQ(BitsyncStatusName(3), "LOCK");
  EXPECT_STREQ(BitsyncStatusName(5), "DOES NOT EXIST");
  EXPECT_EQ(BitsyncStatusColour(2), 0x00FF00u);
  EXPECT_EQ(BitsyncStatusColour(5), 0x808080u);
  for (int outside : {-1, 6, 1000}) {
    EXPECT_STREQ(BitsyncStatusName(outside), "ERROR");
    EXPECT_EQ(BitsyncStatusColour(outside), 0x0000FFu);
  }
}

// In the extended encoding the same names sit one index higher (2.0 is 0 without the encoding and
// 1 with it), -1 holds 5.0 and 0 has no name; without it 8 and 16 are past the end.
TEST(Tq27SetupTables, LoopBandwidthShownInBothEncodings) {
  EXPECT_STREQ(LoopBandwidthShownName(0, false), "2.0");
  EXPECT_STREQ(LoopBandwidthShownName(8, false), "");
  EXPECT_STREQ(LoopBandwidthShownName(16, false), "");
  EXPECT_STREQ(LoopBandwidthShownName(-1, true), "5.0");
  EXPECT_STREQ(LoopBandwidthShownName(1, true), "2.0");
  EXPECT_STREQ(LoopBandwidthShownName(8, true), "0.01");
  EXPECT_STREQ(LoopBandwidthShownName(0, true), "");
  EXPECT_STREQ(LoopBandwidthShownName(9, true), "");
}

// Only the narrow-bandwidth models' list is limited, to the encoding in use;
// the wide list of models 2 and 3 and the unnamed model keep their values.
TEST(Tq27SetupTables, ReadLoopBandwidthLimitedToTheEncodingInUse) {
  struct Case {
    int model, stored;
    bool extended;
    int kept;
  } cases[] = {
      {0, 8, false, 7},  {1, -1, false, 0}, {4, 3, false, 3},  {5, 9, true, 8},
      {0, -2, true, -1}, {0, 0, true, 1},   {0, -1, true, -1}, {2, 16, false, 16},
      {3, 16, true, 16}, {6, 12, false, 12},
  };
  // Values out of range move to the nearest end. Without the extension, 8 becomes 7 and -1 becomes
  // 0; with it, 9 becomes 8, -2 becomes -1 and 0 becomes 1. Models 2, 3 and 6 keep 16 and 12.
  for (const Case& c : cases) {
    Tq27BitsyncSetup setup{};
    setup.Model = c.model;
    setup.LoopBandwidth = c.stored;
    LimitStoredLoopBandwidth(setup, c.extended);
    EXPECT_EQ(setup.LoopBandwidth, c.kept) << "model " << c.model << " stored " << c.stored << " extended " << c.extended;
  }
}

TEST(Tq27SetupTables, Defaults) {
  Tq27BitsyncSetup setup;
  // A non-zero fill first, so every field checked below must have been set by the defaults rather
  // than left at zero.
  std::memset(&setup, 0x5A, sizeof(setup));
  SetTq27BitsyncSetupDefaults(0, setup);
  EXPECT_EQ(setup.Model, 0);
  EXPECT_EQ(setup.InputSource, 1);
  EXPECT_EQ(setup.InputCode, 0);
  EXPECT_EQ(setup.OutputCode, 0);
  EXPECT_EQ(setup.BitRate, 1024000);
  EXPECT_EQ(setup.LoopBandwidth, 2);
  EXPECT_EQ(setup.BitDecisionDetector, 1);
  EXPECT_EQ(setup.QuickReactMode, 1);
  EXPECT_EQ(setup.StartupAutoTestEnabled, 1);
  EXPECT_EQ(setup.Pattern15Bit, 1);
  EXPECT_EQ(setup.NrzlDcOutputDisabledAtSymbolUnlock, 0);
  EXPECT_EQ(setup.BerTestingEnabled, 0);
  EXPECT_EQ(setup.Do90DegClkOut, 0);
  // The model argument is stored in Model, and model 2 gets quick-react mode off.
  SetTq27BitsyncSetupDefaults(2, setup);
  EXPECT_EQ(setup.Model, 2);
  EXPECT_EQ(setup.QuickReactMode, 0);
}

TEST(Tq27SetupTables, MaxBitRateByModelAndCode) {
  struct Case {
    int model, inputCode, expected;
  } cases[] = {
      {3, 4, 12500000},   // 8150RMX, BIOM
      {1, 0, 10000000},   // TQ26_10, NRZL
      {0, 11, 12500000},  // TQ26_20, INV_BIOL
      {0, 0, 25000000},   {1, 11, 5000000}, {4, 3, 5000000}, {2, 5, 5000000}, {0, 20, 25000000},
  };
  // The limit depends on both the model and the input code: model 0 allows 25 Mbps with code 0 but
  // 12.5 Mbps with code 11; model 1 allows 10 and 5 Mbps with the same two codes.
  for (const Case& c : cases) {
    Tq27BitsyncSetup setup{};
    setup.Model = c.model;
    setup.InputCode = c.inputCode;
    EXPECT_EQ(MaxBitRate(setup), c.expected) << "model " << c.model << " code " << c.inputCode;
  }
}

TEST(Tq27SetupTables, BitRateText) {
  struct Case {
    int rate;
    const char* text;
  } cases[] = {
      {1024000, "1.024 Mbps"},  {10000000, "10.0 Mbps"}, {50, "0.00005 Mbps"},
      {123456789, "123.45678 Mbps"}, {0, "0.0 Mbps"},  {25000000, "25.0 Mbps"},
  };
  // Mbps with at least one decimal and no trailing zeros: 1024000 gives 1.024, and 123456789 gives
  // 123.45678, cut off at five decimals rather than rounded up to ...79.
  for (const Case& c : cases) {
    AnsiString text;
    BitRateText(c.rate, text);
    EXPECT_EQ(text.str(), c.text) << c.rate;
  }
}

// Each test gets its own folder, removed afterwards, with a SETUP.TQ26P path inside it.
class Tq27BitsyncKeys : public ::testing::Test {
 protected:
  TempFolder folder;
  std::string path = folder.File("SETUP.TQ26P");
};

TEST_F(Tq27BitsyncKeys, RoundTripKeepsEveryFieldButTheBitErrorTest) {
  Tq27BitsyncSetup written{};
  written.Model = 4;
  written.InputSource = 12;
  written.InputCode = 30;
  written.OutputCode = 18;
  written.LoopBandwidth = 6;
  written.BitRate = 2500000;
  written.BitDecisionDetector = 0;
  written.QuickReactMode = 1;
  written.StartupAutoTestEnabled = 0;
  written.Pattern15Bit = 1;
  written.NrzlDcOutputDisabledAtSymbolUnlock = 1;
  written.NrzlDcOutputDisabledAtEsNo5Db = 0;
  written.PcmEncoderOutputDisabledAtSymbolUnlock = 1;
  written.PcmEncoderOutputDisabledAtEsNo5Db = 1;
  written.BerTestingEnabled = 1;
  written.ExtBerMode = 1;
  written.KnownErrorMode = 1;
  written.Do90DegClkOut = 1;
  // Written as text keys in section BITSYNC_2: names for the indexes, YES or NO for the flags and
  // digits for the rate.
  WriteTq27BitsyncSetupKeys(path, "BITSYNC_2", written);

  EXPECT_EQ(Key(path, "BITSYNC_2", "Model"), "TQ26V2_20");
  // Input source 12 is written as its empty name and still reads back as 12, as the last check
  // shows.
  EXPECT_EQ(Key(path, "BITSYNC_2", "InputSource"), "");
  EXPECT_EQ(Key(path, "BITSYNC_2", "InputCode"), "RNRZ9");
  EXPECT_EQ(Key(path, "BITSYNC_2", "OutputCode"), "RNRZ9");
  EXPECT_EQ(Key(path, "BITSYNC_2", "LoopBandwidth"), "0.02");
  EXPECT_EQ(Key(path, "BITSYNC_2", "BitRate"), "2500000");
  EXPECT_EQ(Key(path, "BITSYNC_2", "BerTestingEnabled"), "YES");
  EXPECT_EQ(Key(path, "BITSYNC_2", "BitDecisionDetector"), "NO");

  Tq27BitsyncSetup read;
  SetTq27BitsyncSetupDefaults(0, read);
  EXPECT_TRUE(ReadTq27BitsyncSetupKeys(path, read, "BITSYNC_2"));
  Tq27BitsyncSetup expected = written;
  // BerTestingEnabled is written as YES but read back as 0, so it is the one field the round trip
  // does not keep.
  expected.BerTestingEnabled = 0;
  EXPECT_TRUE(SameSetup(read, expected));
  EXPECT_EQ(read.InputSource, 12);
}

TEST_F(Tq27BitsyncKeys, LoopBandwidthByModel) {
  struct Case {
    const char* model;
    const char* value;
    int expected;
  } cases[] = {
      {"TQ26_20", "8", 8},        {"TQ26_10", "-1", -1},     {"TQ26V2_20", "8", 8},
      {"TQ26V2_10TQ31", "-1", -1}, {"TQ26_20", "0.05", 5},   {"TQ26_20", "3.0", 0},
      {"8150RM", "8", 0},         {"8150RM", "-1", 0},       {"8150RM", "3.0", 16},
      {"8150RMX", "0.3", 2},
  };
  // Bandwidth starts at 99, so a value that was never read would show. For TQ26_20, 0.05 gives 5
  // and 3.0 gives 0; for 8150RM, the numbers 8 and -1 give 0 while 3.0 gives 16.
  for (const Case& c : cases) {
    WriteFile(path, std::string("[BITSYNC_0]\r\nModel=") + c.model + "\r\nLoopBandwidth=" + c.value + "\r\n");
    Tq27BitsyncSetup setup;
    SetTq27BitsyncSetupDefaults(0, setup);
    setup.LoopBandwidth = 99;
    ReadTq27BitsyncSetupKeys(path, setup, "BITSYNC_0");
    EXPECT_EQ(setup.LoopBandwidth, c.expected) << c.model << " " << c.value;
  }
}

// The written form depends on the model: model 0 writes -1 for both 9 and -1, model 1 writes the
// number 8, models 5, 2 and 3 write names, and model 6 writes no key at all.
TEST_F(Tq27BitsyncKeys, LoopBandwidthWritten) {
  struct Case {
    int model, bandwidth;
    const char* expected;
  } cases[] = {
      {0, 9, "-1"}, {0, -1, "-1"}, {1, 8, "8"}, {5, 7, "0.01"}, {2, 16, "3.0"}, {3, 0, "0.1"},
      {2, 17, "0.1"},  // outside the wide table: its first entry
      {6, 3, "<missing>"},
  };
  for (const Case& c : cases) {
    // The file is deleted for each case, so a key left by an earlier case cannot hide a missing
    // one.
    DeleteFileA(path.c_str());
    Tq27BitsyncSetup setup;
    SetTq27BitsyncSetupDefaults(c.model, setup);
    setup.LoopBandwidth = c.bandwidth;
    WriteTq27BitsyncSetupKeys(path, "BITSYNC_0", setup);
    EXPECT_EQ(Key(path, "BITSYNC_0", "LoopBandwidth"), c.expected) << c.model << " " << c.bandwidth;
  }
}

// Indexes just past either end of their tables (13, -1 and 19) are written as the name of entry 0.
TEST_F(Tq27BitsyncKeys, IndexesOutsideTheirTablesAreWrittenAsTheFirstEntry) {
  Tq27BitsyncSetup setup;
  SetTq27BitsyncSetupDefaults(0, setup);
  setup.InputSource = 13;
  setup.InputCode = -1;
  setup.OutputCode = 19;
  WriteTq27BitsyncSetupKeys(path, "BITSYNC_1", setup);
  EXPECT_EQ(Key(path, "BITSYNC_1", "InputSource"), "SE_INPUT 1 (J1-36)");
  EXPECT_EQ(Key(path, "BITSYNC_1", "InputCode"), "NRZL");
  EXPECT_EQ(Key(path, "BITSYNC_1", "OutputCode"), "NRZL");
}

TEST_F(Tq27BitsyncKeys, MissingKeysKeepTheirFields) {
  // Only the bit rate is named: every other field stays, the name fields
  // included, and the bit error test is off.
  WriteFile(path, "[BITSYNC_0]\r\nBitRate=2000000\r\n");
  Tq27BitsyncSetup setup;
  SetTq27BitsyncSetupDefaults(0, setup);
  setup.Model = 1;
  setup.InputSource = 5;
  setup.InputCode = 7;
  setup.OutputCode = 9;
  setup.LoopBandwidth = 4;
  setup.Do90DegClkOut = 1;
  setup.BerTestingEnabled = 1;
  Tq27BitsyncSetup expected = setup;
  expected.BitRate = 2000000;
  expected.BerTestingEnabled = 0;
  ReadTq27BitsyncSetupKeys(path, setup, "BITSYNC_0");
  EXPECT_TRUE(SameSetup(setup, expected));

  // A section that is not there at all changes nothing but the test flag.
  setup.BerTestingEnabled = 1;
  ReadTq27BitsyncSetupKeys(path, setup, "BITSYNC_3");
  EXPECT_TRUE(SameSetup(setup, expected));
}

// The rate 12abc is rejected and 3000000 kept. The unknown input code name gives 0 rather than
// keeping 4. ExtBerMode=YES is read, but BerTestingEnabled=YES is not.
TEST_F(Tq27BitsyncKeys, BadValues) {
  WriteFile(path,
            "[BITSYNC_0]\r\nModel=TQ26_20\r\nBitRate=12abc\r\nBerTestingEnabled=YES\r\n"
            "InputCode=nonsense\r\nExtBerMode=YES\r\n");
  Tq27BitsyncSetup setup;
  SetTq27BitsyncSetupDefaults(0, setup);
  setup.BitRate = 3000000;
  setup.InputCode = 4;
  ReadTq27BitsyncSetupKeys(path, setup, "BITSYNC_0");
  EXPECT_EQ(setup.BitRate, 3000000);
  EXPECT_EQ(setup.BerTestingEnabled, 0);
  EXPECT_EQ(setup.InputCode, 0);
  EXPECT_EQ(setup.ExtBerMode, 1);
}

// Recalled rates are limited to the range from 10 to the maximum for the model and code: 30000000
// on TQ26_10 with NRZL becomes 10000000, and -5 becomes 10.
TEST_F(Tq27BitsyncKeys, RecalledBitRateIsLimitedToTheModel) {
  struct Case {
    const char* body;
    int expected;
  } cases[] = {
      {"Model=TQ26_10\r\nInputCode=NRZL\r\nBitRate=30000000", 10000000},
      {"Model=TQ26_20\r\nInputCode=BIOL\r\nBitRate=20000000", 12500000},
      {"Model=TQ26_20\r\nInputCode=NRZL\r\nBitRate=25000000", 25000000},
      {"Model=TQ26_20\r\nInputCode=NRZL\r\nBitRate=-5", 10},
      {"Model=TQ26_20\r\nInputCode=NRZL\r\nBitRate=10", 10},
  };
  for (const Case& c : cases) {
    WriteFile(path, std::string("[BITSYNC_0]\r\n") + c.body + "\r\n");
    Tq27BitsyncSetup setup;
    SetTq27BitsyncSetupDefaults(0, setup);
    ReadTq27BitsyncSetupKeys(path, setup, "BITSYNC_0");
    EXPECT_EQ(setup.BitRate, c.expected) << c.body;
  }
}
