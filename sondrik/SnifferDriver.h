#pragma once
// The WinDriver driver check at start-up, its version line and the start of
// the driver's install batch file when the driver does not answer.
#include <windows.h>

#include <cstdint>
#include <string>

#include "AnsiString.h"
#include "BatchFiles.h"
#include "WinDriver.h"

bool CheckHardwareDriver();
bool InstallHardwareDriver();
bool DriverPresent();
void CopyDriverVersion(VersionRequest* out);

// "WINDRIVER Version " and the version number (times 100) as major.minor.
AnsiString DriverVersionText(uint32_t version);

// How the install batch file is started: the process handle or null. Tests
// replace it; StartBatchFile by default.
using BatchStartFunction = HANDLE (*)(const std::string& batchPath, const std::string& folder);
extern BatchStartFunction StartInstallBatch;
// How long the check waits for the install batch file before it asks the
// driver again.
extern DWORD InstallBatchWaitMs;
