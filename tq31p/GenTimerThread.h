#pragma once
// The 2 ms timer thread of Tq31P: wakes every period and runs its callback
// on the user-interface thread (through the class library's synchronise
// call). It keeps time with a monotonic clock of its own, so a clock that
// jumps or fails cannot make it sleep for long: no sleep is longer than one
// period.
#include <windows.h>

#include <atomic>
#include <functional>
#include <limits>

#include "Classes.h"

// Seconds of a clock that never goes back (the performance counter).
double MonotonicSeconds();

// What the thread does next: sleep sleepMs, or fire (sleepMs < 0).
struct TimerDecision {
  bool fire;
  DWORD sleepMs;
};
// remaining = nextDue - now: fire when at most 1 ms remains, else sleep the
// whole milliseconds that remain, but never more than one period.
TimerDecision DecideTimerStep(double now, double nextDue, double period);

class gentimerthread : public TThread {
 public:
  // Created suspended at the priority highest, period 0.02 s, no callback.
  gentimerthread();
  ~gentimerthread() override;

  void SetPeriod(double seconds);
  void SetCallback(const std::function<void()>& callback) { callback_ = callback; }
  // Runs the callback on the user-interface thread.
  void RunCallback();

  double Period() const { return period_; }
  // No tick is handed over before this time of Clock: the callback's owner
  // knows that nothing is due until then. Each handed-over tick clears it.
  void SkipTicksUntil(double clockTime) { skipUntil_ = clockTime; }
  // The time of Clock at which the running tick was due (read it in the
  // callback).
  double TickDue() const { return tickDue_; }
  // The clock; tests put in one of their own before the thread runs.
  double (*Clock)() = MonotonicSeconds;
  // Called with the exception of a tick that nothing handled, on this thread
  // (the program's terminate path); null: the thread ends.
  void (*OnTickFailure)() = nullptr;

 protected:
  void Execute() override;

 private:
  std::function<void()> callback_;
  double period_ = 0.02;
  double nextDue_ = 0;
  double tickDue_ = 0;
  static constexpr double kNoSkip = std::numeric_limits<double>::lowest();
  std::atomic<double> skipUntil_{kNoSkip};
};
