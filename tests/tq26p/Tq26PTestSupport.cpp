/*
 * Catches the program's log lines in a shared list, and its tones and boxes in FakeSinks, so tests
 * can count messages, clicks and tones. The constructor installs the sinks, clears earlier
 * captures and swaps GlobalErrorLog for a log that hands every line to KeepLine. The destructor
 * deletes that log and uninstalls the sinks. The line list is guarded by a mutex because the poll
 * thread writes to it too.
 */
#include "Tq26PTestSupport.h"

#include <windows.h>

#include <mutex>

#include "FakeSinks.h"
#include "LogStart.h"

std::vector<std::string> CapturedOutput::lines;

namespace {
std::mutex lineLock;  // the poll thread logs too

void KeepLine(const char* line) {
  std::lock_guard<std::mutex> hold(lineLock);
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  CapturedOutput::lines.push_back(text);
}
}  // namespace

CapturedOutput::CapturedOutput() {
  FakeSinks::Install();
  Clear();
  // Any log already installed is deleted before the capturing one takes its place.
  delete GlobalErrorLog;
  GlobalErrorLog = new qenerrorlog("Tq26PTest.Log", KeepLine);
}

CapturedOutput::~CapturedOutput() {
  delete GlobalErrorLog;
  GlobalErrorLog = nullptr;
  FakeSinks::Uninstall();
}

int CapturedOutput::LinesSaying(const std::string& text) const {
  std::lock_guard<std::mutex> hold(lineLock);
  int count = 0;
  // Code (6), two blanks, time stamp (19), two blanks, then the message.
  for (const std::string& line : lines)
    if (line.size() >= 29 && line.substr(29) == text) ++count;
  return count;
}

int CapturedOutput::Clicks() const {
  int count = 0;
  // A click is the lowest tone the speaker plays, for 1 ms.
  for (const auto& tone : FakeSinks::tones)
    if (tone.first == 37 && tone.second == 1) ++count;
  return count;
}

int CapturedOutput::Tones() const { return static_cast<int>(FakeSinks::tones.size()); }

void CapturedOutput::Clear() {
  {
    std::lock_guard<std::mutex> hold(lineLock);
    lines.clear();
  }
  FakeSinks::tones.clear();
  FakeSinks::boxes.clear();
}
