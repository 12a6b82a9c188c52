#pragma once
// The worker of one TQ27 card window: sleeps on an auto-reset event and runs
// one link-analysis pass per wake-up, one step above normal priority.
#include <windows.h>

#include <atomic>

#include "Classes.h"

// What the worker runs on each wake-up (the card window).
class LinkAnalysisPoller {
 public:
  virtual ~LinkAnalysisPoller() = default;
  virtual void PollLinkAnalysis() = 0;
};

class pollbitsynctq27statusclass : public TThread {
 public:
  // Made suspended with its event, at the higher priority; Resume starts it.
  explicit pollbitsynctq27statusclass(LinkAnalysisPoller* cardWindow);
  // Stops and joins the thread.
  ~pollbitsynctq27statusclass() override;

  // Wakes the thread for one pass.
  void Wake();
  // True while a pass runs.
  bool Busy() const { return busy_.load(); }
  // Terminate, wake and wait for the end; a pass in progress finishes its
  // current card library call first. Safe to call more than once.
  void StopAndJoin();

 protected:
  void Execute() override;

 private:
  LinkAnalysisPoller* cardWindow_;
  HANDLE wakeEvent_;
  std::atomic<bool> busy_{false};
};
