/*
 * Builds the installer's window in code and drives one run of the ticked install entries. The
 * constructor lays out a checkbox and a last-run label per entry of the global BatTable (the first
 * two under main drivers, the rest under serial cards), then StartInstaller starts the log, loads
 * the saved config and places the window. Refresh copies BatTable back onto the boxes and hides
 * the message strip, and a click copies one box into BatTable before refreshing. The run button
 * hands the form to RunDriverLoads as its RunObserver, so BatchStarting fires before each batch
 * file. CloseInstaller saves position and config and ends the log once, whichever of close,
 * destruction or the termination hook reaches it first.
 */
#include "FeldrunMainForm.h"

#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "LogStart.h"
#include "PcInfo.h"
#include "Prompts.h"
#include "SingleInstance.h"
#include "Speaker.h"
#include "TimeOfYear.h"
#include "WindowOnScreen.h"

// Set by the constructor; the destructor clears it only while it still points at that form, so a
// later form keeps its registration.
TMainForm* MainForm = nullptr;

namespace {

constexpr const char* kVersion = "1.0";
constexpr TColor kStripColour = clAqua;
constexpr TColor kStripFont = clMaroon;
// Every full-width strip and panel takes its width from this: PanelChoose is 440 - 16 = 424 wide
// and the two group panels 440 - 28 = 412.
constexpr int kClientWidth = 440;
constexpr int kRowHeight = 22;

// The window shows the failures of a run on its top strip, the first few
// by name; the log has them in full.
AnsiString FailureSummary(const RunResult& result) {
  // With shortTexts {"A", "B", "C"} this gives "Failed: A, B, ... (see the log)"; with {"A", "B"}
  // it gives "Failed: A, B". The caller picks this text on a non-empty failures list, so an empty
  // shortTexts gives just "Failed: ".
  AnsiString text = "Failed: ";
  for (size_t i = 0; i < result.shortTexts.size() && i < 2; ++i) text += (i ? ", " : "") + result.shortTexts[i];
  if (result.shortTexts.size() > 2) text += ", ... (see the log)";
  return text;
}

}  // namespace

TMainForm::TMainForm(bool checkSingleInstance)
    : TForm(FormSpec().ClientSize(kClientWidth, 330).Color(clNavy).Border(bsToolWindow).KeyPreview()),
      MasterTimer(200, true) {
  SetName("MainForm");
  // A second installer stops before it opens its log (the abort code 3).
  if (checkSingleInstance) EndIfAlreadyRunning(FeldrunInstanceMutexName, nullptr, 3);
  // One spec shared by the message and running strips; each panel copies it through
  // ControlSpec(strip) before adding its own name and bounds.
  const ControlSpec strip = ControlSpec().Color(kStripColour).Font(kStripFont, true);
  PanelMessage = new TPanel(this, ControlSpec(strip).Name("PanelMessage").Bounds(0, 0, kClientWidth, 28)
                                      .Caption("Reboot to complete the task."));
  PanelChoose = new TPanel(this, ControlSpec().Name("PanelChoose").Bounds(8, 34, kClientWidth - 16, 220));
  new TLabel(PanelChoose, ControlSpec().Bounds(14, 4, 0, 0).Caption("Driver Name").Font(clWhite, true));
  new TLabel(PanelChoose, ControlSpec().Bounds(236, 4, 0, 0).Caption("Last Time Run").Font(clWhite, true));
  PanelMainDrivers =
      new TPanel(PanelChoose, ControlSpec().Name("PanelMainDrivers").Bounds(6, 24, kClientWidth - 28, 70));
  PanelSerialCards =
      new TPanel(PanelChoose, ControlSpec().Name("PanelSerialCards").Bounds(6, 98, kClientWidth - 28, 116));
  new TLabel(PanelMainDrivers, ControlSpec().Bounds(8, 3, 0, 0).Caption("Main Drivers").Font(clYellow, true));
  new TLabel(PanelSerialCards, ControlSpec().Bounds(8, 3, 0, 0).Caption("Serial Data Cards").Font(clYellow, true));
  for (int i = 0; i < kBatEntries; ++i) {
    TPanel* group = i < 2 ? PanelMainDrivers : PanelSerialCards;
    // Rows restart in the second group: entry 3 sits at 22 + 22 * (3 - 2) = 44 inside
    // PanelSerialCards, entry 1 at 44 inside PanelMainDrivers.
    int top = 22 + kRowHeight * (i < 2 ? i : i - 2);
    // Tag(i) is how CheckBoxMainClick maps a clicked box back to its BatTable entry.
    CheckBoxes[i] = new TCheckBox(group, ControlSpec().Name(kBatEntryNames[i].checkBox).Bounds(10, top, 200, 20)
                                             .Caption(kBatEntryNames[i].caption).Font(clWhite).Tag(i));
    CheckBoxes[i]->OnClick = [this](TObject* s) { CheckBoxMainClick(s); };
    RunLabels[i] = new TLabel(group, ControlSpec().Name(kBatEntryNames[i].label).Bounds(226, top + 2, 180, 18)
                                         .Caption("Never").Font(clWhite));
  }
  PanelRunningBat = new TPanel(this, ControlSpec(strip).Name("PanelRunningBat").Bounds(8, 260, kClientWidth - 16, 26));
  ButtonRunDriverLoads = new TButton(this, ControlSpec().Name("ButtonRunDriverLoads").Bounds(145, 293, 150, 30)
                                               .Caption("Run Driver Loads").Color(clSilver).Bold());
  ButtonRunDriverLoads->OnClick = [this](TObject* s) { ButtonRunDriverLoadsClick(s); };
  MasterTimer.OnTimer = [this](TObject* s) { MasterTimerTimer(s); };
  // Registered before StartInstaller runs, so the global already names this form during start-up.
  MainForm = this;
  StartInstaller();
}

TMainForm::~TMainForm() {
  CloseInstaller();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::StartInstaller() {
  NoticeSoundIsChime = true;
  // Starts the log before anything below, so LogPcInfo and the later steps run with it open.
  StartErrorLogWithWindow(false, kVersion, Handle(), "FeldrunLog", "\\System\\ErLogs\\");
  LogPcInfo();
  // Defaults set before LoadInstallConfig, which is handed the position and comes before the
  // window is placed.
  posLeft_ = 900;
  posTop_ = 200;
  SetHintTiming(4, 20);
  // Ties abnormal termination to the same shutdown path; closed_ keeps a second call from saving
  // twice.
  terminationShutDown_.Install([this] { CloseInstaller(); });
  clock_ = GetYearTimeSeconds();
  refreshing_ = false;
  changed_ = false;
  // Entry defaults come before the config load, and RequireFirstLoads runs after it on what was
  // loaded.
  SetBatInfoDefaults();
  PanelRunningBat->Hide();
  LoadInstallConfig(posLeft_, posTop_);
  PlaceWindowOnScreen(*this, posLeft_, posTop_);
  RequireFirstLoads();
  Refresh();
  UpdateCaption();
}

void TMainForm::Refresh() {
  // refreshing_ stops a refresh that starts inside another, and no refresh runs once shutdown has
  // begun.
  if (refreshing_ || ShuttingDown) return;
  refreshing_ = true;
  RequireFirstLoads();
  SetBoxesFromTable();
  // Any refresh, a box click included, clears the reboot flag and hides whatever the last run put
  // on the strip.
  rebootNeeded_ = false;
  PanelMessage->Hide();
  refreshing_ = false;
}

void TMainForm::SetBoxesFromTable() {
  for (int i = 0; i < kBatEntries; ++i) {
    RunLabels[i]->SetCaption(BatTable[i].DateTimeRunString);
    CheckBoxes[i]->SetChecked(BatTable[i].Checked);  // runs no click
  }
}

void TMainForm::UpdateCaption() {
  // A leading "*" marks ticks changed since the last run saved the config; the tail is the clock
  // read by the timer.
  SetCaption(AnsiString(changed_ ? "*" : "") + "Quorvane 7-64 Driver Install Application" + "  Ver " + kVersion + " " +
             SecondsToDayTimeMilliText(clock_));
}

void TMainForm::OnShow() {
  // Posts rather than refreshes here, so the first Refresh runs from the message loop once the
  // window is up.
  if (!firstShowDone_) PostMessageA(Handle(), kFirstShowMessage, 0, 0);
}

bool TMainForm::OnMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) {
  // Only the private first-show message is handled; false leaves every other message to default
  // handling.
  if (msg != kFirstShowMessage) return false;
  firstShowDone_ = true;
  Refresh();
  result = 0;
  return true;
}

void TMainForm::MasterTimerTimer(TObject*) {
  // The caption clock stays as StartInstaller set it until the first show has been handled.
  if (ShuttingDown || !firstShowDone_) return;
  clock_ = GetYearTimeSeconds();
  UpdateCaption();
}

void TMainForm::CheckBoxMainClick(TObject* sender) {
  auto* box = static_cast<TCheckBox*>(sender);
  int entry = box->Tag();
  // A tag outside the entry range is ignored rather than indexing past BatTable.
  if (entry < 0 || entry >= kBatEntries) return;
  BatTable[entry].Checked = box->Checked();
  changed_ = true;
  // Refresh reads BatTable back onto the boxes, so the table is updated first.
  Refresh();
  UpdateCaption();
}

void TMainForm::BatchStarting(const AnsiString& path) {
  PanelRunningBat->SetCaption("Running " + path);
  PanelRunningBat->Show();
  // Lets the running strip paint before the batch file starts; this pass is also where a second
  // click or a close can arrive.
  Application->ProcessMessages();
  Sleep(10);
}

void TMainForm::ButtonRunDriverLoadsClick(TObject*) {
  // The message pass before each batch file may bring a second click or a
  // close: neither may start inside a run.
  if (running_) return;
  running_ = true;
  ButtonRunDriverLoads->SetEnabled(false);
  for (TCheckBox* box : CheckBoxes) box->SetEnabled(false);
  // Blocks until every ticked entry has run; BatchStarting is called back through this form
  // meanwhile.
  RunResult result = RunDriverLoads(this);
  for (TCheckBox* box : CheckBoxes) box->SetEnabled(true);
  ButtonRunDriverLoads->SetEnabled(true);
  running_ = false;
  PanelRunningBat->Hide();
  // The working directory goes back to StartDirectory before the config is saved.
  ChangeDriveAndDir(StartDirectory);
  // The run saves the config just below, so the "*" of unsaved changes goes.
  changed_ = false;
  RememberPosition();
  SaveInstallConfig(posLeft_, posTop_);
  SetBoxesFromTable();
  // The reboot note is shown only when at least one batch file actually ran.
  rebootNeeded_ = result.batchesRun > 0;
  runFailures_ = result.failures.empty() ? AnsiString() : FailureSummary(result);
  // The strip stays until the next refresh: a failure, else the reboot note.
  if (!runFailures_.IsEmpty()) {
    PanelMessage->SetCaption(runFailures_);
    PanelMessage->Show();
  } else if (rebootNeeded_) {
    PanelMessage->SetCaption("Reboot to complete the task.");
    PanelMessage->Show();
  }
  UpdateCaption();
  SpeakerTwoTone();  // the chime in this program
  // A close asked for during the run was deferred by OnCloseQuery and is carried out here.
  if (closeAfterRun_) Close();
}

void TMainForm::RememberPosition() {
  // A maximised window keeps the last saved position; no handle or a failed GetWindowRect also
  // leaves it unchanged.
  if (Handle() && IsZoomed(Handle())) return;
  RECT place;
  if (Handle() && GetWindowRect(Handle(), &place)) {
    posLeft_ = place.left;
    posTop_ = place.top;
  }
}

void TMainForm::OnCloseQuery(bool& canClose) {
  // closeAfterRun_ makes the run's end call Close again, so the close is postponed, not lost.
  if (running_) {  // closed when the run has ended
    closeAfterRun_ = true;
    canClose = false;
    return;
  }
  CloseInstaller();
  canClose = true;
}

void TMainForm::CloseInstaller() {
  if (closed_) return;
  closed_ = true;
  // Set first so Refresh and the timer stop acting while the state is saved.
  ShuttingDown = 1;
  Sleep(50);
  RememberPosition();
  SaveInstallConfig(posLeft_, posTop_);
  // The log is the last thing ended, after the position and config are saved.
  EndErrorLog(false);
}
