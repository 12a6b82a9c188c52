#pragma once
// Starts a module log in a temporary file and keeps every entry (code and
// text, the time stamp dropped) for the test to look at.
#include <string>
#include <vector>

struct LoggedEntry {
  int code;
  std::string text;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<LoggedEntry>& Entries() const;
  std::vector<std::string> Texts() const;
  void Clear();
};
