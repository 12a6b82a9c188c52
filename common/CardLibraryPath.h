#pragma once
// Which build of a card library to load: plain or the "W10_" one.
#include <windows.h>

#include "AnsiString.h"

bool IsWow64();
bool IsWin10DevPc();
bool IsWin7DevPc();
bool UseWin10Dll();
AnsiString MakeDllPath(const AnsiString& libraryFileName);

// Loads the card library at path (as MakeDllPath gives it). nullptr when it
// is missing or will not load; reason then says which, in the words the
// operators know from the log.
HMODULE LoadCardLibrary(const AnsiString& path, AnsiString& reason);

// Folder of the developer PC marker files ("C:\WinDriver\"); tests point it
// elsewhere.
extern const char* MarkerFolder;
// The 32-bit-on-64-bit test, replaceable in tests.
extern bool (*Wow64Probe)();
