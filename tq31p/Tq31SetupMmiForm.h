#pragma once
// The bit synchronizer set-up panel of one channel of one TQ31 card, docked
// on its card window's "Setup" page. Every click changes the channel's
// set-up at once and marks the panel "Not Loaded"; its "Re Load" sends it.
#include "ChannelPanel.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Tq31Api.h"

class TTq31SetupMMIForm : public TChannelPanel {
 public:
  // Parented to host (PanelBitsync1 or PanelBitsync2), which it fills.
  TTq31SetupMMIForm(int channel, int card, TPanel* host);
  ~TTq31SetupMMIForm() override;

  // Shows the set-up and the channel's live values.
  void RefreshPanel() override;
  // Sends the channel's set-up (polling paused meanwhile); true when the
  // card took it. A failed send keeps "Not Loaded" and buzzes.
  bool SendChannelSetup();
  void ApplyColours();
  // Runs when the panel's own Re Load reached the card.
  TNotifyEvent OnReloaded;

  // Handlers.
  void LabelBitRateClick(TObject* sender);
  void LabelSourceClick(TObject* sender);
  void LabelInputCodeClick(TObject* sender);
  void LabelOutputCodeClick(TObject* sender);
  void LabelClockPhaseClick(TObject* sender);
  void LabelBwClick(TObject* sender);
  void LabelTapeOutputCodeClick(TObject* sender);
  void LabelInputImpedenceClick(TObject* sender);
  void LabelDetMethodClick(TObject* sender);
  void CheckBoxNrzlDisableUnlockClick(TObject* sender);
  void PanelBitsyncReloadClick(TObject* sender);
  void LoopBwItemClick(TObject* sender);
  void InputCodeItemClick(TObject* sender);
  void OutputCodeItemClick(TObject* sender);
  void TapeOutputCodeItemClick(TObject* sender);
  void InputImpedenceItemClick(TObject* sender);
  void InputImpedenceDiffItemClick(TObject* sender);

  // Published controls.
  TLabel* LabelBsLabel;
  TPanel* PanelSetup;
  TLabel* LabelBitRate;
  TLabel* LabelSource;
  TLabel* LabelInputCode;
  TLabel* LabelOutputCode;
  TLabel* LabelClockPhase;
  TLabel* LabelBw;
  TLabel* LabelTapeOutputCode;
  TLabel* LabelInputImpedence;
  TLabel* LabelDetMethod;
  TPanel* PanelDisables;
  TCheckBox* CheckBoxEnhAcq;
  TCheckBox* CheckBoxNrzlDisableUnlock;
  TCheckBox* CheckBoxNrzlDisableEsno;
  TCheckBox* CheckBoxDisableAtTapeOut;
  TPanel* PanelGenStatus;
  TLabel* LabelEsNo;
  TLabel* LabelVpp;
  TShape* ShapeBIT;
  TShape* ShapeInputQualityThreshold;
  TShape* ShapePllLocked;
  TShape* ShapeInputSignalThreshold;
  TPanel* PanelBsConfLevelSums;
  TShape* ShapeB1Strong;
  TShape* ShapeMADefinite;
  TShape* ShapeC;
  TShape* ShapeMBDefinite;
  TShape* ShapeB0Strong;
  TLabel* LabelConfidenceLabel;
  TLabel* LabelConfidence;
  TPanel* PanelBsDutyCycle;
  TShape* ShapeDutyCycle1s;
  TShape* ShapeDutyCycle0s;
  TLabel* LabelDensityLabel;
  TLabel* LabelDensity;
  TPopupMenu PopupMenuLoopBw;
  TPopupMenu PopupMenuInputCode;
  TPopupMenu PopupMenuOutputCode;
  TPopupMenu PopupMenuTapeOutputCode;
  TPopupMenu PopupMenuInputImpedence;
  TPopupMenu PopupMenuInputImpedenceDiff;

 private:
  void BuildControls();
  void FillPopupMenus();
  void CheckLoopBandwidth();
  void ShowLiveValues();
  void ShowConfidenceBars(const int levels[9]);
  void ShowDensityBars(int density);
  Tq31ChannelSetup* Setup();
  TLabel* ValueLabel(TControl* parent, int row, const char* name, const char* hint);

  bool refreshing_ = false;
};
