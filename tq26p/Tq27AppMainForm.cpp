#include "Tq27AppMainForm.h"

#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "LogStart.h"
#include "MessageBoxSeam.h"
#include "SingleInstance.h"
#include "Speaker.h"
#include "Tq26PGlobals.h"
#include "Tq26PSetupFiles.h"
#include "Tq27MmiForm.h"
#include "WindowOnScreen.h"
#include "progtq27unit.h"

namespace {

// Posted to the main window: wParam is the card whose bit synchronizer does
// not answer.
constexpr UINT WM_TQ26P_BITSYNC_NO_ANSWER = WM_APP + 0x126;

AnsiString NoAnswerText(int card) {
  return AnsiString("No communication with the bitsync of TQ27 Card ") + AnsiString(card + 1) +
         ".  Its setup is NOT loaded.  Check the card, then restart the program.";
}

const OperatorProgram Tq26Program = {
    "Tq26P", Tq26PVersion, "Tq26PApp", Tq26PConfigFileName, Tq26PSetupExtension, Tq26PPositionFileName,
    Tq26InstanceMutexName,
    false,  // the "RUN FAIL" box has no owner window
    &MainWindowPlace, &CardWindowPlaces,
    [] { return CardBinding ? CardBinding->CardCount() : 0; },
    [] { return CardBinding && CardBinding->Simulate(); },
    [](int card) -> OperatorCardWindow* { return CardWindows[card]; },
    [](const AnsiString& path) {
      if (CardBinding) ReadTq26PCardSections(path, *CardBinding);
    },
    [](const AnsiString& path) { return !CardBinding || WriteTq26PCardSections(path, *CardBinding); },
};

}  // namespace

TTq27AppMainForm::TTq27AppMainForm()
    : TOperatorMainForm(FormSpec()
                            .Caption("Tq26P")
                            .ClientSize(310, 30)
                            .Border(bsToolWindow)
                            .KeyPreview()
                            .Color(0x663301),
                        Tq26Program),
      Timer5Hz(200, true) {
  Timer5Hz.OnTimer = [this](TObject* sender) { Timer5HzTimer(sender); };
}

TTq27AppMainForm::~TTq27AppMainForm() {
  CloseDown();
  Timer5Hz.SetEnabled(false);
}

void TTq27AppMainForm::OnShow() {
  if (startUpRun_) return;
  startUpRun_ = true;
  StartUp();
}

void TTq27AppMainForm::StartUp() {
  StartLogAndHandler();
  ResetTq26PGlobals();
  TakeColours(PanelColour, ValueFontColour, LabelFontColour);
  ClearSetupEdited();
  ExtendedBandwidthMarker = DoesFileExist("kembravo.atf");
  ResetSetupFilePaths();

  CardBinding = new progtq27class();
  SimulationToggleAllowed = !CardBinding->NoCards();
  if (CardBinding->NoCards())
    WriteErrorLog("Cannot change from simulate mode because there are no TQ27 cards in the machine", 1);
  ShowCardMenus();
  ReadSetupFile(ConfigPath());
  ReadPositionFile();
  PlaceWindowOnScreen(*this, MainWindowPlace.Left, MainWindowPlace.Top);
  ReloadCardWindows();
  RefreshCardWindows();
  UpdateCaption();
  FirstShow = false;
}

void TTq27AppMainForm::OnKeyPress(char& key) {
  if (key == 26) SimulationToggleRequest = true;
}

// Every worker is stopped, woken and joined before any window is freed and
// before the card library goes: a worker may sit in a card-mutex wait inside
// the library for up to a second, and must not come back into freed code.
void TTq27AppMainForm::CloseDown() {
  if (closedDown_ || !startUpRun_) return;
  closedDown_ = true;
  Timer5Hz.SetEnabled(false);
  SaveAtCloseDown();
  for (TTq27MmiForm* window : CardWindows)
    if (window && !IsFailingThread(window->PollThreadId())) window->StopPollThread();
  for (int card = 0; card < Tq26PMaxCards; ++card) FreeCardWindow(card);
  delete CardBinding;
  CardBinding = nullptr;
  EndErrorLog(false);
}

// --- Card windows -----------------------------------------------------------

OperatorCardWindow* TTq27AppMainForm::CreateCardWindow(int card) {
  TTq27MmiForm* window = CreateForm<TTq27MmiForm>(card).release();
  CardWindows[card] = window;
  window->OnBitsyncSetupNotLoaded = [this](int failed) { BitsyncSetupNotLoaded(failed); };
  window->BuildPanels();
  return window;
}

void TTq27AppMainForm::FreeCardWindow(int card) {
  TTq27MmiForm* window = CardWindows[card];
  if (!window) return;
  CardWindows[card] = nullptr;
  // A worker that failed waits in the terminate handler for this shut-down:
  // its window and thread are left to the process end.
  if (IsFailingThread(window->PollThreadId())) return;
  window->StopPollThread();
  delete window;
}

// The box waits for the message loop, so that the start-up or the Re Load
// that failed ends first and the windows show behind it; a window opening
// sends its set-up twice, and the operator is told once.
void TTq27AppMainForm::BitsyncSetupNotLoaded(int card) {
  if (card < 0 || card >= OperatorMaxCards || noAnswerBoxPending_[card]) return;
  noAnswerBoxPending_[card] = true;
  WriteErrorLog(NoAnswerText(card).c_str(), 1);
  PostMessageA(Handle(), WM_TQ26P_BITSYNC_NO_ANSWER, static_cast<WPARAM>(card), 0);
}

bool TTq27AppMainForm::OnMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
  if (msg != WM_TQ26P_BITSYNC_NO_ANSWER) return false;
  const int card = static_cast<int>(wParam);
  if (card >= 0 && card < OperatorMaxCards) {
    // Owned by the main window, which stays disabled until it is answered.
    if (!ShuttingDown) ShowMessageBox(Handle(), NoAnswerText(card).c_str(), "BITSYNC FAIL", MB_OK | MB_ICONERROR);
    noAnswerBoxPending_[card] = false;
  }
  result = 0;
  return true;
}

// --- Polling and simulation ---------------------------------------------------

void TTq27AppMainForm::Timer5HzTimer(TObject*) {
  if (FirstShow || ShuttingDown) return;
  PollOpenCardWindows([](int card) {
    CardWindows[card]->PollIrig();
    CardWindows[card]->PollBitsync();
  });
  if (ShuttingDown) return;
  if (SimulationToggleRequest) {
    ToggleSimulation();
    SimulationToggleRequest = false;
  }
}

void TTq27AppMainForm::ToggleSimulation() {
  if (!SimulationToggleAllowed || !CardBinding) {
    SpeakerClick();
    return;
  }
  CardBinding->SetSimulate(!CardBinding->Simulate());
  WriteErrorLog(CardBinding->Simulate() ? "Changed program to SIMULATE data" : "Changed program to LIVE data", 0);
  CardBinding->CloseApi();
  CardBinding->OpenApi();
  ReloadCardWindows();
  RefreshCardWindows();
  UpdateCaption();
}
