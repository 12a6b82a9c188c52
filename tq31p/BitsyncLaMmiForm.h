#pragma once
// The link-analysis (bit error rate test) panel of one channel of one TQ31
// card, docked on its card window's "Link Analysis" page. Edits change the
// channel's set-up and mark the panel "Not Loaded"; its "Re Load" asks the
// card window (message 710) to send the set-ups of its channels.
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Tq31Api.h"

class TTq31MmiForm;
class prog31bitsyncclass;

class TBitsyncLaMmiForm : public TForm {
 public:
  // Parented to host (PanelAnalysis1 or PanelAnalysis2), which it fills.
  TBitsyncLaMmiForm(TTq31MmiForm* cardWindow, int channel, int card, TPanel* host);

  void RefreshPanel();
  void ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour);

  bool NotLoaded() const { return notLoaded_; }
  void ClearNotLoaded();

  // Handlers.
  void LabelBertModeClick(TObject* sender);
  void LabelPrnPatternClick(TObject* sender);
  void LabelUserPatternClick(TObject* sender);
  void LabelUserPatternLengthClick(TObject* sender);
  void LabelForcedErrorClick(TObject* sender);
  void PanelBitsyncReloadClick(TObject* sender);

  // Published controls.
  TPanel* PanelLinkAnalysis;
  TPanel* PanelBitsyncReload;
  TLabel* LabelNotLoaded;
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
  void Edited();
  Tq31ChannelSetup& Setup();

  TTq31MmiForm* cardWindow_;
  int card_;
  int channel_;
  prog31bitsyncclass* channelObject_;
  bool notLoaded_ = false;
  TColor panelColour_ = clNavy;
  Tq31ChannelSetup spare_ = {};  // edited when the card has no channel object
};
