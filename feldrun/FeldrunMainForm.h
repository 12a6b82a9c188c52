#pragma once
// The installer's one window: six install entries with their last-run
// stamps, the running and reboot strips, and the button that runs the
// ticked entries.
#include "AbnormalTermination.h"
#include "ExtCtrls.h"
#include "FeldrunInstall.h"
#include "Forms.h"
#include "StdCtrls.h"

class TMainForm : public TForm, private RunObserver {
 public:
  // Tests make more than one form in a process and skip the check.
  explicit TMainForm(bool checkSingleInstance = true);
  ~TMainForm() override;

  void StartInstaller();
  void Refresh();
  void UpdateCaption();
  void CloseInstaller();

  void CheckBoxMainClick(TObject* sender);
  void ButtonRunDriverLoadsClick(TObject* sender);
  void MasterTimerTimer(TObject* sender);

  bool Changed() const { return changed_; }
  bool FirstShowDone() const { return firstShowDone_; }
  // The texts of the failures of the last run, as the window shows them.
  const AnsiString& RunFailures() const { return runFailures_; }

  TPanel* PanelMessage;
  TPanel* PanelChoose;
  TPanel* PanelMainDrivers;
  TPanel* PanelSerialCards;
  TPanel* PanelRunningBat;
  TButton* ButtonRunDriverLoads;
  TCheckBox* CheckBoxes[kBatEntries];
  TLabel* RunLabels[kBatEntries];
  TTimer MasterTimer;

 protected:
  void OnShow() override;
  void OnCloseQuery(bool& canClose) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void BatchStarting(const AnsiString& path) override;
  void SetBoxesFromTable();
  void RememberPosition();

  int posLeft_ = 900, posTop_ = 200;
  double clock_ = 0.0;
  bool firstShowDone_ = false;
  bool changed_ = false;
  bool refreshing_ = false;
  bool rebootNeeded_ = false;
  bool settingBoxes_ = false;
  bool closed_ = false;
  bool running_ = false;
  bool closeAfterRun_ = false;
  AnsiString runFailures_;
  TerminationShutDown terminationShutDown_;
};

constexpr UINT kFirstShowMessage = 0x7FFF;

// The running installer, or null.
extern TMainForm* MainForm;
