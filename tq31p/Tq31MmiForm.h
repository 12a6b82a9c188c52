#pragma once
// The window of one TQ31 card: a "Setup" page with the set-up panels of
// both channels, one "Link Analysis" page per channel and an "Irig" page.
// The main window creates, places and frees it; it is never owned by another
// component.
#include <memory>

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "OperatorCardWindow.h"

class TIrigReaderMmiForm;
class TBitsyncLaMmiForm;
class TTq31SetupMMIForm;

// Window messages by which a panel's "Re Load" reaches its card window (sent
// synchronously; the card window answers 1 when the card took the set-up).
constexpr UINT WM_TQ31_LINK_ANALYSIS_RELOAD = 710;  // card, channel
constexpr UINT WM_TQ31_IRIG_RELOAD = 102400;        // card, 0

class TTq31MmiForm : public TForm, public OperatorCardWindow {
 public:
  // Builds the window for a card; nothing is sent. Create it with
  // CreateForm<TTq31MmiForm>(card, singleChannel) so that FormCreate runs.
  TTq31MmiForm(int card, bool singleChannel);
  ~TTq31MmiForm() override;

  // Called once by the main window right after construction: creates the
  // five panels, colours them and shows the caption; sends nothing.
  void BuildPanels();
  // The card's IRIG set-up to the card through CardBinding: two clicks, or
  // the error buzz when the card did not take it; true when it did.
  bool SendIrigSetup();
  // Channel 0's set-up, then channel 1's unless the card is single-channel,
  // each through its set-up panel; true when every one reached the card.
  bool SendBitsyncSetups();
  // After the main window sent the card's set-ups (start-up, Recall): the
  // records may have changed behind the panels, so every page shows them
  // again, and a panel whose set-up reached the card is no longer "Not
  // Loaded". irigLoaded: what SendIrigSetup answered.
  void ShowSentSetups(bool irigLoaded);
  void ShowSentSetups() override { ShowSentSetups(irigTaken_); }
  void ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour) override;
  // "TQ31 Card n", "*" in front while edited, " SIMULATED" in simulation.
  void UpdateCaption() override;

  // For the poll scheduler, every 0.1 s.
  void PollIrig();
  void RefreshPanels();

  void PageControl1Change(TObject* sender);

  int Card() const { return card_; }
  bool SingleChannel() const { return singleChannel_; }
  // The operator closed the window; the main window frees it at its next pass.
  bool MarkedClosed() const { return closedMark_; }
  // "*" in the caption: a panel changed the card's set-up since the main
  // window last saved, recalled or reloaded it.
  bool EditedMark() const { return editedMark_; }
  void SetEditedMark(bool edited) { editedMark_ = edited; }

  // OperatorCardWindow
  TForm& Window() override { return *this; }
  bool IsClosed() const override { return MarkedClosed(); }
  void SendSetups() override {
    irigTaken_ = SendIrigSetup();
    SendBitsyncSetups();
  }
  void ClearEditedMark() override { SetEditedMark(false); }
  // A panel edit: sets the edited mark, refreshes the caption and runs
  // OnEdited, by which the main window sets its own edited mark.
  void PanelEdited();
  TNotifyEvent OnEdited;
  // A panel's own Re Load reached the card: the "*" goes unless another
  // panel is still "Not Loaded".
  void PanelReloaded();

  TColor PanelColourGiven() const { return panelColour_; }
  TColor ValueColourGiven() const { return valueColour_; }
  TColor LabelColourGiven() const { return labelColour_; }

  TIrigReaderMmiForm* IrigPanel() const { return irigPanel_.get(); }
  TBitsyncLaMmiForm* LinkAnalysisPanel(int channel) const { return linkAnalysisPanels_[channel & 1].get(); }
  TTq31SetupMMIForm* SetupPanel(int channel) const { return setupPanels_[channel & 1].get(); }

  // Published controls.
  TPageControl* PageControl1;
  TTabSheet* TabSheetSetup;
  TTabSheet* TabSheetAnalysis1;
  TTabSheet* TabSheetAnalysis2;
  TTabSheet* TabSheetIrig;
  TPanel* PanelBitsync1;
  TPanel* PanelBitsync2;
  TPanel* PanelAnalysis1;
  TPanel* PanelAnalysis2;
  TPanel* PanelIrig;

 protected:
  void OnCreate() override;                   // FormCreate
  void OnCloseQuery(bool& canClose) override;  // FormCloseQuery
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  bool PanelRequest(UINT msg, LPARAM second);
  bool LinkAnalysisReload(int channel);  // message 710
  bool IrigReload();                     // message 102400
  void FreePanels();
  void ClearEditedMarkWhenAllLoaded();
  bool AnyPanelNotLoaded() const;

  int card_;
  bool singleChannel_;
  TColor panelColour_ = 0, valueColour_ = 0, labelColour_ = 0;
  // The window owns its five panels.
  std::unique_ptr<TIrigReaderMmiForm> irigPanel_;
  std::unique_ptr<TBitsyncLaMmiForm> linkAnalysisPanels_[2];
  std::unique_ptr<TTq31SetupMMIForm> setupPanels_[2];
  bool editedMark_ = false;
  bool closedMark_ = false;
  bool building_ = false;
  bool irigTaken_ = false;  // what the last SendSetups' IRIG set-up answered
};
