// Test helper: takes a named mutex in a process of its own, signals that it
// holds it, and then either waits to be told to release it or ends without
// releasing it (leaving it abandoned).
//   tq27_mutex_holder <mutex> <ready event> <release event> hold|abandon
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, argv[1]);
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
  if (!mutex || !ready || !release) return 3;
  if (WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0) return 4;
  SetEvent(ready);
  if (std::strcmp(argv[4], "abandon") == 0) return 0;
  WaitForSingleObject(release, 30000);
  ReleaseMutex(mutex);
  return 0;
}
