/*
 * Runs one card's window. The constructor builds a page control with four tabs and their host
 * panels. OnCreate then marks the window as building, and BuildPanels creates the five panels
 * (IRIG, two set-up, two link-analysis), wires their edit and reload callbacks and ends the
 * building state. A panel's Re Load goes through PanelRequest as a message to this window.
 * OnMessage turns it into LinkAnalysisReload or IrigReload, which send the set-ups, clear the "Not
 * Loaded" and "*" marks and click. The poll scheduler calls PollIrig and RefreshPanels. Closing
 * saves the place, clears this card's link-analysis flags and frees the panels.
 */
#include "Tq31MmiForm.h"

#include <windows.h>

#include "BitsyncLaMmiForm.h"
#include "IrigPanelLogic.h"
#include "IrigReaderMmiForm.h"
#include "LogStart.h"
#include "PanelBinding.h"
#include "Speaker.h"
#include "Tq31Globals.h"
#include "Tq31SetupMmiForm.h"
#include "ProgTq31Class.h"

namespace {
constexpr int kClientWidth = 432;
constexpr int kClientHeight = 606;
// This is the height of channel 0's set-up panel. A single-channel window is shrunk to this panel
// plus 50.
constexpr int kSetupPanelHeight = 290;
}  // namespace

TTq31MmiForm::TTq31MmiForm(int card, bool singleChannel)
    : TForm(FormSpec().ClientSize(kClientWidth, kClientHeight).Border(bsToolWindow).SystemMenuOnly()),
      card_(card),
      singleChannel_(singleChannel) {
  // PanelBitsync1 is aligned to the top with a fixed height, and PanelBitsync2 fills the rest of
  // the Setup page below it.
  PageControl1 = new TPageControl(this, ControlSpec().Bounds(0, 0, kClientWidth, kClientHeight).Name("PageControl1").Align(alTop));
  TabSheetSetup = new TTabSheet(PageControl1, "Setup");
  TabSheetAnalysis1 = new TTabSheet(PageControl1, "Link Analysis 1");
  TabSheetAnalysis2 = new TTabSheet(PageControl1, "Link Analysis 2");
  TabSheetIrig = new TTabSheet(PageControl1, "Irig");
  PanelBitsync1 = new TPanel(TabSheetSetup,
                             ControlSpec().Bounds(0, 0, kClientWidth, kSetupPanelHeight).Name("PanelBitsync1").Align(alTop),
                             bvNone);
  PanelBitsync2 = new TPanel(TabSheetSetup, ControlSpec().Name("PanelBitsync2").Align(alClient), bvNone);
  PanelAnalysis1 = new TPanel(TabSheetAnalysis1, ControlSpec().Name("PanelAnalysis1").Align(alClient), bvNone);
  PanelAnalysis2 = new TPanel(TabSheetAnalysis2, ControlSpec().Name("PanelAnalysis2").Align(alClient), bvNone);
  PanelIrig = new TPanel(TabSheetIrig, ControlSpec().Name("PanelIrig").Align(alClient), bvNone);
  // Every tab change rewrites this card's LinkAnalysisVisible flags, which decide which channel's
  // BERT status the scheduler reads.
  PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
}

TTq31MmiForm::~TTq31MmiForm() { FreePanels(); }

// building_ stays true until BuildPanels ends, so RefreshPanels does nothing while the panels are
// missing. The colours given start as the current globals.
void TTq31MmiForm::OnCreate() {
  closedMark_ = false;
  building_ = true;
  PageControl1->SetActivePage(TabSheetSetup);
  panelColour_ = PanelColour;
  valueColour_ = ValueFontColour;
  labelColour_ = LabelFontColour;
}

void TTq31MmiForm::BuildPanels() {
  // All five panels share one edited handler.
  TNotifyEvent edited = [this](TObject*) { PanelEdited(); };
  irigPanel_ = CreateForm<TIrigReaderMmiForm>(PanelIrig, card_, CardIrigTrack(card_), CardIrigSetup(card_));
  irigPanel_->OnEdited = edited;
  // The reload is not done here. It is sent to this window as a message and handled in OnMessage.
  irigPanel_->OnReload = [this](TObject*) { return PanelRequest(WM_TQ31_IRIG_RELOAD, 0); };
  irigPanel_->Show();
  TPanel* setupHosts[2] = {PanelBitsync1, PanelBitsync2};
  for (int channel = 0; channel < 2; ++channel) {
    setupPanels_[channel] = CreateForm<TTq31SetupMMIForm>(channel, card_, setupHosts[channel]);
    setupPanels_[channel]->OnEdited = edited;
    setupPanels_[channel]->OnReloaded = [this](TObject*) { PanelReloaded(); };
    setupPanels_[channel]->Show();
  }
  TPanel* analysisHosts[2] = {PanelAnalysis1, PanelAnalysis2};
  for (int channel = 0; channel < 2; ++channel) {
    linkAnalysisPanels_[channel] = CreateForm<TBitsyncLaMmiForm>(channel, card_, analysisHosts[channel]);
    linkAnalysisPanels_[channel]->OnEdited = edited;
    // channel is captured by value, so each link-analysis page asks with its own channel as the
    // message's second parameter.
    linkAnalysisPanels_[channel]->OnReload = [this, channel](TObject*) {
      return PanelRequest(WM_TQ31_LINK_ANALYSIS_RELOAD, channel);
    };
    linkAnalysisPanels_[channel]->Show();
  }
  ApplyColours(PanelColour, ValueFontColour, LabelFontColour);
  // A freshly built window starts without the "*".
  editedMark_ = false;
  // With the Setup page active, this hides both analysis panels and sets both of this card's
  // LinkAnalysisVisible flags to false.
  PageControl1Change(this);
  UpdateCaption();
  // A single-channel card loses the second analysis tab and the channel 1 set-up panel, and the
  // window shrinks to channel 0's panel plus 50.
  if (singleChannel_) {
    TabSheetAnalysis2->SetTabVisible(false);
    SetHeight(PanelBitsync1->Top() + PanelBitsync1->Height() + 50);
    TabSheetSetup->SetHeight(PanelBitsync1->Height());
    PanelBitsync2->Hide();
  }
  building_ = false;
}

bool TTq31MmiForm::SendIrigSetup() {
  IrigSetupRecord* setup = CardIrigSetup(card_);
  // Fails without a binding or without a record for this card.
  bool loaded = CardBinding && setup && CardBinding->LoadIrigSetup(card_, setup);
  if (loaded) {
    SpeakerClick();
    // The pause keeps the two clicks apart.
    Sleep(10);
    SpeakerClick();
  } else {
    SpeakerDoubleBuzz();
  }
  return loaded;
}

bool TTq31MmiForm::SendBitsyncSetups() {
  bool sent = setupPanels_[0] && setupPanels_[0]->SendChannelSetup();
  // Channel 1 is sent even when channel 0 failed, because its call comes before the "&& sent". For
  // example, channel 0 fails and channel 1 is taken, and the result is false.
  if (!singleChannel_) sent = (setupPanels_[1] && setupPanels_[1]->SendChannelSetup()) && sent;
  return sent;
}

void TTq31MmiForm::ShowSentSetups(bool irigLoaded) {
  if (irigPanel_) {
    // IRIG's "Not Loaded" goes only when the load succeeded. The page is redrawn either way.
    if (irigLoaded) irigPanel_->ClearNotLoaded();
    irigPanel_->ShowSetup();
  }
  for (int channel = 0; channel < 2; ++channel) {
    TTq31SetupMMIForm* setupPanel = setupPanels_[channel].get();
    if (setupPanel) setupPanel->RefreshPanel();
    // The link-analysis fields went to the card with the channel's set-up.
    if (TBitsyncLaMmiForm* panel = linkAnalysisPanels_[channel].get()) {
      if (setupPanel && !setupPanel->NotLoaded()) panel->ClearNotLoaded();
      panel->RefreshPanel();
    }
  }
}

// Stores the colours given, so the accessors report them, then paints the window and every panel
// that exists.
void TTq31MmiForm::ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour) {
  panelColour_ = panelColour;
  valueColour_ = valueColour;
  labelColour_ = labelColour;
  SetColor(panelColour);
  PanelIrig->SetFontColor(labelColour);
  for (int channel = 0; channel < 2; ++channel) {
    if (TBitsyncLaMmiForm* panel = linkAnalysisPanels_[channel].get()) {
      panel->SetColor(panelColour);
      panel->SetFontColor(labelColour);
      panel->ApplyColours(panelColour, valueColour, labelColour);
    }
    if (TTq31SetupMMIForm* panel = setupPanels_[channel].get()) {
      panel->SetColor(panelColour);
      panel->SetFontColor(labelColour);
      panel->ApplyColours();
    }
  }
  if (irigPanel_) {
    irigPanel_->Panel1->SetColor(panelColour);
    irigPanel_->Panel1->SetFontColor(labelColour);
    irigPanel_->ApplyColours();
  }
}

void TTq31MmiForm::UpdateCaption() {
  // For example, card_ 0, edited and simulated gives "*TQ31 Card 1 SIMULATED".
  AnsiString caption = "TQ31 Card " + AnsiString(card_ + 1);
  if (editedMark_) caption = "*" + caption;
  if (CardsSimulated()) caption = caption + " SIMULATED";
  SetCaption(caption);
}

void TTq31MmiForm::PanelEdited() {
  editedMark_ = true;
  UpdateCaption();
  // OnEdited runs after the caption changes, and only when it is set.
  if (OnEdited) OnEdited(this);
}

void TTq31MmiForm::PanelReloaded() {
  ClearEditedMarkWhenAllLoaded();
  UpdateCaption();
}

// A panel's Re Load speaks for its own set-up only: while another panel
// still shows "Not Loaded", the card lacks that change and "*" stays.
void TTq31MmiForm::ClearEditedMarkWhenAllLoaded() {
  if (!AnyPanelNotLoaded()) editedMark_ = false;
}

// Channel 1's panels of a single-channel card are hidden and never sent, so
// they cannot hold the mark.
bool TTq31MmiForm::AnyPanelNotLoaded() const {
  if (irigPanel_ && irigPanel_->NotLoaded()) return true;
  const int channels = singleChannel_ ? 1 : 2;
  for (int channel = 0; channel < channels; ++channel) {
    if (setupPanels_[channel] && setupPanels_[channel]->NotLoaded()) return true;
    if (linkAnalysisPanels_[channel] && linkAnalysisPanels_[channel]->NotLoaded()) return true;
  }
  return false;
}

void TTq31MmiForm::PollIrig() {
  if (ShuttingDown) return;
  double seconds = 0;
  // Whether the time was read goes to IrigTimeForPoll along with the seconds, and that function
  // decides what is shown.
  bool timeRead = CardBinding && CardBinding->GetIrigNowtime(card_, &seconds);
  seconds = IrigTimeForPoll(timeRead, seconds);
  bool simulated = CardsSimulated();
  int status = 0;
  // In simulation the card's status is never asked for. IrigStatusForPoll is told it is simulated.
  bool statusRead = !simulated && CardBinding && CardBinding->GetIrigStatus(card_, &status);
  IrigSetupRecord* setup = CardIrigSetup(card_);
  IrigSetupRecord none = {};
  // When the card has no IRIG record, a value-initialised one is passed.
  status = IrigStatusForPoll(simulated, setup ? *setup : none, statusRead, status);
  if (irigPanel_) irigPanel_->ShowIrigStatus(status, seconds);
}

void TTq31MmiForm::RefreshPanels() {
  // building_ also guards against this refresh re-entering itself, and against running while
  // BuildPanels is in progress.
  if (ShuttingDown || building_) return;
  building_ = true;
  if (setupPanels_[0]) setupPanels_[0]->RefreshPanel();
  if (!singleChannel_ && setupPanels_[1]) setupPanels_[1]->RefreshPanel();
  TTabSheet* active = PageControl1->ActivePage();
  // Only the link-analysis panel on the shown page is redrawn.
  if (active == TabSheetAnalysis1 && linkAnalysisPanels_[0]) linkAnalysisPanels_[0]->RefreshPanel();
  if (active == TabSheetAnalysis2 && linkAnalysisPanels_[1]) linkAnalysisPanels_[1]->RefreshPanel();
  building_ = false;
}

void TTq31MmiForm::PageControl1Change(TObject*) {
  TTabSheet* active = PageControl1->ActivePage();
  bool first = active == TabSheetAnalysis1;
  bool second = active == TabSheetAnalysis2;
  PanelAnalysis1->SetVisible(first);
  PanelAnalysis2->SetVisible(second);
  // The bounds check keeps a card number outside 0 to 3 from indexing the four-card globals.
  if (card_ >= 0 && card_ < 4) {
    LinkAnalysisVisible[card_][0] = first;
    LinkAnalysisVisible[card_][1] = second;
  }
}

void TTq31MmiForm::OnCloseQuery(bool& canClose) {
  if (card_ >= 0 && card_ < 4) {
    // The place is kept for the next window of this card.
    CardWindowPlaces[card_].Left = Left();
    CardWindowPlaces[card_].Top = Top();
    // With both flags false, the scheduler stops reading this card's BERT status.
    LinkAnalysisVisible[card_][0] = false;
    LinkAnalysisVisible[card_][1] = false;
  }
  // The panels go now. The window itself stays until the main window sees MarkedClosed and frees
  // it.
  FreePanels();
  closedMark_ = true;
  canClose = true;
}

void TTq31MmiForm::FreePanels() {
  // Resetting an empty pointer does nothing, so the destructor's second call after OnCloseQuery is
  // harmless.
  irigPanel_.reset();
  for (int channel = 0; channel < 2; ++channel) {
    linkAnalysisPanels_[channel].reset();
    setupPanels_[channel].reset();
  }
}

// A panel's request reaches the window as the panel's message (card, second
// parameter), sent and answered at once.
bool TTq31MmiForm::PanelRequest(UINT msg, LPARAM second) {
  // With no handle the request fails. Otherwise SendMessageA waits for OnMessage, and a nonzero
  // answer means the card took the set-up.
  HWND window = Handle();
  return window && SendMessageA(window, msg, static_cast<WPARAM>(card_), second) != 0;
}

// Returns true only for the two reload messages and sets the result to 1 on success. Every other
// message is left to the default handling.
bool TTq31MmiForm::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_TQ31_LINK_ANALYSIS_RELOAD) {
    result = LinkAnalysisReload(static_cast<int>(lParam)) ? 1 : 0;
    return true;
  }
  if (msg == WM_TQ31_IRIG_RELOAD) {
    result = IrigReload() ? 1 : 0;
    return true;
  }
  return false;
}

// A channel whose set-up did not reach the card keeps its marks; the set-up
// panel has buzzed.
bool TTq31MmiForm::LinkAnalysisReload(int channel) {
  // Both channels' set-ups are sent, whichever page asked, but only the asking channel's two
  // panels lose "Not Loaded".
  bool sent = SendBitsyncSetups();
  if (sent) {
    // The channel comes from the message parameter, so it is checked before it indexes the panel
    // arrays.
    if (channel == 0 || channel == 1) {
      if (linkAnalysisPanels_[channel]) linkAnalysisPanels_[channel]->ClearNotLoaded();
      if (setupPanels_[channel]) setupPanels_[channel]->ClearNotLoaded();
    }
    ClearEditedMarkWhenAllLoaded();
  }
  UpdateCaption();
  // This single click follows whatever the set-up panels did while sending.
  if (sent) SpeakerClick();
  return sent;
}

bool TTq31MmiForm::IrigReload() {
  // SendIrigSetup has already clicked twice or buzzed, so a success gives a third click below.
  bool loaded = SendIrigSetup();
  if (loaded) ClearEditedMarkWhenAllLoaded();
  UpdateCaption();
  if (loaded) SpeakerClick();
  return loaded;
}
