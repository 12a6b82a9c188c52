#pragma once
// Where the panels of a card window find the objects of the card binding,
// and how they show a popup menu; kept in one place so that the panels
// need nothing else of the program's shell.
#include <functional>

#include "IrigSetupRecord.h"
#include "Menus.h"

class prog31bitsyncclass;
class TControl;

// The channel object of a card and channel, or null.
prog31bitsyncclass* ChannelObject(int card, int channel);
// The card's IRIG set-up and the IRIG panel's track choice kept beside it;
// null without a card slot.
IrigSetupRecord* CardIrigSetup(int card);
int* CardIrigTrack(int card);
// The card binding runs without cards (two simulated ones).
bool CardsSimulated();

// Shows a panel's popup menu at the mouse cursor; tests replace it to pick
// an item without a person.
extern std::function<void(TPopupMenu& menu, TControl& owner)> ShowPanelPopup;
