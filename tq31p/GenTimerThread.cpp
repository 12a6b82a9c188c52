#include "GenTimerThread.h"

#include <cmath>

#include "LogStart.h"

double MonotonicSeconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart > 0 ? static_cast<double>(f.QuadPart) : 1.0;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / frequency;
}

TimerDecision DecideTimerStep(double now, double nextDue, double period) {
  double remaining = nextDue - now;
  if (!(remaining > 0.001)) return {true, 0};  // due, late, or a clock that is not a number
  double limit = std::floor(period * 1000.0);
  if (limit < 1) limit = 1;
  double ms = std::floor(remaining * 1000.0);
  if (ms > limit) ms = limit;
  return {false, static_cast<DWORD>(ms)};
}

gentimerthread::gentimerthread() : TThread(true) {
  SetPriority(tpHighest);
  AfterConstruction();
}

gentimerthread::~gentimerthread() {
  // The override must be gone from the running thread before this object
  // is; a thread never waits for itself.
  Terminate();
  if (GetCurrentThreadId() != ThreadID()) WaitFor();
}

void gentimerthread::SetPeriod(double seconds) {
  period_ = seconds;
  nextDue_ = Clock() + period_;
}

void gentimerthread::RunCallback() {
  if (callback_) callback_();
}

void gentimerthread::Execute() {
  while (!Terminated() && !ShuttingDown) {
    if (!callback_) {
      Sleep(10);
      continue;
    }
    double now = Clock();
    // A due time more than one period away can only come from a clock that
    // stepped back: start the schedule again from now.
    if (nextDue_ - now > period_) nextDue_ = now + period_;
    TimerDecision step = DecideTimerStep(now, nextDue_, period_);
    if (!step.fire) {
      Sleep(step.sleepMs);
      continue;
    }
    // The schedule restarts from the moment of firing: lateness is not made up.
    tickDue_ = nextDue_;
    nextDue_ = now + period_;
    // Handing a tick to the user-interface thread costs two thread switches;
    // ticks at which nothing can be due are not handed over.
    // A skip time more than a second ahead (the longest step) can only come
    // from a clock that stepped back: it is dropped.
    if (skipUntil_.load() - now > 1.0) skipUntil_ = kNoSkip;
    if (now < skipUntil_.load()) {
      Sleep(0);
      continue;
    }
    skipUntil_ = kNoSkip;
    try {
      Synchronize([this] { RunCallback(); });
    } catch (...) {
      if (!OnTickFailure) throw;
      OnTickFailure();
      return;
    }
    Sleep(0);
  }
}
