/*
 * The log viewer's window keeps the main log path from the command line and the file shown now.
 * StartUp, run from OnCreate, works out the dialog's default folder and extension and loads the
 * main log. Load picks another file, Re Load reads the current file into the memo again, and Erase
 * (Main) rewrites the main log to one line and shows it. CloseDown acts once, whether it is
 * reached by closing the window or through the installed termination handler.
 */
#include "LorvaneMainForm.h"

#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "LogStart.h"
#include "LorvaneFiles.h"
#include "Prompts.h"
#include "TimeOfYear.h"

namespace {

// The menu bar, one row per item: its field, name, caption and handler.
struct MenuRow {
  // A pointer to member, so the constructor's loop can store each new item in Load1, ReLoad1 or
  // EraseMain1.
  TMenuItem* TLorvaneMainForm::*field;
  const char *name, *caption;
  void (TLorvaneMainForm::*click)(TObject*);
};
const MenuRow kMenuBar[] = {
    {&TLorvaneMainForm::Load1, "Load1", "&Load", &TLorvaneMainForm::Load1Click},
    {&TLorvaneMainForm::ReLoad1, "ReLoad1", "&Re Load", &TLorvaneMainForm::ReLoad1Click},
    {&TLorvaneMainForm::EraseMain1, "EraseMain1", "&Erase (Main)", &TLorvaneMainForm::EraseMain1Click},
};

}  // namespace

TLorvaneMainForm::TLorvaneMainForm(const AnsiString& commandLine)
    : TForm(FormSpec().Size(427, 510).Position(poDefault)), commandLine_(commandLine) {
  Memo = new TMemo(this, ControlSpec().Name("Memo").Align(alClient), ssBoth);
  for (const MenuRow& row : kMenuBar) {
    auto* item = new TMenuItem(&MainMenu1);
    item->SetName(row.name);
    item->SetCaption(row.caption);
    item->OnClick = BindEvent(this, row.click);
    MainMenu1.Items()->Add(item);
    this->*row.field = item;
  }
  SetMenu(&MainMenu1);
}

// Detaches the menu before the member MainMenu1 is destroyed, which happens after this body has
// run.
TLorvaneMainForm::~TLorvaneMainForm() { SetMenu(nullptr); }

void TLorvaneMainForm::StartUp() {
  StartErrorLog(false, "9.0", "Lorvano", "", "Lorvano");
  terminationShutDown_.Install([this] { CloseDown(); });
  SetHintTiming(4, 200);
  Memo->Clear();
  mainLogPath_ = MainLogPathFromCommandLine(commandLine_);
  defaultFolder_ = FolderPart(mainLogPath_);
  defaultExtension_ = ExtensionPart(mainLogPath_);
  // ExtensionPart keeps the dot, so .log becomes log, as the filter pattern needs.
  if (!defaultExtension_.IsEmpty()) defaultExtension_.Delete(1, 1);
  if (defaultFolder_.IsEmpty()) defaultFolder_ = StartDirectory;
  if (defaultExtension_.IsEmpty()) defaultExtension_ = "Log";
  currentFile_ = mainLogPath_;
  // Reloading does nothing when the main log path is empty or its file is missing, which leaves
  // the memo cleared.
  ReLoad1Click(this);
  ShowCaption();
}

void TLorvaneMainForm::ShowCaption() { SetCaption("VIEW LOG FILE : " + GetFileBaseName(currentFile_)); }

void TLorvaneMainForm::MakeOpenFilter(AnsiString& folder, AnsiString& extension, AnsiString& filter) const {
  folder = defaultFolder_;
  extension = defaultExtension_;
  filter = OpenFilterFor(extension);
}

void TLorvaneMainForm::Load1Click(TObject*) {
  ChangeDriveAndDir(StartDirectory);
  AnsiString folder, extension, filter;
  MakeOpenFilter(folder, extension, filter);
  OpenDialog.FileName = GetFileBaseName(currentFile_);
  OpenDialog.InitialDir = folder;
  OpenDialog.DefaultExt = extension;
  OpenDialog.Filter = filter;
  if (!OpenDialog.Execute()) return;
  currentFile_ = OpenDialog.FileName;
  // The caption names the chosen file even if reading it then fails and the memo keeps the old
  // text.
  ShowCaption();
  ReLoad1Click(this);
}

void TLorvaneMainForm::ReLoad1Click(TObject*) {
  ChangeDriveAndDir(StartDirectory);
  if (currentFile_.IsEmpty() || !DoesFileExist(currentFile_.c_str())) return;
  // Read before clearing: a file that vanished or is locked leaves the memo.
  AnsiString text;
  if (!ReadSharedFile(currentFile_, text)) return;
  Memo->SetText(text);
}

void TLorvaneMainForm::EraseMain1Click(TObject*) {
  ChangeDriveAndDir(StartDirectory);
  if (mainLogPath_.IsEmpty() || !DoesFileExist(mainLogPath_.c_str())) return;
  // Erase always acts on the main log, whatever file is shown, and switches the view back to that
  // log.
  currentFile_ = mainLogPath_;
  if (!ReplaceFileContent(mainLogPath_, ErasedLogLine(GetYearTimeSeconds()))) return;
  ReLoad1Click(this);
  ShowCaption();
}

void TLorvaneMainForm::CloseDown() {
  // The flag makes a second call do nothing, whether it comes from closing after the termination
  // handler or the other way round.
  if (closedDown_) return;
  closedDown_ = true;
  ShuttingDown = 1;
  EndErrorLog(false);
}

void TLorvaneMainForm::OnCloseQuery(bool& canClose) {
  CloseDown();
  canClose = true;
}
