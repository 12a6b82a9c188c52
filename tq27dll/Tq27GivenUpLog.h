#pragma once
// The refusals of a given-up bit synchronizer, written to the library's log
// once each.
#include <string>
#include <utility>
#include <vector>

class Tq27GivenUpLog {
 public:
  // Writes the line (no box) unless this text with this code was written
  // already.
  void Write(const char* text, int code);

 private:
  std::vector<std::pair<std::string, int>> written_;
};
