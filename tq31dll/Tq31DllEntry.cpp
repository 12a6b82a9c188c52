// Library entry: the log and the cards live from load to unload.
#include <windows.h>

#include "LogStart.h"
#include "Tq31Library.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  try {
    if (reason == DLL_PROCESS_ATTACH) {
      StartErrorLog(true, "1.00", nullptr, "TQ31DLL", "\\SYSTEM\\ERLOGS\\", "TQ31DLL");
      StartTq31Cards();
    } else if (reason == DLL_PROCESS_DETACH) {
      StopTq31Cards();
      EndErrorLog(true);
    }
  } catch (...) {
    // The library loads in any case; without cards every export refuses.
  }
  return TRUE;
}
