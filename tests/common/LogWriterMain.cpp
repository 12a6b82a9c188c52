// Writes numbered lines into a log, for the test of two processes on one log:
// common_log_writer <log file> <tag> <count> <start event name> <ready semaphore name>
// Its first line opens (and empties) the file; then it releases the semaphore
// once and waits for the event before the numbered lines.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "ErrorLog.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  qenerrorlog log(argv[1], nullptr);
  // The first write opens (and empties) the file; after the start event only
  // appends follow.
  log.Write("ready 0", 0);
  HANDLE ready = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, argv[5]);
  if (!ready || !ReleaseSemaphore(ready, 1, nullptr)) return 4;
  CloseHandle(ready);
  HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
  if (!go || WaitForSingleObject(go, 30000) != WAIT_OBJECT_0) return 3;
  int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) log.Write(std::string(argv[2]) + " " + std::to_string(i), 0);
  log.CloseFile();
  return 0;
}
