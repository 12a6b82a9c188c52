#pragma once
// The bit synchronizer set-up panel of a TQ27 card window (Setup page, above
// the IRIG panel): edits the card's set-up and quick-react byte in place and
// tells its card window of each edit (OnEdited; the card window's message
// 720).
#include <cstdint>
#include <functional>

#include "CardPanel.h"
#include "ExtCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Tq27Api.h"

struct PopupEntry;

class TBitsyncMmiForm : public TCardPanel {
 public:
  // host: the card window's PanelBitsync; setup, quickReact and
  // extendedInputs: the card slot's.
  TBitsyncMmiForm(TControl* host, int card, Tq27BitsyncSetup* setup, uint8_t* quickReact, bool extendedInputs);

  void ShowSetup();
  void ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour);

  void LabelBitrateClick(TObject* sender);
  void LabelSourceClick(TObject* sender);
  void LabelInputCodeClick(TObject* sender);
  void LabelBwClick(TObject* sender);
  void LabelFilterMethodClick(TObject* sender);
  void LabelOutputCodeClick(TObject* sender);
  void LabelQuickReactClick(TObject* sender);
  void CheckBox90DegClkOutClick(TObject* sender);
  void SubMenuInputSourceClick(TObject* sender);
  void SubMenuInputCodeClick(TObject* sender);
  void SubMenuLoopBandwidthClick(TObject* sender);
  void SubMenuOutputCodeClick(TObject* sender);

  TPanel* Panel1;
  TLabel* LabelIBitsyncLabel;
  TLabel* Label1;
  TLabel* LabelBitrate;
  TStaticText* StaticText14;
  TLabel* LabelSource;
  TStaticText* StaticText38;
  TLabel* LabelInputCode;
  TStaticText* StaticText49;
  TLabel* LabelBw;
  TLabel* Label2;
  TLabel* LabelFilterMethod;
  TStaticText* StaticTextOutputCode;
  TLabel* LabelOutputCode;
  TStaticText* StaticTextQuickReact;
  TLabel* LabelQuickReact;
  TCheckBox* CheckBox90DegClkOut;
  TPopupMenu PopupMenuInputSource;
  TPopupMenu PopupMenuInputCode;
  TPopupMenu PopupMenuLoopBandwidth;
  TPopupMenu PopupMenuOutputCode;

 protected:
  void OnCreate() override;

 private:
  void FillMenu(TPopupMenu& menu, const std::vector<PopupEntry>& entries, const TNotifyEvent& handler);
  // Stores the clicked item's tag through choose and tells the edit.
  void ChooseFromMenu(TObject* sender, const std::function<void(int tag)>& choose);
  void Edited();

  int card_;
  Tq27BitsyncSetup* setup_;
  uint8_t* quickReact_;
  bool extendedInputs_;
  TColor panelColour_, valueColour_, labelColour_;
};
