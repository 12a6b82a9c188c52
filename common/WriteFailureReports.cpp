#include "WriteFailureReports.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <set>

#include "Classes.h"
#include "Conversions.h"
#include "LogFrontEnds.h"
#include "MessageBoxSeam.h"

namespace {

std::mutex reportedGuard;
std::set<std::string> reportedFiles;

// Who owns the boxes, and what other threads left to tell.
std::mutex tellGuard;
std::deque<std::string> untold;
HWND boxOwner = nullptr;

std::atomic<int> boxesShowing{0};
bool telling = false;  // the user-interface thread's own

// A relative path names the file in the current folder.
std::string FullPath(const char* path) {
  char full[MAX_PATH] = "";
  DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? full : path;
}

// True the first time a file is reported in this process; a Windows path
// names a file whatever its case.
bool FirstReportOf(std::string fullPath) {
  CharUpperBuffA(&fullPath[0], static_cast<DWORD>(fullPath.size()));
  std::lock_guard<std::mutex> lock(reportedGuard);
  return reportedFiles.insert(fullPath).second;
}

bool OnUserInterfaceThread() { return GetCurrentThreadId() == MainThreadID; }

// Owned by the main window, the box disables it until it is answered.
void ShowWriteFailBox(const std::string& text) {
  HWND owner;
  {
    std::lock_guard<std::mutex> lock(tellGuard);
    owner = boxOwner;
  }
  // A main window already destroyed would keep the box from showing at all.
  if (owner && !IsWindow(owner)) owner = nullptr;
  ++boxesShowing;
  ShowMessageBox(owner, text.c_str(), WriteFailCaption, MB_OK | MB_ICONERROR | MB_TOPMOST);
  --boxesShowing;
}

bool TakeUntold(std::string& text) {
  std::lock_guard<std::mutex> lock(tellGuard);
  if (untold.empty()) return false;
  text = std::move(untold.front());
  untold.pop_front();
  return true;
}

// A box shown on a worker would leave the main window live behind it and
// hold the worker until the answer: the worker leaves the text to the
// user-interface thread and goes on.
void Tell(std::string text) {
  if (OnUserInterfaceThread()) {
    TellPendingWriteFailures();
    ShowWriteFailBox(text);
    return;
  }
  bool loopToTellFrom;
  {
    std::lock_guard<std::mutex> lock(tellGuard);
    untold.push_back(std::move(text));
    loopToTellFrom = boxOwner != nullptr;
  }
  // Without a main window, the user-interface thread's next box or the
  // window's coming or going tells it.
  if (loopToTellFrom) TThread::Queue(nullptr, TellPendingWriteFailures);
}

}  // namespace

std::string SystemReasonText(DWORD error) {
  std::string text;
  GetSystemErrorText(static_cast<int>(error), text);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  if (text.empty()) text = "System error " + std::to_string(error) + ".";
  return text;
}

void ReportUnwrittenFile(const AnsiString& path, DWORD error) {
  std::string file = FullPath(path.c_str());
  if (!FirstReportOf(file)) return;
  std::string text = "Cannot write " + file + ": " + SystemReasonText(error) +
                     "  The changes of this session are not saved in it.";
  WriteErrorLogString(text, 1);
  Tell(text);
}

void ReportUnwritableLog(const char* path, unsigned long error) {
  std::string file = FullPath(path ? path : "");
  if (!FirstReportOf(file)) return;
  Tell("Cannot write the log file " + file + ": " + SystemReasonText(error) +
       "  Nothing is logged while it cannot be written.");
}

void LogUnmadeBackup(const AnsiString& path, DWORD error) {
  std::string backup = FullPath((path.str() + ".BAK").c_str());
  if (!FirstReportOf(backup)) return;
  WriteErrorLogString("Cannot make the backup " + backup + ": " + SystemReasonText(error) + "  " +
                          FullPath(path.c_str()) + " is written without it.",
                      1);
}

void SetWriteFailBoxOwner(HWND mainWindow) {
  bool leftUntold;
  {
    std::lock_guard<std::mutex> lock(tellGuard);
    boxOwner = mainWindow;
    leftUntold = !untold.empty();
  }
  if (!mainWindow) {
    // No message loop may come to tell them.
    TellPendingWriteFailures();
    return;
  }
  // Left before there was a main window: told from the message loop.
  if (leftUntold) TThread::Queue(nullptr, TellPendingWriteFailures);
}

void TellPendingWriteFailures() {
  if (!OnUserInterfaceThread() || telling) return;
  telling = true;
  std::string text;
  while (TakeUntold(text)) ShowWriteFailBox(text);
  telling = false;
}

bool WriteFailBoxShowing() { return boxesShowing.load() > 0; }
