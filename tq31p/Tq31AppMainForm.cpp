#include "Tq31AppMainForm.h"

#include <exception>

#include "FileHelpers.h"
#include "IrigSetupKeys.h"
#include "LogFrontEnds.h"
#include "LogStart.h"
#include "MessageBoxSeam.h"
#include "PcInfo.h"
#include "Prog31BitsyncClass.h"
#include "ProgTq31Class.h"
#include "SingleInstance.h"
#include "Speaker.h"
#include "Tq31Globals.h"
#include "Tq31MmiForm.h"
#include "Tq31SetupKeys.h"
#include "WindowOnScreen.h"
#include "WindowPositionFile.h"
#include "YearTimer.h"

TTq31AppMainForm* Tq31AppMainForm = nullptr;

namespace {

void TerminateNow(UINT exitCode) { TerminateProcess(GetCurrentProcess(), exitCode); }

const char ProgramName[] = "Tq31App";
const char ProgramVersion[] = "1.00";

TMenuItem* AddItem(TMainMenu& menu, TMenuItem* parent, const char* name, const char* caption,
                   const TNotifyEvent& click) {
  auto* item = new TMenuItem(&menu);
  item->SetName(name);
  item->SetCaption(caption);
  item->OnClick = click;
  if (parent)
    parent->Add(item);
  else
    menu.Items()->Add(item);
  return item;
}

}  // namespace

void (*EndProcessNow)(UINT exitCode) = TerminateNow;

TTq31AppMainForm::TTq31AppMainForm()
    : TForm(FormSpec().ClientSize(310, 30).Border(bsToolWindow).KeyPreview().Color(0x663301)),
      OperatorSetupFiles("TQ31CFG.CFG", "TQ31") {
  File1 = AddItem(MainMenu, nullptr, "File1", "File", nullptr);
  Save1 = AddItem(MainMenu, File1, "Save1", "Save", [this](TObject* s) { Save1Click(s); });
  SaveAs1 = AddItem(MainMenu, File1, "SaveAs1", "Save As", [this](TObject* s) { SaveAs1Click(s); });
  Recall1 = AddItem(MainMenu, File1, "Recall1", "Recall", [this](TObject* s) { Recall1Click(s); });
  Setup1 = AddItem(MainMenu, nullptr, "Setup1", "Setup", nullptr);
  static const char* const names[4] = {"Card1Setup", "Card2Setup", "Card3Setup", "Card4Setup"};
  static const char* const captions[4] = {"Card 1", "Card 2", "Card 3", "Card 4"};
  for (int card = 0; card < 4; ++card)
    CardSetup[card] = AddItem(MainMenu, Setup1, names[card], captions[card], [this, card](TObject*) { CardSetupClick(card); });
  SetMenu(&MainMenu);
  Tq31AppMainForm = this;
}

TTq31AppMainForm::~TTq31AppMainForm() {
  SetMenu(nullptr);
  if (Tq31AppMainForm == this) Tq31AppMainForm = nullptr;
}

void TTq31AppMainForm::OnCreate() {
  if (IsProgramAlreadyRunning(Tq31InstanceMutexName)) {
    ShowMessageBox(Handle(), "ALREADY HAVE THE PROGRAM RUNNING.  KILL IT FIRST!", "RUN FAIL", MB_OK);
    EndProcessNow(1);
  }
}

void TTq31AppMainForm::OnShow() {
  if (firstShowDone_) return;
  ready_ = false;
  StartUp();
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
  StartErrorLog(false, ProgramVersion, ProgramName, "\\SYSTEM\\ERLOGS\\", ProgramName);
  std::set_terminate(AbnormalTerminationHandler);
  LogPcInfo();
  SetDefaultColours();
  panelColour = PanelColour;
  valueColour = ValueFontColour;
  labelColour = LabelFontColour;
  refreshing_ = false;
  ClearSetupEdited();
  for (TTq31MmiForm*& window : CardWindows) window = nullptr;
  SetDefaultWindowPlaces();
  ResetSetupFilePaths();
}

void TTq31AppMainForm::OnCloseQuery(bool& canClose) {
  RememberWindowPositions();
  CloseDown();
  canClose = true;
}

bool TTq31AppMainForm::OnMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) {
  if (msg != WM_TQ31_CLOSE_DOWN) return false;
  CloseDown();
  result = 1;
  return true;
}

int TTq31AppMainForm::CardCount() const {
  if (!CardBinding) return 0;
  int count = CardBinding->CardCount();
  return count < Tq31MaxCards ? count : Tq31MaxCards;
}

void TTq31AppMainForm::CloseDown() {
  if (closedDown_) return;
  closedDown_ = true;
  ShuttingDown = 1;
  Sleep(100);  // a tick that is running ends meanwhile
  RememberWindowPositions();
  WritePositionFile();
  WriteSetupFile(ConfigPath());
  if (timerThread_) {
    timerThread_->Terminate();
    // A thread that failed and runs this shut-down through the terminate
    // handler waits for us: it is left to the process end.
    if (!timerThreadFailed_) delete timerThread_;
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

TTq31MmiForm* TTq31AppMainForm::CreateCardWindow(int card) {
  bool single = CardBinding->Slot(card)->singleChannel;
  TTq31MmiForm* window = CreateForm<TTq31MmiForm>(card, single).release();
  // The panels find their card window here while they are built.
  CardWindows[card] = window;
  window->OnEdited = [this](TObject*) { MarkSetupEdited(); };
  window->BuildPanels();
  return window;
}

void TTq31AppMainForm::FreeCardWindow(int card) {
  delete CardWindows[card];
  CardWindows[card] = nullptr;
}

void TTq31AppMainForm::ForEachOpenCardWindow(const std::function<void(int card, TTq31MmiForm& window)>& act) {
  for (int card = 0; card < CardCount(); ++card) {
    TTq31MmiForm* window = CardWindows[card];
    if (!window) continue;
    if (window->MarkedClosed())
      FreeCardWindow(card);
    else
      act(card, *window);
  }
}

void TTq31AppMainForm::CardSetupClick(int card) { OpenCardWindow(card); }

void TTq31AppMainForm::OpenCardWindow(int card) {
  if (card < 0 || card >= CardCount()) return;
  TTq31MmiForm* window = CardWindows[card];
  if (window && !window->MarkedClosed()) {
    window->Show();
    window->BringToFront();
    return;
  }
  if (window) FreeCardWindow(card);
  window = CreateCardWindow(card);
  window->SendIrigSetup();
  window->SendBitsyncSetups();
  window->ApplyColours(panelColour, valueColour, labelColour);
  PlaceWindowOnScreen(*window, CardWindowPlaces[card].Left, CardWindowPlaces[card].Top);
  window->Show();
  window->BringToFront();
}

void TTq31AppMainForm::ShowCardMenus() {
  for (int card = 0; card < 4; ++card) CardSetup[card]->SetVisible(card < CardCount());
}

void TTq31AppMainForm::ReloadCardWindows() {
  for (int card = 0; card < CardCount(); ++card) {
    if (CardWindowPlaces[card].Visible && !CardWindows[card]) CreateCardWindow(card);
  }
  ForEachOpenCardWindow([this](int card, TTq31MmiForm& window) {
    window.SendIrigSetup();
    window.SendBitsyncSetups();
    window.SetEditedMark(false);
    window.UpdateCaption();
    window.ApplyColours(panelColour, valueColour, labelColour);
    if (CardWindowPlaces[card].Visible) {
      PlaceWindowOnScreen(window, CardWindowPlaces[card].Left, CardWindowPlaces[card].Top);
      window.Show();
    }
  });
}

void TTq31AppMainForm::RefreshCardWindows() {
  if (refreshing_ || ShuttingDown) return;
  refreshing_ = true;
  ForEachOpenCardWindow(
      [this](int, TTq31MmiForm& window) { window.ApplyColours(panelColour, valueColour, labelColour); });
  refreshing_ = false;
}

void TTq31AppMainForm::UpdateCaption() {
  AnsiString caption = AnsiString(ProgramName) + "  Ver " + ProgramVersion;
  if (SetupEdited()) caption = "*" + caption;
  caption = caption + "  " + GetFileBaseName(CurrentSetupFile());
  if (CardBinding && CardBinding->Simulating()) caption = caption + "  SIMULATION";
  SetCaption(caption);
  RefreshCardWindows();
}

void TTq31AppMainForm::RememberWindowPositions() {
  MainWindowPlace.Left = Left();
  MainWindowPlace.Top = Top();
  MainWindowPlace.Visible = true;
  for (int card = 0; card < Tq31MaxCards; ++card) {
    TTq31MmiForm* window = CardWindows[card];
    if (!window) continue;
    CardWindowPlaces[card].Left = window->Left();
    CardWindowPlaces[card].Top = window->Top();
    CardWindowPlaces[card].Visible = window->Visible() && !window->MarkedClosed();
  }
}

// --- Files ------------------------------------------------------------------

void TTq31AppMainForm::ReadPositionFile() {
  ::ReadPositionFile(PositionFilePath(StartDirectory, "Tq31Last.pos"), MainWindowPlace, CardWindowPlaces);
}

void TTq31AppMainForm::WritePositionFile() {
  if (ShuttingDown) {
    for (int card = 0; card < Tq31MaxCards; ++card) {
      TTq31MmiForm* window = CardWindows[card];
      CardWindowPlaces[card].Visible = window && window->Visible() && !window->MarkedClosed();
    }
  }
  ::WritePositionFile(PositionFilePath(StartDirectory, "Tq31Last.pos"), MainWindowPlace, CardWindowPlaces,
                      ShuttingDown != 0);
}

void TTq31AppMainForm::ReadCardSections(const AnsiString& path) {
  if (CardBinding) ReadTq31CardSections(path, *CardBinding);
}

bool TTq31AppMainForm::WriteCardSections(const AnsiString& path) {
  return !CardBinding || WriteTq31CardSections(path, *CardBinding);
}

void TTq31AppMainForm::Save1Click(TObject*) { SaveSetup(); }
void TTq31AppMainForm::SaveAs1Click(TObject*) { SaveSetupAs(); }
void TTq31AppMainForm::Recall1Click(TObject*) { RecallSetup(); }

void TTq31AppMainForm::AfterSave() {
  UpdateCaption();
  ForEachOpenCardWindow([](int, TTq31MmiForm& window) {
    window.SetEditedMark(false);
    window.UpdateCaption();
  });
}

void TTq31AppMainForm::AfterRecall() {
  ReloadCardWindows();
  UpdateCaption();
  RefreshCardWindows();
}

// --- Polling ------------------------------------------------------------------

void TTq31AppMainForm::PollCardsTick() {
  if (TickObserver) TickObserver();
  if (ShuttingDown || !ready_ || !firstShowDone_ || !PollClock || !CardBinding ||
      Tq31PollScheduler::IsAnyChannelBusy())
    return;
  PollClockNow = PollClock->GetTime();
  scheduler_.Run(PollClockNow);
  // Until the next step is due the timer thread need not hand over its ticks.
  if (timerThread_ && !Tq31PollScheduler::IsAnyChannelBusy()) {
    double untilNextStep = scheduler_.NextDue() - PollClock->GetTime();
    if (untilNextStep > timerThread_->Period())
      timerThread_->SkipTicksUntil(timerThread_->Clock() + untilNextStep - timerThread_->Period());
  }
}

void TTq31AppMainForm::PollCardWindows() {
  for (int card = 0; card < CardCount(); ++card) {
    TTq31MmiForm* window = CardWindows[card];
    if (!window) continue;
    if (window->MarkedClosed()) {
      FreeCardWindow(card);
      continue;
    }
    if (ShuttingDown) break;
    window->PollIrig();
    window->RefreshPanels();
  }
}

// --- Abnormal termination -----------------------------------------------------

void AbnormalTerminationHandler() {
  SpeakerDoubleBuzz();
  WriteErrorLog("Abnormal Program Termination", 5000);
  TTq31AppMainForm* form = Tq31AppMainForm;
  if (form) {
    if (GetCurrentThreadId() == MainThreadID) {
      form->CloseDown();
    } else {
      // Windows and the timer thread belong to the user-interface thread:
      // the shut-down runs there, and never waits for the failing thread.
      gentimerthread* timer = form->TimerThread();
      if (timer && timer->ThreadID() == GetCurrentThreadId()) form->MarkTimerThreadFailed();
      DWORD_PTR answer = 0;
      if (!form->Handle() ||
          !SendMessageTimeoutA(form->Handle(), WM_TQ31_CLOSE_DOWN, 0, 0, SMTO_NORMAL, 10000, &answer)) {
        // The user-interface thread does not answer: at least end the log.
        EndErrorLog(false);
      }
    }
  }
  EndProcessNow(3);
}
