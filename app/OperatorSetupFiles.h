#pragma once
// The set-up files of an operator program: the configuration file in the
// start folder (read at start-up, rewritten at every save, recall and exit,
// and naming the last set-up file), and the operator's own set-up files with
// the File menu's Save, Save As and Recall. The card sections are the
// program's own (WriteCardSections, ReadCardSections).
#include <windows.h>

#include "AnsiString.h"

class OperatorSetupFiles {
 public:
  // configName: "TQ31CFG.CFG" or "TQ26PCFG.CFG"; extension: "TQ31" or "TQ26P".
  OperatorSetupFiles(const char* configName, const char* extension);
  virtual ~OperatorSetupFiles() = default;

  // StartDirectory + "\" + the configuration name; the current set-up file
  // is emptied.
  void ResetSetupFilePaths();

  // False, reading nothing, when no file exists at the path. The
  // configuration file also names the current set-up file ("LastSetupFile").
  bool ReadSetupFile(const AnsiString& path);
  // Backs the file up (path + ".BAK") and writes the sections of the cards
  // in use over it; sections of other cards stay. False when a write failed;
  // the operator is then told once (ReportUnwrittenFile).
  bool WriteSetupFile(const AnsiString& path);

  // The File menu. Save and SaveAs return true when the set-up was written.
  bool SaveSetup();
  bool SaveSetupAs();
  void RecallSetup();

  const AnsiString& ConfigPath() const { return configPath_; }
  const AnsiString& CurrentSetupFile() const { return currentSetupFile_; }
  void SetCurrentSetupFile(const AnsiString& path) { currentSetupFile_ = path; }
  bool SetupEdited() const { return setupEdited_; }
  // A panel edit sets the mark; Save and Recall clear it.
  void MarkSetupEdited();

 protected:
  virtual void ReadCardSections(const AnsiString& path) = 0;
  virtual bool WriteCardSections(const AnsiString& path) = 0;
  // After a save: caption, card windows' edited marks.
  virtual void AfterSave() = 0;
  // After a recall: every card window sends the recalled set-ups, caption.
  virtual void AfterRecall() = 0;
  // The caption shows the edited mark.
  virtual void EditedMarkChanged() {}
  virtual HWND DialogOwner() { return nullptr; }

  void ClearSetupEdited() { setupEdited_ = false; }

 private:
  AnsiString configName_, extension_;
  AnsiString configPath_;
  AnsiString currentSetupFile_;
  bool setupEdited_ = false;
};
