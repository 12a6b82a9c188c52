/*
 * Tests FloatToStrF's fixed and exponent formats against a table of values, precisions and digit
 * counts, and FileExists on wildcard patterns whose first match must be a file.
 */
#include "SysUtils.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One row: the value, its format, the significant-digit precision, the digits after the point or
// of the exponent, and the expected text.
struct FormatCase {
  double value;
  TFloatFormat format;
  int precision, digits;
  const char* text;
};

TEST(FloatToStrF, FixedAndExponent) {
  const FormatCase cases[] = {
      {0.125, ffFixed, 18, 2, "0.13"},         // tie away from zero
      {-0.125, ffFixed, 18, 2, "-0.13"},
      {2.675, ffFixed, 18, 2, "2.67"},         // the nearest double lies below: 2.67499999999999982...
      {1234.5678, ffFixed, 18, 0, "1235"},
      {99.96, ffFixed, 18, 1, "100.0"},
      {1234.5678, ffFixed, 2, 2, "1.2E3"},     // more integer digits than the precision
      {0.0, ffFixed, 18, 3, "0.000"},
      {1234.5, ffExponent, 4, 2, "1.235E+03"},
      {0.000123, ffExponent, 3, 0, "1.23E-4"},
      {9.9999, ffExponent, 3, 2, "1.00E+01"},
      {-5.0, ffExponent, 1, 3, "-5E+000"},
      {std::nan(""), ffFixed, 18, 2, "NAN"},
      {-INFINITY, ffExponent, 4, 2, "-INF"},
  };
  // The value follows any failure message so a failing row can be told apart.
  for (const auto& c : cases)
    EXPECT_STREQ(c.text, FloatToStrF(c.value, c.format, c.precision, c.digits).c_str()) << c.value;
}

TEST(FileExists, WildcardFirstEntryMustBeAFile) {
  char here[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, here);
  std::string folder = std::string(here) + "\\file_exists_test";
  CreateDirectoryA(folder.c_str(), nullptr);
  // Nothing matches yet, so the wildcard finds nothing.
  EXPECT_FALSE(FileExists(AnsiString(folder + "\\W10_*.dll")));
  CreateDirectoryA((folder + "\\W10_A.dll").c_str(), nullptr);
  // Only a folder matches now, and a folder is not a file.
  EXPECT_FALSE(FileExists(AnsiString(folder + "\\W10_*.dll")));
  // A plain folder path is not a file either.
  EXPECT_FALSE(FileExists(AnsiString(folder)));
  RemoveDirectoryA((folder + "\\W10_A.dll").c_str());
  HANDLE file = CreateFileA((folder + "\\W10_B.dll").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(file);
  EXPECT_TRUE(FileExists(AnsiString(folder + "\\W10_*.dll")));
  EXPECT_TRUE(FileExists(AnsiString(folder + "\\W10_B.dll")));
  DeleteFileA((folder + "\\W10_B.dll").c_str());
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
