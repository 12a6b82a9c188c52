#pragma once
// The abnormal-termination handler of the programs: the process's terminate
// handler, run when an exception is not handled. It sounds the double buzz,
// logs "Abnormal Program Termination" with code 5000 (no box), runs the
// program's full shut-down on the user-interface thread and then ends the
// process with code 3 (EndProcessNow), once no "WRITE FAIL" box waits for
// its answer.
#include <windows.h>

#include <functional>

void AbnormalTerminationHandler();

// True for the thread that ran into the handler on another thread than the
// user-interface thread: it waits there for the shut-down, so the shut-down
// must never wait for it (it is left to the process end).
bool IsFailingThread(DWORD threadId);

// The program's shut-down as the handler runs it. The main window owns one
// and installs it at start-up, on the user-interface thread; the shut-down
// then runs on that thread, also when another thread fails. While none is
// installed the handler only logs and ends the process.
class TerminationShutDown {
 public:
  TerminationShutDown() = default;
  ~TerminationShutDown();
  TerminationShutDown(const TerminationShutDown&) = delete;
  TerminationShutDown& operator=(const TerminationShutDown&) = delete;

  // Makes AbnormalTerminationHandler the terminate handler and closeDown the
  // shut-down it runs; the calling thread is the user-interface thread.
  void Install(std::function<void()> closeDown);

  // The handler's part: closeDown on the user-interface thread.
  void RunFromAnyThread();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void RunCloseDown();
  bool AwaitBoxesAnswered(bool shutDownRan);

  std::function<void()> closeDown_;
  DWORD userInterfaceThread_ = 0;
  HWND window_ = nullptr;  // message-only, of the user-interface thread
  HANDLE shutDownEnded_ = nullptr;  // set when the sent shut-down has run
};
