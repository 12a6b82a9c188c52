#pragma once
// The program entry shared by every program: each program links app_entry
// (which brings WinMain) and defines the two names below.
#include "Forms.h"

// The application title ("Tq31 Application", "Tq27 Application", ...).
extern const char ProgramTitle[];
// Creates the program's main form (CreateForm<...>()).
TForm* CreateProgramMainForm();

// What WinMain does: initialise the application object, set the title,
// create the main form, run the message loop; an exception that escapes is
// shown by the application object. The main window owns the "WRITE FAIL"
// boxes while it exists. Returns the process exit code.
int RunProgram(const char* title, TForm* (*createMainForm)());
