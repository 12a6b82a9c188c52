#include "AbnormalTermination.h"

#include <atomic>
#include <exception>

#include "LogFrontEnds.h"
#include "LogStart.h"
#include "ProcessEnd.h"
#include "Speaker.h"
#include "WriteFailureReports.h"

namespace {

const char WindowClassName[] = "TqTerminationShutDown";
constexpr UINT WM_RUN_SHUT_DOWN = WM_APP + 1;
// How long a failing thread waits for the user-interface thread.
constexpr UINT ShutDownWaitMs = 10000;

std::atomic<TerminationShutDown*> installed{nullptr};
std::atomic<DWORD> failingThread{0};

}  // namespace

void AbnormalTerminationHandler() {
  SpeakerDoubleBuzz();
  WriteErrorLog("Abnormal Program Termination", 5000);
  if (TerminationShutDown* shutDown = installed.load()) shutDown->RunFromAnyThread();
  EndProcessNow(3);
}

bool IsFailingThread(DWORD threadId) { return threadId != 0 && threadId == failingThread.load(); }

TerminationShutDown::~TerminationShutDown() {
  TerminationShutDown* self = this;
  installed.compare_exchange_strong(self, nullptr);
  if (window_) DestroyWindow(window_);
  if (shutDownEnded_) CloseHandle(shutDownEnded_);
}

void TerminationShutDown::Install(std::function<void()> closeDown) {
  closeDown_ = std::move(closeDown);
  userInterfaceThread_ = GetCurrentThreadId();
  failingThread = 0;
  if (!window_) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = WindowClassName;
    RegisterClassA(&windowClass);  // fails harmlessly when registered before
    window_ = CreateWindowExA(0, WindowClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), this);
  }
  if (!shutDownEnded_) shutDownEnded_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  installed = this;
  std::set_terminate(AbnormalTerminationHandler);
}

void TerminationShutDown::RunFromAnyThread() {
  if (GetCurrentThreadId() == userInterfaceThread_) {
    RunCloseDown();
    return;
  }
  // Windows and worker threads belong to the user-interface thread: the
  // shut-down runs there, and never waits for this thread.
  DWORD none = 0;
  failingThread.compare_exchange_strong(none, GetCurrentThreadId());
  if (shutDownEnded_) ResetEvent(shutDownEnded_);
  DWORD_PTR answer = 0;
  const bool ran =
      window_ && SendMessageTimeoutA(window_, WM_RUN_SHUT_DOWN, 0, 0, SMTO_NORMAL, ShutDownWaitMs, &answer);
  if (window_ && AwaitBoxesAnswered(ran)) return;
  // The user-interface thread does not answer: at least end the log.
  EndErrorLog(false);
}

// The process must not end under a "WRITE FAIL" box, however long the
// operator takes: the shut-down may show one, or run inside one shown
// before. Waits for the shut-down's end and for the answer to the last such
// box; false when the shut-down did not end and no box has been up for
// ShutDownWaitMs.
bool TerminationShutDown::AwaitBoxesAnswered(bool shutDownRan) {
  if (!shutDownRan && !WriteFailBoxShowing()) return false;
  ULONGLONG lastBoxSeen = GetTickCount64();
  for (;;) {
    if (!shutDownRan && shutDownEnded_ && WaitForSingleObject(shutDownEnded_, 0) == WAIT_OBJECT_0) shutDownRan = true;
    if (WriteFailBoxShowing())
      lastBoxSeen = GetTickCount64();
    else if (shutDownRan)
      return true;
    else if (GetTickCount64() - lastBoxSeen >= ShutDownWaitMs)
      return false;
    Sleep(50);
  }
}

// What another thread failed to write is told first, owned by the main
// window that the shut-down leaves standing.
void TerminationShutDown::RunCloseDown() {
  try {
    TellPendingWriteFailures();
    if (closeDown_) closeDown_();
  } catch (...) {
    LogWithLocation(__FILE__, __LINE__, __func__, "shut-down ended by an exception", 1);
  }
}

LRESULT CALLBACK TerminationShutDown::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  } else if (msg == WM_RUN_SHUT_DOWN) {
    if (auto* self = reinterpret_cast<TerminationShutDown*>(GetWindowLongPtrA(window, GWLP_USERDATA))) {
      self->RunCloseDown();
      SetEvent(self->shutDownEnded_);
      return 1;
    }
    return 0;
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}
