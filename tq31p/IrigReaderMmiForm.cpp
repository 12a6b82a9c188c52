/*
 * Builds the IRIG reader panel of one card in code and keeps it in step with the card's IRIG
 * set-up and a track value, both reached through pointers passed in. Unlike the channel panels, it
 * carries its own "Re Load" and "Not Loaded" controls and its own mark. Each click steps or
 * toggles one field through the IRIG panel helpers and then calls Edited. ShowSetup redraws every
 * row from the set-up, the track, and the last status and time that ShowIrigStatus stored.
 */
#include "IrigReaderMmiForm.h"

#include <windows.h>

#include "IrigPanelLogic.h"
#include "Speaker.h"
#include "Tq31Globals.h"

namespace {
constexpr PanelRows kRows{40, 24, 16, 86, 110, 150, 17};
}  // namespace

TIrigReaderMmiForm::TIrigReaderMmiForm(TPanel* host, int card, int* track, IrigSetupRecord* setup)
    : TCardPanel(FormSpec().Border(bsNone).Size(424, 300).StayOnTop().KeyPreview()),
      card_(card),
      track_(track ? track : &spareTrack_),
      setup_(setup) {
  FillHost(host);
  BuildControls();
}

void TIrigReaderMmiForm::BuildControls() {
  Panel1 = new TPanel(this, ControlSpec().Bounds(0, 0, 424, 200).Name("Panel1").Align(alTop).Hint(
                                "Right click to set up the Irig Reader"));
  LabelIrigLabel =
      new TLabel(Panel1, ControlSpec().Bounds(kRows.captionLeft, 10, 60, 17).Name("LabelIrigLabel").Caption("IRIG").Font(
                             clYellow, true));
  PanelIrigReload = new TPanel(Panel1, ControlSpec()
                                           .Bounds(kRows.valueLeft, 8, 70, 21)
                                           .Name("PanelIrigReload")
                                           .Caption("Re Load")
                                           .Hint("Reload entire TQ27 setup"));
  PanelIrigReload->OnClick = [this](TObject* s) { PanelIrigReloadClick(s); };
  LabelNotLoaded = new TLabel(
      Panel1,
      ControlSpec().Bounds(kRows.valueLeft + 80, 11, 80, 16).Name("LabelNotLoaded").Caption("Not Loaded").Font(clRed, true).Hidden());
  // The row builder runs before the handlers are attached because they need the labels it creates;
  // the time row comes last.
  BuildIrigRows(*this, Panel1, kRows, IrigRowOrder::TimeLast);
  LabelCode->OnClick = [this](TObject* s) { LabelCodeClick(s); };
  LabelSource->OnClick = [this](TObject* s) { LabelSourceClick(s); };
  LabelFlywheel->OnClick = [this](TObject* s) { LabelFlywheelClick(s); };
  LabelTrack->OnClick = [this](TObject* s) { LabelTrackClick(s); };
}

void TIrigReaderMmiForm::ClearNotLoaded() {
  notLoaded_ = false;
  LabelNotLoaded->SetVisible(false);
}

void TIrigReaderMmiForm::Edited() {
  notLoaded_ = true;
  ShowSetup();
  TellEdited();
}

void TIrigReaderMmiForm::LabelCodeClick(TObject*) {
  StepIrigCode(Setup());
  Edited();
}

void TIrigReaderMmiForm::LabelSourceClick(TObject*) {
  ToggleIrigSource(Setup());
  Edited();
}

void TIrigReaderMmiForm::LabelFlywheelClick(TObject*) {
  ToggleIrigFlywheel(Setup());
  Edited();
}

void TIrigReaderMmiForm::LabelTrackClick(TObject*) {
  StepIrigTrack(*track_);
  Edited();
}

// The card window answers 102400 with 1 when the card took the set-up; a
// failed load keeps "Not Loaded" (the card window has buzzed).
void TIrigReaderMmiForm::PanelIrigReloadClick(TObject*) {
  // The mark is cleared and drawn before OnReload runs. Only a failed load sets it again, and with
  // no OnReload it stays clear. A successful load clicks the speaker twice, 10 ms apart.
  notLoaded_ = false;
  ShowSetup();
  if (OnReload) {
    bool loaded = OnReload(this);
    if (loaded) {
      SpeakerClick();
      Sleep(10);
      SpeakerClick();
    } else {
      notLoaded_ = true;
    }
  }
  ShowSetup();
}

void TIrigReaderMmiForm::ShowSetup() {
  const IrigSetupRecord& setup = Setup();
  LabelCode->SetCaption(IrigCodeName(setup));
  LabelSource->SetCaption(IrigSourceName(setup));
  LabelFlywheel->SetCaption(IrigFlywheelName(setup));
  LabelTrack->SetCaption(IrigTrackName(*track_));
  // The stored status is redrawn here so a set-up change shows at once; switching the source to
  // internal turns the status to "INTERNAL RTC".
  ShowIrigStatus(lastStatus_, lastTime_);
  LabelNotLoaded->SetVisible(notLoaded_);
  ApplyColours();
}

void TIrigReaderMmiForm::ShowIrigStatus(int status, double seconds) {
  lastStatus_ = status;
  lastTime_ = seconds;
  LabelTime->SetCaption(IrigTimeText(seconds));
  LabelStatus->SetCaption(IrigStatusText(Setup(), status));
}

// The panel colour goes to the form, Panel1 and the IRIG caption, and PaintIrigRows colours the
// rows.
void TIrigReaderMmiForm::ApplyColours() {
  SetColor(PanelColour);
  Panel1->SetColor(PanelColour);
  LabelIrigLabel->SetColor(PanelColour);
  PaintIrigRows(*this, PanelColour, ValueFontColour, LabelFontColour);
}
