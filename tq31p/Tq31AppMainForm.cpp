/*
 * Runs the TQ31 operator program's main window. The Tq31Program table hands the shared main-form
 * base its file names, the card count, the simulate flag, the card window lookup and the set-up
 * file read and write hooks. The first OnShow builds the card binding, reads the set-up and
 * position files and places the window. It then starts a timer thread (period 0.002) whose ticks
 * drive the poll scheduler, which in turn serves the card windows. CloseDown undoes this once,
 * stopping the timer before the clock, the card windows and the binding that its tick reads are
 * freed.
 */
#include "Tq31AppMainForm.h"

#include <algorithm>

#include "LogStart.h"
#include "Prog31BitsyncClass.h"
#include "ProgTq31Class.h"
#include "SingleInstance.h"
#include "Tq31Globals.h"
#include "Tq31MmiForm.h"
#include "Tq31SetupKeys.h"
#include "WindowOnScreen.h"
#include "YearTimer.h"

namespace {

// The card count is capped at Tq31MaxCards, the size of the card window table, and reads as 0
// before the binding exists.
const OperatorProgram Tq31Program = {
    "Tq31App", "1.00", "Tq31App", "TQ31CFG.CFG", "TQ31", "Tq31Last.pos", Tq31InstanceMutexName,
    true,  // the "RUN FAIL" box is owned by the main window
    &MainWindowPlace, &CardWindowPlaces,
    [] { return CardBinding ? std::min(CardBinding->CardCount(), Tq31MaxCards) : 0; },
    [] { return CardBinding && CardBinding->Simulating(); },
    [](int card) -> OperatorCardWindow* { return CardWindows[card]; },
    [](const AnsiString& path) {
      // Reading is skipped without a binding, while writing then reports success, so a save does
      // not fail for lack of cards.
      if (CardBinding) ReadTq31CardSections(path, *CardBinding);
    },
    [](const AnsiString& path) { return !CardBinding || WriteTq31CardSections(path, *CardBinding); },
};

}  // namespace

TTq31AppMainForm::TTq31AppMainForm()
    : TOperatorMainForm(FormSpec().ClientSize(310, 30).Border(bsToolWindow).KeyPreview().Color(0x663301),
                        Tq31Program) {}

TTq31AppMainForm::~TTq31AppMainForm() = default;

// Start-up runs once; ready_ stays false throughout, so the timer callback, which checks it, does
// nothing until every step below is done.
void TTq31AppMainForm::OnShow() {
  if (firstShowDone_) return;
  ready_ = false;
  StartUp();
  // The binding must exist before ReadSetupFile, whose hook reads into its slots.
  CardBinding = new progtq31class();
  ShowCardMenus();
  ReadSetupFile(ConfigPath());
  ReadPositionFile();
  PlaceWindowOnScreen(*this, MainWindowPlace.Left, MainWindowPlace.Top);
  ReloadCardWindows();

  timerThread_ = new gentimerthread();
  timerThread_->SetPeriod(0.002);
  timerThread_->SetCallback([this] { PollCardsTick(); });
  timerThread_->OnTickFailure = AbnormalTerminationHandler;
  timerThread_->Resume();

  PollClock = new bormulttimerclass(false);
  PollClockNow = PollClock->GetTime();
  scheduler_.ServeCardWindows = [this] { PollCardWindows(); };
  scheduler_.Start(PollClockNow);

  RefreshCardWindows();
  UpdateCaption();
  firstShowDone_ = true;
  ready_ = true;
}

void TTq31AppMainForm::StartUp() {
  StartLogAndHandler();
  SetDefaultColours();
  TakeColours(PanelColour, ValueFontColour, LabelFontColour);
  ClearSetupEdited();
  for (TTq31MmiForm*& window : CardWindows) window = nullptr;
  SetDefaultWindowPlaces();
  ResetSetupFilePaths();
}

// Guarded so a second call does nothing. The set-up is saved while the binding and the windows
// still exist, and the timer is stopped before PollClock and CardBinding, which its tick reads,
// are freed.
void TTq31AppMainForm::CloseDown() {
  if (closedDown_) return;
  closedDown_ = true;
  SaveAtCloseDown();
  if (timerThread_) {
    timerThread_->Terminate();
    // A timer thread that failed waits in the terminate handler for this
    // shut-down: it is left to the process end.
    if (!IsFailingThread(timerThread_->ThreadID())) delete timerThread_;
    timerThread_ = nullptr;
  }
  delete PollClock;
  PollClock = nullptr;
  for (int card = 0; card < Tq31MaxCards; ++card) FreeCardWindow(card);
  delete CardBinding;
  CardBinding = nullptr;
  EndErrorLog(false);
}

// --- Card windows -----------------------------------------------------------

OperatorCardWindow* TTq31AppMainForm::CreateCardWindow(int card) {
  // The card window is built knowing whether the slot has channel 0 only.
  bool single = CardBinding->Slot(card)->singleChannel;
  TTq31MmiForm* window = CreateForm<TTq31MmiForm>(card, single).release();
  // The panels find their card window here while they are built.
  CardWindows[card] = window;
  // Any edit the card window reports marks the set-up as edited.
  window->OnEdited = [this](TObject*) { MarkSetupEdited(); };
  window->BuildPanels();
  return window;
}

void TTq31AppMainForm::FreeCardWindow(int card) {
  delete CardWindows[card];
  CardWindows[card] = nullptr;
}

// --- Polling ------------------------------------------------------------------

void TTq31AppMainForm::PollCardsTick() {
  // TickObserver runs ahead of the guards, so it sees every tick even while polling is held off.
  if (TickObserver) TickObserver();
  // A tick is dropped during shut-down, before the first show has finished, or while any channel
  // is busy, so no scheduler step starts while a channel is busy.
  if (ShuttingDown || !ready_ || !firstShowDone_ || !PollClock || !CardBinding ||
      Tq31PollScheduler::IsAnyChannelBusy())
    return;
  PollClockNow = PollClock->GetTime();
  scheduler_.Run(PollClockNow);
  // Until the next step is due the timer thread need not hand over its ticks.
  if (timerThread_ && !Tq31PollScheduler::IsAnyChannelBusy()) {
    // E.g. with period 0.002 and the next step due in 0.010, ticks are skipped for 0.008 on the
    // thread's clock, so the last tick before the step still arrives.
    double untilNextStep = scheduler_.NextDue() - PollClock->GetTime();
    if (untilNextStep > timerThread_->Period())
      timerThread_->SkipTicksUntil(timerThread_->Clock() + untilNextStep - timerThread_->Period());
  }
}

void TTq31AppMainForm::PollCardWindows() {
  // Each open window polls its IRIG time and status, then refreshes its panels.
  PollOpenCardWindows([](int card) {
    CardWindows[card]->PollIrig();
    CardWindows[card]->RefreshPanels();
  });
}
