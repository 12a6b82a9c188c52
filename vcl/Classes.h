#pragma once
// The class library's thread class. A thread is made suspended or running,
// runs Execute once, and hands work to the main thread through Synchronize.
//
// C++ runs an override of Execute only once the derived constructor has
// finished, so a derived class calls AfterConstruction() as the last step of
// its constructor; that starts the thread unless it was made suspended. For
// the same reason a derived class whose thread may still run stops it in its
// own destructor (Terminate(); WaitFor();): once ~TThread runs, the override
// is gone.
#include <windows.h>

#include <functional>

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
  HANDLE Handle() const { return handle_; }
  DWORD ThreadID() const { return threadId_; }

  // When set before the thread ends, the object deletes itself after Execute.
  bool FreeOnTerminate = false;
  int ReturnValue = 0;

  // Runs method on the main thread; the calling worker blocks until it ran.
  // Called on the main thread it runs the method at once.
  void Synchronize(const TThreadMethod& method);
  static void Synchronize(TThread* thread, const TThreadMethod& method);

 protected:
  virtual void Execute() = 0;
  void AfterConstruction();

 private:
  static unsigned __stdcall ThreadEntry(void* self);

  HANDLE handle_ = nullptr;
  DWORD threadId_ = 0;
  volatile LONG terminated_ = 0;
  volatile LONG finished_ = 0;
  volatile LONG suspended_ = 1;
  bool createSuspended_;
};

// Runs every queued synchronised call on the calling (main) thread; true when
// at least one ran. The message loop calls it.
bool CheckSynchronize();

// Set by the application object: a queued call wakes its message loop.
extern void (*WakeMainThread)();

// The thread that counts as the main thread (the one that loaded the module).
extern DWORD MainThreadID;
