#pragma once
// Non-visual helpers of the class library: number formatting and file tests.
#include "AnsiString.h"

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// ffFixed: Digits decimals, switching to exponent form when the integer part
// needs more than Precision digits; ffExponent: Precision significant digits
// and at least Digits exponent digits. The decimal point is always '.',
// ties round away from zero. Other formats are treated as ffFixed.
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits);

// True when the first entry matching the name (wildcards allowed) is a file.
bool FileExists(const AnsiString& fileName);
