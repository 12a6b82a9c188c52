#pragma once
// Every message box of the library goes through this pointer so that tests
// (and prompts of the window layer) can answer it without a person.
#include <windows.h>

using MessageBoxFunction = int(WINAPI*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Defaults to MessageBoxA.
extern MessageBoxFunction ShowMessageBox;
