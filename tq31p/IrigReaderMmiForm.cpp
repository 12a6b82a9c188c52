#include "IrigReaderMmiForm.h"

#include <windows.h>

#include "IrigPanelLogic.h"
#include "Speaker.h"
#include "Tq31MmiForm.h"
#include "Tq31Globals.h"

namespace {
constexpr int kRowHeight = 24;
constexpr int kCaptionLeft = 16;
constexpr int kValueLeft = 110;
}  // namespace

TIrigReaderMmiForm::TIrigReaderMmiForm(TPanel* host, int card, int* track, IrigSetupRecord* setup,
                                       TTq31MmiForm* cardWindow)
    : TForm(FormSpec().Border(bsNone).Size(424, 300).StayOnTop().KeyPreview()),
      card_(card),
      track_(track ? track : &spareTrack_),
      setup_(setup),
      cardWindow_(cardWindow) {
  DockInto(host);
  SetAlign(alClient);
  BuildControls();
}

void TIrigReaderMmiForm::BuildControls() {
  Panel1 = new TPanel(this, ControlSpec().Bounds(0, 0, 424, 200).Name("Panel1").Align(alTop).Hint(
                                "Right click to set up the Irig Reader"));
  LabelIrigLabel =
      new TLabel(Panel1, ControlSpec().Bounds(kCaptionLeft, 10, 60, 17).Name("LabelIrigLabel").Caption("IRIG").Font(
                             clYellow, true));
  PanelIrigReload = new TPanel(Panel1, ControlSpec()
                                           .Bounds(kValueLeft, 8, 70, 21)
                                           .Name("PanelIrigReload")
                                           .Caption("Re Load")
                                           .Hint("Reload entire TQ27 setup"));
  PanelIrigReload->OnClick = [this](TObject* s) { PanelIrigReloadClick(s); };
  LabelNotLoaded = new TLabel(
      Panel1,
      ControlSpec().Bounds(kValueLeft + 80, 11, 80, 16).Name("LabelNotLoaded").Caption("Not Loaded").Font(clRed, true).Hidden());
  struct Row {
    TLabel** caption;
    TLabel** value;
    const char* captionName;
    const char* text;
    const char* valueName;
  } rows[] = {{&Label4, &LabelCode, "Label4", "Code", "LabelCode"},
              {&Label5, &LabelSource, "Label5", "Source", "LabelSource"},
              {&Label6, &LabelFlywheel, "Label6", "Flywheel", "LabelFlywheel"},
              {&Label1, &LabelTrack, "Label1", "Track", "LabelTrack"},
              {&Label2, &LabelTime, "Label2", "Time", "LabelTime"},
              {&Label3, &LabelStatus, "Label3", "Status", "LabelStatus"}};
  int index = 0;
  for (const Row& row : rows) {
    int top = 40 + index++ * kRowHeight;
    *row.caption = new TLabel(Panel1, ControlSpec().Bounds(kCaptionLeft, top, 86, 17).Name(row.captionName).Caption(
                                          row.text));
    *row.value = new TLabel(
        Panel1, ControlSpec().Bounds(kValueLeft, top, 150, 17).Name(row.valueName).Color(clBlack).Font(clYellow));
  }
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
  if (cardWindow_) cardWindow_->PanelEdited();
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
  notLoaded_ = false;
  ShowSetup();
  if (cardWindow_ && cardWindow_->Handle()) {
    bool loaded = SendMessageA(cardWindow_->Handle(), WM_TQ31_IRIG_RELOAD, static_cast<WPARAM>(card_), 0) != 0;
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

void TIrigReaderMmiForm::ApplyColours() {
  SetColor(PanelColour);
  Panel1->SetColor(PanelColour);
  LabelIrigLabel->SetColor(PanelColour);
  for (TLabel* caption : {Label1, Label2, Label3, Label4, Label5, Label6}) {
    caption->SetColor(PanelColour);
    caption->SetFontColor(LabelFontColour);
  }
  for (TLabel* value : {LabelTime, LabelStatus}) {
    value->SetColor(PanelColour);
    value->SetFontColor(ValueFontColour);
  }
}
