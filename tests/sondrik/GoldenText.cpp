/*
 * Brings report texts into the form the golden files hold, then compares them. Direct addresses
 * are masked, a file is read whole, bare LF becomes CR LF as the memo shows it, and the first
 * differing line is named.
 */
#include "GoldenText.h"

#include <fstream>
#include <sstream>

namespace {
const char kDirectLabel[] = "      Mem Direct           MemIndex(";
}  // namespace

std::string MaskDirectAddresses(const std::string& report) {
  std::string text = report;
  size_t at = 0;
  while ((at = text.find(kDirectLabel, at)) != std::string::npos) {
    size_t value = text.find(")  ", at);
    size_t end = text.find("\r\n", at);
    // A label with no ")  " before its line's CR LF ends the masking, and any later labels stay as
    // they are.
    if (value == std::string::npos || end == std::string::npos || value > end) break;
    // Everything from after ")  " to the line end becomes "<direct>", e.g. "MemIndex(0)
    // 12345678\r\n" gives "MemIndex(0)  <direct>\r\n".
    text.replace(value + 3, end - (value + 3), "<direct>");
    at = value;
  }
  return text;
}

std::string ReadWholeFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string AsMemoText(const std::string& report) {
  std::string text;
  for (size_t i = 0; i < report.size(); ++i) {
    // "a\nb\r\n" becomes "a\r\nb\r\n", and one more "\r\n" is then appended.
    if (report[i] == '\n' && (i == 0 || report[i - 1] != '\r')) text += '\r';
    text += report[i];
  }
  return text + "\r\n";
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string la, lb;
  for (int line = 1;; ++line) {
    bool moreA = static_cast<bool>(std::getline(a, la));
    bool moreB = static_cast<bool>(std::getline(b, lb));
    // Every line matched, e.g. when only one text has a final LF. getline keeps a CR, so a CR
    // difference shows as a line difference instead.
    if (!moreA && !moreB) return "texts differ only in line ends";
    if (!moreA || !moreB || la != lb) {
      return "line " + std::to_string(line) + ":\n  expected: " + (moreA ? la : "<end>") +
             "\n  actual:   " + (moreB ? lb : "<end>");
    }
  }
}
