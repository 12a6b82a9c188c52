#include "OperatorSetupFiles.h"

#include "FileHelpers.h"
#include "Forms.h"
#include "IniFiles.h"
#include "LogStart.h"
#include "MessageBoxSeam.h"
#include "Speaker.h"
#include "WriteFailureReports.h"

namespace {
bool RefusesRewrite(const AnsiString& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}
}  // namespace

OperatorSetupFiles::OperatorSetupFiles(const char* configName, const char* extension)
    : configName_(configName), extension_(extension) {}

void OperatorSetupFiles::ResetSetupFilePaths() {
  configPath_ = AnsiString(StartDirectory) + "\\" + configName_;
  currentSetupFile_ = "";
}

void OperatorSetupFiles::MarkSetupEdited() {
  if (setupEdited_) return;
  setupEdited_ = true;
  EditedMarkChanged();
}

bool OperatorSetupFiles::ReadSetupFile(const AnsiString& path) {
  if (!DoesFileExist(path.c_str())) return false;
  if (path.str() == configPath_.str()) {
    AnsiString last;
    if (ReadIniString(path, "CommonArea", "LastSetupFile", last) && DoesFileExist(last.c_str()))
      currentSetupFile_ = last;
  }
  ReadCardSections(path);
  return true;
}

bool OperatorSetupFiles::WriteSetupFile(const AnsiString& path) {
  IniWriteWatch watch;
  if (!BackupFile(path.c_str())) LogUnmadeBackup(path, GetLastError());
  // The file is written over, not deleted first: a run with fewer cards (or
  // none) must not erase the set-ups of the cards it does not see.
  bool written = true;
  if (path.str() == configPath_.str())
    written = WriteIniString(path, "CommonArea", "LastSetupFile", currentSetupFile_);
  written = WriteCardSections(path) && written;
  FlushIniFile(path);
  if (!written) ReportUnwrittenFile(path, watch.FirstError());
  return written;
}

bool OperatorSetupFiles::SaveSetup() {
  if (currentSetupFile_.IsEmpty()) return SaveSetupAs();
  ChangeDriveAndDir(StartDirectory);
  if (IsFileWriteProtected(currentSetupFile_)) {
    SpeakerDoubleBuzz();
    ShowMessageBox(DialogOwner(), "The file is set to Read Only.  Fix it before saving the file",
                   Application->Title().c_str(), MB_OK);
    // A read-only file refuses the rewrite: nothing is written, the backup
    // and the edited mark stay as they are. A system, compressed or offline
    // file takes it, so that save goes on.
    if (RefusesRewrite(currentSetupFile_)) return false;
  }
  bool saved = WriteSetupFile(currentSetupFile_);
  ChangeDriveAndDir(StartDirectory);
  WriteSetupFile(configPath_);
  if (!saved) {
    SpeakerDoubleBuzz();
    return false;
  }
  setupEdited_ = false;
  AfterSave();
  return true;
}

bool OperatorSetupFiles::SaveSetupAs() {
  ChangeDriveAndDir(StartDirectory);
  AnsiString chosen;
  bool saved = false;
  if (ShowSaveFileDialog(DialogOwner(), StartDirectory, extension_, chosen, GetFileBaseName(currentSetupFile_))) {
    currentSetupFile_ = chosen.UpperCase();
    saved = SaveSetup();
  }
  ChangeDriveAndDir(StartDirectory);
  return saved;
}

void OperatorSetupFiles::RecallSetup() {
  if (setupEdited_) {
    int answer = ShowMessageBox(DialogOwner(), "Setup Edited Without Saving.  Save First?", "SAVE",
                                MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    // A save that did not happen (read-only file, dialog cancelled) stops
    // the recall too, so the edits are not lost unasked.
    if (answer == IDYES && !SaveSetup()) return;
  }
  ChangeDriveAndDir(StartDirectory);
  AnsiString chosen;
  if (!ShowOpenFileDialog(DialogOwner(), StartDirectory, extension_, chosen, GetFileBaseName(currentSetupFile_)))
    return;
  chosen = chosen.UpperCase();
  if (!ReadSetupFile(chosen)) {
    SpeakerDoubleBuzz();
    ShowMessageBox(DialogOwner(), "INVALID SETUP FILE..ABORT LOAD", "INVALID FILE", MB_OK);
    return;
  }
  setupEdited_ = false;
  currentSetupFile_ = chosen;
  AfterRecall();
  ChangeDriveAndDir(StartDirectory);
  WriteSetupFile(configPath_);
}
