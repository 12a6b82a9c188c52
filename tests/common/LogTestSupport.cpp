/*
 * Implements the shared test helpers: a fake clock behind the clock seam, a scratch folder emptied
 * on creation and removed with the saved directories put back, whole-file reads and writes, CR LF
 * line splitting, and a file held open without sharing.
 */
#include "LogTestSupport.h"

#include <cstdio>
#include <cstring>

#include "LogStart.h"

SYSTEMTIME FakeClockSource::now = {};
LONGLONG FakeClockSource::count = 0;
// At 1000000 counts per second, one count of the fake counter is one microsecond.
LONGLONG FakeClockSource::frequency = 1000000;

namespace {
void WINAPI FakeLocalTime(LPSYSTEMTIME t) { *t = FakeClockSource::now; }
BOOL WINAPI FakeCounter(LARGE_INTEGER* c) {
  c->QuadPart = FakeClockSource::count;
  return TRUE;
}
BOOL WINAPI FakeFrequency(LARGE_INTEGER* f) {
  f->QuadPart = FakeClockSource::frequency;
  return TRUE;
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      // Skipping the entries for the folder itself and its parent keeps the walk from recursing
      // forever.
      if (name == "." || name == "..") continue;
      std::string full = path + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // A read-only file cannot be deleted, so its attributes are reset first.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  // The folder can only be removed once it is empty, hence this comes after its contents.
  RemoveDirectoryA(path.c_str());
}
}  // namespace

void FakeClockSource::Install(int year, int month, int day, int hours, int minutes, int seconds, int ms) {
  // SYSTEMTIME fields in order: year, month, day of week (left 0), day, hour, minute, second,
  // milliseconds.
  now = SYSTEMTIME{static_cast<WORD>(year),  static_cast<WORD>(month),   0, static_cast<WORD>(day),
                   static_cast<WORD>(hours), static_cast<WORD>(minutes), static_cast<WORD>(seconds),
                   static_cast<WORD>(ms)};
  // Resetting count and frequency keeps one test's counter moves out of the next.
  count = 0;
  frequency = 1000000;
  TheClockSource = ClockSource{FakeLocalTime, FakeCounter, FakeFrequency};
}

ScratchFolder::ScratchFolder(const std::string& name) {
  GetCurrentDirectoryA(MAX_PATH, savedDirectory_);
  std::strcpy(savedStart_, StartDirectory);
  path_ = std::string(savedDirectory_) + "\\" + name;
  // Clears whatever an earlier, interrupted run left behind.
  RemoveTree(path_);
  CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
  // Leaves the folder before removing it, since Windows will not remove a folder that is a current
  // directory.
  SetCurrentDirectoryA(savedDirectory_);
  std::strcpy(StartDirectory, savedStart_);
  RemoveTree(path_);
}

std::string ReadWholeFile(const std::string& path) {
  // Sharing read, write and delete lets it read a log the code under test still holds open; a
  // missing file reads as empty.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string text;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
  CloseHandle(file);
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  // Text after the last CR LF becomes a line of its own; empty text gives no lines.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// With share mode 0 and OPEN_ALWAYS, the file is made if missing and no other open of it succeeds
// while it is held.
HeldOpenFile::HeldOpenFile(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr)) {}

HeldOpenFile::~HeldOpenFile() {
  if (Held()) CloseHandle(handle_);
}
