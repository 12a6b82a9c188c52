#pragma once
// Which build of a card library to load: plain or the "W10_" one.
#include "AnsiString.h"

bool IsWow64();
bool IsWin10DevPc();
bool IsWin7DevPc();
bool UseWin10Dll();
AnsiString MakeDllPath(const AnsiString& libraryFileName);

// Folder of the developer PC marker files ("C:\WinDriver\"); tests point it
// elsewhere.
extern const char* MarkerFolder;
// The 32-bit-on-64-bit test, replaceable in tests.
extern bool (*Wow64Probe)();
