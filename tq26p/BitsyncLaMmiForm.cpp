/*
 * Builds and drives a borderless navy card panel that shows one card's bitsync link analysis:
 * status lamps, BERT settings and counts, BIT lamp rows, output-disable check boxes and link
 * values. The constructor stacks top-aligned panels using small helpers. These helpers also record
 * each caption, check box and value label in lists so that ApplyColours can repaint them. The Show
 * methods get texts and lamp colours from the BitsyncLa panel logic functions, which work from the
 * link analysis record and the set-up, and copy them onto the controls. Clicks on the four BERT
 * fields or on any check box write into the set-up and then call Edited, which redraws the set-up
 * only when TellEdited returns true.
 */
#include "BitsyncLaMmiForm.h"

#include <tuple>

#include "BitsyncLaPanelLogic.h"
#include "LogStart.h"
#include "PanelRows.h"
#include "Tq26PGlobals.h"

namespace {
constexpr int kRow = 13;          // one row of text
// AddLamp pushes each lamp 2 pixels down, so a 9-pixel lamp sits inside a 13-pixel row.
constexpr int kLampWidth = 16, kLampHeight = 9;
// Every AddRow call shares this one layout, so the Panel2 and Panel1 rows line up in the same
// caption and value columns.
constexpr PanelRows kRows{1, kRow, 6, 0, 104, 108, kRow};
// A six-lamp row runs from x 92 to 208 (192 + 16), which fits inside the 227-wide form.
constexpr int kLampsLeft = 92, kLampStep = 20;  // the lamp rows of the BIT panel
}  // namespace

// Keeps the card number and the two record pointers; the Show and click methods dereference setup_
// and linkAnalysis_ directly, so both must be non-null and outlive the form.
TBitsyncLaMmiForm::TBitsyncLaMmiForm(TControl* host, int card, Tq27LinkAnalysisRecord* linkAnalysis,
                                     Tq27BitsyncSetup* setup)
    : TCardPanel(FormSpec().Border(bsNone).StayOnTop().Size(227, 390).Color(clNavy)),
      card_(card),
      setup_(setup),
      linkAnalysis_(linkAnalysis) {
  SetName("BitsyncLaMmiForm");
  PanelLinkAnalysis = new TPanel(this, ControlSpec().Name("PanelLinkAnalysis").Align(alClient), bvNone);

  // Seven labelled lamps sit at tops 2 to 80 in 13-pixel steps. The panel is 7 * 13 + 3 = 94 high,
  // so the last lamp (80 + 2 + 9 = 91) fits.
  PanelLeds = new TPanel(PanelLinkAnalysis, ControlSpec().Name("PanelLeds").Align(alTop).Bounds(0, 0, 0, 7 * kRow + 3));
  int top = 2;
  // Each call places the lamp at x 6 and its caption at x 30, and top += kRow moves each later
  // call down one row.
  ShapeLinkAnalBitStatus = AddLabelledLamp(PanelLeds, top, "ShapeLinkAnalBitStatus", "Bitsync Status");
  ShapeInputSignalThreshold =
      AddLabelledLamp(PanelLeds, top += kRow, "ShapeInputSignalThreshold", "Input Signal Above Threshold");
  ShapePllLocked = AddLabelledLamp(PanelLeds, top += kRow, "ShapePllLocked", "PLL Lock");
  ShapeInputQualityThreshold =
      AddLabelledLamp(PanelLeds, top += kRow, "ShapeInputQualityThreshold", "Input Quality Above Threshold");
  ShapePrnPatternLocked = AddLabelledLamp(PanelLeds, top += kRow, "ShapePrnPatternLocked", "PRN Correlator Locked");
  ShapePrnPatternSyncLost =
      AddLabelledLamp(PanelLeds, top += kRow, "ShapePrnPatternSyncLost", "PRN Correlator History");
  ShapeErrorCountOverflow =
      AddLabelledLamp(PanelLeds, top += kRow, "ShapeErrorCountOverflow", "Error Count Overflow");

  Panel2 = new TPanel(PanelLinkAnalysis, ControlSpec()
                                            .Name("Panel2")
                                            .Align(alTop)
                                            .Bounds(0, 0, 0, 6 * kRow + 3)
                                            .Hint("Right click to change ber functions"));
  // Black fields as on the set-up panel: the four settings are clicked; the
  // two counts take the panel's colours.
  LabelBertMode = AddRow(Panel2, 0, "LabelBertModeLabel", "Bert Mode", "LabelBertMode").second;
  // Rows 1 to 5 keep both labels because ShowSetup hides the caption and the value together when
  // BERT rows are off; the Bert Mode row at 0 keeps only its value and is never hidden.
  std::tie(LabelPatternSourceLabel, LabelPatternSource) =
      AddRow(Panel2, 1, "LabelPatternSourceLabel", "Pattern Source", "LabelPatternSource");
  std::tie(LabelPrnPattern, LabelPatternBit) = AddRow(Panel2, 2, "LabelPrnPattern", "PRN Pattern", "LabelPatternBit");
  std::tie(LabelFErrorLabel, LabelForcedError) =
      AddRow(Panel2, 3, "LabelFErrorLabel", "Forced Error", "LabelForcedError");
  std::tie(LabelErrorCountLabel, LabelErrorCount) =
      AddRow(Panel2, 4, "LabelErrorCountLabel", "Error Count", "LabelErrorCount");
  std::tie(LabelBerLabel, LabelBer) = AddRow(Panel2, 5, "LabelBerLabel", "BER", "LabelBer");
  // Only the error count and BER from Panel2 join panelValues_, so ApplyColours paints them with
  // the value colour on the panel background; the clickable setting fields stay out of this list.
  panelValues_ = {LabelErrorCount, LabelBer};

  Panel3 = new TPanel(PanelLinkAnalysis, ControlSpec().Name("Panel3").Align(alTop).Bounds(0, 0, 0, 5 * kRow + 3));
  // Panel3 rows fall at tops 1, 14, 27, 40 and 53, filling its 5 * 13 + 3 = 68 height.
  top = 1;
  // Lamps are placed left to right in list order, not bit order: ShapeBit0 at x 92, ShapeBit7 at
  // 112, ShapeBit5 at 132 and so on; bits 2 and 6 get no lamp.
  AddLampRow(Panel3, top, "LabelBitLabel", "BIT",
             {{&ShapeBit0, "ShapeBit0", "Overall Health Flag"}, {&ShapeBit7, "ShapeBit7", "Synchronization Flag"},
              {&ShapeBit5, "ShapeBit5", "Power Source Error"}, {&ShapeBit4, "ShapeBit4", "Serial Error"},
              {&ShapeBit3, "ShapeBit3", "Hardware Error"}, {&ShapeBit1, "ShapeBit1", "Power-Up BIT Error"}});
  AddLampRow(Panel3, top += kRow, "LabelCommsLabel", "Communications",
             {{&ShapeSintf4, "ShapeSintf4", "Overflow"}, {&ShapeSintf3, "ShapeSintf3", "Semantic Error"},
              {&ShapeSintf2, "ShapeSintf2", "Syntax Error"}, {&ShapeSintf1, "ShapeSintf1", "Protocol Error"}});
  // The SW Version row has a text value instead of lamps; the value starts at the lamp column, is
  // 60 wide and is added to panelValues_ for painting.
  AddCaption(Panel3, 6, top += kRow, "LabelSwVersionLabel", "SW Version");
  LabelSwVersionStatus = AddValue(Panel3, kLampsLeft, top, 60, "LabelSwVersionStatus");
  panelValues_.push_back(LabelSwVersionStatus);
  AddLampRow(Panel3, top += kRow, "LabelPcmGenLabel", "PCM GEN",
             {{&ShapeGen6, "ShapeGen6", "Link Analysis Active"}, {&ShapeGen4, "ShapeGen4", "Signal Within Range"},
              {&ShapeGen3, "ShapeGen3", "Es/No Within Range"}, {&ShapeGen2, "ShapeGen2", "Offset Frequency"},
              {&ShapeGen1, "ShapeGen1", "Symbol Tracker"}});
  AddLampRow(Panel3, top += kRow, "LabelPowerMonLabel", "Power Mon",
             {{&ShapePw5, "ShapePw5", "+3.3 VDC"}, {&ShapePw4, "ShapePw4", "-5VDC (Analog Ref)"},
              {&ShapePw3, "ShapePw3", "+5VDC (Analog Ref)"}, {&ShapePw2, "ShapePw2", "- 12 VDC"},
              {&ShapePw1, "ShapePw1", "+ 12 VDC"}, {&ShapePw0, "ShapePw0", "VCC (5 VDC)"}});

  // Four 14-high boxes at tops 1, 15, 29 and 43 fill this 4 * 14 + 3 = 59 high panel.
  PanelDisables = new TPanel(PanelLinkAnalysis, ControlSpec().Name("PanelDisables").Align(alTop).Bounds(0, 0, 0, 4 * 14 + 3));
  // Every box made here, the auto-test box included, shares one click handler that stores all five
  // boxes at once, and joins checkBoxes_ so ApplyColours repaints it.
  auto addBox = [this](TControl* parent, int boxTop, const char* name, const char* caption) {
    auto* box = new TCheckBox(parent, ControlSpec().Bounds(6, boxTop, 206, 14).Name(name).Caption(caption));
    box->OnClick = [this](TObject* s) { CheckBoxNrzlDisableUnlockClick(s); };
    checkBoxes_.push_back(box);
    return box;
  };
  CheckBoxNrzlDisableUnlock = addBox(PanelDisables, 1, "CheckBoxNrzlDisableUnlock", "Disable PCM Outputs @ Unlock");
  CheckBoxNrzlDisableEsno = addBox(PanelDisables, 15, "CheckBoxNrzlDisableEsno", "Disable PCM Outputs @ EsNo < 5dB");
  CheckBoxPcmDisableUnlock = addBox(PanelDisables, 29, "CheckBoxPcmDisableUnlock", "Disable Tape Out @ Unlock");
  CheckBoxPcmDisableEsno = addBox(PanelDisables, 43, "CheckBoxPcmDisableEsno", "Disable Tape Out @ EsNo < 5dB");

  Panel1 = new TPanel(PanelLinkAnalysis,
                      ControlSpec().Name("Panel1").Align(alTop).Bounds(0, 0, 0, 5 * kRow + 3).Hint("Link Analysis Data"));
  LabelBitRate = AddRow(Panel1, 0, "LabelBitRateLabel", "Bit Rate", "LabelBitRate").second;
  LabelClockCount = AddRow(Panel1, 1, "LabelClockCountLabel", "Clock Count", "LabelClockCount").second;
  LabelOffsetFreq = AddRow(Panel1, 2, "LabelOffsetFreqLabel", "Offset Freq (Hz)", "LabelOffsetFreq").second;
  LabelSignalVoltage = AddRow(Panel1, 3, "LabelSignalVoltageLabel", "AGC Threshold (V)", "LabelSignalVoltage").second;
  LabelEsNo = AddRow(Panel1, 4, "LabelEsNoLabel", "Es/No (dB)", "LabelEsNo").second;
  for (TLabel* value : {LabelBitRate, LabelClockCount, LabelOffsetFreq, LabelSignalVoltage, LabelEsNo})
    panelValues_.push_back(value);

  // The auto-test box sits directly on PanelLinkAnalysis, top-aligned and 16 high like the panels,
  // instead of inside PanelDisables.
  CheckBoxEnableAutoTest = addBox(PanelLinkAnalysis, 0, "CheckBoxEnableAutoTest", "Enable Startup Auto Test");
  CheckBoxEnableAutoTest->SetAlign(alTop);
  CheckBoxEnableAutoTest->SetHeight(16);

  // The handlers are wired only after all controls exist; each one toggles one BERT setting in the
  // set-up through ToggleAndTell.
  LabelBertMode->OnClick = [this](TObject* s) { LabelBertModeClick(s); };
  LabelPatternSource->OnClick = [this](TObject* s) { LabelPatternSourceClick(s); };
  LabelPatternBit->OnClick = [this](TObject* s) { LabelPatternBitClick(s); };
  LabelForcedError->OnClick = [this](TObject* s) { LabelForcedErrorClick(s); };

  // PanelLinkAnalysis is realigned after FillHost so its top-aligned children are stacked once the
  // form is placed in the host.
  FillHost(host);
  PanelLinkAnalysis->Realign();
}

// Captions get zero width and height in their bounds; each one is recorded in captions_, which
// ApplyColours paints with the label colour.
TLabel* TBitsyncLaMmiForm::AddCaption(TControl* parent, int left, int top, const char* name, const char* caption) {
  auto* label = new TLabel(parent, ControlSpec().Bounds(left, top, 0, 0).Name(name).Caption(caption));
  captions_.push_back(label);
  return label;
}

// Value labels are kRow high and are not recorded here; callers add them to panelValues_
// themselves, as the SW version row does.
TLabel* TBitsyncLaMmiForm::AddValue(TControl* parent, int left, int top, int width, const char* name) {
  return new TLabel(parent, ControlSpec().Bounds(left, top, width, kRow).Name(name));
}

// Placement is left to kRows; only the caption half goes into captions_, and the caller decides
// whether the value half joins panelValues_.
std::pair<TLabel*, TLabel*> TBitsyncLaMmiForm::AddRow(TControl* parent, int row, const char* captionName,
                                                      const char* caption, const char* valueName) {
  std::pair<TLabel*, TLabel*> labels = kRows.Add(parent, row, captionName, caption, valueName);
  captions_.push_back(labels.first);
  return labels;
}

// Lamps start in the LampOff colour with their meaning as the hint; the Show methods later set the
// brush colour.
TShape* TBitsyncLaMmiForm::AddLamp(TControl* parent, int left, int top, const char* name, const char* meaning) {
  return new TShape(parent,
                    ControlSpec().Bounds(left, top + 2, kLampWidth, kLampHeight).Name(name).Hint(meaning).Color(LampOff));
}

// Each lamp pointer is written through LampSpec::shape, so the form's Shape fields are filled here
// rather than by an assignment at the call site.
void TBitsyncLaMmiForm::AddLampRow(TControl* parent, int top, const char* captionName, const char* caption,
                                   std::initializer_list<LampSpec> lamps) {
  AddCaption(parent, 6, top, captionName, caption);
  int left = kLampsLeft;
  for (const LampSpec& lamp : lamps) {
    *lamp.shape = AddLamp(parent, left, top, lamp.name, lamp.meaning);
    left += kLampStep;
  }
}

// For the name ShapePllLocked the caption is named ShapePllLockedLabel and shows the meaning text,
// which is also the lamp's hint.
TShape* TBitsyncLaMmiForm::AddLabelledLamp(TControl* parent, int top, const char* name, const char* meaning) {
  TShape* lamp = AddLamp(parent, 6, top, name, meaning);
  AddCaption(parent, 30, top, (AnsiString(name) + "Label").c_str(), meaning);
  return lamp;
}

void TBitsyncLaMmiForm::OnShow() {
  // Setting the boxes here is no edit of the operator.
  editing_ = true;
  ShowSetup();
  editing_ = false;
}

// Reads the check box states and the four setting texts from setup_ through the panel logic; the
// Bert Mode row always stays visible, while the other five Panel2 rows show or hide together on
// bertRowsVisible.
void TBitsyncLaMmiForm::ShowSetup() {
  LaCheckBoxes boxes = LaCheckBoxesOf(*setup_);
  CheckBoxEnableAutoTest->SetChecked(boxes.enableAutoTest);
  CheckBoxNrzlDisableUnlock->SetChecked(boxes.nrzlDisableUnlock);
  CheckBoxNrzlDisableEsno->SetChecked(boxes.nrzlDisableEsno);
  CheckBoxPcmDisableUnlock->SetChecked(boxes.pcmDisableUnlock);
  CheckBoxPcmDisableEsno->SetChecked(boxes.pcmDisableEsno);
  LaSetupTexts texts = LaSetupTextsOf(*setup_);
  LabelBertMode->SetCaption(texts.bertMode);
  LabelPatternSource->SetCaption(texts.patternSource);
  LabelPatternBit->SetCaption(texts.patternBit);
  LabelForcedError->SetCaption(texts.forcedError);
  for (TLabel* row : {LabelPatternSourceLabel, LabelPatternSource, LabelPrnPattern, LabelPatternBit, LabelFErrorLabel,
                      LabelForcedError, LabelErrorCountLabel, LabelErrorCount, LabelBerLabel, LabelBer})
    row->SetVisible(texts.bertRowsVisible);
}

void TBitsyncLaMmiForm::ShowLinkValues() {
  // BER testing is passed as a bool, so any non-zero BerTestingEnabled counts as on.
  LaValueTexts texts = LaValueTextsOf(*linkAnalysis_, setup_->BerTestingEnabled != 0);
  LabelBitRate->SetCaption(texts.bitRate);
  LabelErrorCount->SetCaption(texts.errorCount);
  LabelClockCount->SetCaption(texts.clockCount);
  LabelOffsetFreq->SetCaption(texts.offsetFreq);
  LabelSignalVoltage->SetCaption(texts.signalVoltage);
  LabelEsNo->SetCaption(texts.esNo);
  LabelBer->SetCaption(texts.ber);
}

void TBitsyncLaMmiForm::ShowStatusLamps(int bitsyncStatus) {
  // No lamp is updated once the global ShuttingDown flag is set.
  if (ShuttingDown) return;
  LaStatusLamps lamps = LaStatusLampsOf(bitsyncStatus, *linkAnalysis_, setup_->BerTestingEnabled != 0);
  ShapeLinkAnalBitStatus->SetBrushColor(lamps.bitsyncStatus);
  ShapeInputSignalThreshold->SetBrushColor(lamps.inputSignalThreshold);
  ShapePllLocked->SetBrushColor(lamps.pllLocked);
  ShapeInputQualityThreshold->SetBrushColor(lamps.inputQualityThreshold);
  ShapePrnPatternLocked->SetBrushColor(lamps.prnPatternLocked);
  ShapePrnPatternSyncLost->SetBrushColor(lamps.prnPatternSyncLost);
  ShapeErrorCountOverflow->SetBrushColor(lamps.errorCountOverflow);
}

void TBitsyncLaMmiForm::ShowBitLamps() {
  LaBitLamps lamps = LaBitLampsOf(*linkAnalysis_);
  ShapeBit0->SetBrushColor(lamps.bit0);
  ShapeBit1->SetBrushColor(lamps.bit1);
  ShapeBit3->SetBrushColor(lamps.bit3);
  ShapeBit4->SetBrushColor(lamps.bit4);
  ShapeBit5->SetBrushColor(lamps.bit5);
  ShapeBit7->SetBrushColor(lamps.bit7);
  // The arrays are indexed by bit number, so lamps.sintf[bit] and lamps.gen[bit] reach the lamp of
  // the same bit; the nullptr slots (sintf 0, gen 0 and 5) are never read because the loops skip
  // those indices.
  TShape* sintf[5] = {nullptr, ShapeSintf1, ShapeSintf2, ShapeSintf3, ShapeSintf4};
  for (int bit = 1; bit <= 4; ++bit) sintf[bit]->SetBrushColor(lamps.sintf[bit]);
  LabelSwVersionStatus->SetCaption(lamps.swVersion);
  TShape* gen[7] = {nullptr, ShapeGen1, ShapeGen2, ShapeGen3, ShapeGen4, nullptr, ShapeGen6};
  for (int bit : {1, 2, 3, 4, 6}) gen[bit]->SetBrushColor(lamps.gen[bit]);
  TShape* pw[6] = {ShapePw0, ShapePw1, ShapePw2, ShapePw3, ShapePw4, ShapePw5};
  for (int bit = 0; bit <= 5; ++bit) pw[bit]->SetBrushColor(lamps.pw[bit]);
}

// Captions and check boxes use the label colour and panelValues_ the value colour, both on the
// panel colour; the three clickable setting fields get only a font colour and keep their own
// background.
void TBitsyncLaMmiForm::ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour) {
  SetColor(panelColour);
  for (TPanel* panel : {PanelLinkAnalysis, PanelLeds, Panel2, Panel3, PanelDisables, Panel1}) panel->SetColor(panelColour);
  PaintLabels(captions_, panelColour, labelColour);
  PaintLabels(checkBoxes_, panelColour, labelColour);
  PaintLabels(panelValues_, panelColour, valueColour);
  for (TLabel* field : {LabelPatternSource, LabelPatternBit, LabelForcedError}) field->SetFontColor(valueColour);
}

void TBitsyncLaMmiForm::LabelBertModeClick(TObject*) { ToggleAndTell(BertSetting::BertMode); }

void TBitsyncLaMmiForm::LabelPatternSourceClick(TObject*) { ToggleAndTell(BertSetting::PatternSource); }

void TBitsyncLaMmiForm::LabelPatternBitClick(TObject*) { ToggleAndTell(BertSetting::PatternBit); }

void TBitsyncLaMmiForm::LabelForcedErrorClick(TObject*) { ToggleAndTell(BertSetting::ForcedError); }

// Handles clicks on all five boxes and stores every box's state in one call, not just the clicked
// one; editing_ blocks re-entry while Edited may redraw the boxes through ShowSetup.
void TBitsyncLaMmiForm::CheckBoxNrzlDisableUnlockClick(TObject*) {
  if (editing_) return;
  editing_ = true;
  StoreLaCheckBoxes(*setup_, {CheckBoxEnableAutoTest->Checked(), CheckBoxNrzlDisableUnlock->Checked(),
                              CheckBoxNrzlDisableEsno->Checked(), CheckBoxPcmDisableUnlock->Checked(),
                              CheckBoxPcmDisableEsno->Checked()});
  Edited();
  editing_ = false;
}

void TBitsyncLaMmiForm::ToggleAndTell(BertSetting setting) {
  // The setting is toggled before Edited, so ShowSetup, if it runs, shows the new value.
  ToggleBertSetting(*setup_, setting);
  Edited();
}

void TBitsyncLaMmiForm::Edited() {
  // When TellEdited returns false, the fields are not redrawn from setup_.
  if (!TellEdited()) return;
  ShowSetup();
}
