/*
 * Builds one TQ27 card's window. It has a status strip with the IRIG time and bit-sync state, and
 * tabs holding the set-up panels and the link-analysis panel, all working on the card's slot in
 * CardBinding. The main window's timer calls PollIrig and PollBitsync. PollBitsync starts a worker
 * on first use and then either wakes it or reads the status here. The worker's PollLinkAnalysis
 * fills a private record and hands a copy over with a posted message, so the slot's values and the
 * panels change only on the user-interface thread. Panel edits arrive as sent messages that mark
 * the window changed.
 */
#include "Tq27MmiForm.h"

#include <utility>

#include "BitsyncLaMmiForm.h"
#include "BitsyncMmiForm.h"
#include "Conversions.h"
#include "IrigReaderMmiForm.h"
#include "LogStart.h"
#include "Speaker.h"
#include "TimeOfYear.h"
#include "Tq26PGlobals.h"
#include "Tq27CardWindowLogic.h"
#include "Tq27LinkAnalysisPoll.h"
#include "Tq27PollCycle.h"
#include "Tq27SetupTables.h"
#include "progtq27unit.h"

namespace {
// Posted by the worker after a pass: the user-interface thread refreshes
// the link-analysis panel.
constexpr UINT WM_TQ27_LINKANALYSIS_READ = WM_APP + 0x127;

// Heights in pixels of the status strip and the bit-sync set-up panel; the IRIG panel fills the
// rest of the Setup page.
constexpr int kStatusHeight = 38, kBitsyncPanelHeight = 170;
}  // namespace

// Only lays out the controls. The panels on the tabs are made later by BuildPanels, which needs
// CardBinding.
TTq27MmiForm::TTq27MmiForm(int card)
    : TForm(FormSpec()
                .Caption(CardWindowCaption(card, false, false))
                .Border(bsToolWindow)
                .SystemMenuOnly()
                .ClientSize(227, 457)
                .Color(PanelColour)),
      windowColour_(PanelColour),
      valueFontColour_(ValueFontColour),
      labelFontColour_(LabelFontColour),
      card_(card) {
  SetName("Tq27MmiForm");
  PanelStatus = new TPanel(this, ControlSpec()
                                     .Name("PanelStatus")
                                     .Align(alTop)
                                     .Bounds(0, 0, 0, kStatusHeight)
                                     .Hint("Irig Time and Bitsync Lock Status")
                                     .Font(clWhite));
  Label1 = new TLabel(PanelStatus, ControlSpec().Bounds(6, 3, 0, 0).Name("Label1").Caption("Time"));
  // The placeholder text is replaced by the first PollIrig.
  LabelIrig = new TLabel(PanelStatus, ControlSpec().Bounds(46, 3, 102, 15).Name("LabelIrig").Caption("LabelIrig"));
  Label2 = new TLabel(PanelStatus, ControlSpec().Bounds(6, 20, 0, 0).Name("Label2").Caption("Bit Sync"));
  ShapeBitsyncStatus = new TShape(
      PanelStatus, ControlSpec().Bounds(52, 21, 25, 12).Name("ShapeBitsyncStatus").Color(BitsyncStatusColour(0)));
  LabelBitsyncStatus =
      new TLabel(PanelStatus, ControlSpec().Bounds(82, 20, 84, 15).Name("LabelBitsyncStatus").Caption("NOCLK_NOSIG"));
  // UpdateCaption shows this while changed_ is set, that is, while edits have not yet been sent to
  // the card.
  LabelNotLoaded = new TLabel(PanelStatus, ControlSpec()
                                               .Bounds(152, 2, 70, 15)
                                               .Name("LabelNotLoaded")
                                               .Caption("Not Loaded")
                                               .Color(clMaroon)
                                               .Font(clWhite)
                                               .Hidden());
  PanelBitsyncReload = new TPanel(PanelStatus, ControlSpec()
                                                   .Bounds(168, 18, 54, 18)
                                                   .Name("PanelBitsyncReload")
                                                   .Caption("Re Load")
                                                   .Hint("Reload entire TQ27 setup"));
  PanelBitsyncReload->OnClick = [this](TObject* s) { PanelBitsyncReloadClick(s); };

  PageControl1 = new TPageControl(this, ControlSpec().Name("PageControl1").Align(alClient));
  TabSheetSetup = new TTabSheet(PageControl1, "Setup");
  TabSheetSetup->SetName("TabSheetSetup");
  TabSheetAnalysis = new TTabSheet(PageControl1, "Link Analysis");
  TabSheetAnalysis->SetName("TabSheetAnalysis");
  PanelBitsync = new TPanel(TabSheetSetup,
                            ControlSpec().Name("PanelBitsync").Align(alTop).Bounds(0, 0, 0, kBitsyncPanelHeight), bvNone);
  PanelIrig = new TPanel(TabSheetSetup, ControlSpec().Name("PanelIrig").Align(alClient), bvNone);
  PanelAnalysis = new TPanel(TabSheetAnalysis, ControlSpec().Name("PanelAnalysis").Align(alClient), bvNone);
  PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
  Realign();
}

TTq27MmiForm::~TTq27MmiForm() {
  // The worker is joined before the handed-over copy and the panels are freed, so it cannot write
  // into either after they go.
  StopPollThread();
  // A copy whose message was never served (the window closed first).
  delete handedOver_.exchange(nullptr);
  FreePanels();
}

// Resets the state kept per show. statusPollBusy_ stays true until BuildPanels ends, which keeps
// PollBitsyncStatus from reading the card in between.
void TTq27MmiForm::OnCreate() {
  closed_ = false;
  statusPollBusy_ = true;
  status_ = 0;
  if (CardBinding) {
    CardBinding->lastBitsyncStatus[card_] = 0;
    Tq27LinkAnalysisRecord& values = CardBinding->Slot(card_).LinkAnalysis;
    // The current bytes are passed in and are overwritten only on success, so a failed read keeps
    // the defaults.
    uint8_t options[2] = {values.Option20Mbit, values.OptionBert};
    if (CardBinding->GetBitsyncOptions(card_, options)) {
      values.Option20Mbit = options[0];
      values.OptionBert = options[1];
    }
  }
  // Opens on the Setup page; with linkAnalysisShown_ false, PollLinkAnalysis does nothing until
  // the other tab is chosen.
  PageControl1->SetActivePage(TabSheetSetup);
  linkAnalysisShown_ = false;
  // Takes the program-wide colours again, since they may have changed after the constructor read
  // them.
  windowColour_ = PanelColour;
  valueFontColour_ = ValueFontColour;
  labelFontColour_ = LabelFontColour;
}

void TTq27MmiForm::BuildPanels() {
  // Runs once per window: a second call, or a call before CardBinding exists, does nothing.
  if (!CardBinding || irigPanel_) return;
  Tq27CardSlot& slot = CardBinding->Slot(card_);
  // The panels get pointers into the card's slot, not copies, so their edits land straight in the
  // set-ups the card is sent.
  irigPanel_ = CreateForm<TIrigReaderMmiForm>(PanelIrig, card_, &slot.IrigTrack, &slot.IrigSetup);
  linkAnalysisPanel_ = CreateForm<TBitsyncLaMmiForm>(PanelAnalysis, card_, &slot.LinkAnalysis, &slot.Setup);
  bitsyncPanel_ =
      CreateForm<TBitsyncMmiForm>(PanelBitsync, card_, &slot.Setup, &slot.QuickReactMode, slot.ExtendedInputs);
  // Each panel's edits reach the window as that panel's message.
  const std::pair<TCardPanel*, UINT> panels[] = {{irigPanel_.get(), WM_TQ27_IRIG_EDITED},
                                                 {linkAnalysisPanel_.get(), WM_TQ27_LINKANALYSIS_EDITED},
                                                 {bitsyncPanel_.get(), WM_TQ27_BITSYNC_EDITED}};
  for (const auto& [panel, message] : panels) {
    // SendMessageA from this thread runs the handler before it returns, so MarkChanged has run
    // when OnEdited comes back; an edit made before the window has a handle is dropped.
    panel->OnEdited = [this, message = message](TObject*) {
      if (HWND window = Handle()) SendMessageA(window, message, 0, 0);
    };
    panel->Show();
  }
  ApplyColours(windowColour_, valueFontColour_, labelFontColour_);
  changed_ = false;
  // With the Setup page active, this clears the BER modes and sends both set-ups to the card.
  PageControl1Change(PageControl1);
  UpdateCaption();
  // Only from here on may PollBitsyncStatus read the card.
  statusPollBusy_ = false;
  building_ = false;
}

void TTq27MmiForm::ApplyColours(TColor windowColour, TColor valueFontColour, TColor labelFontColour) {
  windowColour_ = windowColour;
  valueFontColour_ = valueFontColour;
  labelFontColour_ = labelFontColour;
  SetColor(windowColour);
  PanelStatus->SetFontColor(labelFontColour);
  // Before BuildPanels only the window and the status strip take the colours; the stored colours
  // reach the panels when BuildPanels calls this again.
  if (!irigPanel_ || !linkAnalysisPanel_ || !bitsyncPanel_) return;
  for (TForm* panel : {static_cast<TForm*>(linkAnalysisPanel_.get()), static_cast<TForm*>(bitsyncPanel_.get())}) {
    panel->SetColor(windowColour);
    panel->SetFontColor(labelFontColour);
  }
  // The IRIG panel is coloured through its Panel1, whereas the other two panels are coloured on
  // the form itself.
  irigPanel_->Panel1->SetColor(windowColour);
  irigPanel_->SetFontColor(labelFontColour);
  bitsyncPanel_->ApplyColours(windowColour, valueFontColour, labelFontColour);
  irigPanel_->ApplyColours(windowColour, valueFontColour, labelFontColour);
  linkAnalysisPanel_->ApplyColours(windowColour, valueFontColour, labelFontColour);
}

void TTq27MmiForm::UpdateCaption() {
  SetCaption(CardWindowCaption(card_, changed_, CardBinding && CardBinding->Simulate()));
  LabelNotLoaded->SetVisible(changed_);
}

// Each edit clicks the speaker and shows "Not Loaded" until ReloadSetups clears changed_.
void TTq27MmiForm::MarkChanged() {
  changed_ = true;
  UpdateCaption();
  SpeakerClick();
}

bool TTq27MmiForm::OnMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) {
  switch (msg) {
    case WM_TQ27_LINKANALYSIS_EDITED:
    case WM_TQ27_BITSYNC_EDITED:
    case WM_TQ27_IRIG_EDITED:
      MarkChanged();
      result = 0;
      return true;
    case WM_TQ27_LINKANALYSIS_READ:
      // The copy is taken even while shutting down, so that it is freed; only the panel refresh is
      // skipped.
      TakeHandedOverValues();
      if (!ShuttingDown) RefreshLinkAnalysisPanel();
      result = 0;
      return true;
  }
  return false;
}

void TTq27MmiForm::PanelBitsyncReloadClick(TObject*) { ReloadSetups(SetupSend::OperatorAction); }

// The IRIG set-up goes first, then the bit-sync set-up with the quick-react byte. changed_ is
// cleared even when the card refuses; that failure is reported through OnBitsyncSetupNotLoaded
// instead.
void TTq27MmiForm::ReloadSetups(SetupSend why) {
  SendIrigSetup();
  SendBitsyncSetup(why);
  changed_ = false;
  UpdateCaption();
}

void TTq27MmiForm::SendIrigSetup() {
  if (!CardBinding) return;
  CardBinding->LoadIrigSetup(card_, &CardBinding->Slot(card_).IrigSetup);
  SpeakerClick();
  // Two speaker clicks 10 ms apart mark each set-up sent.
  Sleep(10);
  SpeakerClick();
}

void TTq27MmiForm::SendBitsyncSetup(SetupSend why) {
  if (!CardBinding) return;
  Tq27CardSlot& slot = CardBinding->Slot(card_);
  // The card gets a copy, so the worker never sees the sent encoding.
  Tq27BitsyncSetup sent = slot.Setup;
  // With the marker set, a stored 0 is changed to 1 in the slot and goes to the card as 0, and a
  // stored 4 goes as 3; without the marker, the stored value goes unchanged.
  sent.LoopBandwidth = LoopBandwidthToSend(slot.Setup.LoopBandwidth, ExtendedBandwidthMarker);
  // Counts as success unless LoadBitsyncSetup writes another code.
  int32_t result = TQ27ER_NONE;
  CardBinding->LoadBitsyncSetup(card_, &sent, &result);
  CardBinding->SetBitsyncQuickReactMode(card_, slot.QuickReactMode);
  SpeakerClick();
  Sleep(10);
  SpeakerClick();
  if (result == TQ27ER_NONE) notLoadedTold_ = false;
  // Error codes other than TQ27ER_BITSYNCSETUP leave notLoadedTold_ as it was and are not reported
  // here.
  if (result != TQ27ER_BITSYNCSETUP) return;
  // Every return to the Setup page sends the set-ups (it switches BERT off).
  // A card that no longer answers is told when it stops taking them and at
  // the operator's own set-up actions, not at every page change.
  if (why == SetupSend::PageReturn && notLoadedTold_) return;
  notLoadedTold_ = true;
  if (OnBitsyncSetupNotLoaded) OnBitsyncSetupNotLoaded(card_);
}

void TTq27MmiForm::ShowSentSetups() {
  // Redraws each built panel from the slot, then the link-analysis values and lamps.
  if (bitsyncPanel_) bitsyncPanel_->ShowSetup();
  if (irigPanel_) irigPanel_->ShowSetup();
  if (linkAnalysisPanel_) linkAnalysisPanel_->ShowSetup();
  RefreshLinkAnalysisPanel();
}

void TTq27MmiForm::PageControl1Change(TObject*) {
  bool setupShown = PageControl1->ActivePage() == TabSheetSetup;
  PanelAnalysis->SetVisible(!setupShown);
  linkAnalysisShown_ = !setupShown;
  if (setupShown) {
    if (CardBinding) {
      Tq27BitsyncSetup& setup = CardBinding->Slot(card_).Setup;
      // Leaving Link Analysis turns BER testing and known-error mode off in the slot before the
      // resend, so the card is sent both as off.
      setup.BerTestingEnabled = 0;
      setup.KnownErrorMode = 0;
    }
    ReloadSetups(SetupSend::PageReturn);
  } else if (linkAnalysisPanel_) {
    linkAnalysisPanel_->ShowSetup();
  }
}

void TTq27MmiForm::OnCloseQuery(bool& canClose) {
  // The position is kept for the position file. closed_, set below, then keeps PollBitsync from
  // starting a new worker after this one is joined.
  CardWindowPlaces[card_].Left = Left();
  CardWindowPlaces[card_].Top = Top();
  StopPollThread();
  FreePanels();
  closed_ = true;
  canClose = true;
}

void TTq27MmiForm::FreePanels() {
  // Empty pointers make a second call do nothing, which matters because OnCloseQuery and then the
  // destructor both call this.
  irigPanel_.reset();
  linkAnalysisPanel_.reset();
  bitsyncPanel_.reset();
}

void TTq27MmiForm::PollIrig() {
  if (ShuttingDown || !CardBinding) return;
  // A failed read leaves the value shown last.
  double seconds = lastIrigTime_;
  // A time that is not finite becomes 0 rather than reaching the time text.
  if (CardBinding->GetIrigNowtime(card_, seconds)) lastIrigTime_ = IsFiniteDouble(seconds) ? seconds : 0;
  if (CardBinding->Simulate()) {
    // The status comes from the set-up, not the card: internal gives 1, external with flywheel 3,
    // external without 2.
    lastIrigStatus_ = SimulatedIrigStatus(CardBinding->Slot(card_).IrigSetup);
  } else {
    int status = lastIrigStatus_;
    if (CardBinding->GetIrigStatus(card_, status)) lastIrigStatus_ = status;
  }
  LabelIrig->SetCaption(AnsiString(SecondsToDayTimeText(lastIrigTime_)));
  if (irigPanel_) irigPanel_->ShowIrigStatus(lastIrigStatus_, lastIrigTime_);
}

void TTq27MmiForm::PollBitsync() {
  // closed_ keeps a new worker from starting once OnCloseQuery has joined the old one.
  if (ShuttingDown || closed_) return;
  if (!pollThread_) {
    // The worker goes on from the values shown so far.
    if (CardBinding) workerValues_ = CardBinding->Slot(card_).LinkAnalysis;
    pollThread_ = new pollbitsynctq27statusclass(this);
    pollThread_->Resume();
  }
  // NextBitsyncTick decides, from the card index, whether the worker is busy and whether the
  // window is visible, if this tick does nothing, wakes the worker or reads the status here.
  switch (NextBitsyncTick(card_, pollThread_->Busy(), Visible())) {
    case BitsyncTickAction::Skip:
      break;
    case BitsyncTickAction::WakeWorker:
      pollThread_->Wake();
      break;
    case BitsyncTickAction::ReadStatus:
      PollBitsyncStatus();
      break;
  }
}

void TTq27MmiForm::PollBitsyncStatus() {
  // statusPollBusy_ keeps a second read from starting while one is running, and blocks reads until
  // BuildPanels finishes.
  if (ShuttingDown || statusPollBusy_ || !CardBinding) return;
  statusPollBusy_ = true;
  int status = status_;
  // A failed read leaves the shown status and lamps as they were.
  if (CardBinding->GetBitsyncStatus(card_, status)) {
    status_ = status;
    ShowStatus(status);
    RefreshLinkAnalysisPanel();
  }
  statusPollBusy_ = false;
}

void TTq27MmiForm::ShowStatus(int status) {
  LabelBitsyncStatus->SetCaption(BitsyncStatusName(status));
  ShapeBitsyncStatus->SetBrushColor(BitsyncStatusColour(status));
}

void TTq27MmiForm::RefreshLinkAnalysisPanel() {
  if (!linkAnalysisPanel_) return;
  linkAnalysisPanel_->ShowLinkValues();
  linkAnalysisPanel_->ShowStatusLamps(status_);
  linkAnalysisPanel_->ShowBitLamps();
}

void TTq27MmiForm::PollLinkAnalysis() {
  // Runs on the worker and reads only while Link Analysis is shown; it writes workerValues_, never
  // the slot's record.
  if (ShuttingDown || building_ || !linkAnalysisShown_ || !CardBinding) return;
  progtq27class& binding = *CardBinding;
  Tq27CardSlot& slot = binding.Slot(card_);
  Tq27LinkAnalysisRecord* values = &workerValues_;
  // The state is fixed at the start of the pass; status_ is the value the user-interface thread
  // last read.
  LinkAnalysisPassState state{status_, slot.ExtendedInputs, workerValues_.OptionBert != 0,
                              slot.Setup.BerTestingEnabled != 0, binding.Simulate()};
  int card = card_;
  // Each read fills the worker's record. ComputeBer uses the bit and error counts read earlier in
  // the same pass.
  auto read = [&binding, card, values](LinkAnalysisRead what) {
    switch (what) {
      case LinkAnalysisRead::OperationalStatus: binding.GetBitSyncOperationalStatus(card, values); break;
      case LinkAnalysisRead::SignalVoltage: binding.GetSignalVoltage(card, values); break;
      case LinkAnalysisRead::OffsetFrequency: binding.GetGetOffsetFrequency(card, values); break;
      case LinkAnalysisRead::EsNo: binding.GetEstimatedEsNo(card, values); break;
      case LinkAnalysisRead::BitCount: binding.GetLinkAnalysisBitCount(card, values); break;
      case LinkAnalysisRead::ErrorCount: binding.GetLinkAnalysisErrorCount(card, values); break;
      case LinkAnalysisRead::LinkStatus: binding.GetLinkAnalysisOperationalStatus(card, values); break;
      case LinkAnalysisRead::ComputeBer: ComputeBer(*values); break;
      case LinkAnalysisRead::Bit: binding.GetBIT(card, values); break;
      case LinkAnalysisRead::ProgrammedBitRate: binding.GetBitsyncProgrammedBitRate(card, values); break;
    }
  };
  // The counter lives in the global array, so it carries on when the card's window is opened
  // again. For example, 0 reads BIT and the bit rate and becomes 1; 1 reads the measurements and
  // goes back to 0.
  if (!RunLinkAnalysisPass(state, LinkAnalysisAlternationCounter[card_], read)) return;
  // The shown record and the panel belong to the user-interface thread: the
  // values go over as a copy, and the message only says one is there.
  delete handedOver_.exchange(new Tq27LinkAnalysisRecord(workerValues_));
  // Without a handle no message goes; the copy waits for the next post or for the destructor.
  if (HWND window = Handle()) PostMessageA(window, WM_TQ27_LINKANALYSIS_READ, 0, 0);
}

void TTq27MmiForm::TakeHandedOverValues() {
  // The unique_ptr frees the copy on return, whether or not it was copied into the slot.
  std::unique_ptr<Tq27LinkAnalysisRecord> values(handedOver_.exchange(nullptr));
  if (values && CardBinding) CardBinding->Slot(card_).LinkAnalysis = *values;
}

bool TTq27MmiForm::PollThreadBusy() const { return pollThread_ && pollThread_->Busy(); }

void TTq27MmiForm::StopPollThread() {
  if (!pollThread_) return;
  // The join comes before the delete, so the thread has ended when its object is freed; a second
  // call finds pollThread_ null and returns.
  pollThread_->StopAndJoin();
  delete pollThread_;
  pollThread_ = nullptr;
}
