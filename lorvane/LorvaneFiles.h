#pragma once
// The log viewer's path and file rules, apart from its window.
#include "AnsiString.h"

// The main log path from the process command line: the whole line (as the
// sniffer starts the viewer), or what follows "Lorvane.exe" and one more
// character; then cleaned.
AnsiString MainLogPathFromCommandLine(const AnsiString& commandLine);
// Undoubles backslashes (at most 50), empties a path whose folder does not
// exist, trims leading blanks.
void CleanLogPath(AnsiString& path);
// The folder part without its last backslash (C:\TQ\x.log gives C:\TQ,
// C:\x.log gives C:\), and the extension with its dot.
AnsiString FolderPart(const AnsiString& path);
AnsiString ExtensionPart(const AnsiString& path);
AnsiString OpenFilterFor(const AnsiString& extension);
// The one line that Erase leaves, for a time in seconds of the year.
AnsiString ErasedLogLine(double secondsOfYear);
// Reads the whole file while other programs go on writing it.
bool ReadSharedFile(const AnsiString& path, AnsiString& text);
// Replaces the content of an existing file in place; false, with the file
// untouched, when it cannot be opened for writing.
bool ReplaceFileContent(const AnsiString& path, const AnsiString& text);
