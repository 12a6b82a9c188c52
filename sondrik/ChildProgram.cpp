/*
 * Starts a program with the caller's own startup settings, at idle priority when asked, and keeps
 * only its process handle; the kill clears that handle before ending the process, so a second kill
 * does nothing.
 */
#include "ChildProgram.h"

bool StartChildProgram(const char* program, char* commandLine, bool idle, ChildProgramHolder* holder) {
  STARTUPINFOA startup = {};
  GetStartupInfoA(&startup);
  PROCESS_INFORMATION process = {};
  DWORD flags = CREATE_DEFAULT_ERROR_MODE | (idle ? IDLE_PRIORITY_CLASS : 0);
  if (!CreateProcessA(program, commandLine, nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  holder->process = process.hProcess;
  return true;
}

void KillChildProgram(ChildProgramHolder* holder) {
  HANDLE process = holder->process;
  holder->process = nullptr;
  if (!process) return;
  TerminateProcess(process, 1);
  CloseHandle(process);
}
