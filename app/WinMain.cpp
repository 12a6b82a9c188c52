// The entry of every program that links tq31p_entry.
#include <windows.h>

#include "ProgramEntry.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunProgram(ProgramTitle, CreateProgramMainForm); }
