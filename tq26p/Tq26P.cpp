// The entry of Tq26P.exe: WinMain (shared by the operator programs) creates
// this main window under the title "Tq27 Application".
#include "ProgramEntry.h"
#include "Tq27AppMainForm.h"

const char ProgramTitle[] = "Tq27 Application";

TForm* CreateProgramMainForm() { return CreateForm<TTq27AppMainForm>().release(); }
