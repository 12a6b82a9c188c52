#pragma once
// Message boxes, tones and file dialogs of the program answered by the test.
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

struct SeenBox {
  std::string text, caption;
  UINT type;
};

struct ProgramFakes {
  static std::vector<SeenBox> boxes;
  static std::deque<int> boxAnswers;        // IDOK when empty
  static int tones;                         // tones played
  static std::deque<std::string> dialogAnswers;  // chosen paths; empty text: Cancel
  static std::vector<std::string> dialogTitles;
  static void Install();
  static void Uninstall();
};

// Installs the fakes for the life of a test.
struct ProgramFakesScope {
  ProgramFakesScope() { ProgramFakes::Install(); }
  ~ProgramFakesScope() { ProgramFakes::Uninstall(); }
};
