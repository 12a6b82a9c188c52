/*
 * Builds the IRIG reader panel from the shared IRIG rows in time-first order and binds the code,
 * source, flywheel and track labels to edits of the slot's IRIG set-up and track. Each edit goes
 * through Edited, which repaints first and then, only if TellEdited returns true, sounds two
 * speaker clicks. ShowIrigStatus stores the last status and time, so ShowSetup can redraw them
 * after an edit without waiting for a new tick.
 */
#include "IrigReaderMmiForm.h"

#include "IrigReaderPanelLogic.h"
#include "Speaker.h"
#include "Tq26PGlobals.h"
#include "TimeOfYear.h"

namespace {
constexpr PanelRows kRows{22, 18, 8, 66, 78, 136, 15};
}  // namespace

TIrigReaderMmiForm::TIrigReaderMmiForm(TControl* host, int card, int* track, IrigSetupRecord* setup)
    : TCardPanel(FormSpec().Border(bsNone).StayOnTop().KeyPreview().Size(227, 136).Color(PanelColour)),
      card_(card),
      track_(track),
      setup_(setup),
      panelColour_(PanelColour),
      valueColour_(ValueFontColour),
      labelColour_(LabelFontColour) {
  SetName("IrigReaderMmiForm");
  Panel1 = new TPanel(this, ControlSpec().Name("Panel1").Align(alClient).Hint("Right click to set up the Irig Reader"));
  LabelIrigLabel = new TLabel(Panel1, ControlSpec().Bounds(8, 3, 0, 0).Name("LabelIrigLabel").Caption("IRIG").Font(clYellow, true));
  // This call creates the value labels bound below, so it has to come before the bindings.
  BuildIrigRows(*this, Panel1, kRows, IrigRowOrder::TimeFirst);

  LabelCode->OnClick = [this](TObject* s) { LabelCodeClick(s); };
  LabelSource->OnClick = [this](TObject* s) { LabelSourceClick(s); };
  LabelFlywheel->OnClick = [this](TObject* s) { LabelFlywheelClick(s); };
  LabelTrack->OnClick = [this](TObject* s) { LabelTrackClick(s); };
  FillHost(host);
}

void TIrigReaderMmiForm::ShowSetup() {
  IrigSetupTexts texts = IrigSetupTextsOf(*setup_, *track_);
  LabelCode->SetCaption(texts.code);
  LabelSource->SetCaption(texts.source);
  LabelFlywheel->SetCaption(texts.flywheel);
  LabelTrack->SetCaption(texts.track);
  // Redraws the time and status from the stored values, which stay 0 and 0 until the first
  // ShowIrigStatus call.
  ShowIrigStatus(lastStatus_, lastTime_);
  ApplyColours(panelColour_, valueColour_, labelColour_);
}

void TIrigReaderMmiForm::ShowIrigStatus(int status, double seconds) {
  lastStatus_ = status;
  lastTime_ = seconds;
  LabelTime->SetCaption(AnsiString(SecondsToDayTimeText(seconds)));
  // The status text also depends on the source, so toggling the source changes it at the next
  // ShowSetup.
  LabelStatus->SetCaption(IrigStatusText(status, setup_->SourceExternal != 0));
}

void TIrigReaderMmiForm::ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour) {
  panelColour_ = panelColour;
  valueColour_ = valueColour;
  labelColour_ = labelColour;
  SetColor(panelColour);
  Panel1->SetColor(panelColour);
  LabelIrigLabel->SetColor(panelColour);
  // PaintIrigRows paints both the captions and the values of the shared rows.
  PaintIrigRows(*this, panelColour, valueColour, labelColour);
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
  // The track is stored in the slot's own int, not in the IRIG set-up.
  StepIrigTrack(*track_);
  Edited();
}

void TIrigReaderMmiForm::Edited() {
  // The repaint comes before TellEdited, so the panel shows an edit even when TellEdited returns
  // false.
  ShowSetup();
  if (!TellEdited()) return;
  SpeakerClick();
  // The two clicks sound 10 ms apart.
  Sleep(10);
  SpeakerClick();
}
