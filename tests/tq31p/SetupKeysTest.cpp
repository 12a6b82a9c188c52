// The BITSYNC and IRIG sections of the TQ31 set-up files: every key, the
// read limits, missing keys, and files from a PC with another card count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeTq31Library.h"
#include "IniFiles.h"
#include "Prog31BitsyncClass.h"
#include "Tq31SetupKeys.h"

namespace {

// Each test gets its own scratch folder holding KEYS.TQ31. The helpers below always use the
// section BITSYNC_0_0, so a case only has to supply the key lines.
class SetupKeys : public ::testing::Test {
 protected:
  ScratchFolder folder{"setup_keys_test"};
  AnsiString file = AnsiString(folder.File("KEYS.TQ31"));
  // Replaces the whole file on each call, so in the loops below one case's keys never leak into
  // the next.
  void Write(const std::string& body) { WriteWholeFile(file.str(), "[BITSYNC_0_0]\r\n" + body); }
  // Works on a copy of start, so the caller's struct is left untouched. The read must report
  // success even when it clamps a value or finds keys missing.
  Tq31ChannelSetup Read(const Tq31ChannelSetup& start) {
    Tq31ChannelSetup setup = start;
    EXPECT_TRUE(ReadTq31ChannelSetupKeys(file, setup, "BITSYNC_0_0"));
    return setup;
  }
  // The setup of a freshly built channel object. Later tests show what it holds, such as Bitrate
  // 1000000 and RrcFilterBeta_1 107, which a read keeps for any key the file lacks.
  static Tq31ChannelSetup Defaults() {
    prog31bitsyncclass object(0, 0);
    return object.setup;
  }
};

TEST_F(SetupKeys, EveryKeyRoundTripsInRecordOrder) {
  // Zeroed first so that the memcmp below also compares equal padding bytes. Fields left at zero,
  // such as BertForceError and PcmOutM1, appear in the text as NO.
  Tq31ChannelSetup s;
  std::memset(&s, 0, sizeof s);
  s.BitDm = 1;
  s.InputImpedence = 2;
  s.InputSelect = 3;
  s.Bitrate = 12345678;
  s.PcmInputCode = 5;
  s.PcmOutputCode = 26;
  s.PcmTapeOutput = 15;
  s.LoopBw = 6;
  s.DisableOutputOnPllUnlock = 1;
  s.DisableOnTapeOutOn = 1;
  s.RrcFilterBeta = 70;
  s.BertPatternSelect = 19;
  s.BertInvert = 1;
  s.BertEnable = 1;
  s.BertUserPatLengthMinus1 = 17;
  s.CombinerEnabled = 1;
  // Pattern bytes are written as unsigned decimals, so 0xDE becomes 222 and 0xEF becomes 239.
  s.RrcFilterBeta_0 = 0xDE;
  s.RrcFilterBeta_1 = 0xAD;
  s.RrcFilterBeta_2 = 0xBE;
  s.RrcFilterBeta_3 = 0xEF;
  s.PcmOutClockPhase = 3;
  s.TapeOutClockPhase = 2;
  s.ModInputSelectM1 = 7;
  s.IntPrnSrcM1 = 1;
  s.Tq38PcmSimLoopback = 1;
  // Written under a section other than the fixture's, so this section is the only text in the
  // file.
  WriteTq31ChannelSetupKeys(file, "BITSYNC_2_1", s);
  FlushIniFile(file);
  // The keys come out in this exact order. Flag fields come out as YES or NO, and every other
  // field as a decimal number.
  EXPECT_EQ(
      "[BITSYNC_2_1]\r\nBitDm=1\r\nInputImpedence=2\r\nInputSelect=3\r\nBitrate=12345678\r\nPcmInputCode=5\r\n"
      "PcmOutputCode=26\r\nPcmTapeOutput=15\r\nLoopBw=6\r\nDisableOutputOnPllUnlock=YES\r\n"
      "DisableOutputAnEsno5=NO\r\nDisableOnTapeOutOn=YES\r\nEnhancedAcqMode=NO\r\nRrcFilterBeta=70\r\n"
      "BertPatternSelect=19\r\nBertForceError=NO\r\nBertInvert=YES\r\nBertEnable=YES\r\n"
      "BertUserPatLengthMinus1=17\r\nCombinerEnabled=YES\r\nRrcFilterBeta_0=222\r\nRrcFilterBeta_1=173\r\n"
      "RrcFilterBeta_2=190\r\nRrcFilterBeta_3=239\r\nPcmOutClockPhase=3\r\nTapeOutClockPhase=2\r\n"
      "ModInputSelectM1=7\r\nDiffSelectedM1=NO\r\nIntPrnSrcM1=YES\r\nPcmOutM1=NO\r\nTq38PcmSimLoopback=YES\r\n",
      ReadWholeFile(file.str()));
  // Starting from the defaults rather than from zero means the memcmp passes only if every field
  // was read from the file.
  Tq31ChannelSetup back = Defaults();
  EXPECT_TRUE(ReadTq31ChannelSetupKeys(file, back, "BITSYNC_2_1"));
  EXPECT_EQ(0, std::memcmp(&s, &back, sizeof s));
  EXPECT_EQ(s.Bitrate, back.Bitrate);
  EXPECT_EQ(s.RrcFilterBeta_3, back.RrcFilterBeta_3);
  EXPECT_EQ(s.Tq38PcmSimLoopback, back.Tq38PcmSimLoopback);
}

// One key per case, each read over the defaults and then clamped to its range. For example,
// PcmInputCode=40 becomes 26 and PcmOutputCode=-3 becomes 0.
TEST_F(SetupKeys, ReadLimits) {
  struct Case {
    const char* key;
    const char* text;
    // Pointer to member: picks the field that this case checks in the struct that was read.
    int32_t Tq31ChannelSetup::*field;
    int32_t expected;
  } cases[] = {
      {"PcmInputCode", "40", &Tq31ChannelSetup::PcmInputCode, 26},
      {"PcmOutputCode", "-3", &Tq31ChannelSetup::PcmOutputCode, 0},
      {"PcmTapeOutput", "27", &Tq31ChannelSetup::PcmTapeOutput, 26},
      {"LoopBw", "9", &Tq31ChannelSetup::LoopBw, 7},
      {"InputSelect", "5", &Tq31ChannelSetup::InputSelect, 3},
      {"InputImpedence", "4", &Tq31ChannelSetup::InputImpedence, 3},
      {"BertPatternSelect", "20", &Tq31ChannelSetup::BertPatternSelect, 19},
      {"PcmOutClockPhase", "4", &Tq31ChannelSetup::PcmOutClockPhase, 3},
      {"TapeOutClockPhase", "7", &Tq31ChannelSetup::TapeOutClockPhase, 3},
      // Keys the panels limit: what no panel can set never reaches the card.
      {"Bitrate", "5", &Tq31ChannelSetup::Bitrate, 10},
      {"Bitrate", "30000000", &Tq31ChannelSetup::Bitrate, 25000000},
      {"Bitrate", "25000000", &Tq31ChannelSetup::Bitrate, 25000000},
      {"BertUserPatLengthMinus1", "40", &Tq31ChannelSetup::BertUserPatLengthMinus1, 31},
      {"BertUserPatLengthMinus1", "-1", &Tq31ChannelSetup::BertUserPatLengthMinus1, 0},
      {"ModInputSelectM1", "9", &Tq31ChannelSetup::ModInputSelectM1, 7},
      {"Bitrate", "12x", &Tq31ChannelSetup::Bitrate, 1000000},  // not a number: missing
  };
  for (const Case& c : cases) {
    Write(std::string(c.key) + "=" + c.text + "\r\n");
    // The streamed key and text name the failing case in the test output.
    EXPECT_EQ(c.expected, Read(Defaults()).*c.field) << c.key << "=" << c.text;
  }
}

// The Bitrate ceiling depends on PcmInputCode. The same 20000000 reads as 12500000 with code 16,
// but is kept with code 25.
TEST_F(SetupKeys, BitRateOfAHalfRateCodeAndTheDetector) {
  Write("Bitrate=20000000\r\nPcmInputCode=16\r\n");
  EXPECT_EQ(12500000, Read(Defaults()).Bitrate);
  Write("Bitrate=20000000\r\nPcmInputCode=25\r\n");
  EXPECT_EQ(20000000, Read(Defaults()).Bitrate);

  // BitDm 0 forces the beta to 0, and out-of-range BitDm values (3, -2) read as 1. A beta of 70 or
  // 30 is kept, but 50 reads as 30.
  struct Case {
    const char* text;
    int32_t bitDm, beta;
  } cases[] = {
      {"BitDm=0\r\nRrcFilterBeta=70\r\n", 0, 0},  {"BitDm=1\r\nRrcFilterBeta=70\r\n", 1, 70},
      {"BitDm=1\r\nRrcFilterBeta=30\r\n", 1, 30}, {"BitDm=3\r\nRrcFilterBeta=50\r\n", 1, 30},
      {"BitDm=-2\r\nRrcFilterBeta=70\r\n", 1, 70},
  };
  for (const Case& c : cases) {
    Write(c.text);
    Tq31ChannelSetup s = Read(Defaults());
    EXPECT_EQ(c.bitDm, s.BitDm) << c.text;
    EXPECT_EQ(c.beta, s.RrcFilterBeta) << c.text;
  }
}

TEST_F(SetupKeys, MissingKeysKeepTheirFieldsAndPatternBytesTakeTheLowByte) {
  // Only three keys are present. The fields of all the others must keep the values set in start.
  Write("InputSelect=2\r\nRrcFilterBeta_0=300\r\nBertEnable=yes\r\n");
  Tq31ChannelSetup start = Defaults();
  start.LoopBw = 5;
  start.PcmInputCode = 3;
  start.BertEnable = 1;
  start.EnhancedAcqMode = 1;
  Tq31ChannelSetup s = Read(start);
  EXPECT_EQ(2, s.InputSelect);
  EXPECT_EQ(1000000, s.Bitrate);     // the key after InputSelect is missing: kept
  EXPECT_EQ(3, s.PcmInputCode);
  EXPECT_EQ(5, s.LoopBw);
  EXPECT_EQ(44, s.RrcFilterBeta_0);  // 300 & 0xFF
  EXPECT_EQ(107, s.RrcFilterBeta_1);
  // A true value in start is still overwritten by a key whose text is not exactly YES.
  EXPECT_EQ(0, s.BertEnable);        // only "YES" is true
  EXPECT_EQ(1, s.EnhancedAcqMode);
}

// The file holds sections for two cards, but the fake library reports one. Only card 0's channel
// and IRIG slot take values from the file.
TEST_F(SetupKeys, AFileFromAPcWithMoreCardsFeedsOnlyTheCardsInUse) {
  FakeTq31Library library;
  library.count = 1;
  FakeBindingScope scope(library);
  AnsiString path = AnsiString(folder.File("TWO.TQ31"));
  WriteWholeFile(path.str(),
                 "[BITSYNC_0_1]\r\nBitrate=3000000\r\n[BITSYNC_1_0]\r\nBitrate=4000000\r\n"
                 "[IRIG_0]\r\nSourceFormat=IRIG G\r\n[IRIG_1]\r\nSourceFormat=IRIG A\r\n");
  ReadTq31CardSections(path, scope.Binding());
  EXPECT_EQ(3000000, scope.Binding().Channel(0, 1)->setup.Bitrate);
  // The text "IRIG G" reads as format 2.
  EXPECT_EQ(2, scope.Binding().Slot(0)->irigSetup.SourceFormat);
  // Card 1 has no channel object, yet its slot exists. It keeps SourceFormat 0 because IRIG_1 is
  // not applied.
  EXPECT_EQ(nullptr, scope.Binding().Channel(1, 0));
  EXPECT_EQ(0, scope.Binding().Slot(1)->irigSetup.SourceFormat);

  // Written back with one card, the other card's sections stay in the file
  // (the set-up files are written over, not replaced).
  EXPECT_TRUE(WriteTq31CardSections(path, scope.Binding()));
  int rate = 0;
  EXPECT_TRUE(ReadIniInt(path, "BITSYNC_1_0", "Bitrate", rate));
  EXPECT_EQ(4000000, rate);
  AnsiString text;
  EXPECT_TRUE(ReadIniString(path, "BITSYNC_0_0", "Bitrate", text));
  EXPECT_STREQ("1000000", text.c_str());
}

// The whole file text of the card sections, as the operators' files hold
// it: every key, its order and its value text, for every channel and card in
// use; a stale key of an older file stays where it was.
TEST_F(SetupKeys, CardSectionsFileText) {
  // Two cards, so every channel and both IRIG slots are written.
  FakeTq31Library library;
  library.count = 2;
  library.present1[1] = 0;  // card 1 has channel 0 only: both sections still written
  FakeBindingScope scope(library);
  progtq31class& binding = scope.Binding();
  // Odd values on purpose. BitDm -2 shows that writing keeps a value the read limits would change.
  Tq31ChannelSetup& odd = binding.Channel(0, 1)->setup;
  odd.BitDm = -2;
  odd.InputImpedence = 3;
  odd.InputSelect = 2;
  odd.Bitrate = 12500000;
  odd.PcmInputCode = 26;
  odd.PcmOutputCode = 15;
  odd.PcmTapeOutput = 14;
  odd.LoopBw = 7;
  odd.DisableOutputAnEsno5 = 1;
  odd.EnhancedAcqMode = 2;  // any nonzero byte is YES
  odd.RrcFilterBeta = 70;
  odd.BertPatternSelect = 0;
  odd.BertForceError = 1;
  odd.BertUserPatLengthMinus1 = 0;
  odd.RrcFilterBeta_0 = 255;
  odd.RrcFilterBeta_3 = 0;
  odd.PcmOutClockPhase = 1;
  odd.TapeOutClockPhase = 3;
  odd.ModInputSelectM1 = 4;
  odd.DiffSelectedM1 = 1;
  odd.PcmOutM1 = 1;
  // This bitrate appears only in card 1 channel 0's text, which is built from the defaults by
  // replacing the Bitrate line.
  binding.Channel(1, 0)->setup.Bitrate = 50;
  IrigSetupRecord& irig = binding.Slot(0)->irigSetup;
  irig.SourceFormat = 2;
  irig.SourceExternal = 1;
  irig.FlywheelEnabled = 0;
  irig.GeneratorFormat = 3;  // past the names: written as the first
  binding.Slot(1)->irigSetup.GeneratorFormat = 1;
  // An existing section stays first and keeps its Stale key. That channel's keys follow it, and
  // the sections that are new to the file are added after it in the order written.
  WriteWholeFile(file.str(), "[BITSYNC_1_1]\r\nStale=1\r\n");
  ASSERT_TRUE(WriteTq31CardSections(file, binding));
  FlushIniFile(file);
  // Text of a default channel on card 0. Card 1's default text differs only in Bitrate=2000000.
  const std::string defaults0 =
      "BitDm=0\r\nInputImpedence=0\r\nInputSelect=0\r\nBitrate=1000000\r\nPcmInputCode=0\r\nPcmOutputCode=0\r\n"
      "PcmTapeOutput=0\r\nLoopBw=0\r\nDisableOutputOnPllUnlock=NO\r\nDisableOutputAnEsno5=NO\r\n"
      "DisableOnTapeOutOn=NO\r\nEnhancedAcqMode=NO\r\nRrcFilterBeta=0\r\nBertPatternSelect=11\r\n"
      "BertForceError=NO\r\nBertInvert=NO\r\nBertEnable=NO\r\nBertUserPatLengthMinus1=31\r\n"
      "CombinerEnabled=NO\r\nRrcFilterBeta_0=254\r\nRrcFilterBeta_1=107\r\nRrcFilterBeta_2=40\r\n"
      "RrcFilterBeta_3=64\r\nPcmOutClockPhase=0\r\nTapeOutClockPhase=0\r\nModInputSelectM1=0\r\n"
      "DiffSelectedM1=NO\r\nIntPrnSrcM1=NO\r\nPcmOutM1=NO\r\nTq38PcmSimLoopback=NO\r\n";
  std::string defaults1 = defaults0;
  // 15 is the length of "Bitrate=1000000", so exactly that line is replaced.
  defaults1.replace(defaults1.find("Bitrate=1000000"), 15, "Bitrate=2000000");
  std::string card1channel0 = defaults0;
  card1channel0.replace(card1channel0.find("Bitrate=1000000"), 15, "Bitrate=50");
  // The new sections run in the order card 0 channels 0 and 1, then card 1 channel 0, then IRIG_0
  // and IRIG_1. Format numbers are written as names, so 2 becomes IRIG G and 3 becomes IRIG B.
  EXPECT_EQ(
      "[BITSYNC_1_1]\r\nStale=1\r\n" + defaults1 +
      "[BITSYNC_0_0]\r\n" + defaults0 +
      "[BITSYNC_0_1]\r\n"
      "BitDm=-2\r\nInputImpedence=3\r\nInputSelect=2\r\nBitrate=12500000\r\nPcmInputCode=26\r\n"
      "PcmOutputCode=15\r\nPcmTapeOutput=14\r\nLoopBw=7\r\nDisableOutputOnPllUnlock=NO\r\n"
      "DisableOutputAnEsno5=YES\r\nDisableOnTapeOutOn=NO\r\nEnhancedAcqMode=YES\r\nRrcFilterBeta=70\r\n"
      "BertPatternSelect=0\r\nBertForceError=YES\r\nBertInvert=NO\r\nBertEnable=NO\r\n"
      "BertUserPatLengthMinus1=0\r\nCombinerEnabled=NO\r\nRrcFilterBeta_0=255\r\nRrcFilterBeta_1=107\r\n"
      "RrcFilterBeta_2=40\r\nRrcFilterBeta_3=0\r\nPcmOutClockPhase=1\r\nTapeOutClockPhase=3\r\n"
      "ModInputSelectM1=4\r\nDiffSelectedM1=YES\r\nIntPrnSrcM1=NO\r\nPcmOutM1=YES\r\nTq38PcmSimLoopback=NO\r\n"
      "[BITSYNC_1_0]\r\n" + card1channel0 +
      "[IRIG_0]\r\nSourceFormat=IRIG G\r\nSourceExternal=YES\r\nFlywheelEnabled=NO\r\nGeneratorFormat=IRIG B\r\n"
      "[IRIG_1]\r\nSourceFormat=IRIG B\r\nSourceExternal=NO\r\nFlywheelEnabled=YES\r\nGeneratorFormat=IRIG A\r\n",
      ReadWholeFile(file.str()));
}

}  // namespace
