#pragma once
// The window-position file of the operator programs: the main window's
// place and the place and "was open" mark of the four card windows.
#include "AnsiString.h"
#include "WindowPlace.h"

constexpr int PositionFileCards = 4;

// The start folder's text with the file name appended directly, with no
// separator: a program started from C:\TQ keeps C:\TQTq31Last.pos.
AnsiString PositionFilePath(const char* startDirectory, const char* fileName);

// Writes every place; the "_WasVisible" keys only when writeVisible is set
// (at exit). Flushes the file. False when a write failed; the operator is
// then told once (ReportUnwrittenFile).
bool WritePositionFile(const AnsiString& path, const WindowPlace& mainPlace,
                       const WindowPlace (&cardPlaces)[PositionFileCards], bool writeVisible);
// Each key that is present sets its value; missing keys keep what the
// places hold. Always true.
bool ReadPositionFile(const AnsiString& path, WindowPlace& mainPlace, WindowPlace (&cardPlaces)[PositionFileCards]);
