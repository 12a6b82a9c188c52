#pragma once
// The main window of Tq26P: File and Setup menus, the start-up and shut-down
// order, the 200 ms poll timer, the Ctrl+Z switch between live and simulated
// data and the caption.
#include <functional>

#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "OperatorSetupFiles.h"

constexpr const char* Tq26PVersion = "4.11";

class TTq27MmiForm;

class TTq27AppMainForm : public TForm, public OperatorSetupFiles {
 public:
  TTq27AppMainForm();
  ~TTq27AppMainForm() override;

  void StartUp();
  // Safe to call more than once; only the first call does the work.
  void CloseDown();
  void Timer5HzTimer(TObject* sender);
  void ToggleSimulation();
  void ShowCardMenuItems();
  void ShowCardWindow(int card);
  void UpdateCardWindows();
  void RefreshCardWindows();
  void ShowCaption();
  void RememberWindowPositions();
  void Save1Click(TObject* sender);
  void SaveAs1Click(TObject* sender);
  void Recall1Click(TObject* sender);

  // "Tq26P  Ver 4.11", "*" in front when edited, "  " + the set-up file's
  // base name, "  SIMULATION" while simulating.
  AnsiString CaptionText() const;

  TTimer Timer5Hz;
  TMainMenu MainMenu;
  TMenuItem* File1;
  TMenuItem* Save1;
  TMenuItem* SaveAs1;
  TMenuItem* Recall1;
  TMenuItem* Setup1;
  TMenuItem* CardSetup[4];  // Card1Setup .. Card4Setup

 protected:
  void OnCreate() override;
  void OnShow() override;
  void OnCloseQuery(bool& canClose) override;
  void OnKeyPress(char& key) override;

  void ReadCardSections(const AnsiString& path) override;
  bool WriteCardSections(const AnsiString& path) override;
  void AfterSave() override;
  void AfterRecall() override;
  void EditedMarkChanged() override { ShowCaption(); }
  HWND DialogOwner() override { return Handle(); }

 private:
  void FreeCardWindow(int card);
  int CardCount() const;
  // Calls act for each card window still open; a window the operator has
  // closed is freed on the way.
  void ForEachOpenCardWindow(const std::function<void(int card, TTq27MmiForm& window)>& act);

  TColor panelColour_ = 0x663301;
  TColor valueFontColour_ = 0xFFFF;
  TColor labelFontColour_ = 0xFFFFFF;
  bool refreshInProgress_ = false;
  bool startUpRun_ = false;
  bool closedDown_ = false;
};

// The running main window, for the terminate handler.
extern TTq27AppMainForm* Tq27AppMainForm;
void AbnormalTerminationHandler();
