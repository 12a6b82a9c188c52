#include "Classes.h"

#include <process.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "CurrentException.h"
#include "LayerLog.h"

DWORD MainThreadID = GetCurrentThreadId();
void (*WakeMainThread)() = nullptr;
void (*ThreadExceptionReporter)(const char* message) = nullptr;

namespace {

struct SyncRequest {
  const TThread::TThreadMethod* method;
  HANDLE done;
  std::exception_ptr failure;
};

// Queue of calls waiting for the main thread. The event is set while the
// queue holds a call, so a waiting main thread wakes for it.
struct SyncQueue {
  SyncQueue() {
    InitializeCriticalSection(&lock);
    pending = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  CRITICAL_SECTION lock;
  HANDLE pending;
  std::deque<SyncRequest*> calls;
  // Threads made running on the main thread, waiting for their constructors
  // to finish (see Classes.h).
  std::vector<TThread*> starts;
};

SyncQueue& Queue() {
  static SyncQueue queue;
  return queue;
}

int WindowsPriority(TThreadPriority priority) {
  switch (priority) {
    case tpIdle: return THREAD_PRIORITY_IDLE;
    case tpLowest: return THREAD_PRIORITY_LOWEST;
    case tpLower: return THREAD_PRIORITY_BELOW_NORMAL;
    case tpNormal: return THREAD_PRIORITY_NORMAL;
    case tpHigher: return THREAD_PRIORITY_ABOVE_NORMAL;
    case tpHighest: return THREAD_PRIORITY_HIGHEST;
    case tpTimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
  }
  return THREAD_PRIORITY_NORMAL;
}

void ForgetStart(TThread* thread) {
  SyncQueue& queue = Queue();
  EnterCriticalSection(&queue.lock);
  queue.starts.erase(std::remove(queue.starts.begin(), queue.starts.end(), thread), queue.starts.end());
  LeaveCriticalSection(&queue.lock);
}

}  // namespace

TThread::TThread(bool createSuspended) : createSuspended_(createSuspended) {
  SyncQueue& queue = Queue();  // made on the main thread before any worker can queue a call
  unsigned id = 0;
  handle_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadEntry, this, CREATE_SUSPENDED, &id));
  threadId_ = id;
  if (!handle_) {
    LogLayerLine("TThread: thread not created");
    return;
  }
  // Execute must not run before the derived constructor is done: the start
  // waits for the main thread's next pass, woken now.
  if (!createSuspended_ && GetCurrentThreadId() == MainThreadID) {
    EnterCriticalSection(&queue.lock);
    queue.starts.push_back(this);
    LeaveCriticalSection(&queue.lock);
    if (WakeMainThread) WakeMainThread();
  }
}

void TThread::AfterConstruction() {
  if (!createSuspended_) Resume();
}

TThread::~TThread() {
  ForgetStart(this);
  if (handle_ && GetCurrentThreadId() != threadId_) {
    if (!Finished()) {
      Terminate();
      WaitFor();
    }
  }
  if (handle_) CloseHandle(handle_);
}

unsigned __stdcall TThread::ThreadEntry(void* self) {
  TThread* thread = static_cast<TThread*>(self);
  try {
    // A thread ended before it ever ran (destroyed while suspended) skips Execute.
    if (!thread->Terminated()) thread->Execute();
  } catch (...) {
    // Nothing may cross the thread entry: the thread ends, and the failure
    // is kept and reported rather than lost.
    thread->fatalException_ = std::current_exception();
    thread->fatalText_ = CurrentExceptionText();
    std::string line = "Thread " + std::to_string(thread->threadId_) + " ended by an exception: " + thread->fatalText_;
    LogLayerLine(line.c_str());
    if (ThreadExceptionReporter) ThreadExceptionReporter(thread->fatalText_.c_str());
  }
  unsigned result = static_cast<unsigned>(thread->ReturnValue);
  bool freeSelf = thread->FreeOnTerminate;
  InterlockedExchange(&thread->finished_, 1);
  if (freeSelf) delete thread;
  return result;
}

void TThread::Resume() {
  ForgetStart(this);
  if (InterlockedExchange(&suspended_, 0) && handle_) ResumeThread(handle_);
}

void TThread::Terminate() { InterlockedExchange(&terminated_, 1); }

bool TThread::Terminated() const { return InterlockedCompareExchange(const_cast<LONG*>(&terminated_), 0, 0) != 0; }
bool TThread::Finished() const { return InterlockedCompareExchange(const_cast<LONG*>(&finished_), 0, 0) != 0; }
bool TThread::Suspended() const { return InterlockedCompareExchange(const_cast<LONG*>(&suspended_), 0, 0) != 0; }

TThreadPriority TThread::Priority() const {
  switch (GetThreadPriority(handle_)) {
    case THREAD_PRIORITY_IDLE: return tpIdle;
    case THREAD_PRIORITY_LOWEST: return tpLowest;
    case THREAD_PRIORITY_BELOW_NORMAL: return tpLower;
    case THREAD_PRIORITY_ABOVE_NORMAL: return tpHigher;
    case THREAD_PRIORITY_HIGHEST: return tpHighest;
    case THREAD_PRIORITY_TIME_CRITICAL: return tpTimeCritical;
    default: return tpNormal;
  }
}

void TThread::SetPriority(TThreadPriority priority) { SetThreadPriority(handle_, WindowsPriority(priority)); }

int TThread::WaitFor() {
  if (!handle_) return ReturnValue;
  // A thread that never started would never end; it runs (or, when told to
  // end already, skips Execute) so that the wait returns.
  if (Suspended()) Resume();
  if (GetCurrentThreadId() == MainThreadID) {
    // Keep serving synchronised calls and sent messages, or a worker that
    // synchronises while we join it would wait for us forever.
    HANDLE handles[2] = {handle_, Queue().pending};
    for (;;) {
      DWORD result = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_SENDMESSAGE);
      if (result == WAIT_OBJECT_0) break;
      if (result == WAIT_OBJECT_0 + 1) {
        CheckSynchronize();
      } else if (result == WAIT_OBJECT_0 + 2) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // delivers sent messages
      } else {
        break;
      }
    }
  } else {
    WaitForSingleObject(handle_, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeThread(handle_, &code);
  return static_cast<int>(code);
}

void TThread::Synchronize(const TThreadMethod& method) { Synchronize(this, method); }

void TThread::Synchronize(TThread*, const TThreadMethod& method) {
  if (!method) return;
  if (GetCurrentThreadId() == MainThreadID) {
    method();
    return;
  }
  SyncRequest request{&method, CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr};
  if (!request.done) return;
  SyncQueue& queue = Queue();
  EnterCriticalSection(&queue.lock);
  queue.calls.push_back(&request);
  SetEvent(queue.pending);
  LeaveCriticalSection(&queue.lock);
  if (WakeMainThread) WakeMainThread();
  WaitForSingleObject(request.done, INFINITE);
  CloseHandle(request.done);
  // The class library raises a failed synchronised call in the worker.
  if (request.failure) std::rethrow_exception(request.failure);
}

bool CheckSynchronize() {
  if (GetCurrentThreadId() != MainThreadID) return false;
  SyncQueue& queue = Queue();
  std::deque<SyncRequest*> calls;
  EnterCriticalSection(&queue.lock);
  calls.swap(queue.calls);
  // Constructors run on this thread, so those of these threads are done.
  for (TThread* thread : queue.starts)
    if (InterlockedExchange(&thread->suspended_, 0) && thread->handle_) ResumeThread(thread->handle_);
  queue.starts.clear();
  ResetEvent(queue.pending);
  LeaveCriticalSection(&queue.lock);
  for (SyncRequest* request : calls) {
    try {
      (*request->method)();
    } catch (...) {
      request->failure = std::current_exception();
    }
    SetEvent(request->done);
  }
  return !calls.empty();
}
