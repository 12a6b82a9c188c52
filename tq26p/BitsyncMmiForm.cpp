/*
 * Builds the bit synchronizer set-up panel in code and binds each value label to an edit. The bit
 * rate is entered through a prompt, filter method and quick react are toggled, four settings are
 * picked from popup menus whose items carry the chosen value as their tag, and the 90-degree clock
 * is set by a check box. Each edit changes the slot's set-up or quick-react byte through the
 * BitsyncPanelLogic functions and then runs Edited. Edited calls TellEdited and repaints only when
 * that returns true. The menus are filled in OnCreate, so they are empty until then.
 */
#include "BitsyncMmiForm.h"

#include <tuple>

#include "BitsyncPanelLogic.h"
#include "PanelRows.h"
#include "Prompts.h"
#include "Speaker.h"
#include "Tq26PGlobals.h"
#include "Tq27SetupTables.h"

namespace {
constexpr PanelRows kRows{22, 18, 8, 96, 108, 108, 15};
}  // namespace

TBitsyncMmiForm::TBitsyncMmiForm(TControl* host, int card, Tq27BitsyncSetup* setup, uint8_t* quickReact,
                                 bool extendedInputs)
    : TCardPanel(FormSpec().Border(bsNone).StayOnTop().Size(227, 170).Color(clNavy)),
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
  // Rows 0 to 6 run top to bottom; the Add<TStaticText> rows use a TStaticText caption, the others
  // a TLabel.
  std::tie(Label1, LabelBitrate) = kRows.Add(Panel1, 0, "Label1", "Bit Rate", "LabelBitrate");
  std::tie(StaticText14, LabelSource) = kRows.Add<TStaticText>(Panel1, 1, "StaticText14", "Input Source", "LabelSource");
  std::tie(StaticText38, LabelInputCode) =
      kRows.Add<TStaticText>(Panel1, 2, "StaticText38", "Input Code", "LabelInputCode");
  std::tie(StaticText49, LabelBw) = kRows.Add<TStaticText>(Panel1, 3, "StaticText49", "Loop Width", "LabelBw");
  std::tie(Label2, LabelFilterMethod) = kRows.Add(Panel1, 4, "Label2", "Filter Method", "LabelFilterMethod");
  std::tie(StaticTextOutputCode, LabelOutputCode) =
      kRows.Add<TStaticText>(Panel1, 5, "StaticTextOutputCode", "Tape Output Code", "LabelOutputCode");
  std::tie(StaticTextQuickReact, LabelQuickReact) =
      kRows.Add<TStaticText>(Panel1, 6, "StaticTextQuickReact", "Quick React", "LabelQuickReact");
  // The check box sits in row 7, one step below the last caption row, at the captions' left edge.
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
  FillHost(host);
}

void TBitsyncMmiForm::OnCreate() {
  // Whether the marker file exists is checked only here, so a file added or removed later changes
  // the menu only when the form is created again.
  FillMenu(PopupMenuInputSource, InputSourceMenuEntries(extendedInputs_, InputSourceMarkerPresent()),
           [this](TObject* s) { SubMenuInputSourceClick(s); });
  FillMenu(PopupMenuInputCode, InputCodeMenuEntries(), [this](TObject* s) { SubMenuInputCodeClick(s); });
  // The same ExtendedBandwidthMarker is passed to the loop bandwidth edits and texts, so menu tags
  // and stored values share one encoding.
  FillMenu(PopupMenuLoopBandwidth, LoopBandwidthMenuEntries(ExtendedBandwidthMarker),
           [this](TObject* s) { SubMenuLoopBandwidthClick(s); });
  FillMenu(PopupMenuOutputCode, OutputCodeMenuEntries(), [this](TObject* s) { SubMenuOutputCodeClick(s); });
  ShowSetup();
}

void TBitsyncMmiForm::FillMenu(TPopupMenu& menu, const std::vector<PopupEntry>& entries, const TNotifyEvent& handler) {
  ClearPopupMenu(&menu);
  for (const PopupEntry& entry : entries) {
    AddPopupMenuItem(&menu, entry.name, entry.caption, handler, entry.tag);
    // Hiding works on the item just added, at Count() - 1, so a hidden entry keeps its place and
    // its tag.
    if (!entry.visible) menu.Items()->Items(menu.Items()->Count() - 1)->SetVisible(false);
  }
}

void TBitsyncMmiForm::ShowSetup() {
  // The texts come from the set-up, the quick-react byte and the bandwidth marker.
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
  // Reapplies the remembered colours, so the panel keeps them after the captions change.
  ApplyColours(panelColour_, valueColour_, labelColour_);
}

void TBitsyncMmiForm::ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour) {
  // Stored so that each later ShowSetup repaints with these colours.
  panelColour_ = panelColour;
  valueColour_ = valueColour;
  labelColour_ = labelColour;
  SetColor(panelColour);
  Panel1->SetColor(panelColour);
  LabelIBitsyncLabel->SetColor(panelColour);
  // The seven captions take the label colour on the panel colour.
  PaintLabels({Label1, StaticText14, StaticText38, StaticText49, Label2, StaticTextOutputCode, StaticTextQuickReact},
              panelColour, labelColour);
  CheckBox90DegClkOut->SetColor(panelColour);
  CheckBox90DegClkOut->SetFontColor(labelColour);
}

void TBitsyncMmiForm::LabelBitrateClick(TObject*) {
  // The prompt starts from the stored rate, with MaxBitRate(*setup_) and MinBitRate as its limits.
  // StoreBitRate runs however the prompt ends, using whatever value rate holds by then.
  int rate = setup_->BitRate;
  if (!PromptForUInt("Enter the Bit Rate", rate, MaxBitRate(*setup_), MinBitRate, 10)) SpeakerDoubleBuzz();
  // Besides storing the rate, this narrows a loop bandwidth that the new rate no longer allows.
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
  // Unlike the other edits, this repaints a second time even when TellEdited returns false, so the
  // new caption always shows.
  ShowSetup();
}

void TBitsyncMmiForm::CheckBox90DegClkOutClick(TObject*) {
  // Reads the box's new state: checked stores 1, unchecked stores 0.
  setup_->Do90DegClkOut = CheckBox90DegClkOut->Checked() ? 1 : 0;
  Edited();
  // Repaints even when TellEdited returns false, so the box and its stored byte stay the same.
  ShowSetup();
}

void TBitsyncMmiForm::SubMenuInputSourceClick(TObject* sender) {
  // The tag is the entry's index in the input source names.
  ChooseFromMenu(sender, [this](int tag) { ChooseInputSource(*setup_, tag); });
}

void TBitsyncMmiForm::SubMenuInputCodeClick(TObject* sender) {
  // A new input code may lower the bit rate to its maximum, and if it does, the loop bandwidth is
  // checked against the lowered rate.
  ChooseFromMenu(sender, [this](int tag) { ChooseInputCode(*setup_, tag, ExtendedBandwidthMarker); });
}

void TBitsyncMmiForm::SubMenuLoopBandwidthClick(TObject* sender) {
  // With the extended marker, the tag is already shifted by one, and "5.0" carries -1.
  ChooseFromMenu(sender, [this](int tag) { ChooseLoopBandwidth(*setup_, tag, ExtendedBandwidthMarker); });
}

void TBitsyncMmiForm::SubMenuOutputCodeClick(TObject* sender) {
  ChooseFromMenu(sender, [this](int tag) { ChooseOutputCode(*setup_, tag); });
}

// A sender that is no menu item changes nothing.
void TBitsyncMmiForm::ChooseFromMenu(TObject* sender, const std::function<void(int tag)>& choose) {
  TMenuItem* item = AsMenuItem(sender);
  if (!item) return;
  // Edited runs after the store, so any repaint shows the new value.
  choose(item->Tag());
  Edited();
}

void TBitsyncMmiForm::Edited() {
  // When TellEdited returns false, the panel is not repainted here.
  if (!TellEdited()) return;
  ShowSetup();
}
