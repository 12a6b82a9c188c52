#pragma once
// Colours as the programs write them: 0x00BBGGRR, plus a few system colours
// marked by the high byte.
#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor clDefault = 0x1FFFFFFF;  // take the parent's colour
constexpr TColor clSystemFlag = 0x80000000;
constexpr TColor clBtnFace = clSystemFlag | 15;   // COLOR_BTNFACE
constexpr TColor clWindow = clSystemFlag | 5;     // COLOR_WINDOW
constexpr TColor clWindowText = clSystemFlag | 8; // COLOR_WINDOWTEXT

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;

// The Win32 colour for a TColor (system colours resolved).
std::uint32_t ColorToRGB(TColor color);
