/*
 * Holds the module-wide globals and brackets a module's life. A start routine records the owner
 * window, screen size and start directory, then creates the log when a file name can be built. It
 * then writes the start banners, hooks the class-library layer's reports into the log and creates
 * the speaker. EndErrorLog undoes these and writes the end banner before the file closes. Without
 * a log file every write is dropped, since writers check GlobalErrorLog.
 */
#include "LogStart.h"

#include <cstring>

#include "LayerLog.h"
#include "LogFrontEnds.h"
#include "Speaker.h"
#include "WriteFailureReports.h"

HWND LogOwnerWindow = nullptr;
qenerrorlog* GlobalErrorLog = nullptr;
char StartDirectory[260] = "";
volatile unsigned char ShuttingDown = 0;
int ScreenSize[2] = {0, 0};

namespace {

const char* StartBanner(bool isLibrary) {
  return isLibrary ? "--------------------DLL START----------------------"
                   : "------------------PROGRAM START--------------------";
}

const char* EndBanner(bool isLibrary) {
  return isLibrary ? "--------------------DLL END----------------------"
                   : "------------------PROGRAM END--------------------";
}

// What the class-library layer reports about itself (a window it could not
// create, a thread ended by an exception) goes into the module's log.
void LayerLineToLog(const char* line) { WriteErrorLog(line, 1); }

void WriteStartBanners(bool isLibrary, const char* version) {
  // From here on, the layer's own reports land in this module's log with code 1.
  LayerLogSink = LayerLineToLog;
  WriteErrorLog(StartBanner(isLibrary), 0);
  std::string line = std::string(isLibrary ? "DLL Version " : "Program Version ") + (version ? version : "");
  WriteErrorLog(line.c_str(), 0);
}

// A program tells its operator once when its log cannot be written; a card
// library only returns codes, and shows no box.
qenerrorlog* NewModuleLog(bool isLibrary, const char* path) {
  auto* log = new qenerrorlog(path, nullptr);
  if (!isLibrary) log->unwritableReport = ReportUnwritableLog;
  return log;
}

}  // namespace

void SaveStartDirectory() {
  char current[MAX_PATH + 1] = "";
  // The buffer is one byte larger than the field. An over-long directory makes the call return a
  // size of at least the field's, which the test below rejects.
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  // A directory longer than the field leaves it empty rather than cut.
  if (length == 0 || length >= sizeof StartDirectory) current[0] = '\0';
  // Fits, because a length of 260 or more was cleared above.
  std::strcpy(StartDirectory, current);
}

void GetScreenSize(int size[2]) {
  size[0] = GetSystemMetrics(SM_CXSCREEN);
  size[1] = GetSystemMetrics(SM_CYSCREEN);
}

void StartErrorLog(bool isLibrary, const char* version, HWND ownerWindow, const char* name, const char* folder,
                   const char* defaultName) {
  LogOwnerWindow = ownerWindow;
  GetScreenSize(ScreenSize);
  // Saved before the log opens, so a relative log path and every later write resolve against this
  // directory.
  SaveStartDirectory();
  char path[260];
  // When no file name can be made, GlobalErrorLog keeps its value and the banners are dropped.
  if (MakeLogFileName(name, folder, defaultName, path)) GlobalErrorLog = NewModuleLog(isLibrary, path);
  WriteStartBanners(isLibrary, version);
  CreateSpeaker();
  ShuttingDown = 0;
}

void StartErrorLog(bool isLibrary, const char* version, const char* name, const char* folder,
                   const char* defaultName) {
  StartErrorLog(isLibrary, version, nullptr, name, folder, defaultName);
}

void StartErrorLogWithWindow(bool isLibrary, const char* version, HWND window, const char* name,
                             const char* folder) {
  LogOwnerWindow = window;
  GetScreenSize(ScreenSize);
  SaveStartDirectory();
  // Here the shutdown flag is cleared before the log opens rather than last.
  ShuttingDown = 0;
  char path[260];
  if (MakeFolderLogFileName(name, folder, path)) GlobalErrorLog = NewModuleLog(isLibrary, path);
  WriteStartBanners(isLibrary, version);
  CreateSpeaker();
}

void EndErrorLog(bool isLibrary) {
  // Removes the hook only if it is still this module's, leaving any other sink in place.
  if (LayerLogSink == LayerLineToLog) LayerLogSink = nullptr;
  FreeSpeaker();
  // Written while the log is still open.
  WriteErrorLog(EndBanner(isLibrary), 0);
  if (qenerrorlog* log = GlobalErrorLog) {
    log->CloseFile();
    // Cleared before the delete, so no writer can reach the object being destroyed.
    GlobalErrorLog = nullptr;
    delete log;
  }
}

// Returns -1 when no log is open.
double GetLogTime() { return GlobalErrorLog ? GlobalErrorLog->GetTime() : -1.0; }
