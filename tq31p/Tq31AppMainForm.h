#pragma once
// The main window of Tq31P: the File menu (Save, Save As, Recall) and the
// Setup menu (one item per present card), the start-up and shut-down orders,
// the caption, and the card windows it creates, places and frees.
#include <atomic>
#include <functional>

#include "Forms.h"
#include "GenTimerThread.h"
#include "Menus.h"
#include "OperatorSetupFiles.h"
#include "Tq31PollScheduler.h"

class TTq31MmiForm;

class TTq31AppMainForm : public TForm, public OperatorSetupFiles {
 public:
  TTq31AppMainForm();
  ~TTq31AppMainForm() override;

  void Save1Click(TObject* sender);
  void SaveAs1Click(TObject* sender);
  void Recall1Click(TObject* sender);
  void CardSetupClick(int card);

  void StartUp();
  void CloseDown();
  void OpenCardWindow(int card);
  void ShowCardMenus();
  void ReloadCardWindows();
  void RefreshCardWindows();
  void UpdateCaption();
  void RememberWindowPositions();
  void ReadPositionFile();
  void WritePositionFile();
  // The poll scheduler's tick, on the user-interface thread.
  void PollCardsTick();
  // The card windows' part of the 0.1 s step.
  void PollCardWindows();

  bool Ready() const { return ready_; }
  Tq31PollScheduler& Scheduler() { return scheduler_; }
  gentimerthread* TimerThread() const { return timerThread_; }
  // The terminate handler runs on the timer thread: the shut-down must not
  // wait for that thread.
  void MarkTimerThreadFailed() { timerThreadFailed_ = true; }
  // Called at the start of every poll tick (the benchmark times the ticks).
  void (*TickObserver)() = nullptr;

  TMainMenu MainMenu;
  TMenuItem* File1;
  TMenuItem* Save1;
  TMenuItem* SaveAs1;
  TMenuItem* Recall1;
  TMenuItem* Setup1;
  TMenuItem* CardSetup[4];  // Card1Setup .. Card4Setup

  // The three colours as taken at start-up.
  TColor panelColour = 0, valueColour = 0, labelColour = 0;

 protected:
  void OnCreate() override;                    // FormCreate
  void OnShow() override;                      // FormShow
  void OnCloseQuery(bool& canClose) override;  // FormCloseQuery
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // OperatorSetupFiles
  void ReadCardSections(const AnsiString& path) override;
  bool WriteCardSections(const AnsiString& path) override;
  void AfterSave() override;
  void AfterRecall() override;
  void EditedMarkChanged() override { UpdateCaption(); }
  HWND DialogOwner() override { return Handle(); }

 private:
  TTq31MmiForm* CreateCardWindow(int card);
  void FreeCardWindow(int card);
  int CardCount() const;
  // Calls act for each card window still open; a window the operator has
  // closed is freed on the way.
  void ForEachOpenCardWindow(const std::function<void(int card, TTq31MmiForm& window)>& act);

  gentimerthread* timerThread_ = nullptr;
  Tq31PollScheduler scheduler_;
  bool ready_ = false;
  bool firstShowDone_ = false;
  bool refreshing_ = false;
  bool closedDown_ = false;
  std::atomic<bool> timerThreadFailed_{false};
};

// The running main window (for the terminate handler), or null.
extern TTq31AppMainForm* Tq31AppMainForm;

// The message the terminate handler sends from another thread to run the
// shut-down on the user-interface thread.
constexpr UINT WM_TQ31_CLOSE_DOWN = WM_APP + 0x131;

// The process's terminate handler: buzz, log "Abnormal Program Termination"
// (5000), the full shut-down on the user-interface thread, then the end.
void AbnormalTerminationHandler();

// Ends the process at once (the second instance, the terminate handler);
// tests replace it.
extern void (*EndProcessNow)(UINT exitCode);
