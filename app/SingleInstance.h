#pragma once
// One running copy per program, by a named mutex that the process keeps open.
#include <windows.h>

// The mutex names of the programs that use the check.
extern const char Tq31InstanceMutexName[];    // "Protect Tq31App"
extern const char Tq26InstanceMutexName[];    // "Protect Tq26PApp"
extern const char SondrikInstanceMutexName[]; // "Protect_Sondrik"
extern const char FeldrunInstanceMutexName[]; // "Protect_FeldrunLog"

// The single-instance mutex of this process, open for its whole life.
extern HANDLE InstanceMutex;

// Creates the named mutex (no initial owner) and keeps it in InstanceMutex;
// true when the mutex already existed, that is another copy runs.
bool IsProgramAlreadyRunning(const char* mutexName);
