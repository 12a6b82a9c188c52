#pragma once
// The link-analysis page of a TQ27 card window: status and built-in-test
// lamps, the link-analysis values, and the BERT and output-disable settings
// of the card's set-up, edited in place; each edit tells the card window
// (OnEdited; the card window's message 710).
#include <initializer_list>
#include <utility>
#include <vector>

#include "BitsyncLaPanelLogic.h"
#include "CardPanel.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "Tq27Api.h"
#include "progtq27unit.h"

class TBitsyncLaMmiForm : public TCardPanel {
 public:
  // host: the card window's PanelAnalysis; linkAnalysis and setup: the card
  // slot's records.
  TBitsyncLaMmiForm(TControl* host, int card, Tq27LinkAnalysisRecord* linkAnalysis, Tq27BitsyncSetup* setup);

  void ShowSetup();
  void ShowLinkValues();
  void ShowStatusLamps(int bitsyncStatus);
  void ShowBitLamps();
  void ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour);

  void LabelBertModeClick(TObject* sender);
  void LabelPatternSourceClick(TObject* sender);
  void LabelPatternBitClick(TObject* sender);
  void LabelForcedErrorClick(TObject* sender);
  // Shared by the five check boxes.
  void CheckBoxNrzlDisableUnlockClick(TObject* sender);

  TPanel* PanelLinkAnalysis;
  TPanel* PanelLeds;
  TShape* ShapeLinkAnalBitStatus;
  TShape* ShapeInputSignalThreshold;
  TShape* ShapePllLocked;
  TShape* ShapeInputQualityThreshold;
  TShape* ShapePrnPatternLocked;
  TShape* ShapePrnPatternSyncLost;
  TShape* ShapeErrorCountOverflow;
  TPanel* Panel2;
  TLabel* LabelBertMode;
  TLabel* LabelPatternSourceLabel;
  TLabel* LabelPatternSource;
  TLabel* LabelPrnPattern;
  TLabel* LabelPatternBit;
  TLabel* LabelFErrorLabel;
  TLabel* LabelForcedError;
  TLabel* LabelErrorCountLabel;
  TLabel* LabelErrorCount;
  TLabel* LabelBerLabel;
  TLabel* LabelBer;
  TPanel* Panel3;
  TShape* ShapeBit0;
  TShape* ShapeBit7;
  TShape* ShapeBit5;
  TShape* ShapeBit4;
  TShape* ShapeBit3;
  TShape* ShapeBit1;
  TShape* ShapeSintf4;
  TShape* ShapeSintf3;
  TShape* ShapeSintf2;
  TShape* ShapeSintf1;
  TLabel* LabelSwVersionStatus;
  TShape* ShapeGen6;
  TShape* ShapeGen4;
  TShape* ShapeGen3;
  TShape* ShapeGen2;
  TShape* ShapeGen1;
  TShape* ShapePw5;
  TShape* ShapePw4;
  TShape* ShapePw3;
  TShape* ShapePw2;
  TShape* ShapePw1;
  TShape* ShapePw0;
  TPanel* PanelDisables;
  TCheckBox* CheckBoxNrzlDisableUnlock;
  TCheckBox* CheckBoxNrzlDisableEsno;
  TCheckBox* CheckBoxPcmDisableUnlock;
  TCheckBox* CheckBoxPcmDisableEsno;
  TPanel* Panel1;
  TLabel* LabelBitRate;
  TLabel* LabelClockCount;
  TLabel* LabelOffsetFreq;
  TLabel* LabelSignalVoltage;
  TLabel* LabelEsNo;
  TCheckBox* CheckBoxEnableAutoTest;

 protected:
  void OnShow() override;

 private:
  void ToggleAndTell(BertSetting setting);
  void Edited();
  TLabel* AddCaption(TControl* parent, int left, int top, const char* name, const char* caption);
  TLabel* AddValue(TControl* parent, int left, int top, int width, const char* name);
  // A caption/value row of Panel2 or Panel1; the caption takes the label colour.
  std::pair<TLabel*, TLabel*> AddRow(TControl* parent, int row, const char* captionName, const char* caption,
                                     const char* valueName);
  TShape* AddLamp(TControl* parent, int left, int top, const char* name, const char* meaning);
  struct LampSpec {
    TShape** shape;
    const char* name;
    const char* meaning;
  };
  // A caption and its lamps, left to right.
  void AddLampRow(TControl* parent, int top, const char* captionName, const char* caption,
                  std::initializer_list<LampSpec> lamps);
  TShape* AddLabelledLamp(TControl* parent, int top, const char* name, const char* meaning);

  int card_;
  bool editing_ = false;
  Tq27BitsyncSetup* setup_;
  Tq27LinkAnalysisRecord* linkAnalysis_;
  std::vector<TLabel*> captions_;    // row captions: label colour
  std::vector<TLabel*> panelValues_; // values on the panel colour: value colour
  std::vector<TCheckBox*> checkBoxes_;
};
