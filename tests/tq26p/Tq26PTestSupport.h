#pragma once
// The program's log lines and tones caught by the test.
#include <string>
#include <vector>

// A log in a file of the current folder whose every line the test sees;
// the tones go to FakeSinks.
class CapturedOutput {
 public:
  CapturedOutput();
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // Lines whose message (after code and time stamp) equals text.
  int LinesSaying(const std::string& text) const;
  int Clicks() const;
  int Tones() const;
  void Clear();

  static std::vector<std::string> lines;
};
