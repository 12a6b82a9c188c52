/*
 * Checks at start-up that the WinDriver driver answers a version request, and logs its version
 * between two lines of marks. When the driver does not answer, it runs the driver's install batch
 * file and asks again. DriverPresent fills a kept copy of the version that CopyDriverVersion hands
 * out, so the version is read only after DriverPresent has run. The batch start function and its
 * wait are variables so tests can replace them.
 */
#include "SnifferDriver.h"

#include <cstring>

#include "BatchFiles.h"
#include "Conversions.h"
#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "LogStart.h"

BatchStartFunction StartInstallBatch = StartBatchFile;
DWORD InstallBatchWaitMs = 30000;

namespace {

VersionRequest keptVersion;

const char* const kInstallFailed =
    "ATTEMPT TO INSTALL HARDWARE DRIVER FAILED.  CANNOT NOT TALK TO HARDWARE!!!!!!!!!!!!!!";

// Formatted with no digits after the point, so 30 gives "30".
std::string Dec(uint32_t value) { return FloatToFixedText(24, 0, static_cast<double>(value)).str(); }

}  // namespace

bool DriverPresent() {
  // The kept copy is cleared first, so a failed open leaves a zero version rather than the
  // previous one.
  std::memset(&keptVersion, 0, sizeof(keptVersion));
  HANDLE device = OpenWinDriverDevice();
  if (device == INVALID_HANDLE_VALUE) return false;
  // Presence rests only on the device opening; the result of the version call is not checked.
  CallWinDriver(kRequestVersion, device, &keptVersion, sizeof(keptVersion));
  CloseWinDriverDevice(device);
  return true;
}

void CopyDriverVersion(VersionRequest* out) { *out = keptVersion; }

AnsiString DriverVersionText(uint32_t version) {
  // Two digits after the point: 1005 is version 10.05, not 10.5.
  return AnsiString("WINDRIVER Version ") + Dec(version / 100) + "." + FitTextToWidth(2, '0', Dec(version % 100));
}

bool CheckHardwareDriver() {
  if (!DriverPresent()) {
    WriteErrorLog("HARDWARE DRIVER NOT LOADED.  CANNOT NOT TALK TO HARDWARE!!!!!!!!!!!!!!", 1);
    if (!InstallHardwareDriver()) return false;
  }
  VersionRequest version;
  CopyDriverVersion(&version);
  const std::string marks(55, '>');
  WriteErrorLogString(marks, 1);
  // The version number itself is passed as the log's second argument, where the mark lines pass 1.
  WriteErrorLogString(DriverVersionText(version.version).str(), static_cast<int>(version.version));
  WriteErrorLogString(marks, 1);
  return true;
}

bool InstallHardwareDriver() {
  WriteErrorLog("Attempting to install HARDWARE DRIVER..........", 1);
  const std::string folder = std::string(StartDirectory) + "\\DriverTools";
  const std::string path = folder + "\\" + "WindriverLoad.bat";
  if (!FileExistsByOpen(path)) {
    WriteErrorLogString("    .... Tried to run " + path +
                            "  and it does not exist.  Located on your Install CD and put it here.",
                        1);
    WriteErrorLog(kInstallFailed, 1);
    return false;
  }
  // The batch file runs from its own folder; every later return changes back to the start
  // directory.
  ChangeDriveAndDirStd(folder);
  HANDLE batch = StartInstallBatch(path, folder);
  if (!batch) {
    WriteErrorLogString("    .... Tried to run " + path + "  and it failed", 1);
    WriteErrorLog(kInstallFailed, 1);
    ChangeDriveAndDir(StartDirectory);
    return false;
  }
  // Asked at once, the driver is hardly ever up yet: let the batch file end
  // first, but never wait without bound.
  if (WaitForSingleObject(batch, InstallBatchWaitMs) == WAIT_TIMEOUT) {
    // The wait is logged in whole seconds, so 30000 ms shows as 30 s.
    WriteErrorLogString("    .... " + path + "  still runs after " + Dec(InstallBatchWaitMs / 1000) + " s", 1);
  }
  CloseHandle(batch);
  // The driver is asked again whether or not the wait timed out, and that answer alone decides the
  // result.
  bool present = DriverPresent();
  if (!present) WriteErrorLog(kInstallFailed, 1);
  ChangeDriveAndDir(StartDirectory);
  return present;
}
