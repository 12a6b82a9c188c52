#pragma once
// The IRIG time code reader panel of one TQ31 card, docked on its card
// window's "Irig" page: edits the card's IRIG set-up, shows the IRIG time
// and status that the card window hands it, and asks the card window
// (OnReload; the card window's message 102400) to load the set-up into the
// card.
#include "CardPanel.h"
#include "ExtCtrls.h"
#include "IrigPanelRows.h"
#include "IrigSetupRecord.h"
#include "StdCtrls.h"

class TIrigReaderMmiForm : public TCardPanel, public IrigPanelRows {
 public:
  // Parented to host (the card window's PanelIrig). track and setup are the
  // card's, kept by the card binding.
  TIrigReaderMmiForm(TPanel* host, int card, int* track, IrigSetupRecord* setup);

  void ShowSetup();
  void ShowIrigStatus(int status, double seconds);
  void ApplyColours();

  bool NotLoaded() const { return notLoaded_; }
  void ClearNotLoaded();
  int LastStatus() const { return lastStatus_; }
  double LastTime() const { return lastTime_; }

  // Runs on "Re Load": true when the card took the set-up.
  TReloadEvent OnReload;

  // Handlers.
  void LabelCodeClick(TObject* sender);
  void LabelSourceClick(TObject* sender);
  void LabelFlywheelClick(TObject* sender);
  void LabelTrackClick(TObject* sender);
  void PanelIrigReloadClick(TObject* sender);

  // Published controls.
  TPanel* Panel1;
  TLabel* LabelIrigLabel;
  TPanel* PanelIrigReload;
  TLabel* LabelNotLoaded;

 protected:
  void OnCreate() override { ShowSetup(); }  // FormCreate

 private:
  void BuildControls();
  void Edited();
  IrigSetupRecord& Setup() { return setup_ ? *setup_ : spareSetup_; }

  int card_;
  int* track_;
  IrigSetupRecord* setup_;
  int lastStatus_ = 0;
  double lastTime_ = 0;
  bool notLoaded_ = false;
  int spareTrack_ = 0;
  IrigSetupRecord spareSetup_ = {};
};
