#include "Classes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LayerLog.h"

namespace {

// Synchronizes `calls` times, each call adding to a counter only the main
// thread touches.
class SyncingThread : public TThread {
 public:
  SyncingThread(int calls, int* counter, bool createSuspended)
      : TThread(createSuspended), calls_(calls), counter_(counter) {}
  ~SyncingThread() override {
    Terminate();
    WaitFor();
  }
  DWORD ranOn = 0;

 protected:
  void Execute() override {
    for (int i = 0; i < calls_; ++i)
      Synchronize([this] {
        ++*counter_;
        ranOn = GetCurrentThreadId();
      });
    ReturnValue = 42;
  }

 private:
  int calls_;
  int* counter_;
};

TEST(Thread, WorkerSynchronizesWhileTheMainThreadJoins) {
  int counter = 0;
  SyncingThread worker(50, &counter, false);
  EXPECT_EQ(42, worker.WaitFor());  // would deadlock if WaitFor did not serve the calls
  EXPECT_EQ(50, counter);
  EXPECT_EQ(GetCurrentThreadId(), worker.ranOn);
  EXPECT_TRUE(worker.Finished());
}

TEST(Thread, CreatedSuspendedRunsOnlyAfterResume) {
  int counter = 0;
  SyncingThread worker(1, &counter, true);
  Sleep(50);
  EXPECT_TRUE(worker.Suspended());
  EXPECT_FALSE(CheckSynchronize());
  EXPECT_EQ(0, counter);
  worker.Start();
  EXPECT_EQ(42, worker.WaitFor());
  EXPECT_EQ(1, counter);
}

TEST(Thread, SuspendedThreadDestroyedWithoutRunning) {
  int counter = 0;
  { SyncingThread never(3, &counter, true); }
  EXPECT_EQ(0, counter);
}

TEST(Thread, MessageLoopServesCallsAndIsWoken) {
  static std::atomic<int> wakes{0};
  WakeMainThread = [] { ++wakes; };
  int counter = 0;
  SyncingThread worker(3, &counter, false);
  while (!worker.Finished()) {
    CheckSynchronize();  // what the window layer's loop does
    Sleep(1);
  }
  worker.WaitFor();
  WakeMainThread = nullptr;
  EXPECT_EQ(3, counter);
  EXPECT_EQ(4, wakes.load());  // one for the start, one per call
}

// Its constructor is still busy when a thread started at once would
// already run Execute (with the base's vtable: a pure call).
class SlowToBuild : public TThread {
 public:
  SlowToBuild() : TThread(false) {
    Sleep(50);
    value_ = 7;
  }
  ~SlowToBuild() override {
    Terminate();
    WaitFor();
  }
  std::atomic<int> seen{0};

 protected:
  void Execute() override { seen = value_; }

 private:
  int value_ = 0;
};

TEST(Thread, MadeRunningStartsAfterTheDerivedConstructorWithoutAnyCall) {
  SlowToBuild thread;
  EXPECT_FALSE(thread.Finished());
  while (!thread.Finished()) {
    CheckSynchronize();  // the loop's pass starts it
    Sleep(1);
  }
  EXPECT_EQ(7, thread.seen.load());
}

class TerminatedLoop : public TThread {
 public:
  // Written when a derived class had to start itself: still allowed.
  TerminatedLoop() : TThread(false) { AfterConstruction(); }
  ~TerminatedLoop() override {
    Terminate();
    WaitFor();
  }
  std::atomic<int> rounds{0};

 protected:
  void Execute() override {
    while (!Terminated()) {
      ++rounds;
      Sleep(1);
    }
  }
};

TEST(Thread, TerminateEndsTheLoopAndPriorityIsKept) {
  TerminatedLoop loop;  // started by its constructor, no loop pass needed
  loop.SetPriority(tpHighest);
  EXPECT_EQ(tpHighest, loop.Priority());
  while (loop.rounds.load() == 0) Sleep(1);
  loop.Terminate();
  loop.WaitFor();
  EXPECT_TRUE(loop.Terminated());
  EXPECT_TRUE(loop.Finished());
}

class Throwing : public TThread {
 public:
  explicit Throwing(bool inSync) : TThread(false), inSync_(inSync) {}
  ~Throwing() override { WaitFor(); }
  std::atomic<bool> caught{false};

 protected:
  void Execute() override {
    if (!inSync_) throw std::runtime_error("worker failed");
    try {
      Synchronize([] { throw std::runtime_error("main failed"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
  }

 private:
  bool inSync_;
};

std::string reportedLine, reportedMessage;

TEST(Thread, AnExceptionEndingExecuteIsKeptAndReported) {
  LayerLogSink = [](const char* line) { reportedLine = line; };
  ThreadExceptionReporter = [](const char* message) { reportedMessage = message; };
  Throwing plain(false);
  plain.WaitFor();  // the thread ends; nothing escapes its entry
  LayerLogSink = nullptr;
  ThreadExceptionReporter = nullptr;
  EXPECT_TRUE(plain.Finished());
  EXPECT_TRUE(plain.FatalException() != nullptr);
  EXPECT_EQ("worker failed", plain.FatalExceptionText());
  EXPECT_EQ("worker failed", reportedMessage);
  EXPECT_EQ("Thread " + std::to_string(plain.ThreadID()) + " ended by an exception: worker failed", reportedLine);

  // A failed synchronised call is raised in the worker, which may catch it.
  Throwing synced(true);
  synced.WaitFor();
  EXPECT_TRUE(synced.caught.load());
  EXPECT_TRUE(synced.FatalException() == nullptr);
}

class SelfFreeing : public TThread {
 public:
  explicit SelfFreeing(HANDLE done) : TThread(true), done_(done) { FreeOnTerminate = true; }
  ~SelfFreeing() override { SetEvent(done_); }

 protected:
  void Execute() override {}

 private:
  HANDLE done_;
};

TEST(Thread, FreeOnTerminateDeletesTheObject) {
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  (new SelfFreeing(done))->Resume();
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 5000));
  CloseHandle(done);
}

TEST(Thread, CheckSynchronizeOnlyOnTheMainThread) {
  bool answer = true;
  std::thread([&] { answer = CheckSynchronize(); }).join();
  EXPECT_FALSE(answer);
}

// A queued call neither holds the queuing thread nor runs before the main
// thread's next pass; one that fails does not stop the others.
TEST(Thread, QueuedCallsRunOnTheMainThreadAtItsNextPass) {
  std::vector<std::string> ran;
  DWORD ranOn = 0;
  std::thread([&] {
    TThread::Queue(nullptr, [&] { throw std::runtime_error("queued"); });
    TThread::Queue(nullptr, [&] {
      ran.push_back("worker's");
      ranOn = GetCurrentThreadId();
    });
  }).join();  // returns although nothing ran yet
  TThread::Queue(nullptr, [&] { ran.push_back("main thread's"); });
  EXPECT_TRUE(ran.empty());

  EXPECT_TRUE(CheckSynchronize());
  EXPECT_EQ((std::vector<std::string>{"worker's", "main thread's"}), ran);
  EXPECT_EQ(GetCurrentThreadId(), ranOn);
  EXPECT_FALSE(CheckSynchronize()) << "each call runs once";
}

}  // namespace
