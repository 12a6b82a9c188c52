#pragma once
// The class library's thread class. A thread is made suspended or running,
// runs Execute once, and hands work to the main thread through Synchronize.
//
// Made running on the main thread, it starts once the constructor of the
// derived class has finished: at the main thread's next pass through its
// message loop (or CheckSynchronize), or at Start, Resume or WaitFor,
// whichever comes first. Derived classes call nothing for it. Made on
// another thread, it starts with Start.
//
// A derived class whose thread may still run stops it in its own destructor
// (Terminate(); WaitFor();): once ~TThread runs, the override is gone.
//
// An exception that leaves Execute ends the thread; its text is kept
// (FatalExceptionText) and reported through ThreadExceptionReporter.
#include <windows.h>

#include <exception>
#include <functional>
#include <string>

#include "UniqueHandle.h"

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread {
 public:
  using TThreadMethod = std::function<void()>;

  explicit TThread(bool createSuspended);
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Resume();
  void Start() { Resume(); }
  void Terminate();
  // Waits for the end of Execute and returns ReturnValue. On the main thread
  // it keeps running synchronised calls while it waits.
  int WaitFor();

  bool Terminated() const;
  bool Finished() const;
  bool Suspended() const;
  TThreadPriority Priority() const;
  void SetPriority(TThreadPriority priority);
  HANDLE Handle() const { return handle_.Get(); }
  DWORD ThreadID() const { return threadId_; }

  // When set before the thread ends, the object deletes itself after Execute.
  bool FreeOnTerminate = false;
  int ReturnValue = 0;

  // The exception that ended Execute (null when none did) and its text.
  std::exception_ptr FatalException() const { return fatalException_; }
  const std::string& FatalExceptionText() const { return fatalText_; }

  // Runs method on the main thread; the calling worker blocks until it ran.
  // Called on the main thread it runs the method at once.
  void Synchronize(const TThreadMethod& method);
  static void Synchronize(TThread* thread, const TThreadMethod& method);
  // Runs method on the main thread at its next pass through CheckSynchronize
  // (its message loop) and returns at once, without waiting for it; also
  // when called on the main thread, so that the caller's work ends first.
  static void Queue(TThread* thread, const TThreadMethod& method);

 protected:
  virtual void Execute() = 0;
  // Starts a thread made running now rather than at the next loop pass;
  // optional, kept for classes written when it was needed.
  void AfterConstruction();

 private:
  friend bool CheckSynchronize();
  static unsigned __stdcall ThreadEntry(void* self);

  UniqueHandle handle_;
  DWORD threadId_ = 0;
  volatile LONG terminated_ = 0;
  volatile LONG finished_ = 0;
  volatile LONG suspended_ = 1;
  bool createSuspended_;
  std::exception_ptr fatalException_;
  std::string fatalText_;
};

// Runs every queued synchronised call on the calling (main) thread and starts
// the threads made running since its last pass; true when at least one call
// ran. The message loop calls it.
bool CheckSynchronize();

// Told (on the failing thread) of an exception that ended a thread's
// Execute; the application object shows it in its exception box. Unset,
// the layer log takes it.
extern void (*ThreadExceptionReporter)(const char* message);

// Set by the application object: a queued call wakes its message loop.
extern void (*WakeMainThread)();

// The thread that counts as the main thread (the one that loaded the module).
extern DWORD MainThreadID;
