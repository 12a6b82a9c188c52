// Golden command streams of a complete set-up and of quick-react mode.
#include <gtest/gtest.h>

#include <vector>

#include "ModelBench.h"
#include "Tq27Bitsync.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Rate 1024000 at loop index 3 with both codes 0, the set-up behind the plain stream below.
Tq27BitsyncSetup BaseSetup() {
  Tq27BitsyncSetup s{};
  s.BitRate = 1024000;
  s.LoopBandwidth = 3;
  s.InputCode = 0;
  s.OutputCode = 0;
  return s;
}

// Only fills, with no card: valid is forced and specialCommands is set directly instead of coming
// from a configuration read; the bench only collects the fill's log lines.
Bytes Stream(const Tq27BitsyncSetup& s, int revision, bool quickReact, bool special) {
  ModelBench bench;  // collects the log lines of the fill
  tq27bitsyncclass b;
  b.valid = true;
  b.specialCommands = special;
  EXPECT_TRUE(b.FillInCommandAry(&s, revision, quickReact));
  return Bytes(b.commandAry, b.commandAry + b.commandCount);
}

// Bytes 1 to 8 follow the leading 0x00. The first byte's low nibble is the rate divided by ten
// million, and the next seven carry the remaining decimal digits, most significant first: 87654321
// gives 8, then 7, 6, 5, 4, 3, 2, 1.
TEST(SetupStream, BitRateDigits) {
  struct Case {
    int32_t rate;
    Bytes digits;
  } cases[] = {
      {1024000, {0x90, 0x11, 0x20, 0x32, 0x44, 0x50, 0x60, 0x70}},
      {100000000, {0x9A, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70}},
      {159999999, {0x9F, 0x19, 0x29, 0x39, 0x49, 0x59, 0x69, 0x79}},
      {0, {0x90, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70}},
      {87654321, {0x98, 0x17, 0x26, 0x35, 0x44, 0x53, 0x62, 0x71}},
  };
  for (const Case& c : cases) {
    Tq27BitsyncSetup s = BaseSetup();
    s.BitRate = c.rate;
    const Bytes stream = Stream(s, 0, false, false);
    ASSERT_GE(stream.size(), 9u);
    EXPECT_EQ(Bytes(stream.begin() + 1, stream.begin() + 9), c.digits) << c.rate;
  }
}

// Sixteen bytes: 0x00, eight rate bytes, loop byte 0x82, code bytes 0xA0 and 0xB0, quick-react
// 0x04, 0x08, 0x00 and the closing 0x0A. Revision 0 adds no 0x02, and without specialCommands no
// special bytes appear.
TEST(SetupStream, PlainStreamBeforeAnyConfigurationRead) {
  const Bytes expected = {0x00, 0x90, 0x11, 0x20, 0x32, 0x44, 0x50, 0x60, 0x70,
                          0x82, 0xA0, 0xB0, 0x04, 0x08, 0x00, 0x0A};
  EXPECT_EQ(Stream(BaseSetup(), 0, false, false), expected);
}

TEST(SetupStream, LoopBandwidthBytes) {
  const uint8_t expected[] = {0x8B, 0x88, 0x85, 0x82, 0x81, 0x8F, 0x8E, 0x8D, 0x82, 0x82};
  // Indexes 0 to 7 each get their own byte, while 8 and -1 both fall back to 0x82, the byte of
  // index 3.
  const int32_t indexes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1};
  for (int i = 0; i < 10; ++i) {
    Tq27BitsyncSetup s = BaseSetup();
    s.LoopBandwidth = indexes[i];
    EXPECT_EQ(Stream(s, 0, false, false)[9], expected[i]) << "index " << indexes[i];
  }
}

// From revision 146, 0x02 follows the leading 0x00 and moves the codes to index 11. Input 30 or 31
// and output 18 are then sent as 0x07 plus a code byte; below 146 they send nothing, so 31 with
// output 0 at revision 145 leaves only 0xB0.
TEST(SetupStream, CodeTablesWithAndWithoutRnrz9Firmware) {
  struct Case {
    int32_t input, output, revision;
    Bytes codeBytes;  // between the loop bandwidth byte and the quick-react byte
  } cases[] = {
      {0, 0, 0, {0xA0, 0xB0}},
      {15, 15, 0, {0xAF, 0xBF}},
      {16, 16, 0, {0xD0, 0xDE}},
      {29, 17, 0, {0xDD, 0xDF}},
      {30, 18, 0, {}},
      {31, 0, 145, {0xB0}},
      {30, 18, 146, {0x07, 0xD1, 0x07, 0xDF}},
      {31, 5, 200, {0x07, 0xDD, 0xB5}},
  };
  for (const Case& c : cases) {
    Tq27BitsyncSetup s = BaseSetup();
    s.InputCode = c.input;
    s.OutputCode = c.output;
    const Bytes stream = Stream(s, c.revision, false, false);
    const size_t first = c.revision >= 146 ? 11 : 10;  // after 0x00 [0x02] digits loop
    ASSERT_GE(stream.size(), first + c.codeBytes.size() + 4);
    EXPECT_EQ(Bytes(stream.begin() + first, stream.begin() + first + c.codeBytes.size()), c.codeBytes)
        << c.input << "/" << c.output << " revision " << c.revision;
    EXPECT_EQ(stream[first + c.codeBytes.size()], 0x04) << "quick-react byte follows the codes";
    EXPECT_EQ(stream[1] == 0x02, c.revision >= 146);
  }
}

// The RNRZ-9 lines appear only when revision 146 actually sends those bytes; the quick-react line
// follows the argument passed to the fill.
TEST(SetupStream, Rnrz9LogLinesOnlyWhenTheBytesAreSent) {
  Tq27BitsyncSetup s = BaseSetup();
  s.InputCode = 30;
  s.OutputCode = 18;
  {
    ModelBench bench;
    tq27bitsyncclass b;
    b.valid = true;
    ASSERT_TRUE(b.FillInCommandAry(&s, 0, false));
    EXPECT_FALSE(bench.Logged("RNRZ-9 Input Code Set"));
    EXPECT_FALSE(bench.Logged("RNRZ-9 Output Code Set"));
    EXPECT_TRUE(bench.Logged("Quick React Mode NOT Set"));
    EXPECT_TRUE(bench.Logged("0 Deg Output Clock Set"));
  }
  {
    ModelBench bench;
    tq27bitsyncclass b;
    b.valid = true;
    ASSERT_TRUE(b.FillInCommandAry(&s, 146, true));
    EXPECT_TRUE(bench.Logged("RNRZ-9 Input Code Set"));
    EXPECT_TRUE(bench.Logged("RNRZ-9 Output Code Set"));
    EXPECT_TRUE(bench.Logged("Quick React Mode Set"));
  }
}

// With specialCommands set, the bytes from index 15 onward are special bytes ending in 0x0A. The
// two flags turn 0xC0 and 0xC2 into 0xC1 and 0xC3, the output disables insert their bytes before
// 0xCD, source 12 turns 0xCD into 0xCF, and ExtBerMode changes nothing unless BER testing is on.
TEST(SetupStream, SpecialCommandBytes) {
  struct Case {
    const char* what;
    void (*change)(Tq27BitsyncSetup&);
    Bytes tail;  // after the 90-degree byte
  } cases[] = {
      {"defaults", [](Tq27BitsyncSetup&) {}, {0xC0, 0xC2, 0xC8, 0xCD, 0xCB, 0x0A}},
      {"auto test and 15-bit pattern",
       [](Tq27BitsyncSetup& s) {
         s.StartupAutoTestEnabled = 1;
         s.Pattern15Bit = 1;
       },
       {0xC1, 0xC3, 0xC8, 0xCD, 0xCB, 0x0A}},
      {"output disables in order",
       [](Tq27BitsyncSetup& s) {
         s.PcmEncoderOutputDisabledAtEsNo5Db = 1;
         s.NrzlDcOutputDisabledAtSymbolUnlock = 1;
       },
       {0xC0, 0xC2, 0xC8, 0xC4, 0xC7, 0xCD, 0xCB, 0x0A}},
      {"auxiliary input", [](Tq27BitsyncSetup& s) { s.InputSource = 12; },
       {0xC0, 0xC2, 0xC8, 0xCF, 0xCB, 0x0A}},
      {"BER with external mode",
       [](Tq27BitsyncSetup& s) {
         s.BerTestingEnabled = 1;
         s.ExtBerMode = 1;
       },
       {0xC0, 0xC2, 0xC8, 0xCD, 0xCA, 0xCB, 0x0A}},
      {"BER internal, known errors",
       [](Tq27BitsyncSetup& s) {
         s.BerTestingEnabled = 1;
         s.KnownErrorMode = 1;
       },
       {0xC0, 0xC2, 0xC8, 0xCD, 0xCE, 0xCC, 0x0A}},
      {"external BER mode without BER testing", [](Tq27BitsyncSetup& s) { s.ExtBerMode = 1; },
       {0xC0, 0xC2, 0xC8, 0xCD, 0xCB, 0x0A}},
  };
  for (const Case& c : cases) {
    Tq27BitsyncSetup s = BaseSetup();
    c.change(s);
    const Bytes stream = Stream(s, 0, false, true);
    ASSERT_GE(stream.size(), 15u);
    EXPECT_EQ(Bytes(stream.begin() + 15, stream.end()), c.tail) << c.what;
  }
}

// The detector and 90-degree flags raise bytes 13 and 14 to 0x09 and 0x01. Byte 12 follows only
// the quickReact argument, 0x04 or 0x0E, whatever QuickReactMode holds.
TEST(SetupStream, DetectorClockAndQuickReactFromTheCardNotTheRecord) {
  Tq27BitsyncSetup s = BaseSetup();
  s.BitDecisionDetector = 1;
  s.Do90DegClkOut = 1;
  s.QuickReactMode = 1;  // the record's byte is for the log only
  Bytes stream = Stream(s, 0, false, false);
  EXPECT_EQ(Bytes(stream.begin() + 12, stream.end()), Bytes({0x04, 0x09, 0x01, 0x0A}));
  stream = Stream(s, 0, true, false);
  EXPECT_EQ(stream[12], 0x0E);
}

TEST(SetupStream, LongestStreamIs29Bytes) {
  Tq27BitsyncSetup s = BaseSetup();
  s.InputCode = 31;
  s.OutputCode = 18;
  s.InputSource = 12;
  // Sets every uint8_t field from BitDecisionDetector through Do90DegClkOut by walking a pointer
  // across them. Together with revision 146, quick-react, special commands and source 12, this
  // gives the 29-byte stream.
  for (uint8_t* flag = &s.BitDecisionDetector; flag <= &s.Do90DegClkOut; ++flag) *flag = 1;
  const Bytes stream = Stream(s, 146, true, true);
  const Bytes expected = {0x00, 0x02, 0x90, 0x11, 0x20, 0x32, 0x44, 0x50, 0x60, 0x70,
                          0x82, 0x07, 0xDD, 0x07, 0xDF, 0x0E, 0x09, 0x01, 0xC1, 0xC3,
                          0xC8, 0xC4, 0xC5, 0xC6, 0xC7, 0xCF, 0xCA, 0xCC, 0x0A};
  EXPECT_EQ(stream, expected);
}

// An object that was never made valid refuses both fills and leaves commandCount at 0; once valid,
// the quick-react fill is just the mode byte and 0x0A.
TEST(SetupStream, QuickReactStreamAndInvalidObject) {
  tq27bitsyncclass b;
  EXPECT_FALSE(b.FillInCommandAryQuickReact(true)) << "not valid";
  EXPECT_EQ(b.commandCount, 0);
  Tq27BitsyncSetup s = BaseSetup();
  EXPECT_FALSE(b.FillInCommandAry(&s, 0, false));
  EXPECT_EQ(b.commandCount, 0);
  ModelBench bench;
  b.valid = true;
  ASSERT_TRUE(b.FillInCommandAryQuickReact(true));
  EXPECT_EQ(Bytes(b.commandAry, b.commandAry + b.commandCount), Bytes({0x0E, 0x0A}));
  ASSERT_TRUE(b.FillInCommandAryQuickReact(false));
  EXPECT_EQ(Bytes(b.commandAry, b.commandAry + b.commandCount), Bytes({0x04, 0x0A}));
}

}  // namespace
