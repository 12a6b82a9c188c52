#pragma once
// Module globals and the log start and end. The log start is the first thing
// a module does, the log end the last.
#include <windows.h>

#include "ErrorLog.h"

class qenspeakerclass;

extern HWND LogOwnerWindow;
extern qenerrorlog* GlobalErrorLog;
extern char StartDirectory[260];
extern volatile unsigned char ShuttingDown;
extern int ScreenSize[2];
extern qenspeakerclass* GlobalSpeaker;

// Plain log start (operator programs, log viewer).
void StartErrorLog(bool isLibrary, const char* version, const char* name, const char* folder,
                   const char* defaultName);
// Card library form: keeps the owner window in LogOwnerWindow.
void StartErrorLog(bool isLibrary, const char* version, HWND ownerWindow, const char* name,
                   const char* folder, const char* defaultName);
// Sniffer and installer: the log always lies under StartDirectory.
void StartErrorLogWithWindow(bool isLibrary, const char* version, HWND window, const char* name,
                             const char* folder);
void EndErrorLog(bool isLibrary);

void SaveStartDirectory();
void GetScreenSize(int size[2]);
double GetLogTime();
