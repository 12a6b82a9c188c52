#include "BitsyncLaMmiForm.h"

#include <windows.h>

#include <tuple>
#include <utility>

#include "Dialogs.h"
#include "LinkAnalysisLogic.h"
#include "PanelBinding.h"
#include "Prompts.h"
#include "Conversions.h"
#include "Tq31MmiForm.h"
#include "Prog31BitsyncClass.h"

namespace {
constexpr int kRowHeight = 24;
constexpr int kCaptionLeft = 12;
constexpr int kValueLeft = 150;
}  // namespace

TBitsyncLaMmiForm::TBitsyncLaMmiForm(TTq31MmiForm* cardWindow, int channel, int card, TPanel* host)
    : TForm(FormSpec().Border(bsNone).Size(424, 300).Color(clNavy)),
      cardWindow_(cardWindow),
      card_(card),
      channel_(channel),
      channelObject_(ChannelObject(card, channel)) {
  DockInto(host);
  SetAlign(alClient);
  BuildControls();
  notLoaded_ = false;
  SetVisible(true);
}

void TBitsyncLaMmiForm::BuildControls() {
  PanelLinkAnalysis = new TPanel(this, ControlSpec().Name("PanelLinkAnalysis").Align(alClient), bvNone);
  PanelBitsyncReload = new TPanel(PanelLinkAnalysis, ControlSpec()
                                                         .Bounds(12, 8, 70, 21)
                                                         .Name("PanelBitsyncReload")
                                                         .Caption("Re Load")
                                                         .Hint("Reload entire TQ27 setup"));
  PanelBitsyncReload->OnClick = [this](TObject* s) { PanelBitsyncReloadClick(s); };
  LabelNotLoaded = new TLabel(PanelLinkAnalysis, ControlSpec()
                                                     .Bounds(94, 11, 80, 16)
                                                     .Name("LabelNotLoaded")
                                                     .Caption("Not Loaded")
                                                     .Font(clRed, true)
                                                     .Hidden());
  Panel2 = new TPanel(PanelLinkAnalysis,
                      ControlSpec().Bounds(8, 38, 320, 180).Name("Panel2").Hint("Right click to change ber functions"));
  auto row = [this](int index, const char* captionName, const char* caption, const char* valueName,
                    TColor valueBack) {
    int top = 8 + index * kRowHeight;
    auto* label = new TLabel(Panel2, ControlSpec().Bounds(kCaptionLeft, top, 130, 17).Name(captionName).Caption(caption).Font(clWhite));
    auto* value = new TLabel(Panel2, ControlSpec()
                                         .Bounds(kValueLeft, top, 136, 17)
                                         .Name(valueName)
                                         .Color(valueBack)
                                         .Font(clYellow));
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
      Panel2, ControlSpec().Bounds(kValueLeft + 144, 9, 15, 15).Name("ShapePrnPatternLocked").Hint(
                  "PRN Correlator Locked"),
      stCircle);
  LabelBertMode->OnClick = [this](TObject* s) { LabelBertModeClick(s); };
  LabelPrnPattern->OnClick = [this](TObject* s) { LabelPrnPatternClick(s); };
  LabelUserPattern->OnClick = [this](TObject* s) { LabelUserPatternClick(s); };
  LabelUserPatternLength->OnClick = [this](TObject* s) { LabelUserPatternLengthClick(s); };
  LabelForcedError->OnClick = [this](TObject* s) { LabelForcedErrorClick(s); };
}

Tq31ChannelSetup& TBitsyncLaMmiForm::Setup() { return channelObject_ ? channelObject_->setup : spare_; }

void TBitsyncLaMmiForm::ClearNotLoaded() {
  notLoaded_ = false;
  LabelNotLoaded->SetVisible(false);
}

void TBitsyncLaMmiForm::Edited() {
  notLoaded_ = true;
  RefreshPanel();
  if (cardWindow_) cardWindow_->PanelEdited();
}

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
  AnsiString text = UserPatternText(Setup());
  if (!InputQuery("Input Pattern", "Enter the FSP pattern in HEX", text)) return;
  SetUserPattern(Setup(), UserPatternFromText(text));
  Edited();
}

void TBitsyncLaMmiForm::LabelUserPatternLengthClick(TObject*) {
  int length = UserPatternLength(Setup());
  if (!PromptForInt("Enter the User Pattern Length", length, kMaxUserPatternLength, kMinUserPatternLength, 10)) return;
  SetUserPatternLength(Setup(), length);
  Edited();
}

// The card window answers 710 with 1 when every channel's set-up reached the
// card; otherwise the mark stays.
void TBitsyncLaMmiForm::PanelBitsyncReloadClick(TObject*) {
  bool sent = true;
  if (cardWindow_ && cardWindow_->Handle())
    sent = SendMessageA(cardWindow_->Handle(), WM_TQ31_LINK_ANALYSIS_RELOAD, static_cast<WPARAM>(card_),
                        static_cast<LPARAM>(channel_)) != 0;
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

  bool rows = setup.BertEnable != 0;
  for (TLabel* label : {LabelPrnPatternLabel, LabelPrnPattern, LabelUserPatternLabel, LabelUserPattern,
                        LabelUserPatternLengthLabel, LabelUserPatternLength, LabelFErrorLabel, LabelForcedError,
                        LabelErrorCountLabel, LabelErrorCount, LabelBerLabel, LabelBer})
    label->SetVisible(rows);
}

void TBitsyncLaMmiForm::ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour) {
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
  RefreshPanel();
}
