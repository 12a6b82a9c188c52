#include "BitsyncMmiForm.h"

#include "BitsyncPanelLogic.h"
#include "PanelRows.h"
#include "Prompts.h"
#include "Speaker.h"
#include "Tq26PGlobals.h"
#include "Tq27MmiForm.h"
#include "Tq27SetupTables.h"

namespace {
constexpr PanelRows kRows{22, 18, 8, 96, 108, 108, 15};
}  // namespace

TBitsyncMmiForm::TBitsyncMmiForm(TControl* host, TTq27MmiForm* cardWindow, int card, Tq27BitsyncSetup* setup,
                                 uint8_t* quickReact, bool extendedInputs)
    : TForm(FormSpec().Border(bsNone).StayOnTop().Size(227, 170).Color(clNavy)),
      cardWindow_(cardWindow),
      card_(card),
      setup_(setup),
      quickReact_(quickReact),
      extendedInputs_(extendedInputs),
      panelColour_(PanelColour),
      valueColour_(ValueFontColour),
      labelColour_(LabelFontColour) {
  SetName("BitsyncMmiForm");
  Panel1 = new TPanel(this, ControlSpec().Name("Panel1").Align(alClient).Hint("Right click to set up the bitsync"));
  LabelIBitsyncLabel =
      new TLabel(Panel1, ControlSpec().Bounds(8, 3, 0, 0).Name("LabelIBitsyncLabel").Caption("Bitsync").Font(clYellow, true));
  Label1 = new TLabel(Panel1, kRows.Caption(0, "Label1", "Bit Rate"));
  LabelBitrate = new TLabel(Panel1, kRows.Value(0, "LabelBitrate"));
  StaticText14 = new TStaticText(Panel1, kRows.Caption(1, "StaticText14", "Input Source"));
  LabelSource = new TLabel(Panel1, kRows.Value(1, "LabelSource"));
  StaticText38 = new TStaticText(Panel1, kRows.Caption(2, "StaticText38", "Input Code"));
  LabelInputCode = new TLabel(Panel1, kRows.Value(2, "LabelInputCode"));
  StaticText49 = new TStaticText(Panel1, kRows.Caption(3, "StaticText49", "Loop Width"));
  LabelBw = new TLabel(Panel1, kRows.Value(3, "LabelBw"));
  Label2 = new TLabel(Panel1, kRows.Caption(4, "Label2", "Filter Method"));
  LabelFilterMethod = new TLabel(Panel1, kRows.Value(4, "LabelFilterMethod"));
  StaticTextOutputCode = new TStaticText(Panel1, kRows.Caption(5, "StaticTextOutputCode", "Tape Output Code"));
  LabelOutputCode = new TLabel(Panel1, kRows.Value(5, "LabelOutputCode"));
  StaticTextQuickReact = new TStaticText(Panel1, kRows.Caption(6, "StaticTextQuickReact", "Quick React"));
  LabelQuickReact = new TLabel(Panel1, kRows.Value(6, "LabelQuickReact"));
  CheckBox90DegClkOut = new TCheckBox(
      Panel1, ControlSpec().Bounds(kRows.captionLeft, kRows.top + 7 * kRows.step, 200, 16).Name("CheckBox90DegClkOut").Caption("90 Deg Clk Out"));

  LabelBitrate->OnClick = [this](TObject* s) { LabelBitrateClick(s); };
  LabelSource->OnClick = [this](TObject* s) { LabelSourceClick(s); };
  LabelInputCode->OnClick = [this](TObject* s) { LabelInputCodeClick(s); };
  LabelBw->OnClick = [this](TObject* s) { LabelBwClick(s); };
  LabelFilterMethod->OnClick = [this](TObject* s) { LabelFilterMethodClick(s); };
  LabelOutputCode->OnClick = [this](TObject* s) { LabelOutputCodeClick(s); };
  LabelQuickReact->OnClick = [this](TObject* s) { LabelQuickReactClick(s); };
  CheckBox90DegClkOut->OnClick = [this](TObject* s) { CheckBox90DegClkOutClick(s); };
  DockInto(host);
  SetAlign(alClient);
}

void TBitsyncMmiForm::OnCreate() {
  FillMenu(PopupMenuInputSource, InputSourceMenuEntries(extendedInputs_, InputSourceMarkerPresent()),
           [this](TObject* s) { SubMenuInputSourceClick(s); });
  FillMenu(PopupMenuInputCode, InputCodeMenuEntries(), [this](TObject* s) { SubMenuInputCodeClick(s); });
  FillMenu(PopupMenuLoopBandwidth, LoopBandwidthMenuEntries(ExtendedBandwidthMarker),
           [this](TObject* s) { SubMenuLoopBandwidthClick(s); });
  FillMenu(PopupMenuOutputCode, OutputCodeMenuEntries(), [this](TObject* s) { SubMenuOutputCodeClick(s); });
  ShowSetup();
}

void TBitsyncMmiForm::FillMenu(TPopupMenu& menu, const std::vector<PopupEntry>& entries, const TNotifyEvent& handler) {
  ClearPopupMenu(&menu);
  for (const PopupEntry& entry : entries) {
    AddPopupMenuItem(&menu, entry.name, entry.caption, handler, entry.tag);
    if (!entry.visible) menu.Items()->Items(menu.Items()->Count() - 1)->SetVisible(false);
  }
}

void TBitsyncMmiForm::ShowSetup() {
  BitsyncSetupTexts texts = BitsyncSetupTextsOf(*setup_, *quickReact_, ExtendedBandwidthMarker);
  LabelBitrate->SetCaption(texts.bitRate);
  LabelSource->SetCaption(texts.source);
  LabelInputCode->SetCaption(texts.inputCode);
  LabelBw->SetCaption(texts.loopBandwidth);
  LabelFilterMethod->SetCaption(texts.filterMethod);
  LabelQuickReact->SetCaption(texts.quickReact);
  LabelOutputCode->SetCaption(texts.outputCode);
  // Setting the box from code runs no click handler.
  CheckBox90DegClkOut->SetChecked(texts.clockOut90);
  ApplyColours(panelColour_, valueColour_, labelColour_);
}

void TBitsyncMmiForm::ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour) {
  panelColour_ = panelColour;
  valueColour_ = valueColour;
  labelColour_ = labelColour;
  SetColor(panelColour);
  Panel1->SetColor(panelColour);
  LabelIBitsyncLabel->SetColor(panelColour);
  PaintLabels({Label1, StaticText14, StaticText38, StaticText49, Label2, StaticTextOutputCode, StaticTextQuickReact},
              panelColour, labelColour);
  CheckBox90DegClkOut->SetColor(panelColour);
  CheckBox90DegClkOut->SetFontColor(labelColour);
}

void TBitsyncMmiForm::LabelBitrateClick(TObject*) {
  int rate = setup_->BitRate;
  if (!PromptForUInt("Enter the Bit Rate", rate, MaxBitRate(*setup_), MinBitRate, 10)) SpeakerDoubleBuzz();
  StoreBitRate(*setup_, rate, ExtendedBandwidthMarker);
  Edited();
}

void TBitsyncMmiForm::LabelSourceClick(TObject*) { PopupMenuInputSource.PopupAtCursor(Handle()); }
void TBitsyncMmiForm::LabelInputCodeClick(TObject*) { PopupMenuInputCode.PopupAtCursor(Handle()); }
void TBitsyncMmiForm::LabelBwClick(TObject*) { PopupMenuLoopBandwidth.PopupAtCursor(Handle()); }
void TBitsyncMmiForm::LabelOutputCodeClick(TObject*) { PopupMenuOutputCode.PopupAtCursor(Handle()); }

void TBitsyncMmiForm::LabelFilterMethodClick(TObject*) {
  ToggleFilterMethod(*setup_);
  Edited();
}

void TBitsyncMmiForm::LabelQuickReactClick(TObject*) {
  ToggleQuickReact(*quickReact_);
  Edited();
  ShowSetup();
}

void TBitsyncMmiForm::CheckBox90DegClkOutClick(TObject*) {
  setup_->Do90DegClkOut = CheckBox90DegClkOut->Checked() ? 1 : 0;
  Edited();
  ShowSetup();
}

void TBitsyncMmiForm::SubMenuInputSourceClick(TObject* sender) {
  TMenuItem* item = AsMenuItem(sender);
  if (!item) return;
  ChooseInputSource(*setup_, item->Tag());
  Edited();
}

void TBitsyncMmiForm::SubMenuInputCodeClick(TObject* sender) {
  TMenuItem* item = AsMenuItem(sender);
  if (!item) return;
  ChooseInputCode(*setup_, item->Tag(), ExtendedBandwidthMarker);
  Edited();
}

void TBitsyncMmiForm::SubMenuLoopBandwidthClick(TObject* sender) {
  TMenuItem* item = AsMenuItem(sender);
  if (!item) return;
  ChooseLoopBandwidth(*setup_, item->Tag(), ExtendedBandwidthMarker);
  Edited();
}

void TBitsyncMmiForm::SubMenuOutputCodeClick(TObject* sender) {
  TMenuItem* item = AsMenuItem(sender);
  if (!item) return;
  ChooseOutputCode(*setup_, item->Tag());
  Edited();
}

void TBitsyncMmiForm::Edited() {
  if (!cardWindow_ || !cardWindow_->Handle()) return;
  SendMessageA(cardWindow_->Handle(), WM_TQ27_BITSYNC_EDITED, 0, 0);
  ShowSetup();
}
