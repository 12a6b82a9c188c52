/*
 * Runs one card window's link-analysis passes on a worker thread. The constructor makes the thread
 * suspended, with an auto-reset event. Wake sets that event, and Execute runs one PollLinkAnalysis
 * per signal with busy_ held true. The destructor calls StopAndJoin before it closes the event.
 */
#include "Tq27PollThread.h"

#include "LogFrontEnds.h"
#include "LogStart.h"

pollbitsynctq27statusclass::pollbitsynctq27statusclass(LinkAnalysisPoller* cardWindow)
    : TThread(true), cardWindow_(cardWindow), wakeEvent_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
  if (!wakeEvent_) LogWithLocation(__FILE__, __LINE__, __func__, "wake-up event not created", 1);
  SetPriority(tpHigher);
  AfterConstruction();
}

pollbitsynctq27statusclass::~pollbitsynctq27statusclass() {
  StopAndJoin();
  if (wakeEvent_) CloseHandle(wakeEvent_);
}

void pollbitsynctq27statusclass::Wake() {
  if (wakeEvent_) SetEvent(wakeEvent_);
}

void pollbitsynctq27statusclass::StopAndJoin() {
  // A thread that has already finished is left alone, so StopAndJoin and the destructor may both
  // run it.
  if (Finished()) return;
  Terminate();
  Wake();
  WaitFor();
}

void pollbitsynctq27statusclass::Execute() {
  if (ShuttingDown || Terminated() || !cardWindow_ || !wakeEvent_) return;
  while (!Terminated()) {
    // The 200 ms timeout lets the loop see Terminated about five times a second even when no wake
    // comes.
    if (WaitForSingleObject(wakeEvent_, 200) != WAIT_OBJECT_0) continue;
    if (ShuttingDown || Terminated()) return;
    busy_.store(true);
    try {
      cardWindow_->PollLinkAnalysis();
    } catch (...) {
      LogWithLocation(__FILE__, __LINE__, __func__, "link-analysis pass ended by an exception", 1);
    }
    busy_.store(false);
  }
}
