/*
 * Picks the card DLL's path and loads it. Under WOW64 a W10_-prefixed DLL is chosen when the Win10
 * marker exists in MarkerFolder, or, with no Win7 marker, when any W10_*.dll lies in the start
 * folder. A failed load returns null and explains why in reason.
 */
#include "CardLibraryPath.h"

#include <windows.h>

#include <string>

#include "Conversions.h"
#include "FileHelpers.h"
#include "LogStart.h"
#include "SysUtils.h"

namespace {

// Older Windows lacks IsWow64Process, so it is looked up at run time.
bool SystemIsWow64() {
  using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleA("kernel32");
  if (!kernel) return false;
  auto isWow64Process = reinterpret_cast<IsWow64ProcessFunction>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  BOOL wow64 = FALSE;
  // False when IsWow64Process is missing or fails.
  return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool MarkerExists(const char* marker) { return DoesFileExist((std::string(MarkerFolder) + marker).c_str()); }

}  // namespace

const char* MarkerFolder = "C:\\WinDriver\\";
// Replaceable, so tests can fake the platform check.
bool (*Wow64Probe)() = SystemIsWow64;

bool IsWow64() { return Wow64Probe(); }

bool IsWin10DevPc() { return IsWow64() && MarkerExists("ThisIsWin10DevPc.txt"); }

bool IsWin7DevPc() { return IsWow64() && MarkerExists("ThisIsWin7DevPc.txt"); }

bool UseWin10Dll() {
  if (!IsWow64()) return false;
  // The Win7 marker is tested first, so it wins when both markers exist.
  if (IsWin7DevPc()) return false;
  if (IsWin10DevPc()) return true;
  return FileExists(AnsiString(StartDirectory) + "\\W10_" + "*.dll");
}

AnsiString MakeDllPath(const AnsiString& libraryFileName) {
  AnsiString base = GetFileBaseName(libraryFileName);
  if (UseWin10Dll()) base = "W10_" + base;
  // The DLL is always taken from the start folder, with .dll added to the base name.
  return AnsiString(StartDirectory) + "\\" + base + ".dll";
}

HMODULE LoadCardLibrary(const AnsiString& path, AnsiString& reason) {
  // Checked first, so that a missing file gives a plain message instead of a system error text.
  if (!DoesFileExist(path.c_str())) {
    reason = "The DLL " + path + " Does NOT exist.  Ensure It exists!!";
    return nullptr;
  }
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    std::string systemText;
    GetSystemErrorText(static_cast<int>(GetLastError()), systemText);
    reason = "The DLL " + path + " didn't load. " + AnsiString(systemText);
  }
  return module;
}
