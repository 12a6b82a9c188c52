#include "Classes.h"

#include <process.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "CurrentException.h"
#include "LayerLog.h"
#include "UniqueHandle.h"

DWORD MainThreadID = GetCurrentThreadId();
void (*WakeMainThread)() = nullptr;
void (*ThreadExceptionReporter)(const char* message) = nullptr;

namespace {

// A synchronised call waits on done; a queued one (done null) owns its
// method and is freed once it ran.
struct SyncRequest {
  const TThread::TThreadMethod* method;
  HANDLE done;
  std::exception_ptr failure;
  TThread::TThreadMethod owned;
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

SyncQueue& PendingCalls() {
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
  SyncQueue& queue = PendingCalls();
  EnterCriticalSection(&queue.lock);
  queue.starts.erase(std::remove(queue.starts.begin(), queue.starts.end(), thread), queue.starts.end());
  LeaveCriticalSection(&queue.lock);
}

}  // namespace

TThread::TThread(bool createSuspended) : createSuspended_(createSuspended) {
  SyncQueue& queue = PendingCalls();  // made on the main thread before any worker can queue a call
  unsigned id = 0;
  handle_.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadEntry, this, CREATE_SUSPENDED, &id)));
  threadId_ = id;
  if (!handle_.Get()) {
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
  if (handle_.Get() && GetCurrentThreadId() != threadId_) {
    if (!Finished()) {
      Terminate();
      WaitFor();
    }
  }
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
  if (InterlockedExchange(&suspended_, 0) && handle_.Get()) ResumeThread(handle_.Get());
}

void TThread::Terminate() { InterlockedExchange(&terminated_, 1); }

bool TThread::Terminated() const { return InterlockedCompareExchange(const_cast<LONG*>(&terminated_), 0, 0) != 0; }
bool TThread::Finished() const { return InterlockedCompareExchange(const_cast<LONG*>(&finished_), 0, 0) != 0; }
bool TThread::Suspended() const { return InterlockedCompareExchange(const_cast<LONG*>(&suspended_), 0, 0) != 0; }

TThreadPriority TThread::Priority() const {
  switch (GetThreadPriority(handle_.Get())) {
    case THREAD_PRIORITY_IDLE: return tpIdle;
    case THREAD_PRIORITY_LOWEST: return tpLowest;
    case THREAD_PRIORITY_BELOW_NORMAL: return tpLower;
    case THREAD_PRIORITY_ABOVE_NORMAL: return tpHigher;
    case THREAD_PRIORITY_HIGHEST: return tpHighest;
    case THREAD_PRIORITY_TIME_CRITICAL: return tpTimeCritical;
    default: return tpNormal;
  }
}

void TThread::SetPriority(TThreadPriority priority) { SetThreadPriority(handle_.Get(), WindowsPriority(priority)); }

int TThread::WaitFor() {
  if (!handle_.Get()) return ReturnValue;
  // A thread that never started would never end; it runs (or, when told to
  // end already, skips Execute) so that the wait returns.
  if (Suspended()) Resume();
  if (GetCurrentThreadId() == MainThreadID) {
    // Keep serving synchronised calls and sent messages, or a worker that
    // synchronises while we join it would wait for us forever.
    HANDLE handles[2] = {handle_.Get(), PendingCalls().pending};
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
    WaitForSingleObject(handle_.Get(), INFINITE);
  }
  DWORD code = 0;
  GetExitCodeThread(handle_.Get(), &code);
  return static_cast<int>(code);
}

void TThread::Synchronize(const TThreadMethod& method) { Synchronize(this, method); }

void TThread::Synchronize(TThread*, const TThreadMethod& method) {
  if (!method) return;
  if (GetCurrentThreadId() == MainThreadID) {
    method();
    return;
  }
  UniqueHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!done) {
    LogLayerLine("Synchronize: no event for the call; it was not run");
    return;
  }
  SyncRequest request{&method, done.Get(), nullptr, {}};
  SyncQueue& queue = PendingCalls();
  EnterCriticalSection(&queue.lock);
  queue.calls.push_back(&request);
  SetEvent(queue.pending);
  LeaveCriticalSection(&queue.lock);
  if (WakeMainThread) WakeMainThread();
  WaitForSingleObject(request.done, INFINITE);
  // The class library raises a failed synchronised call in the worker.
  if (request.failure) std::rethrow_exception(request.failure);
}

void TThread::Queue(TThread*, const TThreadMethod& method) {
  if (!method) return;
  auto* request = new SyncRequest{nullptr, nullptr, nullptr, method};
  request->method = &request->owned;
  SyncQueue& queue = PendingCalls();
  EnterCriticalSection(&queue.lock);
  queue.calls.push_back(request);
  SetEvent(queue.pending);
  LeaveCriticalSection(&queue.lock);
  if (WakeMainThread) WakeMainThread();
}

bool CheckSynchronize() {
  if (GetCurrentThreadId() != MainThreadID) return false;
  SyncQueue& queue = PendingCalls();
  std::deque<SyncRequest*> calls;
  EnterCriticalSection(&queue.lock);
  calls.swap(queue.calls);
  // Constructors run on this thread, so those of these threads are done.
  for (TThread* thread : queue.starts)
    if (InterlockedExchange(&thread->suspended_, 0) && thread->handle_.Get()) ResumeThread(thread->handle_.Get());
  queue.starts.clear();
  ResetEvent(queue.pending);
  LeaveCriticalSection(&queue.lock);
  for (SyncRequest* request : calls) {
    try {
      (*request->method)();
    } catch (...) {
      request->failure = std::current_exception();
    }
    if (request->done) {
      SetEvent(request->done);
      continue;
    }
    // Nobody waits for a queued call to raise its failure in.
    if (request->failure) LogLayerLine("Queue: a queued call ended by an exception");
    delete request;
  }
  return !calls.empty();
}
