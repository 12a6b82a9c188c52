#pragma once
// The window of one TQ27 card: a status strip (IRIG time, bit synchronizer
// lock, "Not Loaded", "Re Load") above two pages that host the card's three
// panels. The main window's 200 ms timer polls it; its worker thread reads
// the link-analysis values while the Link Analysis page shows.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "OperatorCardWindow.h"
#include "StdCtrls.h"
#include "Tq27PollThread.h"
#include "progtq27unit.h"

class TIrigReaderMmiForm;
class TBitsyncLaMmiForm;
class TBitsyncMmiForm;

// Messages by which a panel tells its card window of an edit (both
// parameters 0).
constexpr UINT WM_TQ27_LINKANALYSIS_EDITED = 710;
constexpr UINT WM_TQ27_BITSYNC_EDITED = 720;
constexpr UINT WM_TQ27_IRIG_EDITED = 102400;

class TTq27MmiForm : public TForm, public LinkAnalysisPoller, public OperatorCardWindow {
 public:
  // card: 0..3. The window has no parent window and starts hidden.
  explicit TTq27MmiForm(int card);
  // Stops and joins the poll thread before anything else goes.
  ~TTq27MmiForm() override;

  // Creates the three panels and sends the card's set-ups once (through
  // the page change to Setup). The main window calls it right after
  // construction.
  void BuildPanels();
  void ApplyColours(TColor windowColour, TColor valueFontColour, TColor labelFontColour) override;

  // Caption "TQ26P Card n", "*" in front while changed, " SIMULATED" while
  // the binding simulates; "Not Loaded" visible exactly while changed.
  void UpdateCaption() override;
  void MarkChanged();
  bool Changed() const { return changed_; }
  // Clears the changed mark without sending (after a Save); the caller
  // refreshes the caption with UpdateCaption.
  void ClearChanged() { changed_ = false; }
  // The operator closed the window; the main window frees it later.
  bool Closed() const { return closed_; }
  int Card() const { return card_; }

  // OperatorCardWindow
  TForm& Window() override { return *this; }
  bool IsClosed() const override { return Closed(); }
  void SendSetups() override {
    SendIrigSetup();
    SendBitsyncSetup();
  }
  void ClearEditedMark() override { ClearChanged(); }

  // Why the set-ups go to the card: the operator's own set-up action (Re
  // Load, a window opening, Recall, Ctrl+Z) or the return to the Setup page.
  enum class SetupSend { OperatorAction, PageReturn };

  // "Re Load": both set-ups to the card, changed mark cleared.
  void PanelBitsyncReloadClick(TObject* sender);
  void SendIrigSetup();
  void SendBitsyncSetup(SetupSend why = SetupSend::OperatorAction);
  // After the main window sent the card's set-ups (a recall, a switch of
  // data source): the records changed behind the panels, so every page
  // shows them again.
  void ShowSentSetups() override;
  void PageControl1Change(TObject* sender);

  // The main window's tick, in this order, on the user-interface thread.
  void PollIrig();
  void PollBitsync();
  // One bit synchronizer status read and its display.
  void PollBitsyncStatus();
  // One link-analysis pass; runs on the poll thread, touches no window and
  // writes only the worker's own record (the values and the refresh are
  // handed to the user-interface thread).
  void PollLinkAnalysis() override;

  // True while the worker runs a link-analysis pass.
  bool PollThreadBusy() const;
  // Stops, wakes and joins the worker (it may sit up to a card-mutex wait
  // in the card library); the shell calls it for every window before it
  // frees windows or unloads the library. Safe to call more than once.
  void StopPollThread();
  // The worker's thread id; 0 when it has none.
  DWORD PollThreadId() const { return pollThread_ ? pollThread_->ThreadID() : 0; }

  // Called with the card index when the card library reports that the
  // bit synchronizer did not take the set-up (it does not answer): at the
  // operator's own set-up actions, and at a return to the Setup page only
  // when this window has not told it since the card last took one.
  std::function<void(int card)> OnBitsyncSetupNotLoaded;

  // The status last read (0..5 as the card library gives it).
  int BitsyncStatus() const { return status_.load(); }

  // Controls (the window owns them).
  TPanel* PanelStatus;
  TLabel* Label1;
  TLabel* LabelIrig;
  TLabel* Label2;
  TShape* ShapeBitsyncStatus;
  TLabel* LabelBitsyncStatus;
  TLabel* LabelNotLoaded;
  TPanel* PanelBitsyncReload;
  TPageControl* PageControl1;
  TTabSheet* TabSheetSetup;
  TTabSheet* TabSheetAnalysis;
  TPanel* PanelBitsync;
  TPanel* PanelIrig;
  TPanel* PanelAnalysis;

  // The panels; null before BuildPanels and after the window closed.
  TIrigReaderMmiForm* IrigPanel() const { return irigPanel_.get(); }
  TBitsyncLaMmiForm* LinkAnalysisPanel() const { return linkAnalysisPanel_.get(); }
  TBitsyncMmiForm* BitsyncPanel() const { return bitsyncPanel_.get(); }

 protected:
  void OnCreate() override;
  void OnCloseQuery(bool& canClose) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void ReloadSetups(SetupSend why);
  void ShowStatus(int status);
  void RefreshLinkAnalysisPanel();
  void TakeHandedOverValues();
  void FreePanels();

  std::atomic<bool> building_{true};
  bool statusPollBusy_ = false;
  TColor windowColour_, valueFontColour_, labelFontColour_;
  std::unique_ptr<TIrigReaderMmiForm> irigPanel_;
  std::unique_ptr<TBitsyncLaMmiForm> linkAnalysisPanel_;
  std::unique_ptr<TBitsyncMmiForm> bitsyncPanel_;
  std::atomic<int> status_{0};
  int card_;
  bool changed_ = false;
  bool closed_ = false;
  // The operator was told that the card did not take its last set-up.
  bool notLoadedTold_ = false;
  pollbitsynctq27statusclass* pollThread_ = nullptr;
  // The worker reads into its own record and hands a copy over after each
  // pass; only the user-interface thread writes the card slot's record,
  // which the panel shows. A copy not yet taken is replaced by the next.
  Tq27LinkAnalysisRecord workerValues_;
  std::atomic<Tq27LinkAnalysisRecord*> handedOver_{nullptr};
  // The Link Analysis page is the active page; written by the
  // user-interface thread, read by the worker.
  std::atomic<bool> linkAnalysisShown_{false};
  // The IRIG values shown last; a failed read keeps them.
  double lastIrigTime_ = 0;
  int lastIrigStatus_ = 0;
};
