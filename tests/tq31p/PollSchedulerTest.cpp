// The poll scheduler on a clock the test moves, and the timer thread's step
// decision and its run on a clock that jumps.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "FakeTq31Library.h"
#include "GenTimerThread.h"
#include "LogStart.h"
#include "Prog31BitsyncClass.h"
#include "Tq31Globals.h"
#include "Tq31PollScheduler.h"

namespace {

class Scheduler : public ::testing::Test {
 protected:
  void SetUp() override {
    ShuttingDown = 0;
    for (auto& card : LinkAnalysisVisible)
      for (bool& v : card) v = false;
    library.count = 2;
    scope = std::make_unique<FakeBindingScope>(library);
    scheduler.ServeCardWindows = [this] { ++fastSteps; };
    scheduler.Start(start);
    library.calls.clear();
  }
  void TearDown() override { ShuttingDown = 0; }
  // Ticks every 2 ms from the start for the given seconds.
  void RunFor(double seconds) {
    for (int i = 1; i <= static_cast<int>(std::lround(seconds / 0.002)); ++i) scheduler.Run(start + i * 0.002);
  }

  const double start = 1000.0;
  FakeTq31Library library;
  std::unique_ptr<FakeBindingScope> scope;
  Tq31PollScheduler scheduler;
  int fastSteps = 0;
};

TEST_F(Scheduler, RatesPerCardOverTenSeconds) {
  LinkAnalysisVisible[1][1] = true;
  RunFor(10.0);
  for (int card = 0; card < 2; ++card) {
    std::string c = " " + std::to_string(card);
    EXPECT_EQ(5, library.Count("ReadTq31VoltsStatus" + c + " 0")) << card;  // every 2 s
    EXPECT_EQ(0, library.Count("ReadTq31VoltsStatus" + c + " 1")) << card;
    EXPECT_EQ(10, library.Count("ReadTq31LaFspEsnoStatus" + c + " 0")) << card;  // every 1 s
    EXPECT_EQ(0, library.Count("ReadTq31LaFspEsnoStatus" + c + " 1")) << card;
    EXPECT_EQ(10, library.Count("ReadTq31ExtendedStatus" + c + " 0")) << card;
    EXPECT_EQ(10, library.Count("ReadTq31ExtendedStatus" + c + " 1")) << card;
  }
  // Receive BERT only for the channel whose page shows, on its own turns.
  EXPECT_EQ(5, library.Count("ReadTq31RxBertStatus 1 1"));
  EXPECT_EQ(5, library.Count("ReadTq31RxBertStatus"));
  // A step fires at the first tick at or after its time, so a tick's
  // rounding can push one 0.1 s step a tick later.
  EXPECT_NEAR(100, fastSteps, 2);
}

TEST_F(Scheduler, StepsAlternateStartingWithChannelZero) {
  scheduler.Run(start + 0.5);
  EXPECT_EQ(2, library.Count("ReadTq31LaFspEsnoStatus"));
  EXPECT_EQ(1, library.Count("ReadTq31ExtendedStatus 0 0"));
  EXPECT_EQ(0, library.Count("ReadTq31VoltsStatus"));
  scheduler.Run(start + 1.0);
  EXPECT_EQ(1, library.Count("ReadTq31VoltsStatus 0 0"));
  EXPECT_EQ(1, library.Count("ReadTq31ExtendedStatus 0 1"));
  EXPECT_EQ(2, library.Count("ReadTq31LaFspEsnoStatus"));  // channel 1's turn copies
}

TEST_F(Scheduler, ChannelOneTakesCopiesOnItsTurns) {
  library.volts.Readings[3] = 42;
  library.laFspEsno.Items[1].Value = -0.04;
  library.laFspEsno.Items[1].Flags[5] = 1;
  scheduler.Run(start + 1.0);  // slow: channel 0 reads; medium: channel 0 reads
  scheduler.Run(start + 2.0);  // slow and medium: channel 1's turn
  prog31bitsyncclass* second = CardBinding->Channel(1, 1);
  EXPECT_EQ(42, second->voltages.Readings[3]);
  EXPECT_EQ(-0.04, second->linkAnalysisBlock.Value);
  EXPECT_EQ(1, second->linkAnalysisBlock.Flags[5]);
  EXPECT_EQ(2, library.Count("ReadTq31VoltsStatus"));  // once per card, channel 0's turn
}

TEST_F(Scheduler, NothingRunsWhileAChannelIsBusy) {
  ChannelBusy[1][1] = true;
  RunFor(3.0);
  EXPECT_TRUE(library.calls.empty());
  EXPECT_EQ(0, fastSteps);
  ChannelBusy[1][1] = false;
  scheduler.Run(start + 3.002);
  EXPECT_FALSE(library.calls.empty());
  EXPECT_EQ(1, fastSteps);
}

TEST_F(Scheduler, ABusyMarkSetDuringAStepStopsTheLaterSteps) {
  library.onRead = [](const std::string& call) {
    if (call.rfind("ReadTq31VoltsStatus", 0) == 0) ChannelBusy[0][0] = true;
  };
  scheduler.Run(start + 1.0);
  EXPECT_EQ(0, library.Count("ReadTq31LaFspEsnoStatus"));
  EXPECT_EQ(0, fastSteps);
  ChannelBusy[0][0] = false;
}

TEST_F(Scheduler, ShuttingDownStopsEverything) {
  ShuttingDown = 1;
  scheduler.Run(start + 5.0);
  EXPECT_TRUE(library.calls.empty());
  EXPECT_EQ(0, fastSteps);
}

TEST_F(Scheduler, AClockStepBackOnlyDelays) {
  scheduler.Run(start - 100.0);
  EXPECT_TRUE(library.calls.empty());
  scheduler.Run(start + 1.0);
  EXPECT_EQ(1, library.Count("ReadTq31VoltsStatus 0 0"));
}

TEST(TimerStep, NeverSleepsLongerThanOnePeriod) {
  struct Case {
    double now, nextDue, period;
    bool fire;
    DWORD sleepMs;
  } cases[] = {
      {10.0, 10.0, 0.002, true, 0},
      {10.0, 10.001, 0.002, true, 0},       // at most 1 ms left: fire
      {10.0, 10.0015, 0.002, false, 1},
      {10.0, 10.002, 0.002, false, 2},
      {10.0, 9.0, 0.002, true, 0},          // late
      {10.0, 10.0 + 31536000.0, 0.002, false, 2},  // a clock that jumped back a year
      {-1.0, 10.0, 0.002, false, 2},        // a failed clock read
      {10.0, 12.0, 0.02, false, 20},
      {10.0, NAN, 0.002, true, 0},
  };
  for (const Case& c : cases) {
    TimerDecision step = DecideTimerStep(c.now, c.nextDue, c.period);
    EXPECT_EQ(c.fire, step.fire) << c.now << " " << c.nextDue;
    if (!c.fire) {
      EXPECT_EQ(c.sleepMs, step.sleepMs) << c.now << " " << c.nextDue;
    }
  }
}

std::atomic<double> clockOffset{0};
double JumpingClock() { return MonotonicSeconds() + clockOffset.load(); }

TEST(TimerThread, KeepsTickingAfterItsClockJumpsBack) {
  ShuttingDown = 0;
  clockOffset = 0;
  std::atomic<int> ticks{0};
  auto* thread = new gentimerthread();
  EXPECT_EQ(0.02, thread->Period());
  thread->Clock = JumpingClock;
  thread->SetPeriod(0.002);
  thread->SetCallback([&ticks] { ++ticks; });
  thread->Resume();
  auto waitFor = [&](int count) {
    for (int i = 0; i < 5000 && ticks < count; ++i) {
      CheckSynchronize();
      Sleep(1);
    }
    return ticks >= count;
  };
  EXPECT_TRUE(waitFor(20));
  clockOffset = -31536000.0;
  int before = ticks;
  EXPECT_TRUE(waitFor(before + 20));
  clockOffset = 31536000.0;  // and forward
  before = ticks;
  EXPECT_TRUE(waitFor(before + 20));
  delete thread;  // ends the thread while it may wait in a synchronised call
}

// A clock that moves 1 ms at every reading.
std::atomic<double> steppingTime{0};
double SteppingClock() {
  double now = steppingTime.load() + 0.001;
  steppingTime = now;
  return now;
}

TEST(TimerThread, HandsOverNoTickBeforeTheSkipTime) {
  ShuttingDown = 0;
  steppingTime = 100.0;
  std::vector<double> handedOver;
  auto* thread = new gentimerthread();
  thread->Clock = SteppingClock;
  thread->SetPeriod(0.002);
  thread->SetCallback([&handedOver] { handedOver.push_back(steppingTime.load()); });
  thread->SkipTicksUntil(100.5);
  thread->Resume();
  for (int i = 0; i < 5000 && handedOver.size() < 3; ++i) {
    CheckSynchronize();
    Sleep(1);
  }
  ASSERT_GE(handedOver.size(), 3u);
  EXPECT_GE(handedOver[0], 100.5);
  // A skip time beyond the longest step comes from a clock that stepped
  // back: it is dropped rather than stopping the polling.
  size_t before = handedOver.size();
  thread->SkipTicksUntil(steppingTime.load() + 1000.0);
  for (int i = 0; i < 5000 && handedOver.size() < before + 3; ++i) {
    CheckSynchronize();
    Sleep(1);
  }
  EXPECT_GE(handedOver.size(), before + 3);
  delete thread;
}

TEST_F(Scheduler, NextDueIsTheEarliestStep) {
  EXPECT_DOUBLE_EQ(start + 0.1, scheduler.NextDue());
  scheduler.Run(start + 0.1);
  EXPECT_DOUBLE_EQ(start + 0.2, scheduler.NextDue());
  scheduler.lastFastRun = start + 0.45;
  EXPECT_DOUBLE_EQ(start + 0.5, scheduler.NextDue());
}

TEST(TimerThread, ATickThatThrowsReachesTheFailureHandler) {
  ShuttingDown = 0;
  static std::atomic<int> failures{0};
  failures = 0;
  auto* thread = new gentimerthread();
  thread->SetPeriod(0.002);
  thread->SetCallback([] { throw std::runtime_error("tick"); });
  thread->OnTickFailure = [] { ++failures; };
  thread->Resume();
  for (int i = 0; i < 5000 && !thread->Finished(); ++i) {
    CheckSynchronize();
    Sleep(1);
  }
  EXPECT_TRUE(thread->Finished());
  EXPECT_EQ(1, failures.load());
  delete thread;
}

}  // namespace
