#pragma once
// The main window of Tq31P on the operator programs' main window: the
// start-up and shut-down orders, the 2 ms timer thread with its poll
// scheduler, and the TQ31 card windows it creates and frees.
#include "GenTimerThread.h"
#include "OperatorMainForm.h"
#include "Tq31PollScheduler.h"

class TTq31MmiForm;

class TTq31AppMainForm : public TOperatorMainForm {
 public:
  TTq31AppMainForm();
  ~TTq31AppMainForm() override;

  void StartUp();
  void CloseDown() override;
  // The poll scheduler's tick, on the user-interface thread.
  void PollCardsTick();
  // The card windows' part of the 0.1 s step.
  void PollCardWindows();

  bool Ready() const { return ready_; }
  Tq31PollScheduler& Scheduler() { return scheduler_; }
  gentimerthread* TimerThread() const { return timerThread_; }
  // Called at the start of every poll tick (the benchmark times the ticks).
  void (*TickObserver)() = nullptr;

 protected:
  void OnShow() override;  // FormShow
  OperatorCardWindow* CreateCardWindow(int card) override;
  void FreeCardWindow(int card) override;

 private:
  gentimerthread* timerThread_ = nullptr;
  Tq31PollScheduler scheduler_;
  bool ready_ = false;
  bool firstShowDone_ = false;
  bool closedDown_ = false;
};
