/*
 * Keeps the installer's six entries in BatTable, saves and restores them with the window position
 * in the settings file, and runs them. RunDriverLoads forces entries 0 and 1 ticked until they
 * have run once, copies the driver files through TheInstallerSeams, then runs each ticked entry's
 * batch file in table order, logging each failure into a RunResult. Only a batch ending with exit
 * code 0 is stamped, marked run and unticked.
 */
#include "FeldrunInstall.h"

#include "BatchFiles.h"
#include "ClockSeam.h"
#include "Conversions.h"
#include "FileHelpers.h"
#include "IniFiles.h"
#include "LogFrontEnds.h"
#include "LogStart.h"
#include "MessageBoxSeam.h"
#include "TimeOfYear.h"
#include "WriteFailureReports.h"

// Kept in step with kBatEntryNames: entry i's batch file, check box and settings section all
// belong to position i.
BatInfo BatTable[kBatEntries];

const BatEntryNames kBatEntryNames[kBatEntries] = {
    {"CheckBoxMain", "WinDrvr 6 Main", "LabelMain", "WinDriverLoad.Bat"},
    {"CheckBoxQuorvaneCards", "Quorvane Cards", "LabelQuorvaneCards", "QuorvaneLoadCards.Bat"},
    {"CheckBoxTq38v1Kp", "Tq38-P1 Kernel Plug-In", "LabelTq38v1Kp", "Tq38P1_KpLoad.Bat"},
    {"CheckBoxTq38v2Kp", "Tq38-P2 Kernel Plug-In", "LabelTq38v2Kp", "Tq38P2_KpLoad.Bat"},
    {"CheckBoxTq58v1Kp", "Tq58-P1 Kernel Plug-In", "LabelTq58v1Kp", "Tq58P1_KpLoad.Bat"},
    {"CheckBoxTq58v2Kp", "Tq58-P2 Kernel Plug-In", "LabelTq58v2Kp", "Tq58P2_KpLoad.Bat"},
};

const char* const kDriverFileNames[kDriverFiles] = {"windrvr6.sys", "TQ38V1.sys", "TQ38V2.sys", "TQ58V1.sys",
                                                    "TQ58V2.sys"};

namespace {

const char kMainArea[] = "Main Area";

AnsiString EntrySection(int n) { return AnsiString("Bat Info Area_") + FloatToFixedText(2, 0, n); }

AnsiString Dec(unsigned long value) { return FloatToFixedText(24, 0, static_cast<double>(value)); }

AnsiString InstallFilesFolder() { return AnsiString(StartDirectory) + "\\InstallFiles"; }

bool SystemCopyFile(const std::string& from, const std::string& to, DWORD* error) {
  // failIfExists is TRUE, so a target already in place fails with its error instead of being
  // overwritten.
  if (CopyFileA(from.c_str(), to.c_str(), TRUE)) return true;
  *error = GetLastError();
  return false;
}

bool SystemRunBatch(const std::string& path, const std::string& folder, DWORD* exitCode) {
  HANDLE process = StartBatchFile(path, folder);
  if (!process) return false;
  WaitForSingleObject(process, INFINITE);
  // An exit code that cannot be read counts as 1, so the entry is not marked as run.
  if (!GetExitCodeProcess(process, exitCode)) *exitCode = 1;
  CloseHandle(process);
  return true;
}

std::string SystemDriverFolder() { return DriverFolder(); }

// Both lists grow together, so failures[k] and shortTexts[k] describe the same failure.
void NoteFailure(RunResult* result, const AnsiString& text, const AnsiString& shortText, int code) {
  LogInfo(text, code, false);
  result->failures.push_back(text);
  result->shortTexts.push_back(shortText);
}

}  // namespace

InstallerSeams SystemInstallerSeams() { return InstallerSeams{SystemCopyFile, SystemRunBatch, SystemDriverFolder}; }

InstallerSeams TheInstallerSeams = SystemInstallerSeams();

AnsiString InstallConfigPath() { return AnsiString(StartDirectory) + "\\" + "FeldrunConfig.cfg"; }

void SetBatInfoDefaults() {
  for (int i = 0; i < kBatEntries; ++i) {
    BatTable[i] = BatInfo();
    // BatType is the table position and BatFn comes from kBatEntryNames; the rest takes BatInfo's
    // defaults: not run, Soy -1, "Never".
    BatTable[i].BatType = i;
    BatTable[i].BatFn = kBatEntryNames[i].batchFile;
  }
}

bool LoadInstallConfig(int& left, int& top) {
  const AnsiString file = InstallConfigPath();
  // Without a settings file nothing is read, and left, top and the table keep their values.
  if (!DoesFileExist(file.c_str())) return false;
  ReadIniInt(file, kMainArea, "MainScreenPosX", left);
  ReadIniInt(file, kMainArea, "MainScreenPosY", top);
  for (int n = 0; n < kBatEntries; ++n) {
    BatInfo& entry = BatTable[n];
    const AnsiString section = EntrySection(n);
    ReadIniInt(file, section, "BatType", entry.BatType);
    ReadIniBool(file, section, "HasRun", entry.HasRun);
    ReadIniInt(file, section, "Year", entry.Year);
    ReadIniDouble(file, section, "Soy", entry.Soy);
    // BatFn is saved but not read back, so each entry keeps the batch file name it already held.
    ReadIniString(file, section, "DateTimeRunString", entry.DateTimeRunString);
  }
  return true;
}

bool SaveInstallConfig(int left, int top) {
  const AnsiString file = InstallConfigPath();
  IniWriteWatch watch;
  if (DoesFileExist(file.c_str())) DeleteFileA(file.c_str());
  bool written = WriteIniInt(file, kMainArea, "MainScreenPosX", left);
  // Each write sits before && so every key is still attempted after one fails; written only
  // records whether all of them succeeded.
  written = WriteIniInt(file, kMainArea, "MainScreenPosY", top) && written;
  for (int n = 0; n < kBatEntries; ++n) {
    const BatInfo& entry = BatTable[n];
    const AnsiString section = EntrySection(n);
    written = WriteIniInt(file, section, "BatType", entry.BatType) && written;
    written = WriteIniString(file, section, "BatFn", entry.BatFn) && written;
    written = WriteIniBool(file, section, "HasRun", entry.HasRun) && written;
    written = WriteIniInt(file, section, "Year", entry.Year) && written;
    written = WriteIniDouble(file, section, "Soy", entry.Soy) && written;
    written = WriteIniString(file, section, "DateTimeRunString", entry.DateTimeRunString) && written;
  }
  FlushIniFile(file);
  // Reported after the flush; ReportUnwrittenFile tells each file only once in the process.
  if (!written) ReportUnwrittenFile(file, watch.FirstError());
  return written;
}

void RequireFirstLoads() {
  // Entries 0 and 1 stay ticked until each has run once.
  for (int i = 0; i < 2; ++i) {
    if (!BatTable[i].HasRun) BatTable[i].Checked = true;
  }
}

void StampBatRun(BatInfo& entry) {
  entry.Soy = GetYearTimeSeconds();
  SYSTEMTIME now;
  TheClockSource.localTime(&now);
  entry.Year = now.wYear;
  // The date text is built from the stored Year and Soy, so it matches what is saved.
  entry.DateTimeRunString = SecondsOfYearToDateTimeText(entry.Year, entry.Soy);
}

std::string DriverFolder() {
  char windows[MAX_PATH] = {};
  UINT length = GetSystemWindowsDirectoryA(windows, MAX_PATH);
  // A failed call or a path too long for the buffer falls back to C:\Windows.
  std::string folder = length > 0 && length < MAX_PATH ? std::string(windows, length) : std::string("C:\\Windows");
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  return folder + (wow64 ? "\\SysNative\\Drivers\\" : "\\System32\\Drivers\\");
}

void CopyDriverFiles(RunResult* result) {
  const std::string target = TheInstallerSeams.driverFolder();
  for (int i = 0; i < kDriverFiles; ++i) {
    const std::string from = InstallFilesFolder().str() + "\\" + kDriverFileNames[i];
    const std::string to = target + kDriverFileNames[i];
    DWORD error = 0;
    if (TheInstallerSeams.copyFile(from, to, &error)) continue;
    // The installer never replaces a driver file: one in place is kept.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    // Any other copy error is logged with code 1 and collected; the remaining files are still
    // tried.
    NoteFailure(result, AnsiString("Could not copy ") + from + " to " + to + "  (error " + Dec(error) + ")",
                AnsiString(kDriverFileNames[i]) + " not copied", 1);
  }
}

RunResult RunDriverLoads(RunObserver* observer) {
  // A copy failure does not stop the batch runs that follow.
  RequireFirstLoads();
  RunResult result;
  CopyDriverFiles(&result);
  // Each run is given its folder: the log changes the current directory.
  const std::string folder = InstallFilesFolder().str();
  for (int i = 0; i < kBatEntries; ++i) {
    BatInfo& entry = BatTable[i];
    if (!entry.Checked) continue;
    const AnsiString path = InstallFilesFolder() + "\\" + kBatEntryNames[i].batchFile;
    // A missing batch file shows a box and is logged, but is not added to the result's failures.
    if (!DoesFileExist(path.c_str())) {
      AnsiString text = "The bat file " + path + " Does NOT Exist" + "\r\n" + "  Find it and put it in this directory";
      ShowMessageBox(LogOwnerWindow, text.c_str(), "Missing File", MB_OK);
      LogInfo(text, i, false);
      continue;
    }
    if (observer) observer->BatchStarting(path);
    LogInfo("Running " + path, i, false);
    DWORD exitCode = 0;
    // A start failure or a nonzero exit leaves the entry ticked and HasRun unchanged, so the next
    // run tries it again.
    if (!TheInstallerSeams.runBatch(path.str(), folder, &exitCode)) {
      NoteFailure(&result, "Could not start " + path, AnsiString(kBatEntryNames[i].batchFile) + " not started", i);
      continue;
    }
    if (exitCode != 0) {
      NoteFailure(&result, "The bat file " + path + " ended with exit code " + Dec(exitCode) + ": not counted as run",
                  AnsiString(kBatEntryNames[i].batchFile) + " failed", i);
      continue;
    }
    StampBatRun(entry);
    entry.HasRun = true;
    entry.Checked = false;
    ++result.batchesRun;
  }
  return result;
}
