/*
 * Table tests pinning the edge behaviour of the text and number helpers: fixed and exponent
 * formatting, hex, octal and binary text, parsing text into numbers, trimming and replacing
 * characters, bit helpers, rounding and range checks. Most cases sit at a boundary, such as a
 * value cut to its width, a half being rounded, an overflow word, or the value an out-parameter
 * holds after a failed parse.
 */
#include "Conversions.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FixedCase {
  int width, decimals;
  double value;
  const char* text;
};

TEST(FloatToFixedText, FormatsAndCuts) {
  // Too-wide text keeps its leading characters (123 at width 2 gives 12). Here halves round away
  // from zero (2.5 gives 3, -2.5 gives -3), but 1.005 gives 1.00 because its binary value lies
  // just below the half. -0.001 at two decimals loses its sign, and very large values switch to
  // exponent form.
  const FixedCase cases[] = {
      {16, 0, -5.0, "-5"},          {9, 0, 222.0, "222"},      {2, 0, 123.0, "12"},
      {18, 9, 0.1, "0.100000000"},  {18, 9, 2.5, "2.500000000"}, {10, 3, 2000.0, "2000.000"},
      {16, 0, 2.5, "3"},            {16, 0, -2.5, "-3"},      {16, 1, 0.05, "0.1"},
      {16, 2, 1.005, "1.00"},       {16, 0, 0.4, "0"},        {16, 2, -0.001, "0.00"},
      {18, 9, 123456789012.5, "123456789012.50000"},  // cut to 18 characters
      {16, 0, 1e20, "1E20"},        {24, 0, 1e300, "1.00000000000000005E300"},      {16, 0, 4294967295.0, "4294967295"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(c.text, FloatToFixedText(c.width, c.decimals, c.value).c_str())
        << c.width << "," << c.decimals << "," << c.value;
}

TEST(FloatToExpText, ExponentWithMinimumDigits) {
  // The first argument counts significant digits and the second is the least number of exponent
  // digits: 1234.5 with 4 gives 1.235, and an exponent of 100 takes three digits although two were
  // asked for.
  EXPECT_STREQ("1.235E+03", FloatToExpText(4, 2, 1234.5).c_str());
  EXPECT_STREQ("-2.50E-04", FloatToExpText(3, 2, -0.00025).c_str());
  EXPECT_STREQ("1.0E+0", FloatToExpText(2, 0, 1.0).c_str());
  EXPECT_STREQ("0.000E+00", FloatToExpText(4, 2, 0.0).c_str());
  EXPECT_STREQ("1.00E+100", FloatToExpText(3, 2, 1e100).c_str());
}

TEST(IntegerTexts, HexOctBinary) {
  // Hex text is padded to width with zeros, -1 shows as its 32-bit pattern, and a value too wide
  // is cut to its first digits (0x1FF at width 2 gives 1F).
  EXPECT_STREQ("0xFF", IntToHexText(255, 2, true).c_str());
  EXPECT_STREQ("00FF", IntToHexText(255, 4, false).c_str());
  EXPECT_STREQ("FFFFFFFF", IntToHexText(-1, 8, false).c_str());
  EXPECT_STREQ("1F", IntToHexText(0x1FF, 2, false).c_str());
  EXPECT_STREQ("0x0000FFFF", IntToHexText(0xFFFF, 8, true).c_str());
  EXPECT_EQ("0A", IntToHexStdText(10, 2, false));
  EXPECT_STREQ("o010", IntToOctText(8, 3, true).c_str());
  // Binary text keeps the low bits: 255 at width 6 gives six ones.
  EXPECT_STREQ("000101", IntToBinText(5, 6).c_str());
  EXPECT_STREQ("111111", IntToBinText(255, 6).c_str());
  EXPECT_STREQ("000000", IntToBinText(0, 6).c_str());
  EXPECT_STREQ("00000000000000000000000000000101", IntToBinText(5, 32).c_str());
  // Only an upper-case letter is read as a hex digit here; 'a' gives all zeros.
  EXPECT_STREQ("0000", HexDigitToBitText('a').c_str());
  EXPECT_STREQ("1010", HexDigitToBitText('A').c_str());
  EXPECT_EQ("1001", HexDigitToBitStdText('9'));
}

TEST(DoubleToFixedString, RemovesBlanksAndNeverOverruns) {
  // Blanks from the formatting are removed. Decimals not smaller than the width, or a width of
  // 200, give INVALID, while 1e300 comes back as all 301 digits rather than being cut to 12.
  EXPECT_EQ("1234", DoubleToFixedString(1234, 12, 0));
  EXPECT_EQ("-2.50", DoubleToFixedString(-2.5, 12, 2));
  EXPECT_EQ("INVALID", DoubleToFixedString(1, 5, 6));
  EXPECT_EQ("INVALID", DoubleToFixedString(1, 200, 0));
  std::string huge = DoubleToFixedString(1e300, 12, 0);
  EXPECT_EQ(301u, huge.size());
  EXPECT_EQ("1", huge.substr(0, 1));
}

TEST(FormatHex64, RangeAndHalves) {
  const long double two32 = 4294967296.0L, two63 = 9223372036854775808.0L, two64 = 18446744073709551616.0L;
  // 2^32 at width 8 shows 00000001. -1 wraps to sixteen F digits, 2^64-1 is the largest value
  // accepted, and 2^64, -2^64 and NaN give OVERFLOW.
  EXPECT_EQ("00000001", FormatHex64(two32, 8, false));
  EXPECT_EQ("0x000000FF", FormatHex64(255, 8, true));
  EXPECT_EQ("0000", FormatHex64(255, 4, false));
  EXPECT_EQ("FFFFFFFFFFFFFFFF", FormatHex64(-1, 16, false));
  EXPECT_EQ("8000000000000000", FormatHex64(two63, 16, false));
  EXPECT_EQ("FFFFFFFFFFFFFFFF", FormatHex64(two64 - 1, 16, false));
  EXPECT_EQ("OVERFLOW", FormatHex64(two64, 16, false));
  EXPECT_EQ("OVERFLOW", FormatHex64(-two63 * 2, 16, false));
  EXPECT_EQ("OVERFLOW", FormatHex64(std::numeric_limits<long double>::quiet_NaN(), 16, false));
}

struct ParseCase {
  const char* text;
  bool ok;
  int value;
};

TEST(TextToNumber, WholeTextMustConvert) {
  // value starts at 99, so each row shows that the function writes it even on failure. Trailing
  // characters fail but keep the leading number (12a gives 12), leading blanks are allowed, empty
  // text succeeds with 0, and a 0x prefix fails in base 10.
  const ParseCase ints[] = {{"12a", false, 12}, {"", true, 0}, {"-5", true, -5}, {"+7", true, 7},
                            {"  42", true, 42}, {"42 ", false, 42}, {"0x10", false, 0}, {"abc", false, 0}};
  for (const auto& c : ints) {
    int value = 99;
    EXPECT_EQ(c.ok, TextToInt(c.text, value)) << c.text;
    EXPECT_EQ(c.value, value) << c.text;
  }
  int value = 0;
  EXPECT_TRUE(TextToIntBase("0x10", value, 16));
  EXPECT_EQ(16, value);
  EXPECT_TRUE(TextToIntBase("-1", value, 10));
  EXPECT_EQ(-1, value);
  // Base 0 takes the base from the prefix, so 017 is octal 15.
  EXPECT_TRUE(TextToIntBase("017", value, 0));
  EXPECT_EQ(15, value);
  EXPECT_FALSE(TextToIntRadix("1g", value, 16));
  EXPECT_EQ(1, value);
  // The unsigned parse of FFFFFFFF lands in an int as -1, and a failed radix parse keeps the
  // digits read so far (1g gives 1).
  EXPECT_TRUE(TextToUIntRadix("FFFFFFFF", value, 16));
  EXPECT_EQ(-1, value);
  EXPECT_FALSE(TextToIntRadix(nullptr, value, 10));
  double d = 5;
  // Parsing a double follows the same rules: 1.5x fails but leaves 1.5, and empty text succeeds
  // with 0.
  EXPECT_TRUE(TextToDouble("2.5e3", d));
  EXPECT_EQ(2500.0, d);
  EXPECT_FALSE(TextToDouble("1.5x", d));
  EXPECT_EQ(1.5, d);
  EXPECT_TRUE(TextToDouble("", d));
  EXPECT_EQ(0.0, d);
}

TEST(TextHelpers, FitStripReplace) {
  // Padding goes on the left with the fill character; longer text keeps its first characters.
  EXPECT_STREQ("0005", FitTextToWidth(4, '0', "5").c_str());
  EXPECT_STREQ("12", FitTextToWidth(2, '0', "123").c_str());
  std::string s = "ab";
  // The std::string version also changes the caller's string in place.
  EXPECT_EQ("  ab", FitStdStringToWidth(4, ' ', s));
  EXPECT_EQ("  ab", s);
  // Stripping stops at the first other character; text made only of that character becomes empty.
  EXPECT_STREQ("", StripLeadingChar('0', "0000").c_str());
  EXPECT_STREQ("x00", StripLeadingChar('0', "00x00").c_str());
  AnsiString t = "ab  ";
  EXPECT_STREQ("ab", StripTrailingChar(t, ' ').c_str());
  EXPECT_STREQ("ab", t.c_str());
  AnsiString date = "1 /2 /2024  ";
  // With true, trailing blanks are stripped first and the inner ones replaced: 1 /2 /2024 with two
  // trailing blanks becomes 10/20/2024, and the caller's AnsiString is changed too.
  EXPECT_STREQ("10/20/2024", ReplaceChar(date, ' ', '0', true).c_str());
  EXPECT_STREQ("10/20/2024", date.c_str());
  AnsiString blanks = "   ";
  EXPECT_STREQ("", ReplaceChar(blanks, ' ', '0', true).c_str());
  EXPECT_STREQ("", blanks.c_str());  // the strip already replaced the caller's text
  EXPECT_STREQ("abc", RemoveChar('-', "a-b-c").c_str());
  std::string r = "a b c";
  EXPECT_EQ("abc", RemoveCharStd(' ', r));
  // TextAfter and TextBefore give empty text when the separator is absent.
  EXPECT_STREQ("value", TextAfter("key=value", "=").c_str());
  EXPECT_STREQ("", TextAfter("key", "=").c_str());
  EXPECT_STREQ("key", TextBefore("key=value", "=").c_str());
  EXPECT_STREQ("", TextBefore("key", "=").c_str());
  std::string u = "abc1";
  EXPECT_EQ("ABC1", UpperCaseStd(u));
  EXPECT_STREQ("YES", BoolToYesNo(true).c_str());
  EXPECT_STREQ("NO", BoolToYesNo(false).c_str());
}

TEST(Bits, ModuloThirtyTwoAlsoForNegativeNumbers) {
  // Bit numbers are taken modulo 32 and negatives wrap upward: 32 is bit 0, -1 is bit 31, and 39
  // is bit 7, so ClearBit(0xFF, 39) gives 0x7F.
  EXPECT_TRUE(IsBitSet(1, 0));
  EXPECT_TRUE(IsBitSet(1, 32));
  EXPECT_TRUE(IsBitSet(static_cast<int>(0x80000000u), -1));
  EXPECT_FALSE(IsBitSet(1, -1));
  EXPECT_EQ(static_cast<int>(0x80000000u), SetBit(0, 31));
  EXPECT_EQ(static_cast<int>(0x80000000u), SetBit(0, -1));
  EXPECT_EQ(0xFE, ClearBit(0xFF, 0));
  EXPECT_EQ(0x7F, ClearBit(0xFF, 39));
}

TEST(Rounding, FloorCeilRoundAndLimits) {
  // Halves round down: 2.5 gives 2 and -2.5 gives -3, while 2.51 gives 3.
  EXPECT_EQ(2, RoundToInt(2.5));
  EXPECT_EQ(3, RoundToInt(2.51));
  EXPECT_EQ(-3, RoundToInt(-2.5));
  EXPECT_EQ(-2, RoundToInt(-2.4));
  // FloorToInt clamps NaN and large negatives to -2147483647, while values between 2^31 and 2^32
  // keep their unsigned bit pattern, so 3000000000.7 floors to 3000000000.
  EXPECT_EQ(-2147483647, FloorToInt(std::nan("")));
  EXPECT_EQ(-2147483647, FloorToInt(-1e20));
  EXPECT_EQ(-1, FloorToInt(1e20));  // 4294967295 as its bit pattern
  EXPECT_EQ(static_cast<int>(3000000000u), FloorToInt(3000000000.7));
  EXPECT_EQ(-1, FloorToInt(-0.5));
  EXPECT_EQ(0, CeilToInt(-0.5));
  // SafePow gives 0 when the result overflows, as 10^400 does.
  EXPECT_EQ(1000.0, SafePow(10, 3));
  EXPECT_EQ(0.0, SafePow(10, 400));
  EXPECT_FALSE(IsFiniteDouble(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(IsFiniteDouble(1.0));
}

TEST(Ranges, MedianOfThreeAndInRange) {
  // MedianOfThree returns the middle value; with NaN as the third argument the test expects 1.
  EXPECT_EQ(10, MedianOfThree(10, 1, 20));
  EXPECT_EQ(1, MedianOfThree(1, 10, -3));
  EXPECT_EQ(5, MedianOfThree(10, 1, 5));
  EXPECT_EQ(1, MedianOfThree(10, 1, std::nan("")));
  // The bounds may come in either order and are inclusive.
  EXPECT_TRUE(InRange(5, 10, 1));
  EXPECT_TRUE(InRange(1, 1, 10));
  EXPECT_FALSE(InRange(11, 1, 10));
}

TEST(SystemErrorText, KnownAndUnknownCodes) {
  std::string text = "x";
  // A known code gives a text ending in a newline, which replaces the x; an unknown code empties
  // the text.
  GetSystemErrorText(ERROR_FILE_NOT_FOUND, text);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ('\n', text.back());
  GetSystemErrorText(0x7FFFFFF0, text);
  EXPECT_EQ("", text);
}

}  // namespace
