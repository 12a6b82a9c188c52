#include "IrigReaderMmiForm.h"

#include "IrigReaderPanelLogic.h"
#include "Speaker.h"
#include "Tq26PGlobals.h"
#include "Tq27MmiForm.h"
#include "TimeOfYear.h"

namespace {
constexpr int kRowTop = 22, kRowStep = 18, kCaptionLeft = 8, kValueLeft = 78, kValueWidth = 136, kRowHeight = 15;

ControlSpec CaptionSpec(int row, const char* name, const char* caption) {
  return ControlSpec().Bounds(kCaptionLeft, kRowTop + row * kRowStep, 66, kRowHeight).Name(name).Caption(caption);
}

ControlSpec ValueSpec(int row, const char* name) {
  return ControlSpec()
      .Bounds(kValueLeft, kRowTop + row * kRowStep, kValueWidth, kRowHeight)
      .Name(name)
      .Color(clBlack)
      .Font(clYellow);
}
}  // namespace

TIrigReaderMmiForm::TIrigReaderMmiForm(TControl* host, TTq27MmiForm* cardWindow, int card, int* track,
                                       IrigSetupRecord* setup)
    : TForm(FormSpec().Border(bsNone).StayOnTop().KeyPreview().Size(227, 136).Color(PanelColour)),
      cardWindow_(cardWindow),
      card_(card),
      track_(track),
      setup_(setup),
      panelColour_(PanelColour),
      valueColour_(ValueFontColour),
      labelColour_(LabelFontColour) {
  SetName("IrigReaderMmiForm");
  Panel1 = new TPanel(this, ControlSpec().Name("Panel1").Align(alClient).Hint("Right click to set up the Irig Reader"));
  LabelIrigLabel = new TLabel(Panel1, ControlSpec().Bounds(8, 3, 0, 0).Name("LabelIrigLabel").Caption("IRIG").Font(clYellow, true));
  Label2 = new TLabel(Panel1, CaptionSpec(0, "Label2", "Time"));
  LabelTime = new TLabel(Panel1, ValueSpec(0, "LabelTime"));
  Label3 = new TLabel(Panel1, CaptionSpec(1, "Label3", "Status"));
  LabelStatus = new TLabel(Panel1, ValueSpec(1, "LabelStatus"));
  Label4 = new TLabel(Panel1, CaptionSpec(2, "Label4", "Code"));
  LabelCode = new TLabel(Panel1, ValueSpec(2, "LabelCode"));
  Label5 = new TLabel(Panel1, CaptionSpec(3, "Label5", "Source"));
  LabelSource = new TLabel(Panel1, ValueSpec(3, "LabelSource"));
  Label6 = new TLabel(Panel1, CaptionSpec(4, "Label6", "Flywheel"));
  LabelFlywheel = new TLabel(Panel1, ValueSpec(4, "LabelFlywheel"));
  Label1 = new TLabel(Panel1, CaptionSpec(5, "Label1", "Track"));
  LabelTrack = new TLabel(Panel1, ValueSpec(5, "LabelTrack"));

  LabelCode->OnClick = [this](TObject* s) { LabelCodeClick(s); };
  LabelSource->OnClick = [this](TObject* s) { LabelSourceClick(s); };
  LabelFlywheel->OnClick = [this](TObject* s) { LabelFlywheelClick(s); };
  LabelTrack->OnClick = [this](TObject* s) { LabelTrackClick(s); };
  DockInto(host);
  SetAlign(alClient);
}

void TIrigReaderMmiForm::ShowSetup() {
  IrigSetupTexts texts = IrigSetupTextsOf(*setup_, *track_);
  LabelCode->SetCaption(texts.code);
  LabelSource->SetCaption(texts.source);
  LabelFlywheel->SetCaption(texts.flywheel);
  LabelTrack->SetCaption(texts.track);
  ShowIrigStatus(lastStatus_, lastTime_);
  ApplyColours(panelColour_, valueColour_, labelColour_);
}

void TIrigReaderMmiForm::ShowIrigStatus(int status, double seconds) {
  lastStatus_ = status;
  lastTime_ = seconds;
  LabelTime->SetCaption(AnsiString(SecondsToDayTimeText(seconds)));
  LabelStatus->SetCaption(IrigStatusText(status, setup_->SourceExternal != 0));
}

void TIrigReaderMmiForm::ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour) {
  panelColour_ = panelColour;
  valueColour_ = valueColour;
  labelColour_ = labelColour;
  SetColor(panelColour);
  Panel1->SetColor(panelColour);
  LabelIrigLabel->SetColor(panelColour);
  for (TLabel* caption : {Label1, Label2, Label3, Label4, Label5, Label6}) {
    caption->SetColor(panelColour);
    caption->SetFontColor(labelColour);
  }
  for (TLabel* value : {LabelTime, LabelStatus}) {
    value->SetColor(panelColour);
    value->SetFontColor(valueColour);
  }
}

void TIrigReaderMmiForm::LabelCodeClick(TObject*) {
  StepIrigCode(*setup_);
  Edited();
}

void TIrigReaderMmiForm::LabelSourceClick(TObject*) {
  ToggleIrigSource(*setup_);
  Edited();
}

void TIrigReaderMmiForm::LabelFlywheelClick(TObject*) {
  ToggleIrigFlywheel(*setup_);
  Edited();
}

void TIrigReaderMmiForm::LabelTrackClick(TObject*) {
  StepIrigTrack(*track_);
  Edited();
}

void TIrigReaderMmiForm::Edited() {
  ShowSetup();
  if (!cardWindow_ || !cardWindow_->Handle()) return;
  SendMessageA(cardWindow_->Handle(), WM_TQ27_IRIG_EDITED, 0, 0);
  SpeakerClick();
  Sleep(10);
  SpeakerClick();
}
