// The log viewer: shows, reloads and erases one log file.
#include <windows.h>

#include "LorvaneMainForm.h"
#include "ProgramEntry.h"

// The viewer sets no application title.
const char ProgramTitle[] = "";

TForm* CreateProgramMainForm() { return CreateForm<TLorvaneMainForm>(AnsiString(GetCommandLineA())).release(); }
