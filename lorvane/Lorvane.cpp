// The log viewer: shows, reloads and erases one log file.
#include <windows.h>

#include <exception>

#include "Forms.h"
#include "LorvaneMainForm.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    Application->Initialize();
    auto form = CreateForm<TLorvaneMainForm>(AnsiString(GetCommandLineA()));
    Application->Run(form.get());
  } catch (...) {
    HandleCurrentException();
  }
  return 0;
}
