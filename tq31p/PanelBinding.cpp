/*
 * Reaches channel objects and a card's IRIG set-up and track through the global CardBinding,
 * giving null or false while no binding exists, and holds the replaceable popup display.
 */
#include "PanelBinding.h"

#include "Controls.h"
#include "ProgTq31Class.h"
#include "Tq31Globals.h"

prog31bitsyncclass* ChannelObject(int card, int channel) {
  return CardBinding ? CardBinding->Channel(card, channel) : nullptr;
}

IrigSetupRecord* CardIrigSetup(int card) {
  Tq31CardSlot* slot = CardBinding ? CardBinding->Slot(card) : nullptr;
  return slot ? &slot->irigSetup : nullptr;
}

int* CardIrigTrack(int card) {
  Tq31CardSlot* slot = CardBinding ? CardBinding->Slot(card) : nullptr;
  return slot ? &slot->irigTrack : nullptr;
}

bool CardsSimulated() { return CardBinding && CardBinding->Simulating(); }

// By default the menu opens at the cursor for the owner's window handle.
std::function<void(TPopupMenu& menu, TControl& owner)> ShowPanelPopup = [](TPopupMenu& menu, TControl& owner) {
  menu.PopupAtCursor(owner.Handle());
};
