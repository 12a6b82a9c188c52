/*
 * Builds the sniffer's window in code and runs its life cycle. StartSniffer opens the log and
 * creates the clock. The hardware-driver check waits for the first show through a posted message.
 * The master timer refreshes the caption clock once FirstShow has run. The button fills the memo
 * from a PCI scan, and the menu item starts a log viewer. CloseSniffer is guarded to act once, and
 * the close query, the destructor and the abnormal-termination shut-down all call it.
 */
#include "SondrikMainForm.h"

#include "Conversions.h"
#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "LogStart.h"
#include "PcInfo.h"
#include "Prompts.h"
#include "SingleInstance.h"
#include "SnifferDriver.h"
#include "Speaker.h"
#include "TimeOfYear.h"

namespace {

// Appears both in the log start and in the window caption.
constexpr const char* kVersion = "1.1";
// Used both as the log's name at start-up and as the base of the file name handed to the log
// viewer, so the two must stay the same.
constexpr const char* kLogName = "Sondrik";
constexpr int kButtonArea = 48;  // client height above the memo panel

// Lorvane's own folder on the developers' machines, tried when none lies
// beside the sniffer.
constexpr const char* kDebugViewerFolder = "F:\\QenLibs\\CommonAppExes\\Lorvane\\";

}  // namespace

// Order matters: controls and menu come first, then the panel height is corrected, the timer
// handler is attached, the single-instance check runs, and only then does StartSniffer open the
// log.
TMainForm::TMainForm(bool checkSingleInstance)
    : TForm(FormSpec().Size(505, 503).Color(clBlack).Font("Arial").KeyPreview()),
      MasterTimer(10, true),
      table_(new DeviceTable()) {
  SetName("MainForm");
  ButtonSniff = new TButton(
      this, ControlSpec().Name("ButtonSniff").Bounds(8, 8, 180, 32).Caption("Sniff The PCI Bus").Bold());
  ButtonSniff->OnClick = [this](TObject* s) { ButtonSniffClick(s); };
  Panel4 = new TPanel(this, ControlSpec()
                                .Name("Panel4")
                                .Bounds(0, kButtonArea, ClientWidth(), ClientHeight() - kButtonArea)
                                .Align(alBottom)
                                .Color(clSilver));
  // The memo fills the panel, so it tracks the panel's corrected height.
  MemoSnif = new TMemo(Panel4, ControlSpec().Name("MemoSnif").Align(alClient).Color(clBlack).Font(clWhite), ssVertical);
  MenuView = new TMenuItem(&MainMenu1);
  MenuView->SetName("MenuView");
  MenuView->SetCaption("&View");
  MainMenu1.Items()->Add(MenuView);
  MenuViewErrorLog = new TMenuItem(&MainMenu1);
  MenuViewErrorLog->SetName("MenuViewErrorLog");
  MenuViewErrorLog->SetCaption("&Error Log");
  MenuViewErrorLog->OnClick = [this](TObject* s) { MenuViewErrorLogClick(s); };
  MenuView->Add(MenuViewErrorLog);
  // The menu must be set before the panel height below is recomputed, or the panel would overlap
  // the bottom of the client area.
  SetMenu(&MainMenu1);
  // The menu bar has taken its share of the client area by now.
  Panel4->SetHeight(ClientHeight() - kButtonArea);
  // The handler may fire before the window is shown; MasterTimerTimer returns early until shown_
  // and clock_ are set.
  MasterTimer.OnTimer = [this](TObject* s) { MasterTimerTimer(s); };
  // A second sniffer stops before it opens its log (the abort code 3).
  if (checkSingleInstance) EndIfAlreadyRunning(SondrikInstanceMutexName, nullptr, 3);
  // Table() reports no devices until the first scan fills the table.
  table_->count = 0;
  StartSniffer();
}

// CloseSniffer does nothing here if the close query already ran it; detaching the menu keeps the
// form from referring to MainMenu1 while members are destroyed.
TMainForm::~TMainForm() {
  CloseSniffer();
  SetMenu(nullptr);
}

// The log starts first because LogPcInfo and SetProgramPriority write to it. The shut-down is
// installed so an abnormal end still runs CloseSniffer. now_ and lastCaptionTime_ begin equal, so
// the first timer refresh waits a full interval.
void TMainForm::StartSniffer() {
  NoticeSoundIsChime = true;
  StartErrorLogWithWindow(false, kVersion, Handle(), kLogName, "\\");
  LogPcInfo();
  terminationShutDown_.Install([this] { CloseSniffer(); });
  SetHintTiming(4);
  // Owned through this raw pointer and deleted only in CloseSniffer.
  clock_ = new bormulttimerclass(false);
  now_ = clock_->GetTime();
  lastCaptionTime_ = now_;
  SetProgramPriority(true, false);
  UpdateCaption();
}

// Shows the cached now_, not a fresh reading, so the caption lags the clock by up to one timer
// tick.
void TMainForm::UpdateCaption() {
  SetCaption(AnsiString("Quorvane PCI Sniffer  ") + "  Ver " + kVersion + "   " + SecondsToDayTimeMicroText(now_));
}

// Posting instead of calling lets the window finish showing before the driver check runs; shown_
// stays false until FirstShow handles the message.
void TMainForm::OnShow() {
  if (!shown_) PostMessageA(Handle(), kFirstShowMessage, 0, 0);
}

// Other messages return false so they keep their default handling.
bool TMainForm::OnMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) {
  if (msg != kFirstShowMessage) return false;
  FirstShow();
  result = 0;
  return true;
}

// shown_ is set last, so the timer starts updating the caption only after the check and the prompt
// text are in place.
void TMainForm::FirstShow() {
  CheckHardwareDriver();
  MemoSnif->Clear();
  MemoSnif->Add("");
  MemoSnif->Add("            Press the 'Sniff The PCI Bus' button.");
  shown_ = true;
}

void TMainForm::MasterTimerTimer(TObject*) {
  if (ShuttingDown || !shown_ || !clock_) return;
  now_ = clock_->GetTime();
  if (now_ - lastCaptionTime_ >= 0.2) {
    lastCaptionTime_ = now_;
    UpdateCaption();
  }
}

// The memo is cleared first so a failed scan leaves only the error text; on success the same table
// feeds the shown report and the log.
void TMainForm::ButtonSniffClick(TObject*) {
  MemoSnif->Clear();
  if (!GetPciCardInfo(table_.get())) {
    // Nothing was scanned: an older report would pass for this one.
    MemoSnif->Add(AnsiString(kNoWinDriverHandleText) + "\r\n  " + PlxLibErrorText(kPlxErrorNoDevice));
    SpeakerDoubleBuzz();
    return;
  }
  AnsiString report;
  SniffReportText(table_.get(), &report);
  MemoSnif->Add(report);
  LogSniffReport(table_.get());
  SpeakerTwoTone();  // the chime in this program
}

// Any earlier viewer is ended first, so viewer_ tracks one child. The viewer beside the start
// directory is tried before the fallback folder.
void TMainForm::MenuViewErrorLogClick(TObject*) {
  // Lorvane takes its whole command line as the log path, as it stands.
  std::string commandLine = std::string(StartDirectory) + "\\" + kLogName + "." + "LOG";
  AnsiString program = "Lorvane.exe";
  KillChildProgram(&viewer_);
  // Makes the bare program name resolve from the start directory.
  ChangeDriveAndDir(StartDirectory);
  std::string line = commandLine;  // CreateProcessA may write into it
  if (StartChildProgram(program.c_str(), &line[0], true, &viewer_)) return;
  SpeakerDoubleBuzz();
  LogInfo("Could Not Find " + program + ".  Looking in Debug Directory.  BUILD ERROR FOR INSTALL.", 1, false);
  program = AnsiString(kDebugViewerFolder) + "Lorvane.exe";
  // The first attempt may have written into the buffer, so it is restored from commandLine.
  line = commandLine;
  if (StartChildProgram(program.c_str(), &line[0], true, &viewer_)) return;
  SpeakerDoubleBuzz();
  LogInfo("Could Not Find Debug  " + program + ".  Cannot View Log Files", 1, false);
}

// Closing is never refused; the teardown runs before the window goes.
void TMainForm::OnCloseQuery(bool& canClose) {
  CloseSniffer();
  canClose = true;
}

// The closed_ guard makes repeat calls harmless. ShuttingDown is set and clock_ nulled around the
// delete so MasterTimerTimer stops using the clock. The log is ended last so the earlier steps can
// still write to it.
void TMainForm::CloseSniffer() {
  if (closed_) return;
  closed_ = true;
  ShuttingDown = 1;
  Sleep(50);
  KillChildProgram(&viewer_);
  delete clock_;
  clock_ = nullptr;
  EndErrorLog(false);
}
