#pragma once
// The log viewer's window: a memo with the file and a menu of Load,
// Re Load and Erase (Main).
#include "AbnormalTermination.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

class TLorvaneMainForm : public TForm {
 public:
  // commandLine: the process command line (GetCommandLineA in the program).
  explicit TLorvaneMainForm(const AnsiString& commandLine);
  ~TLorvaneMainForm() override;

  void StartUp();
  void ShowCaption();
  void MakeOpenFilter(AnsiString& folder, AnsiString& extension, AnsiString& filter) const;
  void Load1Click(TObject* sender);
  void ReLoad1Click(TObject* sender);
  void EraseMain1Click(TObject* sender);
  void CloseDown();

  const AnsiString& MainLogPath() const { return mainLogPath_; }
  const AnsiString& CurrentFile() const { return currentFile_; }
  const AnsiString& DefaultFolder() const { return defaultFolder_; }
  const AnsiString& DefaultExtension() const { return defaultExtension_; }

  TMemo* Memo;
  TOpenDialog OpenDialog;
  TMainMenu MainMenu1;
  TMenuItem* Load1;
  TMenuItem* ReLoad1;
  TMenuItem* EraseMain1;

 protected:
  void OnCreate() override { StartUp(); }
  void OnCloseQuery(bool& canClose) override;

 private:
  AnsiString commandLine_;
  AnsiString defaultFolder_;
  AnsiString defaultExtension_;
  AnsiString mainLogPath_;
  AnsiString currentFile_;
  bool closedDown_ = false;
  TerminationShutDown terminationShutDown_;
};
