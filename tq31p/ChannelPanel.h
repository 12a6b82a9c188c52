#pragma once
// Base of the two panels of one channel of one TQ31 card (the set-up panel
// and the link-analysis panel): the channel's set-up, edited in place, the
// "Not Loaded" mark that an edit sets until the set-up reaches the card, and
// the "Re Load" that sends it.
#include "CardPanel.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "Tq31Api.h"

class prog31bitsyncclass;

class TChannelPanel : public TCardPanel {
 public:
  // Shows the record and the channel's values.
  virtual void RefreshPanel() = 0;

  bool NotLoaded() const { return notLoaded_; }
  void ClearNotLoaded();
  int Card() const { return card_; }
  int Channel() const { return channel_; }

  // Built by AddReloadControls; "Not Loaded" is visible while the mark is set.
  TPanel* PanelBitsyncReload = nullptr;
  TLabel* LabelNotLoaded = nullptr;

 protected:
  // Parented to host, which it fills.
  TChannelPanel(const FormSpec& init, int channel, int card, TPanel* host);
  // "Re Load" at (left, top) on parent, running reload, and "Not Loaded" at
  // (markLeft, markTop).
  void AddReloadControls(TControl* parent, int left, int top, const TNotifyEvent& reload, int markLeft, int markTop);
  // After each edit: the mark, a refresh, and the card window is told.
  void Edited();

  int card_;
  int channel_;
  prog31bitsyncclass* channelObject_;
  bool notLoaded_ = false;
  Tq31ChannelSetup spare_ = {};  // edited when the card has no channel object
};
