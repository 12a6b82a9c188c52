#include "Tq27AppMainForm.h"

#include <windows.h>

#include <exception>

#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "LogStart.h"
#include "MessageBoxSeam.h"
#include "PcInfo.h"
#include "SingleInstance.h"
#include "Speaker.h"
#include "Tq26PGlobals.h"
#include "Tq26PSetupFiles.h"
#include "Tq27MmiForm.h"
#include "WindowOnScreen.h"
#include "WindowPositionFile.h"
#include "progtq27unit.h"

TTq27AppMainForm* Tq27AppMainForm = nullptr;

namespace {

TMenuItem* AddItem(TMenu& menu, TMenuItem* parent, const char* name, const char* caption,
                   const TNotifyEvent& click = nullptr) {
  auto* item = new TMenuItem(&menu);
  item->SetName(name);
  item->SetCaption(caption);
  item->OnClick = click;
  (parent ? parent : menu.Items())->Add(item);
  return item;
}

}  // namespace

TTq27AppMainForm::TTq27AppMainForm()
    : TForm(FormSpec()
                .Caption("Tq26P")
                .ClientSize(310, 30)
                .Border(bsToolWindow)
                .KeyPreview()
                .Color(0x663301)),
      OperatorSetupFiles(Tq26PConfigFileName, Tq26PSetupExtension),
      Timer5Hz(200, true) {
  Timer5Hz.OnTimer = [this](TObject* sender) { Timer5HzTimer(sender); };
  File1 = AddItem(MainMenu, nullptr, "File1", "File");
  Save1 = AddItem(MainMenu, File1, "Save1", "Save", [this](TObject* s) { Save1Click(s); });
  SaveAs1 = AddItem(MainMenu, File1, "SaveAs1", "Save As", [this](TObject* s) { SaveAs1Click(s); });
  Recall1 = AddItem(MainMenu, File1, "Recall1", "Recall", [this](TObject* s) { Recall1Click(s); });
  Setup1 = AddItem(MainMenu, nullptr, "Setup1", "Setup");
  const char* names[4] = {"Card1Setup", "Card2Setup", "Card3Setup", "Card4Setup"};
  const char* captions[4] = {"Card 1", "Card 2", "Card 3", "Card 4"};
  for (int card = 0; card < 4; ++card)
    CardSetup[card] = AddItem(MainMenu, Setup1, names[card], captions[card], [this, card](TObject*) {
      ShowCardWindow(card);
    });
  SetMenu(&MainMenu);
  Tq27AppMainForm = this;
}

TTq27AppMainForm::~TTq27AppMainForm() {
  CloseDown();
  Timer5Hz.SetEnabled(false);
  SetMenu(nullptr);
  if (Tq27AppMainForm == this) Tq27AppMainForm = nullptr;
}

int TTq27AppMainForm::CardCount() const { return CardBinding ? CardBinding->CardCount() : 0; }

// A second copy ends at once, before it starts a log or touches a file.
void TTq27AppMainForm::OnCreate() {
  if (IsProgramAlreadyRunning(Tq26InstanceMutexName)) {
    ShowMessageBox(nullptr, "ALREADY HAVE THE PROGRAM RUNNING.  KILL IT FIRST!", "RUN FAIL", MB_OK);
    TerminateProcess(GetCurrentProcess(), 1);
  }
}

void TTq27AppMainForm::OnShow() {
  if (startUpRun_) return;
  startUpRun_ = true;
  StartUp();
}

void TTq27AppMainForm::StartUp() {
  StartErrorLog(false, Tq26PVersion, "Tq26PApp", "\\SYSTEM\\ERLOGS\\", "Tq26PApp");
  std::set_terminate(AbnormalTerminationHandler);
  LogPcInfo();
  ResetTq26PGlobals();
  PanelColour = panelColour_ = 0x663301;
  ValueFontColour = valueFontColour_ = 0xFFFF;
  LabelFontColour = labelFontColour_ = 0xFFFFFF;
  refreshInProgress_ = false;
  ClearSetupEdited();
  ExtendedBandwidthMarker = DoesFileExist("kembravo.atf");
  ResetSetupFilePaths();

  CardBinding = new progtq27class();
  SimulationToggleAllowed = !CardBinding->NoCards();
  if (CardBinding->NoCards())
    WriteErrorLog("Cannot change from simulate mode because there are no TQ27 cards in the machine", 1);
  ShowCardMenuItems();
  ReadSetupFile(ConfigPath());
  ReadPositionFile(PositionFilePath(StartDirectory, Tq26PPositionFileName), MainWindowPlace, CardWindowPlaces);
  PlaceWindowOnScreen(*this, MainWindowPlace.Left, MainWindowPlace.Top);
  UpdateCardWindows();
  RefreshCardWindows();
  ShowCaption();
  FirstShow = false;
}

void TTq27AppMainForm::OnCloseQuery(bool& canClose) {
  RememberWindowPositions();
  CloseDown();
  canClose = true;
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
  ShuttingDown = 1;
  Timer5Hz.SetEnabled(false);
  Sleep(100);
  RememberWindowPositions();
  // At exit a card's "was open" mark is whether its window is open now.
  for (int card = 0; card < Tq26PMaxCards; ++card) {
    const TTq27MmiForm* window = CardWindows[card];
    CardWindowPlaces[card].Visible = window && !window->Closed() && window->Visible();
  }
  WritePositionFile(PositionFilePath(StartDirectory, Tq26PPositionFileName), MainWindowPlace, CardWindowPlaces,
                    true);
  WriteSetupFile(ConfigPath());
  for (int card = 0; card < Tq26PMaxCards; ++card)
    if (CardWindows[card]) CardWindows[card]->StopPollThread();
  for (int card = 0; card < Tq26PMaxCards; ++card) FreeCardWindow(card);
  delete CardBinding;
  CardBinding = nullptr;
  EndErrorLog(false);
}

void TTq27AppMainForm::FreeCardWindow(int card) {
  TTq27MmiForm* window = CardWindows[card];
  if (!window) return;
  CardWindows[card] = nullptr;
  window->StopPollThread();
  delete window;
}

void TTq27AppMainForm::ForEachOpenCardWindow(const std::function<void(int card, TTq27MmiForm& window)>& act) {
  const int count = CardCount();
  for (int card = 0; card < count; ++card) {
    TTq27MmiForm* window = CardWindows[card];
    if (!window) continue;
    if (window->Closed())
      FreeCardWindow(card);
    else
      act(card, *window);
  }
}

void TTq27AppMainForm::Timer5HzTimer(TObject*) {
  if (FirstShow || ShuttingDown) return;
  const int count = CardCount();
  for (int card = 0; card < count; ++card) {
    TTq27MmiForm* window = CardWindows[card];
    if (!window) continue;
    if (window->Closed()) {
      FreeCardWindow(card);
      continue;
    }
    if (ShuttingDown) return;
    window->PollIrig();
    window->PollBitsync();
  }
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
  UpdateCardWindows();
  RefreshCardWindows();
  ShowCaption();
}

void TTq27AppMainForm::ShowCardMenuItems() {
  const int count = CardCount();
  for (int card = 0; card < 4; ++card) CardSetup[card]->SetVisible(card + 1 <= count);
}

void TTq27AppMainForm::ShowCardWindow(int card) {
  if (card < 0 || card >= CardCount() || ShuttingDown) return;
  TTq27MmiForm* window = CardWindows[card];
  if (window && !window->Closed()) {
    window->Show();
    window->BringToFront();
    return;
  }
  FreeCardWindow(card);
  window = CreateForm<TTq27MmiForm>(card).release();
  CardWindows[card] = window;
  window->BuildPanels();
  window->SendIrigSetup();
  window->SendBitsyncSetup();
  window->ApplyColours(panelColour_, valueFontColour_, labelFontColour_);
  PlaceWindowOnScreen(*window, CardWindowPlaces[card].Left, CardWindowPlaces[card].Top);
  window->Show();
  window->BringToFront();
}

void TTq27AppMainForm::UpdateCardWindows() {
  const int count = CardCount();
  for (int card = 0; card < count; ++card) {
    if (CardWindowPlaces[card].Visible && !CardWindows[card]) {
      CardWindows[card] = CreateForm<TTq27MmiForm>(card).release();
      CardWindows[card]->BuildPanels();
    }
  }
  ForEachOpenCardWindow([this](int card, TTq27MmiForm& window) {
    window.SendIrigSetup();
    window.SendBitsyncSetup();
    window.ClearChanged();
    window.UpdateCaption();
    window.ApplyColours(panelColour_, valueFontColour_, labelFontColour_);
    if (CardWindowPlaces[card].Visible) {
      PlaceWindowOnScreen(window, CardWindowPlaces[card].Left, CardWindowPlaces[card].Top);
      window.Show();
    }
  });
}

void TTq27AppMainForm::RefreshCardWindows() {
  if (refreshInProgress_ || ShuttingDown) return;
  refreshInProgress_ = true;
  ForEachOpenCardWindow([this](int, TTq27MmiForm& window) {
    window.ApplyColours(panelColour_, valueFontColour_, labelFontColour_);
  });
  refreshInProgress_ = false;
}

AnsiString TTq27AppMainForm::CaptionText() const {
  AnsiString caption = AnsiString("Tq26P") + "  Ver " + Tq26PVersion;
  if (SetupEdited()) caption = "*" + caption;
  caption += "  " + GetFileBaseName(CurrentSetupFile());
  if (CardBinding && CardBinding->Simulate()) caption += "  SIMULATION";
  return caption;
}

void TTq27AppMainForm::ShowCaption() {
  SetCaption(CaptionText());
  RefreshCardWindows();
}

void TTq27AppMainForm::RememberWindowPositions() {
  MainWindowPlace.Left = Left();
  MainWindowPlace.Top = Top();
  MainWindowPlace.Visible = true;
  for (int card = 0; card < Tq26PMaxCards; ++card) {
    TTq27MmiForm* window = CardWindows[card];
    if (!window) continue;
    CardWindowPlaces[card].Left = window->Left();
    CardWindowPlaces[card].Top = window->Top();
    CardWindowPlaces[card].Visible = window->Visible();
  }
}

void TTq27AppMainForm::Save1Click(TObject*) { SaveSetup(); }
void TTq27AppMainForm::SaveAs1Click(TObject*) { SaveSetupAs(); }
void TTq27AppMainForm::Recall1Click(TObject*) { RecallSetup(); }

void TTq27AppMainForm::ReadCardSections(const AnsiString& path) {
  if (CardBinding) ReadTq26PCardSections(path, *CardBinding);
}

bool TTq27AppMainForm::WriteCardSections(const AnsiString& path) {
  return CardBinding ? WriteTq26PCardSections(path, *CardBinding) : true;
}

void TTq27AppMainForm::AfterSave() {
  ShowCaption();
  ForEachOpenCardWindow([](int, TTq27MmiForm& window) {
    window.ClearChanged();
    window.UpdateCaption();
  });
}

void TTq27AppMainForm::AfterRecall() {
  UpdateCardWindows();
  ShowCaption();
  RefreshCardWindows();
}

void AbnormalTerminationHandler() {
  SpeakerDoubleBuzz();
  WriteErrorLog("Abnormal Program Termination", 5000);
  if (Tq27AppMainForm) Tq27AppMainForm->CloseDown();
  TerminateProcess(GetCurrentProcess(), 3);
}
