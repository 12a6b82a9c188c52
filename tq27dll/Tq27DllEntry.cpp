// Library entry: the log and the cards live from load to unload.
#include <windows.h>

#include <string>

#include "LogStart.h"
#include "Tq27Library.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  try {
    if (reason == DLL_PROCESS_ATTACH) {
      // StartDirectory is still empty here, so the folder is the bare
      // relative one and the log resolves it under the current directory.
      const std::string folder = std::string(StartDirectory) + "\\SYSTEM\\ERLOGS\\";
      StartErrorLog(true, "5.00", nullptr, "TQ27DLL", folder.c_str(), "TQ27DLL");
      StartTq27Cards();
    } else if (reason == DLL_PROCESS_DETACH) {
      StopTq27Cards();
      EndErrorLog(true);
    }
  } catch (...) {
    // The library loads in any case; without cards every export answers 3.
  }
  return TRUE;
}
