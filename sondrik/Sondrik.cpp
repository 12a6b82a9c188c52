// The PCI bus sniffer: scans the PCI bus and reports every device.
#include "ProgramEntry.h"
#include "SondrikMainForm.h"

// The sniffer sets no application title.
const char ProgramTitle[] = "";

TForm* CreateProgramMainForm() { return CreateForm<TMainForm>().release(); }
