#pragma once
// The IRIG time code reader panel of one TQ31 card, docked on its card
// window's "Irig" page: edits the card's IRIG set-up, shows the IRIG time
// and status that the card window hands it, and asks the card window
// (message 102400) to load the set-up into the card.
#include "ExtCtrls.h"
#include "Forms.h"
#include "IrigSetupRecord.h"
#include "StdCtrls.h"

class TTq31MmiForm;

class TIrigReaderMmiForm : public TForm {
 public:
  // Parented to host (the card window's PanelIrig). track and setup are the
  // card's, kept by the card binding; cardWindow receives message 102400.
  TIrigReaderMmiForm(TPanel* host, int card, int* track, IrigSetupRecord* setup, TTq31MmiForm* cardWindow);

  void ShowSetup();
  void ShowIrigStatus(int status, double seconds);
  void ApplyColours();

  bool NotLoaded() const { return notLoaded_; }
  void ClearNotLoaded();
  int LastStatus() const { return lastStatus_; }
  double LastTime() const { return lastTime_; }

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
  TLabel* Label4;
  TLabel* LabelCode;
  TLabel* Label5;
  TLabel* LabelSource;
  TLabel* Label6;
  TLabel* LabelFlywheel;
  TLabel* Label1;
  TLabel* LabelTrack;
  TLabel* Label2;
  TLabel* LabelTime;
  TLabel* Label3;
  TLabel* LabelStatus;

 protected:
  void OnCreate() override { ShowSetup(); }  // FormCreate

 private:
  void BuildControls();
  void Edited();
  IrigSetupRecord& Setup() { return setup_ ? *setup_ : spareSetup_; }

  int card_;
  int* track_;
  IrigSetupRecord* setup_;
  TTq31MmiForm* cardWindow_;
  int lastStatus_ = 0;
  double lastTime_ = 0;
  bool notLoaded_ = false;
  int spareTrack_ = 0;
  IrigSetupRecord spareSetup_ = {};
};
