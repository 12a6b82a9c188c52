#pragma once
// Message boxes and tones recorded instead of shown and played.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

struct ShownBox {
  std::string text, caption;
  UINT type;
};

struct FakeSinks {
  static std::vector<ShownBox> boxes;
  static std::vector<std::pair<DWORD, DWORD>> tones;
  static void Install();
  static void Uninstall();
};
