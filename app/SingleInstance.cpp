#include "SingleInstance.h"

const char Tq31InstanceMutexName[] = "Protect Tq31App";
const char Tq26InstanceMutexName[] = "Protect Tq26PApp";
const char SondrikInstanceMutexName[] = "Protect_Sondrik";
const char FeldrunInstanceMutexName[] = "Protect_FeldrunLog";

HANDLE InstanceMutex = nullptr;

bool IsProgramAlreadyRunning(const char* mutexName) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, mutexName);
  // CreateMutex hands back a handle to the existing mutex and sets
  // ERROR_ALREADY_EXISTS when another process made it first.
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (existed) {
    if (mutex) CloseHandle(mutex);
    return true;
  }
  if (mutex && !InstanceMutex) InstanceMutex = mutex;
  return false;
}
