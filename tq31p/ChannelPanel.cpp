/*
 * Gives each channel panel its card, its channel and that channel's object, the shared "Re Load"
 * and "Not Loaded" controls, and the edit path that sets the mark before refreshing.
 */
#include "ChannelPanel.h"

#include "PanelBinding.h"

TChannelPanel::TChannelPanel(const FormSpec& init, int channel, int card, TPanel* host)
    : TCardPanel(init), card_(card), channel_(channel), channelObject_(ChannelObject(card, channel)) {
  FillHost(host);
}

void TChannelPanel::AddReloadControls(TControl* parent, int left, int top, const TNotifyEvent& reload, int markLeft,
                                      int markTop) {
  PanelBitsyncReload = new TPanel(parent, ControlSpec()
                                              .Bounds(left, top, 70, 21)
                                              .Name("PanelBitsyncReload")
                                              .Caption("Re Load")
                                              .Hint("Reload entire TQ27 setup"));
  PanelBitsyncReload->OnClick = reload;
  LabelNotLoaded = new TLabel(
      parent,
      ControlSpec().Bounds(markLeft, markTop, 80, 16).Name("LabelNotLoaded").Caption("Not Loaded").Font(clRed, true).Hidden());
}

// Hides the mark directly, without refreshing the other rows.
void TChannelPanel::ClearNotLoaded() {
  notLoaded_ = false;
  LabelNotLoaded->SetVisible(false);
}

void TChannelPanel::Edited() {
  // The mark is set before the refresh so that the refresh shows "Not Loaded", and the card window
  // is told last.
  notLoaded_ = true;
  RefreshPanel();
  TellEdited();
}
