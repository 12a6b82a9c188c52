#pragma once
// The IRIG reader panel of a TQ27 card window (Setup page, below the bit
// synchronizer panel): edits the card's IRIG set-up and track in place,
// shows the IRIG time and status of every tick, and tells its card window
// of each edit by message 102400.
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "irig/IrigSetupRecord.h"

class TTq27MmiForm;

class TIrigReaderMmiForm : public TForm {
 public:
  // host: the card window's PanelIrig; cardWindow receives the edits (may be
  // null); track and setup: the card slot's IrigTrack and IrigSetup.
  TIrigReaderMmiForm(TControl* host, TTq27MmiForm* cardWindow, int card, int* track, IrigSetupRecord* setup);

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
  TLabel* Label2;
  TLabel* LabelTime;
  TLabel* Label3;
  TLabel* LabelStatus;
  TLabel* Label4;
  TLabel* LabelCode;
  TLabel* Label5;
  TLabel* LabelSource;
  TLabel* Label6;
  TLabel* LabelFlywheel;
  TLabel* Label1;
  TLabel* LabelTrack;

 protected:
  void OnCreate() override { ShowSetup(); }

 private:
  void Edited();

  TTq27MmiForm* cardWindow_;
  int card_;
  int* track_;
  IrigSetupRecord* setup_;
  int lastStatus_ = 0;
  double lastTime_ = 0;
  TColor panelColour_, valueColour_, labelColour_;
};
