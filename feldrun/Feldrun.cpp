// The driver installer: copies the drivers into the Windows driver folder
// and runs their install batch files.
#include "FeldrunMainForm.h"
#include "ProgramEntry.h"

// The installer sets no application title.
const char ProgramTitle[] = "";

TForm* CreateProgramMainForm() { return CreateForm<TMainForm>().release(); }
