#include "WriteFailureReports.h"

#include <mutex>
#include <set>

#include "Conversions.h"
#include "LogFrontEnds.h"
#include "MessageBoxSeam.h"

namespace {

std::mutex reportedGuard;
std::set<std::string> reportedFiles;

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

void ShowWriteFailBox(const std::string& text) {
  ShowMessageBox(nullptr, text.c_str(), WriteFailCaption, MB_OK | MB_ICONERROR | MB_TOPMOST);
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
  ShowWriteFailBox(text);
}

void ReportUnwritableLog(const char* path, unsigned long error) {
  std::string file = FullPath(path ? path : "");
  if (!FirstReportOf(file)) return;
  ShowWriteFailBox("Cannot write the log file " + file + ": " + SystemReasonText(error) +
                   "  Nothing is logged while it cannot be written.");
}

void LogUnmadeBackup(const AnsiString& path, DWORD error) {
  std::string backup = FullPath((path.str() + ".BAK").c_str());
  if (!FirstReportOf(backup)) return;
  WriteErrorLogString("Cannot make the backup " + backup + ": " + SystemReasonText(error) + "  " +
                          FullPath(path.c_str()) + " is written without it.",
                      1);
}
