#pragma once
// A remembered window place: where a window was and whether it was open.
#include <cstdint>

struct WindowPlace {
  int32_t Left = 0;
  int32_t Top = 0;
  bool Visible = false;  // a card window: it was open when the program last closed
};
