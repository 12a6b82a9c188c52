#pragma once
// The sniffer's one window: the scan button, the report memo, the caption
// clock and View > Error Log, which opens the program's log in Lorvane.
#include <memory>

#include "AbnormalTermination.h"
#include "ChildProgram.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "SnifferUnit.h"
#include "StdCtrls.h"
#include "YearTimer.h"

class TMainForm : public TForm {
 public:
  // Tests make more than one form in a process and skip the check.
  explicit TMainForm(bool checkSingleInstance = true);
  ~TMainForm() override;

  void StartSniffer();
  void FirstShow();
  void UpdateCaption();
  void CloseSniffer();

  void ButtonSniffClick(TObject* sender);
  void MenuViewErrorLogClick(TObject* sender);
  void MasterTimerTimer(TObject* sender);

  bool Shown() const { return shown_; }
  const ChildProgramHolder& Viewer() const { return viewer_; }
  const DeviceTable& Table() const { return *table_; }

  TButton* ButtonSniff;
  TPanel* Panel4;
  TMemo* MemoSnif;
  TTimer MasterTimer;
  TMainMenu MainMenu1;
  TMenuItem* MenuView;
  TMenuItem* MenuViewErrorLog;

 protected:
  void OnShow() override;
  void OnCloseQuery(bool& canClose) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool shown_ = false;
  bool closed_ = false;
  bormulttimerclass* clock_ = nullptr;
  double now_ = 0.0;
  double lastCaptionTime_ = 0.0;
  ChildProgramHolder viewer_;
  std::unique_ptr<DeviceTable> table_;
  TerminationShutDown terminationShutDown_;
};

constexpr UINT kFirstShowMessage = 0x7FFF;
