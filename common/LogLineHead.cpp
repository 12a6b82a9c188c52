#include "LogLineHead.h"

#include <cmath>
#include <cstdio>

namespace {

// Writes value in exactly width decimal digits, zero-padded.
char* PutDigits(char* out, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

// The seconds in whole microseconds as "%.6f" rounds them (the exact binary
// value, halves to even), or -1 when only printf can tell: a value within a
// hair of a half microsecond, where the product by 1e6 may have rounded across
// it, or one outside 0 to 99.9999994.
long long Microseconds(double seconds) {
  if (!(seconds >= 0.0 && seconds < 99.9999994)) return -1;
  double scaled = seconds * 1e6;
  double whole = std::floor(scaled);
  double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-6) return -1;
  return static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
}

}  // namespace

// Every line of every log passes here: plain digit writing, since a printf of
// a double is a large share of a line's own cost in the 32-bit build.
size_t FormatLogLineHead(char* out, int code, int day, int hours, int minutes, double seconds) {
  long long micro = Microseconds(seconds);
  bool plain = code >= 0 && code <= 999999 && day >= 0 && day <= 999 && hours >= 0 && hours <= 99 &&
               minutes >= 0 && minutes <= 99 && micro >= 0;
  if (!plain) {
    int length = std::snprintf(out, LogLineHeadRoom, "%06d  %03d:%02d:%02d:%09.6f  ", code, day, hours, minutes,
                               seconds);
    if (length < 0) length = 0;
    if (length >= static_cast<int>(LogLineHeadRoom)) length = static_cast<int>(LogLineHeadRoom) - 1;
    return static_cast<size_t>(length);
  }
  char* at = PutDigits(out, static_cast<unsigned>(code), 6);
  *at++ = ' ';
  *at++ = ' ';
  at = PutDigits(at, static_cast<unsigned>(day), 3);
  *at++ = ':';
  at = PutDigits(at, static_cast<unsigned>(hours), 2);
  *at++ = ':';
  at = PutDigits(at, static_cast<unsigned>(minutes), 2);
  *at++ = ':';
  at = PutDigits(at, static_cast<unsigned>(micro / 1000000), 2);
  *at++ = '.';
  at = PutDigits(at, static_cast<unsigned>(micro % 1000000), 6);
  *at++ = ' ';
  *at++ = ' ';
  *at = '\0';
  return static_cast<size_t>(at - out);
}
