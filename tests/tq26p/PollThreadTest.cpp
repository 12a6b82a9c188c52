// The card window's worker: one pass per wake-up, busy while it runs, and a
// stop that waits for a pass held up in the card library instead of leaving
// it running.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

#include "LogStart.h"
#include "Tq27PollThread.h"

namespace {
// A pass that can be held, as a card library call waiting for the card
// mutex holds it.
class FakePoller : public LinkAnalysisPoller {
 public:
  FakePoller() : release_(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {}
  ~FakePoller() override { CloseHandle(release_); }
  void PollLinkAnalysis() override {
    threadId = GetCurrentThreadId();
    ++started;
    WaitForSingleObject(release_, 5000);
    ++finished;
  }
  void Hold() { ResetEvent(release_); }
  void Release() { SetEvent(release_); }

  std::atomic<int> started{0}, finished{0};
  std::atomic<DWORD> threadId{0};

 private:
  HANDLE release_;
};

template <class Done>
bool WaitUntil(Done done, DWORD limitMs = 5000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    Sleep(2);
  }
  return true;
}

struct ShutDownGuard {
  ~ShutDownGuard() { ShuttingDown = 0; }
};

// Thread bodies that end a held pass from elsewhere (stdcall, as the 32-bit
// CreateThread wants them).
DWORD WINAPI ReleaseAfter300Ms(void* poller) {
  Sleep(300);
  static_cast<FakePoller*>(poller)->Release();
  return 0;
}

DWORD WINAPI ReleaseAfter200Ms(void* poller) {
  Sleep(200);
  static_cast<FakePoller*>(poller)->Release();
  return 0;
}

}  // namespace

TEST(PollThread, StartsSuspendedAboveNormalPriority) {
  FakePoller poller;
  pollbitsynctq27statusclass thread(&poller);
  EXPECT_TRUE(thread.Suspended());
  EXPECT_EQ(thread.Priority(), tpHigher);
  // A wake-up before the start is kept by the event and served once.
  thread.Wake();
  thread.Resume();
  ASSERT_TRUE(WaitUntil([&] { return poller.finished == 1; }));
  EXPECT_NE(poller.threadId.load(), GetCurrentThreadId());
}

TEST(PollThread, OnePassPerWakeUp) {
  FakePoller poller;
  pollbitsynctq27statusclass thread(&poller);
  thread.Resume();
  for (int pass = 1; pass <= 3; ++pass) {
    thread.Wake();
    ASSERT_TRUE(WaitUntil([&] { return poller.finished == pass && !thread.Busy(); })) << pass;
  }
  // The event resets itself: with no further wake-up, no further pass
  // across more than one of the thread's 200 ms waits.
  Sleep(450);
  EXPECT_EQ(poller.started, 3);
}

TEST(PollThread, BusyForTheLengthOfAPass) {
  FakePoller poller;
  pollbitsynctq27statusclass thread(&poller);
  thread.Resume();
  EXPECT_FALSE(thread.Busy());
  poller.Hold();
  thread.Wake();
  ASSERT_TRUE(WaitUntil([&] { return poller.started == 1; }));
  EXPECT_TRUE(thread.Busy());
  poller.Release();
  ASSERT_TRUE(WaitUntil([&] { return !thread.Busy(); }));
  EXPECT_EQ(poller.finished, 1);
}

TEST(PollThread, StopWaitsForAHeldPassToEnd) {
  FakePoller poller;
  pollbitsynctq27statusclass thread(&poller);
  thread.Resume();
  poller.Hold();
  thread.Wake();
  ASSERT_TRUE(WaitUntil([&] { return poller.started == 1; }));
  // The pass is released from elsewhere while the stop waits, as the card
  // library's mutex wait ends on its own.
  HANDLE releaser = CreateThread(nullptr, 0, ReleaseAfter300Ms, &poller, 0, nullptr);
  thread.StopAndJoin();
  EXPECT_EQ(poller.finished, 1) << "the stop returned while the pass still ran";
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(poller.started, 1) << "no pass after the stop";
  WaitForSingleObject(releaser, INFINITE);
  CloseHandle(releaser);
  thread.StopAndJoin();  // a second stop is harmless
}

TEST(PollThread, ShutDownEndsTheThreadWithoutAPass) {
  ShutDownGuard guard;
  FakePoller poller;
  pollbitsynctq27statusclass thread(&poller);
  thread.Resume();
  ShuttingDown = 1;
  thread.Wake();
  ASSERT_TRUE(WaitUntil([&] { return thread.Finished(); }));
  EXPECT_EQ(poller.started, 0);
}

TEST(PollThread, FreeingTheThreadJoinsIt) {
  FakePoller poller;
  auto* thread = new pollbitsynctq27statusclass(&poller);
  thread->Resume();
  poller.Hold();
  thread->Wake();
  ASSERT_TRUE(WaitUntil([&] { return poller.started == 1; }));
  HANDLE releaser = CreateThread(nullptr, 0, ReleaseAfter200Ms, &poller, 0, nullptr);
  delete thread;
  EXPECT_EQ(poller.finished, 1);
  WaitForSingleObject(releaser, INFINITE);
  CloseHandle(releaser);
}
