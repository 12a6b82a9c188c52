/*
 * Builds and drives the set-up panel for one bit synchronizer channel. The constructor lays out
 * every control in code, shows the current set-up and fills the popup menus. Each label click,
 * check box or menu pick edits the Tq31ChannelSetup that Setup() returns, which is the channel
 * object's record or spare_ when there is none, and then calls Edited(). Limits and choice
 * stepping are left to helpers such as LimitLoopBandwidth, SetInputCode and ChooseImpedance, and
 * the speaker signals what they refuse or correct. Re Load goes through SendChannelSetup, which
 * flags the channel in ChannelBusy while the record is sent, and RefreshPanel redraws captions,
 * boxes, lamps and bars from the record and the channel's last status.
 */
#include "Tq31SetupMmiForm.h"

#include <windows.h>

#include "Conversions.h"
#include "LogFrontEnds.h"
#include "PanelBinding.h"
#include "PanelRows.h"
#include "Prompts.h"
#include "SetupPanelLogic.h"
#include "Speaker.h"
#include "Tq31Globals.h"
#include "Prog31BitsyncClass.h"

namespace {

// Rows of the set-up block.
const char* const kRowCaptions[] = {"Bit Rate",  "Input Source",     "Input Code",       "Output Code",
                                    "Clock Phase", "Loop BW", "Tape Output Code", "Imput Impedence",
                                    "Detector Method"};
// Row layout that Caption and Value both use, so each caption and its value label share a row
// index from 0 to 8.
constexpr PanelRows kRows{4, 21, 4, 104, 110, 126, 17};

// Menu items carry their list index as Tag, so 0 is a real pick. ok, not the returned value, tells
// a handler that the sender was no menu item and that it must ignore the call.
int TagOf(TObject* sender, bool& ok) {
  TMenuItem* item = AsMenuItem(sender);
  ok = item != nullptr;
  return item ? item->Tag() : 0;
}

}  // namespace

// Controls must exist before the caption, colours and RefreshPanel touch them. The channel number
// is zero-based and shown one higher, so channel 0 reads as channel 1.
TTq31SetupMMIForm::TTq31SetupMMIForm(int channel, int card, TPanel* host)
    : TChannelPanel(FormSpec().Border(bsNone).Size(424, 290).Color(clNavy), channel, card, host) {
  BuildControls();
  LabelBsLabel->SetCaption("Bitsync Channel " + FloatToFixedText(2, 0, channel + 1));
  // The table is 4 cards by 2 channels, and an index outside it is skipped rather than written.
  if (card >= 0 && card < 4 && channel >= 0 && channel < 2) LinkAnalysisVisible[card][channel] = false;
  ApplyColours();
  // refreshing_ must be false or RefreshPanel returns at once. notLoaded_ false keeps the "Not
  // Loaded" label hidden until something is edited.
  refreshing_ = false;
  notLoaded_ = false;
  RefreshPanel();
  FillPopupMenus();
}

TTq31SetupMMIForm::~TTq31SetupMMIForm() = default;

// Places a value label in the value column of the given row, with the hint shown over it.
TLabel* TTq31SetupMMIForm::ValueLabel(TControl* parent, int row, const char* name, const char* hint) {
  return new TLabel(parent, kRows.Value(row, name).Hint(hint));
}

void TTq31SetupMMIForm::BuildControls() {
  LabelBsLabel = new TLabel(this, ControlSpec().Bounds(6, 5, 130, 16).Name("LabelBsLabel").Font(clYellow, true));
  // The reload control's click goes to PanelBitsyncReloadClick, so the panel's own Re Load uses
  // the same send path as every other send.
  AddReloadControls(this, 140, 2, [this](TObject* s) { PanelBitsyncReloadClick(s); }, 218, 5);

  PanelSetup = new TPanel(this, ControlSpec().Bounds(2, 26, 242, 196).Name("PanelSetup").Hint(
                                    "Tq31 Bit Rate Left Click to Change"));
  // One caption per entry of kRowCaptions. The count of 9 and the row order must match the nine
  // ValueLabel rows below.
  for (int row = 0; row < 9; ++row) new TStaticText(PanelSetup, kRows.Caption(row, "", kRowCaptions[row]));
  LabelBitRate = ValueLabel(PanelSetup, 0, "LabelBitRate", "Tq31 Bit Rate Left Click to Change");
  LabelSource = ValueLabel(PanelSetup, 1, "LabelSource", "Tq31 Input Source Code Right Click to Change");
  LabelInputCode = ValueLabel(PanelSetup, 2, "LabelInputCode", "Tq31 Input Type Code Right Click to Change  ");
  LabelOutputCode = ValueLabel(PanelSetup, 3, "LabelOutputCode", "Tq31 Output Type Code Right Click to Change");
  LabelClockPhase = ValueLabel(PanelSetup, 4, "LabelClockPhase", "");
  LabelBw = ValueLabel(PanelSetup, 5, "LabelBw", "Tq31 Loop Bandwidth Right Click to Change");
  LabelTapeOutputCode =
      ValueLabel(PanelSetup, 6, "LabelTapeOutputCode", "Tq31 Output Type Code Right Click to Change");
  LabelInputImpedence =
      ValueLabel(PanelSetup, 7, "LabelInputImpedence", "Tq31 Input Impedence Right Click to Change");
  LabelDetMethod = ValueLabel(PanelSetup, 8, "LabelDetMethod", "");
  LabelBitRate->OnClick = [this](TObject* s) { LabelBitRateClick(s); };
  LabelSource->OnClick = [this](TObject* s) { LabelSourceClick(s); };
  LabelInputCode->OnClick = [this](TObject* s) { LabelInputCodeClick(s); };
  LabelOutputCode->OnClick = [this](TObject* s) { LabelOutputCodeClick(s); };
  LabelClockPhase->OnClick = [this](TObject* s) { LabelClockPhaseClick(s); };
  LabelBw->OnClick = [this](TObject* s) { LabelBwClick(s); };
  LabelTapeOutputCode->OnClick = [this](TObject* s) { LabelTapeOutputCodeClick(s); };
  LabelInputImpedence->OnClick = [this](TObject* s) { LabelInputImpedenceClick(s); };
  LabelDetMethod->OnClick = [this](TObject* s) { LabelDetMethodClick(s); };

  PanelDisables = new TPanel(this, ControlSpec().Bounds(2, 224, 242, 64).Name("PanelDisables"));
  // Every box, whichever was clicked, calls CheckBoxNrzlDisableUnlockClick, which reads all four
  // boxes at once. Boxes are 15 px apart: row 3 sits at top 47.
  auto checkBox = [this](int row, const char* name, const char* caption) {
    auto* box = new TCheckBox(PanelDisables, ControlSpec().Bounds(6, 2 + row * 15, 232, 15).Name(name).Caption(caption));
    box->OnClick = [this](TObject* s) { CheckBoxNrzlDisableUnlockClick(s); };
    return box;
  };
  CheckBoxEnhAcq = checkBox(0, "CheckBoxEnhAcq", "Enhanced Aquision Mode");
  CheckBoxNrzlDisableUnlock = checkBox(1, "CheckBoxNrzlDisableUnlock", "Disable PCM Outputs @ PLL Unlock");
  CheckBoxNrzlDisableEsno = checkBox(2, "CheckBoxNrzlDisableEsno", "Disable PCM Outputs @ EbNo < 5dB");
  CheckBoxDisableAtTapeOut = checkBox(3, "CheckBoxDisableAtTapeOut", "Disable @ Tape Out On");

  PanelGenStatus =
      new TPanel(this, ControlSpec().Bounds(248, 26, 174, 104).Name("PanelGenStatus").Hint("Link Analysis Data"));
  new TLabel(PanelGenStatus, ControlSpec().Bounds(6, 6, 56, 16).Caption("Eb/No"));
  LabelEsNo = new TLabel(PanelGenStatus, ControlSpec().Bounds(104, 6, 64, 16).Name("LabelEsNo"));
  new TLabel(PanelGenStatus, ControlSpec().Bounds(6, 24, 100, 16).Caption("AGC Threshold (V)"));
  LabelVpp = new TLabel(PanelGenStatus, ControlSpec().Bounds(104, 24, 64, 16).Name("LabelVpp"));
  // Lamps are 14 px apart from top 44. The 12 px circle sits 1 px lower than its caption label and
  // repeats the caption as its hint.
  auto lamp = [this](int row, const char* name, const char* caption) {
    int top = 44 + row * 14;
    auto* shape = new TShape(PanelGenStatus, ControlSpec().Bounds(8, top + 1, 12, 12).Name(name).Hint(caption),
                             stCircle);
    new TLabel(PanelGenStatus, ControlSpec().Bounds(26, top, 140, 14).Caption(caption));
    return shape;
  };
  ShapeBIT = lamp(0, "ShapeBIT", "Voltages Status");
  ShapeInputQualityThreshold = lamp(1, "ShapeInputQualityThreshold", "Quality");
  ShapePllLocked = lamp(2, "ShapePllLocked", "Lock Status");
  ShapeInputSignalThreshold = lamp(3, "ShapeInputSignalThreshold", "Threshold");

  PanelBsConfLevelSums = new TPanel(
      this, ControlSpec().Bounds(248, 132, 104, 156).Name("PanelBsConfLevelSums").Hint("Detector Confidence Level Sums"));
  // Bars are laid out left to right in this order, 19 px apart from x = 7, and then taken into
  // their named fields by index.
  const char* barNames[5] = {"ShapeB1Strong", "ShapeMADefinite", "ShapeC", "ShapeMBDefinite", "ShapeB0Strong"};
  TShape* bars[5];
  for (int i = 0; i < 5; ++i)
    bars[i] = new TShape(PanelBsConfLevelSums, ControlSpec().Bounds(7 + i * 19, 10, 14, 90).Name(barNames[i]));
  ShapeB1Strong = bars[0];
  ShapeMADefinite = bars[1];
  ShapeC = bars[2];
  ShapeMBDefinite = bars[3];
  ShapeB0Strong = bars[4];
  LabelConfidenceLabel = new TLabel(
      PanelBsConfLevelSums, ControlSpec().Bounds(4, 116, 96, 15).Name("LabelConfidenceLabel").Caption("Confidence"));
  LabelConfidenceLabel->SetAlignment(taCenter);
  LabelConfidence = new TLabel(PanelBsConfLevelSums, ControlSpec().Bounds(4, 134, 96, 15).Name("LabelConfidence"));
  LabelConfidence->SetAlignment(taCenter);

  PanelBsDutyCycle =
      new TPanel(this, ControlSpec().Bounds(354, 132, 68, 156).Name("PanelBsDutyCycle").Hint("Bit Density"));
  // Both density bars start in the sum colour. ShowDensityBars later gives them the colour its
  // density step picks.
  ShapeDutyCycle1s =
      new TShape(PanelBsDutyCycle, ControlSpec().Bounds(14, 10, 16, 90).Name("ShapeDutyCycle1s").Color(kSumBarColour));
  ShapeDutyCycle0s = new TShape(
      PanelBsDutyCycle, ControlSpec().Bounds(38, 10, 16, 90).Name("ShapeDutyCycle0s").Hint("Zeros").Color(kSumBarColour));
  LabelDensityLabel =
      new TLabel(PanelBsDutyCycle, ControlSpec().Bounds(2, 116, 64, 15).Name("LabelDensityLabel").Caption("Density"));
  LabelDensityLabel->SetAlignment(taCenter);
  LabelDensity = new TLabel(PanelBsDutyCycle, ControlSpec().Bounds(2, 134, 64, 15).Name("LabelDensity"));
  LabelDensity->SetAlignment(taCenter);
}

// Each menu is cleared before it is filled, so a repeated call adds no duplicates. Item i gets tag
// i, which TagOf reads back as the list index. Input, output and tape output share one code list.
// The two impedance lists share one count, so a tag means the same index in either.
void TTq31SetupMMIForm::FillPopupMenus() {
  auto fill = [](TPopupMenu& menu, const char* prefix, const char* const* names, int count,
                 const TNotifyEvent& handler) {
    ClearPopupMenu(&menu);
    for (int i = 0; i < count; ++i) AddPopupMenuItem(&menu, prefix + AnsiString(i), names[i], handler, i);
  };
  fill(PopupMenuLoopBw, "SubMenuLoopBandwidth", kLoopBandwidthNames, kLoopBandwidthCount,
       [this](TObject* s) { LoopBwItemClick(s); });
  fill(PopupMenuInputCode, "SubMenuInputCode", kPcmCodeNames, kPcmCodeCount,
       [this](TObject* s) { InputCodeItemClick(s); });
  fill(PopupMenuOutputCode, "SubMenuOutputCode", kPcmCodeNames, kPcmCodeCount,
       [this](TObject* s) { OutputCodeItemClick(s); });
  fill(PopupMenuTapeOutputCode, "SubMenuTapeOutputCode", kPcmCodeNames, kPcmCodeCount,
       [this](TObject* s) { TapeOutputCodeItemClick(s); });
  fill(PopupMenuInputImpedence, "SubMenuInputImpedence", kSingleEndedImpedanceNames, kImpedanceCount,
       [this](TObject* s) { InputImpedenceItemClick(s); });
  fill(PopupMenuInputImpedenceDiff, "SubMenuInputImpedenceDiff", kDiffImpedanceNames, kImpedanceCount,
       [this](TObject* s) { InputImpedenceDiffItemClick(s); });
}

// Never null. Without a channel object, edits land in spare_: the panel still works, but
// SendChannelSetup has nothing to send.
Tq31ChannelSetup* TTq31SetupMMIForm::Setup() { return channelObject_ ? &channelObject_->setup : &spare_; }

// Acts only when LimitLoopBandwidth reports that the loop bandwidth was too high for the bit rate.
// It logs both lines and gives two speaker clicks 10 ms apart.
void TTq31SetupMMIForm::CheckLoopBandwidth() {
  if (!LimitLoopBandwidth(*Setup())) return;
  LogInfoText("Exceeded Maximum Loop BandWidth for Bitrate selected", 0, false);
  LogInfoText(" ... setting to maximum Loop BandWidth", 0, false);
  SpeakerClick();
  Sleep(10);
  SpeakerClick();
}

// The prompt starts from the current rate and is bounded by MaxBitRateForCode for the present
// input code and by kMinBitRate. Because the rate can lower the allowed loop bandwidth,
// CheckLoopBandwidth runs after every entry.
void TTq31SetupMMIForm::LabelBitRateClick(TObject*) {
  Tq31ChannelSetup& setup = *Setup();
  int value = setup.Bitrate;
  if (!PromptForUInt("Enter the Bit Rate", value, MaxBitRateForCode(setup.PcmInputCode), kMinBitRate, 10))
    SpeakerDoubleBuzz();
  setup.Bitrate = value;
  CheckLoopBandwidth();
  Edited();
}

// StepSourceChoice moves to the next source choice, and a true result is marked by the two-tone
// sound.
void TTq31SetupMMIForm::LabelSourceClick(TObject*) {
  if (StepSourceChoice(*Setup())) SpeakerTwoTone();
  Edited();
}

void TTq31SetupMMIForm::LabelInputCodeClick(TObject*) { ShowPanelPopup(PopupMenuInputCode, *LabelInputCode); }
void TTq31SetupMMIForm::LabelOutputCodeClick(TObject*) { ShowPanelPopup(PopupMenuOutputCode, *LabelOutputCode); }
void TTq31SetupMMIForm::LabelBwClick(TObject*) { ShowPanelPopup(PopupMenuLoopBw, *LabelBw); }
void TTq31SetupMMIForm::LabelTapeOutputCodeClick(TObject*) {
  ShowPanelPopup(PopupMenuTapeOutputCode, *LabelTapeOutputCode);
}

// The list shown depends on the input source: kDiffInputSource gets the differential list and any
// other source gets the single-ended list. Both lists lead to the same item handler.
void TTq31SetupMMIForm::LabelInputImpedenceClick(TObject*) {
  if (Setup()->InputSelect == kDiffInputSource)
    ShowPanelPopup(PopupMenuInputImpedenceDiff, *LabelInputImpedence);
  else
    ShowPanelPopup(PopupMenuInputImpedence, *LabelInputImpedence);
}

void TTq31SetupMMIForm::LabelClockPhaseClick(TObject*) {
  StepClockPhase(*Setup());
  Edited();
}

void TTq31SetupMMIForm::LabelDetMethodClick(TObject*) {
  StepDetectorChoice(*Setup());
  Edited();
}

// All four flags are copied together, so one handler serves every box.
void TTq31SetupMMIForm::CheckBoxNrzlDisableUnlockClick(TObject*) {
  SetDisableFlags(*Setup(), CheckBoxEnhAcq->Checked(), CheckBoxNrzlDisableUnlock->Checked(),
                  CheckBoxNrzlDisableEsno->Checked(), CheckBoxDisableAtTapeOut->Checked());
  Edited();
}

// The picked bandwidth is stored first and then clamped. A pick above the bit rate's maximum ends
// at the maximum, with the warning.
void TTq31SetupMMIForm::LoopBwItemClick(TObject* sender) {
  bool ok = false;
  int tag = TagOf(sender, ok);
  if (!ok) return;
  Setup()->LoopBw = tag;
  CheckLoopBandwidth();
  Edited();
}

// The loop bandwidth is checked again only when SetInputCode returns true. Edited runs either way.
void TTq31SetupMMIForm::InputCodeItemClick(TObject* sender) {
  bool ok = false;
  int tag = TagOf(sender, ok);
  if (!ok) return;
  if (SetInputCode(*Setup(), tag)) CheckLoopBandwidth();
  Edited();
}

void TTq31SetupMMIForm::OutputCodeItemClick(TObject* sender) {
  bool ok = false;
  int tag = TagOf(sender, ok);
  if (!ok) return;
  Setup()->PcmOutputCode = tag;
  Edited();
}

void TTq31SetupMMIForm::TapeOutputCodeItemClick(TObject* sender) {
  bool ok = false;
  int tag = TagOf(sender, ok);
  if (!ok) return;
  Setup()->PcmTapeOutput = tag;
  Edited();
}

// A choice refused by ChooseImpedance buzzes and returns before Edited, so the record and the
// panel state stay as they were.
void TTq31SetupMMIForm::InputImpedenceItemClick(TObject* sender) {
  bool ok = false;
  int tag = TagOf(sender, ok);
  if (!ok) return;
  if (!ChooseImpedance(*Setup(), tag)) {
    SpeakerDoubleBuzz();
    return;
  }
  Edited();
}

// "Invalid" entries of the differential list are refused: the card would
// otherwise be sent an impedance that its differential input lacks.
void TTq31SetupMMIForm::InputImpedenceDiffItemClick(TObject* sender) { InputImpedenceItemClick(sender); }

// OnReloaded runs only after a successful send, and only when a handler is assigned.
void TTq31SetupMMIForm::PanelBitsyncReloadClick(TObject*) {
  if (SendChannelSetup() && OnReloaded) OnReloaded(this);
}

bool TTq31SetupMMIForm::SendChannelSetup() {
  Tq31ChannelSetup& setup = *Setup();
  // The busy flag is set and cleared only for a card and channel inside the 4 by 2 table.
  bool valid = card_ >= 0 && card_ < 4 && channel_ >= 0 && channel_ < 2;
  if (valid) ChannelBusy[card_][channel_] = true;
  Sleep(100);
  // The record is the master of the detector choice; writing it back only
  // brings a beta from elsewhere to one of the choices.
  SetDetectorChoice(setup, DetectorChoiceOf(setup));
  // The two-tone sound marks that CorrectDiffImpedance reported a change to the impedance before
  // sending.
  if (CorrectDiffImpedance(setup)) SpeakerTwoTone();
  // With no channel object, sent is false: the panel buzzes and keeps "Not Loaded".
  bool sent = channelObject_ && channelObject_->SendSetup();
  // The busy flag is cleared whether or not the send worked, before the result is handled.
  if (valid) ChannelBusy[card_][channel_] = false;
  if (sent)
    notLoaded_ = false;
  else
    SpeakerDoubleBuzz();
  // The refresh shows any detector or impedance change made just above, as well as the new load
  // state.
  RefreshPanel();
  return sent;
}

// A call made while a refresh is under way returns at once, so setting captions and boxes cannot
// start a second refresh.
void TTq31SetupMMIForm::RefreshPanel() {
  if (refreshing_) return;
  refreshing_ = true;
  const Tq31ChannelSetup& setup = *Setup();
  LabelBitRate->SetCaption(BitRateText(setup.Bitrate));
  LabelSource->SetCaption(ListEntry(kInputSourceNames, kInputSourceCount, SourceChoiceOf(setup)));
  LabelInputCode->SetCaption(ListEntry(kPcmCodeNames, kPcmCodeCount, setup.PcmInputCode));
  LabelOutputCode->SetCaption(ListEntry(kPcmCodeNames, kPcmCodeCount, setup.PcmOutputCode));
  LabelTapeOutputCode->SetCaption(ListEntry(kPcmCodeNames, kPcmCodeCount, setup.PcmTapeOutput));
  LabelClockPhase->SetCaption(ListEntry(kClockPhaseNames, kClockPhaseCount, setup.PcmOutClockPhase));
  LabelBw->SetCaption(ListEntry(kLoopBandwidthNames, kLoopBandwidthCount, setup.LoopBw));
  LabelInputImpedence->SetCaption(ImpedanceName(setup));
  LabelDetMethod->SetCaption(ListEntry(kDetectorMethodNames, kDetectorMethodCount, DetectorChoiceOf(setup)));
  CheckBoxEnhAcq->SetChecked(setup.EnhancedAcqMode != 0);
  CheckBoxNrzlDisableUnlock->SetChecked(setup.DisableOutputOnPllUnlock != 0);
  CheckBoxNrzlDisableEsno->SetChecked(setup.DisableOutputAnEsno5 != 0);
  CheckBoxDisableAtTapeOut->SetChecked(setup.DisableOnTapeOutOn != 0);
  ShowLiveValues();
  ApplyColours();
  // The label shows notLoaded_, which only a successful SendChannelSetup in this file clears.
  LabelNotLoaded->SetVisible(notLoaded_);
  refreshing_ = false;
}

// Readings start zeroed, so a panel without a channel object shows zero values and lamps for
// cleared flags.
void TTq31SetupMMIForm::ShowLiveValues() {
  Tq31ExtendedStatus extended = {};
  Tq31LaFspEsnoItem linkAnalysis = {};
  Tq31VoltsStatus volts = {};
  if (channelObject_) {
    extended = channelObject_->extendedStatus;
    linkAnalysis = channelObject_->linkAnalysisBlock;
    volts = channelObject_->voltages;
  }
  LabelEsNo->SetCaption(EsNoText(extended.EsNo));
  LabelVpp->SetCaption(VppText(extended.Vpp));
  ShowConfidenceBars(extended.Levels);
  // Entry 8 of the status levels is the bit density. The confidence bars use entries 0, 1, 4 and
  // 5.
  ShowDensityBars(extended.Levels[8]);
  ShapeInputQualityThreshold->SetBrushColor(LampColour(linkAnalysis.Flags[5] != 0));
  ShapePllLocked->SetBrushColor(LampColour(linkAnalysis.Flags[6] != 0));
  ShapeInputSignalThreshold->SetBrushColor(LampColour(linkAnalysis.Flags[7] != 0));
  // The voltages lamp is lit only when AnyReadingZero is 0.
  ShapeBIT->SetBrushColor(LampColour(volts.AnyReadingZero == 0));
}

void TTq31SetupMMIForm::ShowConfidenceBars(const int levels[9]) {
  int scale = PanelBsConfLevelSums->Height() - 45;
  int baseLine = LabelConfidenceLabel->Top() - 5;
  double d0 = levels[0], s0 = levels[1], d1 = levels[4], s1 = levels[5];
  double sum = d0 + s0 + d1 + s1;
  struct Bar {
    TShape* shape;
    double value;
    const char* hint;
  } bars[] = {{ShapeMADefinite, d0, "Definite 0s "},
              {ShapeB1Strong, s0, "Strong 0s "},
              {ShapeMBDefinite, d1, "Definite 1s "},
              {ShapeB0Strong, s1, "Strong 1s "},
              {ShapeC, sum, "Confidence "}};
  // Only top and height change. Each bar keeps the left edge and width set in BuildControls.
  for (const Bar& bar : bars) {
    BarPlace place = ConfidenceBar(bar.value, scale, baseLine);
    bar.shape->SetBounds(bar.shape->Left(), place.top, bar.shape->Width(), place.height);
    bar.shape->SetHint(bar.hint + FloatToFixedText(3, 0, bar.value) + "%");
  }
  LabelConfidence->SetCaption(FloatToFixedText(3, 0, sum) + " % ");
}

// DensityBarsFor turns the density into the ones percentage, both bar placements and a colour. A
// percent of 60 gives hints of Ones 60% and Zeros 40%.
void TTq31SetupMMIForm::ShowDensityBars(int density) {
  int scale = PanelBsDutyCycle->Height() - 45;
  int baseLine = LabelDensityLabel->Top() - 5;
  DensityBars bars = DensityBarsFor(density, scale, baseLine);
  ShapeDutyCycle1s->SetBounds(ShapeDutyCycle1s->Left(), bars.ones.top, ShapeDutyCycle1s->Width(), bars.ones.height);
  ShapeDutyCycle0s->SetBounds(ShapeDutyCycle0s->Left(), bars.zeros.top, ShapeDutyCycle0s->Width(), bars.zeros.height);
  // Both bars are recoloured only when the colour differs, and the zeros bar stands for both.
  if (ShapeDutyCycle0s->BrushColor() != bars.colour) {
    ShapeDutyCycle0s->SetBrushColor(bars.colour);
    ShapeDutyCycle1s->SetBrushColor(bars.colour);
  }
  ShapeDutyCycle0s->SetHint("Zeros " + FloatToFixedText(3, 0, 100 - bars.percent) + "%");
  ShapeDutyCycle1s->SetHint("Ones " + FloatToFixedText(3, 0, bars.percent) + "%");
  LabelDensity->SetCaption(FloatToFixedText(3, 0, bars.percent) + " % ");
}

// The density bars keep the colour of the density step: painting them here
// would hide it at every refresh.
void TTq31SetupMMIForm::ApplyColours() {
  // Panels, labels and value fields take the shared colour settings, so a change to those settings
  // shows once this runs again.
  for (TControl* panel :
       {static_cast<TControl*>(this), static_cast<TControl*>(PanelSetup), static_cast<TControl*>(PanelDisables),
        static_cast<TControl*>(PanelGenStatus), static_cast<TControl*>(PanelBsConfLevelSums),
        static_cast<TControl*>(PanelBsDutyCycle)})
    panel->SetColor(PanelColour);
  for (TControl* text : {static_cast<TControl*>(this), static_cast<TControl*>(PanelSetup),
                         static_cast<TControl*>(PanelGenStatus), static_cast<TControl*>(LabelConfidenceLabel),
                         static_cast<TControl*>(LabelDensityLabel)})
    text->SetFontColor(LabelFontColour);
  for (TLabel* value : {LabelBitRate, LabelSource, LabelInputCode, LabelOutputCode, LabelClockPhase, LabelBw,
                        LabelTapeOutputCode, LabelInputImpedence, LabelDetMethod}) {
    value->SetColor(ValueBackColour);
    value->SetFontColor(ValueFontColour);
  }
  for (TLabel* value : {LabelEsNo, LabelVpp, LabelDensity, LabelConfidence}) value->SetFontColor(ValueFontColour);
  // The strong pair and the definite pair each share one fixed colour, and the sum bar uses the
  // sum colour.
  ShapeB1Strong->SetBrushColor(kStrongBarColour);
  ShapeB0Strong->SetBrushColor(kStrongBarColour);
  ShapeMADefinite->SetBrushColor(kDefiniteBarColour);
  ShapeMBDefinite->SetBrushColor(kDefiniteBarColour);
  ShapeC->SetBrushColor(kSumBarColour);
}
