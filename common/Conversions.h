#pragma once
// Number and text conversions in the three text kinds of the library
// (AnsiString, std::string, C strings). Formatting never throws; it returns a
// fixed error text instead.
#include <string>

#include "AnsiString.h"

// Formatting
AnsiString BoolToYesNo(bool value);
AnsiString FloatToFixedText(int maxWidth, int decimals, double value);
AnsiString FloatToExpText(int precision, int digits, double value);
AnsiString IntToHexText(int value, int width, bool prefix);
AnsiString IntToOctText(int value, int width, bool prefix);
AnsiString IntToBinText(int value, int width);
AnsiString HexDigitToBitText(char digit);
std::string HexDigitToBitStdText(char digit);
std::string IntToHexStdText(int value, int width, bool prefix);
std::string DoubleToFixedString(double value, int width, int decimals);
std::string FormatHex64(long double value, int width, bool prefix);
AnsiString StdStringToAnsiString(const std::string& text);
void GetSystemErrorText(int errorCode, std::string& text);

// Text to number: true only when the whole text converts (empty gives 0).
bool TextToDouble(const AnsiString& text, double& value);
bool TextToInt(const AnsiString& text, int& value);
bool TextToIntBase(const AnsiString& text, int& value, int radix);
bool TextToIntRadix(const char* text, int& value, int radix);
bool TextToUIntRadix(const char* text, int& value, int radix);

// Text helpers
AnsiString FitTextToWidth(int width, char pad, const AnsiString& text);
std::string& FitStdStringToWidth(int width, char pad, std::string& text);
AnsiString StripLeadingChar(char c, const AnsiString& text);
AnsiString StripTrailingChar(AnsiString& text, char c);
AnsiString ReplaceChar(AnsiString& text, char from, char to, bool stripFirst);
AnsiString RemoveChar(char c, const AnsiString& text);
std::string& RemoveCharStd(char c, std::string& text);
AnsiString TextAfter(const AnsiString& text, const AnsiString& marker);
AnsiString TextBefore(const AnsiString& text, const AnsiString& separator);
std::string& UpperCaseStd(std::string& text);

// Bits, rounding and ranges
bool IsBitSet(int value, int bit);
int SetBit(int value, int bit);
int ClearBit(int value, int bit);
double SafePow(double x, double y);
int FloorToInt(double value);
int CeilToInt(double value);
int RoundToInt(double value);
bool IsFiniteDouble(double value);
double MedianOfThree(double a, double b, double c);
bool InRange(double x, double a, double b);
