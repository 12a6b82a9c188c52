#include "IrigReaderMmiForm.h"

#include "IrigReaderPanelLogic.h"
#include "PanelRows.h"
#include "Speaker.h"
#include "Tq26PGlobals.h"
#include "Tq27MmiForm.h"
#include "TimeOfYear.h"

namespace {
constexpr PanelRows kRows{22, 18, 8, 66, 78, 136, 15};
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
  Label2 = new TLabel(Panel1, kRows.Caption(0, "Label2", "Time"));
  LabelTime = new TLabel(Panel1, kRows.Value(0, "LabelTime"));
  Label3 = new TLabel(Panel1, kRows.Caption(1, "Label3", "Status"));
  LabelStatus = new TLabel(Panel1, kRows.Value(1, "LabelStatus"));
  Label4 = new TLabel(Panel1, kRows.Caption(2, "Label4", "Code"));
  LabelCode = new TLabel(Panel1, kRows.Value(2, "LabelCode"));
  Label5 = new TLabel(Panel1, kRows.Caption(3, "Label5", "Source"));
  LabelSource = new TLabel(Panel1, kRows.Value(3, "LabelSource"));
  Label6 = new TLabel(Panel1, kRows.Caption(4, "Label6", "Flywheel"));
  LabelFlywheel = new TLabel(Panel1, kRows.Value(4, "LabelFlywheel"));
  Label1 = new TLabel(Panel1, kRows.Caption(5, "Label1", "Track"));
  LabelTrack = new TLabel(Panel1, kRows.Value(5, "LabelTrack"));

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
  PaintLabels({Label1, Label2, Label3, Label4, Label5, Label6}, panelColour, labelColour);
  PaintLabels({LabelTime, LabelStatus}, panelColour, valueColour);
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
