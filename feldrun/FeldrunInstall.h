#pragma once
// The installer's six entries, its settings file and the run of the ticked
// entries: driver files copied into the Windows driver folder (never over a
// file already there), then each ticked entry's batch file, in order, each
// successful run stamped with its date and time.
#include <windows.h>

#include <string>
#include <vector>

#include "AnsiString.h"

struct BatInfo {
  int BatType = 0;
  AnsiString BatFn;
  bool HasRun = false;
  int Year = 0;
  double Soy = -1.0;
  AnsiString DateTimeRunString = "Never";
  bool Checked = false;  // ticked for the next run; not stored
};

constexpr int kBatEntries = 6;
extern BatInfo BatTable[kBatEntries];

struct BatEntryNames {
  const char* checkBox;
  const char* caption;
  const char* label;
  const char* batchFile;
};
extern const BatEntryNames kBatEntryNames[kBatEntries];

constexpr int kDriverFiles = 5;
extern const char* const kDriverFileNames[kDriverFiles];

// StartDirectory + "\FeldrunConfig.cfg".
AnsiString InstallConfigPath();
void SetBatInfoDefaults();
bool LoadInstallConfig(int& left, int& top);
// False when a write failed; the operator is then told once.
bool SaveInstallConfig(int left, int top);
void RequireFirstLoads();
void StampBatRun(BatInfo& entry);

// The Windows driver folder, ending in "\": below the Windows folder, by
// "SysNative" in a 32-bit process on 64-bit Windows (whose "System32" would
// be redirected).
std::string DriverFolder();

// Where copies and runs go; tests replace them.
struct InstallerSeams {
  // As CopyFileA with failIfExists; false with *error set on failure.
  bool (*copyFile)(const std::string& from, const std::string& to, DWORD* error);
  // Runs the batch file with folder as its current directory and waits for
  // it; false when it could not be started, else its exit code.
  bool (*runBatch)(const std::string& path, const std::string& folder, DWORD* exitCode);
  std::string (*driverFolder)();
};
extern InstallerSeams TheInstallerSeams;
InstallerSeams SystemInstallerSeams();

// What the window is told during a run.
struct RunObserver {
  virtual ~RunObserver() = default;
  virtual void BatchStarting(const AnsiString& path) = 0;
};

struct RunResult {
  std::vector<AnsiString> failures;  // as logged, one text each
  std::vector<AnsiString> shortTexts;  // the same, short, for the window
  int batchesRun = 0;                  // that ended with exit code 0
};

// Copies the driver files, noting each failure (a file already in the
// driver folder is none).
void CopyDriverFiles(RunResult* result);

// The run of the ticked entries (the button's steps up to the save); the
// missing-file box is shown for each missing batch file.
RunResult RunDriverLoads(RunObserver* observer);
