#pragma once
// Starting and ending a child program (the log viewer) by its process handle.
#include <windows.h>

struct ChildProgramHolder {
  HANDLE process = nullptr;
};

bool StartChildProgram(const char* program, char* commandLine, bool idle, ChildProgramHolder* holder);
void KillChildProgram(ChildProgramHolder* holder);
