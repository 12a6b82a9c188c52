/*
 * Converts between numbers and text for AnsiString, std::string and C-string callers, routing hex
 * and octal output through one printf helper and one pad-or-cut routine. Formatting catches every
 * exception and returns a fixed text such as INVALID or OVERFLOW; parsing succeeds only when the
 * whole text was consumed. The rest trims, replaces and splits text, handles single bits and
 * rounds doubles into int with clamping.
 */
#include "Conversions.h"

#include <windows.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "SysUtils.h"

namespace {

// printf into a std::string of the size it needs, so no value overruns a buffer.
template <typename... Args>
std::string Print(const char* format, Args... args) {
  // A first call with no buffer only measures the length; a negative result means the format
  // failed and yields empty text.
  int size = std::snprintf(nullptr, 0, format, args...);
  if (size < 0) return std::string();
  std::string out(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(&out[0], out.size(), format, args...);
  out.resize(static_cast<size_t>(size));
  return out;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Pads on the left to width, or keeps only the first width characters: (4,'0',"1A") gives 001A,
// (2,'0',"12345") gives 12, and width 0 or below gives empty text.
std::string FitStd(int width, char pad, const std::string& text) {
  if (width < 0) width = 0;
  size_t w = static_cast<size_t>(width);
  if (text.size() < w) return std::string(w - text.size(), pad) + text;
  return text.substr(0, w);
}

// Widths beyond this are no display's; they only cost memory.
constexpr int MaxFieldWidth = 1024;

std::string HexText(unsigned value, int width, bool prefix) {
  std::string text;
  try {
    int w = width < 0 ? 0 : (width > MaxFieldWidth ? MaxFieldWidth : width);
    // The printf field is clamped, but the fit uses the caller's width: 255 at width 4 gives 00FF,
    // at width 1 FF is cut to F, at width 0 the text is empty.
    text = Upper(FitStd(width, '0', Print("%0*x", w, value)));
  } catch (...) {
    text = "INVALID";
  }
  return prefix ? "0x" + text : text;
}

const char* const BitTexts[16] = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                                  "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};

// Only upper-case hex digits map; lower case or any other character gives 0000.
const char* BitTextOf(char digit) {
  if (digit >= '0' && digit <= '9') return BitTexts[digit - '0'];
  if (digit >= 'A' && digit <= 'F') return BitTexts[digit - 'A' + 10];
  return BitTexts[0];
}

// The end pointer must rest on the terminating zero.
bool WholeText(const char* text, const char* end) { return end != text ? *end == '\0' : *text == '\0'; }

}  // namespace

AnsiString BoolToYesNo(bool value) { return value ? "YES" : "NO"; }

AnsiString FloatToFixedText(int maxWidth, int decimals, double value) {
  try {
    // Precision 18 with ffFixed; a longer result keeps only its first maxWidth characters, so
    // digits on the right are lost first.
    AnsiString text = FloatToStrF(value, ffFixed, 18, decimals);
    if (text.Length() > maxWidth) text = text.SubString(1, maxWidth);
    return text;
  } catch (...) {
    return "Nan";
  }
}

AnsiString FloatToExpText(int precision, int digits, double value) {
  try {
    return FloatToStrF(value, ffExponent, precision, digits);
  } catch (...) {
    return "NaN";
  }
}

AnsiString IntToHexText(int value, int width, bool prefix) {
  // The int is reinterpreted as unsigned, so -1 at width 8 gives FFFFFFFF.
  return AnsiString(HexText(static_cast<unsigned>(value), width, prefix));
}

std::string IntToHexStdText(int value, int width, bool prefix) {
  return HexText(static_cast<unsigned>(value), width, prefix);
}

AnsiString IntToOctText(int value, int width, bool prefix) {
  std::string text;
  try {
    int w = width < 0 ? 0 : (width > MaxFieldWidth ? MaxFieldWidth : width);
    text = FitStd(width, '0', Print("%0*o", w, static_cast<unsigned>(value)));
  } catch (...) {
    text = "INVALID";
  }
  return AnsiString(prefix ? "o" + text : text);
}

AnsiString IntToBinText(int value, int width) {
  try {
    if (width < 0) width = 0;
    if (width > MaxFieldWidth) width = MaxFieldWidth;
    // Each hex digit gives four bits. Value 5 at width 3: hex 5, bits 0101, leading zeros dropped
    // to 101; at width 6, hex 05 gives 00000101, trimmed to 101 and padded to 000101.
    int digits = (width + 3) / 4;
    std::string hex = IntToHexText(value, digits, false).str();
    std::string bits;
    for (char c : hex) bits += BitTextOf(c);
    size_t w = static_cast<size_t>(width);
    if (bits.size() > w) {
      size_t first = bits.find_first_not_of('0');
      bits = first == std::string::npos ? std::string() : bits.substr(first);
      bits = bits.substr(0, w);
    }
    if (bits.size() < w) bits.insert(0, w - bits.size(), '0');
    return AnsiString(bits);
  } catch (...) {
    return "INVALID";
  }
}

AnsiString HexDigitToBitText(char digit) { return BitTextOf(digit); }
std::string HexDigitToBitStdText(char digit) { return BitTextOf(digit); }

std::string DoubleToFixedString(double value, int width, int decimals) {
  try {
    // The printf field is width minus decimals; both must lie in 0..99 or the text is INVALID.
    int fieldWidth = width - decimals;
    if (fieldWidth < 0 || fieldWidth > 99 || decimals < 0 || decimals > 99) return "INVALID";
    std::string format = "%" + std::to_string(fieldWidth) + "." + std::to_string(decimals) + "f";
    std::string text = Print(format.c_str(), value);
    std::string out;
    // Removing spaces undoes the field padding: process id 4242 with (12, 0) prints as 4242.
    for (char c : text)
      if (c != ' ') out += c;
    return out;
  } catch (...) {
    return "INVALID";
  }
}

std::string FormatHex64(long double value, int width, bool prefix) {
  const long double low = -9223372036854775808.0L;    // -2^63
  const long double high = 18446744073709551615.0L;   // 2^64 - 1
  const long double signedLimit = 9223372036854775808.0L;
  // A NaN has no integer value; it is out of range like an overflow.
  if (std::isnan(value) || value < low || value > high) return "OVERFLOW";
  // From 2^63 upward the value fits uint64 directly; below it goes through int64, so negatives
  // become two's complement (-1 gives sixteen F digits) and fractions are cut toward zero.
  uint64_t bits = value >= signedLimit ? static_cast<uint64_t>(value)
                                       : static_cast<uint64_t>(static_cast<int64_t>(value));
  unsigned highHalf = static_cast<unsigned>(bits >> 32);
  unsigned lowHalf = static_cast<unsigned>(bits & 0xFFFFFFFFu);
  std::string text = highHalf == 0 ? Print("%08x", lowHalf) : Print("%08x%08x", highHalf, lowHalf);
  text = Upper(FitStd(width, '0', text));
  return prefix ? "0x" + text : text;
}

AnsiString StdStringToAnsiString(const std::string& text) { return AnsiString(text); }

void GetSystemErrorText(int errorCode, std::string& text) {
  char* message = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(errorCode), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&message),
      0, nullptr);
  text = length && message ? std::string(message, length) : std::string();
  if (message) LocalFree(message);
}

bool TextToDouble(const AnsiString& text, double& value) {
  try {
    char* end = nullptr;
    // strtod skips leading white space; value is stored even when false, so "3.5kg" leaves 3.5 and
    // returns false.
    value = std::strtod(text.c_str(), &end);
    return WholeText(text.c_str(), end);
  } catch (...) {
    value = 0;
    return false;
  }
}

bool TextToInt(const AnsiString& text, int& value) {
  try {
    char* end = nullptr;
    value = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    return WholeText(text.c_str(), end);
  } catch (...) {
    value = 0;
    return false;
  }
}

bool TextToIntBase(const AnsiString& text, int& value, int radix) {
  try {
    char* end = nullptr;
    // strtoul honours radix 0 prefixes and its result wraps into int: "FFFFFFFF" at radix 16 gives
    // -1.
    value = static_cast<int>(std::strtoul(text.c_str(), &end, radix));
    return WholeText(text.c_str(), end);
  } catch (...) {
    value = 0;
    return false;
  }
}

bool TextToIntRadix(const char* text, int& value, int radix) {
  if (!text) return false;
  char* end = nullptr;
  value = static_cast<int>(std::strtol(text, &end, radix));
  return WholeText(text, end);
}

bool TextToUIntRadix(const char* text, int& value, int radix) {
  if (!text) return false;
  char* end = nullptr;
  value = static_cast<int>(std::strtoul(text, &end, radix));
  return WholeText(text, end);
}

AnsiString FitTextToWidth(int width, char pad, const AnsiString& text) {
  return AnsiString(FitStd(width, pad, text.str()));
}

std::string& FitStdStringToWidth(int width, char pad, std::string& text) {
  text = FitStd(width, pad, text);
  return text;
}

AnsiString StripLeadingChar(char c, const AnsiString& text) {
  size_t first = text.str().find_first_not_of(c);
  return first == std::string::npos ? AnsiString() : AnsiString(text.str().substr(first));
}

AnsiString StripTrailingChar(AnsiString& text, char c) {
  size_t last = text.str().find_last_not_of(c);
  AnsiString result = last == std::string::npos ? AnsiString() : AnsiString(text.str().substr(0, last + 1));
  // text is replaced only when it ended with c: "1.500" with '0' returns 1.5 and text becomes 1.5,
  // while "1.5" is left as it is.
  if (!text.IsEmpty() && text[text.Length()] == c) text = result;
  return result;
}

AnsiString ReplaceChar(AnsiString& text, char from, char to, bool stripFirst) {
  // With stripFirst the trailing run of from is cut from text itself first: "a--" from '-' to '+'
  // gives a, without it a++.
  std::string result = stripFirst ? StripTrailingChar(text, from).str() : text.str();
  for (char& ch : result)
    if (ch == from) ch = to;
  if (!result.empty()) text = AnsiString(result);
  return AnsiString(result);
}

AnsiString RemoveChar(char c, const AnsiString& text) {
  std::string out = text.str();
  RemoveCharStd(c, out);
  return AnsiString(out);
}

std::string& RemoveCharStd(char c, std::string& text) {
  std::string out;
  for (char ch : text)
    if (ch != c) out += ch;
  text = out;
  return text;
}

AnsiString TextAfter(const AnsiString& text, const AnsiString& marker) {
  int at = text.Pos(marker);
  // Pos is 1-based and 0 when absent: ("key=val", "=") gives val; an absent marker gives empty
  // text.
  return at == 0 ? AnsiString() : text.SubString(at + marker.Length(), text.Length());
}

AnsiString TextBefore(const AnsiString& text, const AnsiString& separator) {
  int at = text.Pos(separator);
  // ("key=val", "=") gives key; an absent separator gives empty text, not the whole text.
  return at == 0 ? AnsiString() : text.SubString(1, at - 1);
}

std::string& UpperCaseStd(std::string& text) {
  // CharUpperBuffA converts in place with the system's character mapping, so letters beyond a-z
  // may change too.
  if (!text.empty()) CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

// bit & 31 is the bit number modulo 32 also for negative numbers.
bool IsBitSet(int value, int bit) { return (static_cast<unsigned>(value) >> (bit & 31)) & 1u; }
// The shift works on unsigned, so bit 31 sets the sign bit without overflow; SetBit(0, 33) gives
// 2.
int SetBit(int value, int bit) { return static_cast<int>(static_cast<unsigned>(value) | (1u << (bit & 31))); }
int ClearBit(int value, int bit) { return static_cast<int>(static_cast<unsigned>(value) & ~(1u << (bit & 31))); }

// The class library raises on an overflowing or undefined power; that is 0 here.
double SafePow(double x, double y) {
  // pow(0, -1) is infinite and pow(-8, 1.0/3) is NaN; both give 0.
  double result = std::pow(x, y);
  return std::isfinite(result) ? result : 0.0;
}

namespace {
int LimitToInt(double value) {
  // NaN gives -2147483647; other values are clamped to that and 4294967295, then wrap through
  // uint32: 3e9 gives -1294967296, while -5 stays -5.
  if (std::isnan(value)) return -2147483647;
  if (value < -2147483647.0) value = -2147483647.0;
  if (value > 4294967295.0) value = 4294967295.0;
  return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(value)));
}
}  // namespace

int FloorToInt(double value) { return LimitToInt(std::floor(value)); }
int CeilToInt(double value) { return LimitToInt(std::ceil(value)); }

int RoundToInt(double value) {
  if (!std::isfinite(value)) return FloorToInt(value);
  double below = value - std::floor(value);
  double above = std::ceil(value) - value;
  // A tie goes to the floor: 2.5 gives 2 and -2.5 gives -3.
  return below <= above ? FloorToInt(value) : CeilToInt(value);
}

bool IsFiniteDouble(double value) { return std::isfinite(value); }

double MedianOfThree(double a, double b, double c) {
  double high = a > b ? a : b;
  double low = a > b ? b : a;
  // c above the pair gives the larger, below it or NaN the smaller: (1, 5, 9) gives 5, (1, 5, 3)
  // gives 3.
  if (c > high) return high;
  if (!(c >= low)) return low;
  return c;
}

bool InRange(double x, double a, double b) {
  double high = a > b ? a : b;
  double low = a > b ? b : a;
  return x >= low && x <= high;
}
