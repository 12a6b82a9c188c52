#pragma once
// The main window of Tq26P on the operator programs' main window: the
// start-up and shut-down orders, the 200 ms poll timer, the Ctrl+Z switch
// between live and simulated data, and the TQ27 card windows it creates and
// frees.
#include "ExtCtrls.h"
#include "OperatorMainForm.h"

constexpr const char* Tq26PVersion = "4.11";

class TTq27MmiForm;

class TTq27AppMainForm : public TOperatorMainForm {
 public:
  TTq27AppMainForm();
  ~TTq27AppMainForm() override;

  void StartUp();
  // Safe to call more than once; only the first call does the work.
  void CloseDown() override;
  void Timer5HzTimer(TObject* sender);
  void ToggleSimulation();
  void ShowCardMenuItems() { ShowCardMenus(); }
  void ShowCardWindow(int card) { OpenCardWindow(card); }
  void UpdateCardWindows() { ReloadCardWindows(); }
  void ShowCaption() { UpdateCaption(); }
  // A card's bit synchronizer did not take its set-up: logged at once and
  // told to the operator in a box from the message loop.
  void BitsyncSetupNotLoaded(int card);

  TTimer Timer5Hz;

 protected:
  void OnShow() override;
  void OnKeyPress(char& key) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  OperatorCardWindow* CreateCardWindow(int card) override;
  void FreeCardWindow(int card) override;

 private:
  bool startUpRun_ = false;
  bool closedDown_ = false;
  // A card's "does not answer" box is posted and not yet answered.
  bool noAnswerBoxPending_[OperatorMaxCards] = {false, false, false, false};
};
