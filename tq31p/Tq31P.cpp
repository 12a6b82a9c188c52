// Tq31P: the operator program for up to four TQ31 cards.
#include "ProgramEntry.h"
#include "Tq31AppMainForm.h"

const char ProgramTitle[] = "Tq31 Application";

TForm* CreateProgramMainForm() { return CreateForm<TTq31AppMainForm>().release(); }
