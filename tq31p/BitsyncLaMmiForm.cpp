/*
 * Builds the link-analysis panel's controls in code and keeps them in step with one channel's
 * set-up. Each click on a value label changes the set-up through a link-analysis helper and then
 * calls Edited, which marks the panel, refreshes it and tells the card window. RefreshPanel draws
 * the set-up and, when the card has a channel object, its received BERT status and a lock flag.
 * While BERT is off it hides every row except Bert Mode. ApplyColours stores the panel colour that
 * RefreshPanel passes on for the lamp and counters.
 */
#include "BitsyncLaMmiForm.h"

#include <windows.h>

#include <tuple>
#include <utility>

#include "Dialogs.h"
#include "LinkAnalysisLogic.h"
#include "PanelRows.h"
#include "Prompts.h"
#include "Conversions.h"
#include "Prog31BitsyncClass.h"

namespace {
// Row geometry for the row helper below; the lock lamp is placed from its valueLeft.
constexpr PanelRows kRows{8, 24, 12, 130, 150, 136, 17};
}  // namespace

TBitsyncLaMmiForm::TBitsyncLaMmiForm(int channel, int card, TPanel* host)
    : TChannelPanel(FormSpec().Border(bsNone).Size(424, 300).Color(clNavy), channel, card, host) {
  BuildControls();
  notLoaded_ = false;
  SetVisible(true);
}

void TBitsyncLaMmiForm::BuildControls() {
  PanelLinkAnalysis = new TPanel(this, ControlSpec().Name("PanelLinkAnalysis").Align(alClient), bvNone);
  // "Re Load" at (12, 8) runs PanelBitsyncReloadClick, and the "Not Loaded" mark sits beside it at
  // (94, 11).
  AddReloadControls(PanelLinkAnalysis, 12, 8, [this](TObject* s) { PanelBitsyncReloadClick(s); }, 94, 11);
  Panel2 = new TPanel(PanelLinkAnalysis,
                      ControlSpec().Bounds(8, 38, 320, 180).Name("Panel2").Hint("Right click to change ber functions"));
  // Makes the row at index: a white caption and a value label with the given background, returned
  // as a pair for std::tie.
  auto row = [this](int index, const char* captionName, const char* caption, const char* valueName,
                    TColor valueBack) {
    auto* label = new TLabel(Panel2, kRows.Caption(index, captionName, caption).Font(clWhite));
    auto* value = new TLabel(Panel2, kRows.Value(index, valueName).Color(valueBack));
    return std::make_pair(label, value);
  };
  std::tie(LabelBertModeLabel, LabelBertMode) = row(0, "LabelBertModeLabel", "Bert Mode", "LabelBertMode", clBlack);
  std::tie(LabelPrnPatternLabel, LabelPrnPattern) =
      row(1, "LabelPrnPatternLabel", "PRN Pattern", "LabelPrnPattern", clBlack);
  std::tie(LabelUserPatternLabel, LabelUserPattern) =
      row(2, "LabelUserPatternLabel", "User Pattern", "LabelUserPattern", clBlack);
  std::tie(LabelUserPatternLengthLabel, LabelUserPatternLength) =
      row(3, "LabelUserPatternLengthLabel", "UserPatternLength", "LabelUserPatternLength", clBlack);
  LabelUserPatternLengthLabel->SetHint("Tq31 User Pattern Length Right Click to Change");
  LabelUserPatternLength->SetHint("Tq31 User Pattern Length Right Click to Change");
  std::tie(LabelFErrorLabel, LabelForcedError) =
      row(4, "LabelFErrorLabel", "Forced Error", "LabelForcedError", clBlack);
  std::tie(LabelErrorCountLabel, LabelErrorCount) =
      row(5, "LabelErrorCountLabel", "Error Count", "LabelErrorCount", clDefault);
  std::tie(LabelBerLabel, LabelBer) = row(6, "LabelBerLabel", "BER", "LabelBer", clDefault);
  // The lock lamp sits on the "Bert Mode" row, so that it stays in view
  // while the other rows are hidden.
  ShapePrnPatternLocked = new TShape(
      Panel2, ControlSpec().Bounds(kRows.valueLeft + 144, 9, 15, 15).Name("ShapePrnPatternLocked").Hint(
                  "PRN Correlator Locked"),
      stCircle);
  // Only these five value labels take clicks; the error count and BER rows are read-only.
  LabelBertMode->OnClick = [this](TObject* s) { LabelBertModeClick(s); };
  LabelPrnPattern->OnClick = [this](TObject* s) { LabelPrnPatternClick(s); };
  LabelUserPattern->OnClick = [this](TObject* s) { LabelUserPatternClick(s); };
  LabelUserPatternLength->OnClick = [this](TObject* s) { LabelUserPatternLengthClick(s); };
  LabelForcedError->OnClick = [this](TObject* s) { LabelForcedErrorClick(s); };
}

// Edits go straight into the channel object's set-up, which the card window sends on "Re Load";
// without a channel object they land in spare_.
Tq31ChannelSetup& TBitsyncLaMmiForm::Setup() { return channelObject_ ? channelObject_->setup : spare_; }

void TBitsyncLaMmiForm::LabelBertModeClick(TObject*) {
  ToggleBertEnable(Setup());
  Edited();
}

void TBitsyncLaMmiForm::LabelForcedErrorClick(TObject*) {
  ToggleForcedError(Setup());
  Edited();
}

void TBitsyncLaMmiForm::LabelPrnPatternClick(TObject*) {
  StepPrnPattern(Setup());
  Edited();
}

// A cancelled query stores nothing and leaves the mark as it was.
void TBitsyncLaMmiForm::LabelUserPatternClick(TObject*) {
  // The box opens with the current pattern as text, and the typed text is parsed back by
  // UserPatternFromText.
  AnsiString text = UserPatternText(Setup());
  if (!InputQuery("Input Pattern", "Enter the FSP pattern in HEX", text)) return;
  SetUserPattern(Setup(), UserPatternFromText(text));
  Edited();
}

void TBitsyncLaMmiForm::LabelUserPatternLengthClick(TObject*) {
  int length = UserPatternLength(Setup());
  // The prompt bounds the length by kMaxUserPatternLength and kMinUserPatternLength, and a cancel
  // returns before anything changes.
  if (!PromptForInt("Enter the User Pattern Length", length, kMaxUserPatternLength, kMinUserPatternLength, 10)) return;
  SetUserPatternLength(Setup(), length);
  Edited();
}

// The card window answers 710 with 1 when every channel's set-up reached the
// card; otherwise the mark stays.
void TBitsyncLaMmiForm::PanelBitsyncReloadClick(TObject*) {
  bool sent = true;
  // With no OnReload set, sent stays true and the mark clears even though nothing was sent.
  if (OnReload) sent = OnReload(this);
  if (sent) notLoaded_ = false;
  RefreshPanel();
  RefreshPanel();
}

void TBitsyncLaMmiForm::RefreshPanel() {
  const Tq31ChannelSetup& setup = Setup();
  LabelNotLoaded->SetVisible(notLoaded_);
  LabelBertMode->SetCaption(setup.BertEnable ? "Enabled" : "Disabled");
  LabelPrnPattern->SetCaption(PrnPatternName(setup.BertPatternSelect));
  LabelUserPattern->SetCaption(UserPatternText(setup));
  LabelUserPatternLength->SetCaption(FloatToFixedText(4, 0, UserPatternLength(setup)));
  LabelForcedError->SetCaption(setup.BertForceError ? "On" : "Off");

  // When the card has no channel object, the zeroed status and unlocked flag are used instead, so
  // the lamp and counters still draw.
  Tq31RxBertStatus rxBert = {};
  bool lockFlag = false;
  if (channelObject_) {
    rxBert = channelObject_->receiveBert;
    lockFlag = channelObject_->linkAnalysisBlock.Flags[1] != 0;
  }
  BertView view = BertViewFor(setup, rxBert, lockFlag, panelColour_);
  ShapePrnPatternLocked->SetBrushColor(view.lampColour);
  LabelErrorCount->SetCaption(view.errorCount);
  LabelBer->SetCaption(view.ber);

  // Only the Bert Mode row and the lamp stay visible while BERT is disabled.
  bool rows = setup.BertEnable != 0;
  for (TLabel* label : {LabelPrnPatternLabel, LabelPrnPattern, LabelUserPatternLabel, LabelUserPattern,
                        LabelUserPatternLengthLabel, LabelUserPatternLength, LabelFErrorLabel, LabelForcedError,
                        LabelErrorCountLabel, LabelErrorCount, LabelBerLabel, LabelBer})
    label->SetVisible(rows);
}

void TBitsyncLaMmiForm::ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour) {
  // Kept for RefreshPanel, which passes it to BertViewFor.
  panelColour_ = panelColour;
  SetColor(panelColour);
  PanelLinkAnalysis->SetColor(panelColour);
  Panel2->SetColor(panelColour);
  for (TLabel* caption : {LabelBertModeLabel, LabelPrnPatternLabel, LabelUserPatternLabel,
                          LabelUserPatternLengthLabel, LabelFErrorLabel, LabelErrorCountLabel, LabelBerLabel,
                          LabelErrorCount, LabelBer})
    caption->SetColor(panelColour);
  for (TLabel* caption : {LabelUserPatternLengthLabel, LabelFErrorLabel, LabelErrorCountLabel, LabelBerLabel})
    caption->SetFontColor(labelColour);
  for (TLabel* value :
       {LabelBertModeLabel, LabelPrnPattern, LabelUserPattern, LabelForcedError, LabelErrorCount, LabelBer})
    value->SetFontColor(valueColour);
  // Refreshes last so the lamp and counters are redrawn with the new colour.
  RefreshPanel();
}
