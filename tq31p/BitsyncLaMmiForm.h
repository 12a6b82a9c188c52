#pragma once
// The link-analysis (bit error rate test) panel of one channel of one TQ31
// card, docked on its card window's "Link Analysis" page. Edits change the
// channel's set-up and mark the panel "Not Loaded"; its "Re Load" asks the
// card window (OnReload; the card window's message 710) to send the set-ups
// of its channels.
#include "ChannelPanel.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "Tq31Api.h"

class TBitsyncLaMmiForm : public TChannelPanel {
 public:
  // Parented to host (PanelAnalysis1 or PanelAnalysis2), which it fills.
  TBitsyncLaMmiForm(int channel, int card, TPanel* host);

  void RefreshPanel() override;
  void ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour);

  // Runs on "Re Load": true when every channel's set-up reached the card.
  TReloadEvent OnReload;

  // Handlers.
  void LabelBertModeClick(TObject* sender);
  void LabelPrnPatternClick(TObject* sender);
  void LabelUserPatternClick(TObject* sender);
  void LabelUserPatternLengthClick(TObject* sender);
  void LabelForcedErrorClick(TObject* sender);
  void PanelBitsyncReloadClick(TObject* sender);

  // Published controls.
  TPanel* PanelLinkAnalysis;
  TPanel* Panel2;
  TLabel* LabelBertModeLabel;
  TLabel* LabelBertMode;
  TLabel* LabelPrnPatternLabel;
  TLabel* LabelPrnPattern;
  TLabel* LabelUserPatternLabel;
  TLabel* LabelUserPattern;
  TLabel* LabelUserPatternLengthLabel;
  TLabel* LabelUserPatternLength;
  TLabel* LabelFErrorLabel;
  TLabel* LabelForcedError;
  TLabel* LabelErrorCountLabel;
  TLabel* LabelErrorCount;
  TLabel* LabelBerLabel;
  TLabel* LabelBer;
  TShape* ShapePrnPatternLocked;

 protected:
  void OnShow() override { RefreshPanel(); }  // FormShow

 private:
  void BuildControls();
  Tq31ChannelSetup& Setup();

  TColor panelColour_ = clNavy;
};
