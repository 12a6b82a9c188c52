/*
 * Formats doubles for FloatToStrF and tests for files. ToDecimal turns the magnitude into 18
 * significant digits and a decimal exponent, and RoundDigits cuts and rounds that digit string.
 * FormatExponent or FormatFixed then lay the digits out as text. NaN and infinities are caught
 * before any of this, and precision is clamped to 1..18.
 */
#include "SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The class library works on at most 18 significant digits.
constexpr int MaxPrecision = 18;

// A finite value as 18 significant decimal digits: value = 0.digits x 10^exponent.
struct Decimal {
  // The first digit is non-zero unless the value is zero.
  std::string digits;
  int exponent = 0;
  bool negative = false;
};

Decimal ToDecimal(double value) {
  Decimal d;
  // signbit makes -0.0 negative; the formatters drop the sign again when the rounded digits are
  // all zero, so -0.001 with two decimals prints "0.00".
  d.negative = std::signbit(value);
  char buffer[64];
  // 1234.5 prints as "1.23450000000000000e+03", giving digits "123450000000000000" and exponent 4.
  std::snprintf(buffer, sizeof buffer, "%.*e", MaxPrecision - 1, std::fabs(value));
  // buffer: d.ddddddddddddddddde[+-]x
  std::string text(buffer);
  size_t e = text.find('e');
  d.digits = text.substr(0, 1) + text.substr(2, e - 2);
  d.exponent = std::atoi(text.c_str() + e + 1) + 1;
  // Zero prints with exponent +00, which would give 1 here.
  if (value == 0) d.exponent = 0;
  return d;
}

// Keeps `keep` digits, rounding half away from zero on the decimal digits.
void RoundDigits(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d.digits = "0";
    return;
  }
  // Only the first dropped digit decides the rounding: "125" kept to 2 gives "13", "1249" kept to
  // 2 gives "12".
  bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.digits[static_cast<size_t>(i)];
    } else {
      // A carry through all nines adds a digit: "999" kept to 2 becomes "00", then "100" with the
      // exponent one higher.
      d.digits.insert(d.digits.begin(), '1');
      d.exponent += 1;
    }
  }
  // Keeping 0 digits without a carry leaves an empty string.
  if (d.digits.empty()) d.digits = "0";
}

bool IsZero(const Decimal& d) {
  return d.digits.find_first_not_of('0') == std::string::npos;
}

// Positions before or after the stored digits read as '0', which supplies leading and trailing
// zeros for the layouts.
char DigitAt(const Decimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

// ExponentText(5, 3, true) gives "+005"; ExponentText(-5, 0, false) gives "-5".
std::string ExponentText(int exponent, int minDigits, bool plusSign) {
  std::string text = std::to_string(std::abs(exponent));
  if (static_cast<int>(text.size()) < minDigits) text.insert(0, static_cast<size_t>(minDigits) - text.size(), '0');
  if (exponent < 0) return "-" + text;
  return plusSign ? "+" + text : text;
}

// 1234.5 with precision 3 and digits 2 gives digits "123" and exponent 4, printed as "1.23E+03".
std::string FormatExponent(double value, int precision, int digits) {
  Decimal d = ToDecimal(value);
  RoundDigits(d, precision);
  std::string out = d.negative && !IsZero(d) ? "-" : "";
  out += DigitAt(d, 0);
  if (precision > 1) {
    out += '.';
    for (int i = 1; i < precision; ++i) out += DigitAt(d, i);
  }
  int exponent = IsZero(d) ? 0 : d.exponent - 1;
  return out + "E" + ExponentText(exponent, std::clamp(digits, 0, 4), true);
}

// Shortest form for values too large for the fixed format: 1.5E20.
std::string FormatGeneralExponent(const Decimal& rounded) {
  std::string mantissa = rounded.digits;
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  std::string out = rounded.negative ? "-" : "";
  out += mantissa[0];
  if (mantissa.size() > 1) out += "." + mantissa.substr(1);
  return out + "E" + ExponentText(rounded.exponent - 1, 0, false);
}

std::string FormatFixed(double value, int precision, int decimals) {
  Decimal d = ToDecimal(value);
  // The integer part needs more digits than precision allows: 1e20 has exponent 21, above any
  // precision up to 18.
  if (d.exponent > precision) {
    RoundDigits(d, precision);
    return FormatGeneralExponent(d);
  }
  // 1234.5 with 0 decimals keeps 4 digits and rounds up to "1235". 0.005 has exponent -2, so it
  // keeps 0 digits; the carry gives "1" with exponent -1, printed as "0.01".
  RoundDigits(d, std::min(precision, d.exponent + decimals));
  std::string out = d.negative && !IsZero(d) ? "-" : "";
  if (d.exponent <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < d.exponent; ++i) out += DigitAt(d, i);
  }
  if (decimals > 0) {
    out += '.';
    for (int i = 0; i < decimals; ++i) out += DigitAt(d, d.exponent + i);
  }
  return out;
}

}  // namespace

AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  precision = std::clamp(precision, 1, MaxPrecision);
  if (format == ffExponent) return AnsiString(FormatExponent(value, precision, digits));
  return AnsiString(FormatFixed(value, precision, std::clamp(digits, 0, 18)));
}

// Only the first match is tested, so a pattern whose first match is a directory gives false even
// when a later entry is a file.
bool FileExists(const AnsiString& fileName) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(fileName.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
