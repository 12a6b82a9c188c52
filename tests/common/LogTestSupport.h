#pragma once
// Shared helpers of the log tests: a scratch folder, a fake clock, file reads.
#include <windows.h>

#include <string>
#include <vector>

#include "ClockSeam.h"

// A folder under the current directory, emptied at creation; the current
// directory and StartDirectory are put back when it goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
  char savedDirectory_[MAX_PATH];
  char savedStart_[260];
};

// Holds a file open as another program may, sharing nothing: while it lives
// every write of the file fails (a sharing violation).
class HeldOpenFile {
 public:
  explicit HeldOpenFile(const std::string& path);
  ~HeldOpenFile();
  HeldOpenFile(const HeldOpenFile&) = delete;
  HeldOpenFile& operator=(const HeldOpenFile&) = delete;
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

std::string ReadWholeFile(const std::string& path);
std::vector<std::string> SplitLines(const std::string& text);  // on CR LF
void WriteWholeFile(const std::string& path, const std::string& text);

// The clock seam set to a fixed local time and a counter the test moves.
struct FakeClockSource {
  static SYSTEMTIME now;
  static LONGLONG count;
  static LONGLONG frequency;
  static void Install(int year, int month, int day, int hours, int minutes, int seconds, int ms);
  static void Uninstall() { TheClockSource = SystemClockSource(); }
};
