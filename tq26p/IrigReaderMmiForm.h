#pragma once
// The IRIG reader panel of a TQ27 card window (Setup page, below the bit
// synchronizer panel): edits the card's IRIG set-up and track in place,
// shows the IRIG time and status of every tick, and tells its card window
// of each edit (OnEdited; the card window's message 102400).
#include "CardPanel.h"
#include "ExtCtrls.h"
#include "IrigPanelRows.h"
#include "StdCtrls.h"
#include "irig/IrigSetupRecord.h"

class TIrigReaderMmiForm : public TCardPanel, public IrigPanelRows {
 public:
  // host: the card window's PanelIrig; track and setup: the card slot's
  // IrigTrack and IrigSetup.
  TIrigReaderMmiForm(TControl* host, int card, int* track, IrigSetupRecord* setup);

  void ShowSetup();
  void ShowIrigStatus(int status, double seconds);
  void ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour);

  void LabelCodeClick(TObject* sender);
  void LabelSourceClick(TObject* sender);
  void LabelFlywheelClick(TObject* sender);
  void LabelTrackClick(TObject* sender);

  int LastStatus() const { return lastStatus_; }
  double LastTime() const { return lastTime_; }

  TPanel* Panel1;
  TLabel* LabelIrigLabel;

 protected:
  void OnCreate() override { ShowSetup(); }

 private:
  void Edited();

  int card_;
  int* track_;
  IrigSetupRecord* setup_;
  int lastStatus_ = 0;
  double lastTime_ = 0;
  TColor panelColour_, valueColour_, labelColour_;
};
