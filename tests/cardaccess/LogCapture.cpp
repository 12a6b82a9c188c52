/*
 * Routes the module log into a fresh temporary file and, through the Observe callback, into a
 * global list of code-and-text entries that Entries, Texts and Clear share. Constructing a capture
 * empties the list and installs a new GlobalErrorLog with a freshly reset clock. Destroying the
 * capture deletes that log and the file.
 */
#include "LogCapture.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ErrorLog.h"
#include "LogStart.h"

namespace {
std::vector<LoggedEntry> g_entries;
std::string g_file;

// A line is "CCCCCC  DDD:HH:MM:SS.SSSSSS  text\r\n".
void Observe(const char* line) {
  std::string text(line);
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  size_t firstGap = text.find("  ");
  size_t secondGap = firstGap == std::string::npos ? std::string::npos : text.find("  ", firstGap + 2);
  // A line without two double-space gaps is kept whole with code -1. Otherwise "000007  ...  0F00
  // " gives code 7 and the text after the second gap, with trailing spaces kept.
  if (secondGap == std::string::npos) {
    g_entries.push_back(LoggedEntry{-1, text});
    return;
  }
  g_entries.push_back(LoggedEntry{std::atoi(text.substr(0, firstGap).c_str()), text.substr(secondGap + 2)});
}
}  // namespace

LogCapture::LogCapture() {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  char path[MAX_PATH] = {};
  GetTempFileNameA(folder, "cal", 0, path);
  g_file = path;
  g_entries.clear();
  GlobalErrorLog = new qenerrorlog(path, &Observe);
  auto* clock = new Ctimerclass();
  clock->ResetTimeBase();
  GlobalErrorLog->clock = clock;
}

LogCapture::~LogCapture() {
  delete GlobalErrorLog;
  GlobalErrorLog = nullptr;
  DeleteFileA(g_file.c_str());
}

const std::vector<LoggedEntry>& LogCapture::Entries() const { return g_entries; }

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> texts;
  for (const LoggedEntry& entry : g_entries) texts.push_back(entry.text);
  return texts;
}

void LogCapture::Clear() { g_entries.clear(); }
