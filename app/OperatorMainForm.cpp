/*
 * Implements the main window that both operator programs share, reaching what differs through the
 * function pointers of OperatorProgram and the derived class's overrides. Card windows sit in
 * slots the program holds. ForEachOpenCardWindow and PollOpenCardWindows free a slot whose window
 * the operator closed before acting on the rest. ShuttingDown, which SaveAtCloseDown sets, stops
 * opening, refreshing and polling.
 */
#include "OperatorMainForm.h"

#include "FileHelpers.h"
#include "LogStart.h"
#include "PcInfo.h"
#include "SingleInstance.h"
#include "WindowOnScreen.h"

namespace {

// A null parent puts the item on the menu's top level; click stays empty for the File and Setup
// headers.
TMenuItem* AddItem(TMainMenu& menu, TMenuItem* parent, const char* name, const char* caption,
                   const TNotifyEvent& click = nullptr) {
  auto* item = new TMenuItem(&menu);
  item->SetName(name);
  item->SetCaption(caption);
  item->OnClick = click;
  (parent ? parent : menu.Items())->Add(item);
  return item;
}

}  // namespace

TOperatorMainForm::TOperatorMainForm(const FormSpec& look, const OperatorProgram& program)
    : TForm(look), OperatorSetupFiles(program.configName, program.extension), program_(program) {
  File1 = AddItem(MainMenu, nullptr, "File1", "File");
  Save1 = AddItem(MainMenu, File1, "Save1", "Save", [this](TObject* s) { Save1Click(s); });
  SaveAs1 = AddItem(MainMenu, File1, "SaveAs1", "Save As", [this](TObject* s) { SaveAs1Click(s); });
  Recall1 = AddItem(MainMenu, File1, "Recall1", "Recall", [this](TObject* s) { Recall1Click(s); });
  Setup1 = AddItem(MainMenu, nullptr, "Setup1", "Setup");
  static const char* const names[OperatorMaxCards] = {"Card1Setup", "Card2Setup", "Card3Setup", "Card4Setup"};
  static const char* const captions[OperatorMaxCards] = {"Card 1", "Card 2", "Card 3", "Card 4"};
  // Each lambda captures its card by value, so "Card 3" always opens card index 2.
  for (int card = 0; card < OperatorMaxCards; ++card)
    CardSetup[card] =
        AddItem(MainMenu, Setup1, names[card], captions[card], [this, card](TObject*) { CardSetupClick(card); });
  SetMenu(&MainMenu);
}

// Detaches the menu in the destructor body, which runs before the MainMenu member is destroyed.
TOperatorMainForm::~TOperatorMainForm() { SetMenu(nullptr); }

// A second copy ends at once, before it starts a log or touches a file.
void TOperatorMainForm::OnCreate() {
  EndIfAlreadyRunning(program_.instanceMutexName, program_.runFailBoxOwned ? Handle() : nullptr, 1);
}

// Places are remembered before CloseDown runs, and the close is never refused.
void TOperatorMainForm::OnCloseQuery(bool& canClose) {
  RememberWindowPositions();
  CloseDown();
  canClose = true;
}

void TOperatorMainForm::StartLogAndHandler() {
  StartErrorLog(false, program_.version, program_.logName, "\\SYSTEM\\ERLOGS\\", program_.logName);
  // Install takes the calling thread as the user-interface thread, so this must run on it.
  terminationShutDown_.Install([this] { CloseDown(); });
  LogPcInfo();
}

void TOperatorMainForm::TakeColours(TColor panelColour, TColor valueColour, TColor labelColour) {
  panelColour_ = panelColour;
  valueColour_ = valueColour;
  labelColour_ = labelColour;
}

void TOperatorMainForm::SaveAtCloseDown() {
  // Set first, so WritePositionFile below records the windows open now as the "was open" marks.
  ShuttingDown = 1;
  Sleep(100);  // a poll that is running ends meanwhile
  RememberWindowPositions();
  WritePositionFile();
  WriteSetupFile(ConfigPath());
}

// --- Card windows -------------------------------------------------------------

void TOperatorMainForm::ForEachOpenCardWindow(
    const std::function<void(int card, OperatorCardWindow& window)>& act) {
  for (int card = 0; card < CardCount(); ++card) {
    OperatorCardWindow* window = CardWindow(card);
    if (!window) continue;
    // Slots without a window are skipped; a closed window is freed and act is not called for it.
    if (window->IsClosed())
      FreeCardWindow(card);
    else
      act(card, *window);
  }
}

void TOperatorMainForm::PollOpenCardWindows(const std::function<void(int card)>& poll) {
  for (int card = 0; card < CardCount(); ++card) {
    OperatorCardWindow* window = CardWindow(card);
    if (!window) continue;
    if (window->IsClosed()) {
      FreeCardWindow(card);
      continue;
    }
    // Checked after this card's closed-window cleanup and before each poll, so a shut-down begun
    // during the walk stops it before the next poll.
    if (ShuttingDown) return;
    poll(card);
  }
}

void TOperatorMainForm::CardSetupClick(int card) { OpenCardWindow(card); }

void TOperatorMainForm::PlaceCardWindow(int card, OperatorCardWindow& window) {
  TForm& form = window.Window();
  PlaceWindowOnScreen(form, CardPlace(card).Left, CardPlace(card).Top);
}

void TOperatorMainForm::OpenCardWindow(int card) {
  // Out-of-range cards are ignored, as is any request once shutting down.
  if (card < 0 || card >= CardCount() || ShuttingDown) return;
  OperatorCardWindow* window = CardWindow(card);
  if (window && !window->IsClosed()) {
    window->Window().Show();
    window->Window().BringToFront();
    return;
  }
  // A window the operator closed is freed before its replacement is made, so the slot holds only
  // the new one.
  if (window) FreeCardWindow(card);
  window = CreateCardWindow(card);
  window->SendSetups();
  window->ApplyColours(panelColour_, valueColour_, labelColour_);
  PlaceCardWindow(card, *window);
  window->Window().Show();
  window->Window().BringToFront();
}

void TOperatorMainForm::ShowCardMenus() {
  // All four items are visited, so with a card count of 2, "Card 3" and "Card 4" are hidden.
  for (int card = 0; card < OperatorMaxCards; ++card) CardSetup[card]->SetVisible(card < CardCount());
}

void TOperatorMainForm::ReloadCardWindows() {
  for (int card = 0; card < CardCount(); ++card) {
    // Windows remembered as open are created first, so the walk below sends their set-ups too.
    if (CardPlace(card).Visible && !CardWindow(card)) CreateCardWindow(card);
  }
  ForEachOpenCardWindow([this](int card, OperatorCardWindow& window) {
    window.SendSetups();
    window.ShowSentSetups();
    window.ClearEditedMark();
    window.UpdateCaption();
    window.ApplyColours(panelColour_, valueColour_, labelColour_);
    // Only windows remembered as open are placed and shown; the others keep their place and
    // visibility.
    if (CardPlace(card).Visible) {
      PlaceCardWindow(card, window);
      window.Window().Show();
    }
  });
}

void TOperatorMainForm::RefreshCardWindows() {
  if (refreshing_ || ShuttingDown) return;
  // The flag turns a nested call during the walk into a no-op.
  refreshing_ = true;
  ForEachOpenCardWindow(
      [this](int, OperatorCardWindow& window) { window.ApplyColours(panelColour_, valueColour_, labelColour_); });
  refreshing_ = false;
}

// --- Caption and places -------------------------------------------------------

AnsiString TOperatorMainForm::CaptionText() const {
  AnsiString caption = AnsiString(program_.captionName) + "  Ver " + program_.version;
  if (SetupEdited()) caption = "*" + caption;
  caption += "  " + GetFileBaseName(CurrentSetupFile());
  if (program_.simulating()) caption += "  SIMULATION";
  return caption;
}

void TOperatorMainForm::UpdateCaption() {
  SetCaption(CaptionText());
  RefreshCardWindows();
}

void TOperatorMainForm::RememberWindowPositions() {
  // The main window is always marked visible; all four card slots are walked, and a slot without a
  // window keeps its previous place.
  program_.mainPlace->Left = Left();
  program_.mainPlace->Top = Top();
  program_.mainPlace->Visible = true;
  for (int card = 0; card < OperatorMaxCards; ++card) {
    OperatorCardWindow* window = CardWindow(card);
    if (!window) continue;
    CardPlace(card).Left = window->Window().Left();
    CardPlace(card).Top = window->Window().Top();
    CardPlace(card).Visible = window->Window().Visible() && !window->IsClosed();
  }
}

void TOperatorMainForm::ReadPositionFile() {
  ::ReadPositionFile(PositionFilePath(StartDirectory, program_.positionFileName), *program_.mainPlace,
                     *program_.cardPlaces);
}

void TOperatorMainForm::WritePositionFile() {
  if (ShuttingDown) {
    // At exit a card's "was open" mark is whether its window is open now.
    for (int card = 0; card < OperatorMaxCards; ++card) {
      OperatorCardWindow* window = CardWindow(card);
      CardPlace(card).Visible = window && window->Window().Visible() && !window->IsClosed();
    }
  }
  ::WritePositionFile(PositionFilePath(StartDirectory, program_.positionFileName), *program_.mainPlace,
                      *program_.cardPlaces,
                      ShuttingDown != 0);
}

// --- File menu ----------------------------------------------------------------

void TOperatorMainForm::Save1Click(TObject*) { SaveSetup(); }
void TOperatorMainForm::SaveAs1Click(TObject*) { SaveSetupAs(); }
void TOperatorMainForm::Recall1Click(TObject*) { RecallSetup(); }

void TOperatorMainForm::AfterSave() {
  // The caption is set first; the card windows' edited marks are cleared after it.
  UpdateCaption();
  ForEachOpenCardWindow([](int, OperatorCardWindow& window) {
    window.ClearEditedMark();
    window.UpdateCaption();
  });
}

// UpdateCaption refreshes the card windows too.
void TOperatorMainForm::AfterRecall() {
  // Reloading first means UpdateCaption sees the recalled set-ups and the reloaded windows.
  ReloadCardWindows();
  UpdateCaption();
}
