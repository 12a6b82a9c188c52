#pragma once
// Telling the operator that a file the program keeps cannot be written, so
// that what the session changed is not lost without a word: one box for
// each file in the life of the process, naming the file and the system's
// reason. Every box is shown on the user-interface thread, owned by the
// program's main window while there is one.
#include <windows.h>

#include <string>

#include "AnsiString.h"

constexpr const char* WriteFailCaption = "WRITE FAIL";

// The system's text for an error code on one line ("Access denied.").
std::string SystemReasonText(DWORD error);

// A settings or set-up file: the box, and the same text in the log.
void ReportUnwrittenFile(const AnsiString& path, DWORD error);

// A program's own log: the box alone. The log start of a program hands it
// to its log; a card library's log never gets it, since a card library
// shows no box.
void ReportUnwritableLog(const char* path, unsigned long error);

// A settings file whose backup could not be made: the file itself is still
// written, so the log alone tells it, once for each file in the process.
void LogUnmadeBackup(const AnsiString& path, DWORD error);

// The program's main window owns the boxes from now on (nullptr: none
// does); called on the user-interface thread. Clearing it tells at once
// what other threads left untold.
void SetWriteFailBoxOwner(HWND mainWindow);

// Tells, on the user-interface thread, the failures that other threads
// met since; elsewhere it does nothing.
void TellPendingWriteFailures();

// True while a "WRITE FAIL" box waits for the operator's answer.
bool WriteFailBoxShowing();
