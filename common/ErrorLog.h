#pragma once
// The module's error log: one time-stamped line per entry, written under a
// named mutex private to this log of this process.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "Clocks.h"

using LogLineObserver = void (*)(const char* line);
// Told once, outside the log's locks, when the file cannot be opened or
// written: its name and the system's error code.
using UnwritableLogReport = void (*)(const char* fileName, unsigned long error);

class qenerrorlog {
 public:
  qenerrorlog(const char* fileName, LogLineObserver observer);
  ~qenerrorlog();
  qenerrorlog(const qenerrorlog&) = delete;
  qenerrorlog& operator=(const qenerrorlog&) = delete;

  void Write(std::string text, int code);
  bool Lock();
  void Unlock();
  void CloseFile();

  // The clock's seconds of the year; -1.0 when its lock was not obtained.
  double GetTime();

  static constexpr int LineBufferSize = 16384;

  HANDLE mutex = nullptr;
  // Replaced when a read fails; the old clock stays alive until the log ends,
  // since another thread may be reading it.
  std::atomic<Ctimerclass*> clock{nullptr};
  LogLineObserver observer = nullptr;
  bool hasObserver = false;
  HANDLE file = nullptr;
  char fileName[256] = {};
  char lineBuffer[LineBufferSize] = {};
  bool flushEveryWrite = false;
  UnwritableLogReport unwritableReport = nullptr;

 private:
  bool LockForLine(bool& guarded, DWORD& unwritable);
  // Under the log mutex: the first failure's code, 0 once it was reported.
  DWORD FirstFailure(DWORD error);
  void ReportUnwritable(DWORD error);

  bool failureNoted_ = false;

  std::vector<Ctimerclass*> retiredClocks_;
  // Shared by every process that writes the same file; open with the file.
  HANDLE appendGuard_ = nullptr;
};

// Log path rules: out receives the path (at most 259 characters).
bool MakeLogFileName(const char* name, const char* folder, const char* defaultName, char out[260]);
bool MakeFolderLogFileName(const char* name, const char* folder, char out[260]);
