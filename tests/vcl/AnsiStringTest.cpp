/*
 * Checks AnsiString's one-based indexing, SubString clamped to the text, Pos returning 0 for no
 * match or an empty needle, trimming, case change and chained edits.
 */
#include "AnsiString.h"

#include <gtest/gtest.h>

TEST(AnsiString, IndexesFromOne) {
  AnsiString s("Card 12");
  EXPECT_EQ('C', s[1]);
  EXPECT_EQ(AnsiString("12"), s.SubString(6, 10));
  EXPECT_EQ(AnsiString(""), s.SubString(9, 1));
  EXPECT_EQ(AnsiString("Ca"), s.SubString(0, 3));
  EXPECT_EQ(6, s.Pos("12"));
  EXPECT_EQ(0, s.Pos("x"));
  EXPECT_EQ(0, s.Pos(""));
}

TEST(AnsiString, TrimsControlsAndBlanks) {
  EXPECT_EQ(AnsiString("a b"), AnsiString(" \t a b\r\n").Trim());
  EXPECT_EQ(AnsiString("a "), AnsiString("  a ").TrimLeft());
  EXPECT_EQ(AnsiString("ABC1"), AnsiString("aBc1").UpperCase());
}

TEST(AnsiString, ConcatenatesWithCStrings) {
  AnsiString s = "Input Range " + AnsiString(1) + " - " + AnsiString(10);
  EXPECT_STREQ("Input Range 1 - 10", s.c_str());
  // Delete(1, 6) drops "Input " and Insert puts X at position 1; each returns the string, so the
  // calls chain.
  s.Delete(1, 6).Insert("X", 1);
  EXPECT_STREQ("XRange 1 - 10", s.c_str());
}
