/*
 * Builds the TQ31 library binding. The constructor turns the IRIG flywheel on in every slot,
 * registers the library and simulation ports, loads the library and opens it. OpenApi then fixes
 * the card count and creates two channel objects for each counted card. The IRIG calls go through
 * Call on the chosen port and refuse a null out-parameter; Channel and Slot bound the card index
 * by CardSlots, not by the counted cards.
 */
#include "ProgTq31Class.h"

#include "LogFrontEnds.h"
#include "Prog31BitsyncClass.h"

progtq31class::progtq31class() : CardLibraryBinding("TQ31") {
  for (Tq31CardSlot& slot : slots) slot.irigSetup.FlywheelEnabled = 1;
  UsePorts(MakeTq31LibraryPort(entries), MakeTq31SimulationPort());
  LoadOrReport("TQ31DLL.DLL");
  OpenApi();
}

// The slots own their channel objects; they are deleted before the library is unloaded.
progtq31class::~progtq31class() {
  for (Tq31CardSlot& slot : slots) {
    for (prog31bitsyncclass*& channel : slot.channels) {
      delete channel;
      channel = nullptr;
    }
  }
  UnloadDll();
}

// The card count and the simulate flag are fixed here for the whole run.
void progtq31class::OpenApi() {
  if (!IsDllLoaded()) return;
  uint8_t reserved = 0;
  int found = 0;
  int present0[8] = {};
  int present1[8] = {};
  entries.Tq31ApiOpen(&reserved, &found, present0, present1);
  int count = TakeCardCount(found);
  // Cards found but the first lacking channel 0 count as no cards, which falls into simulation
  // below.
  if (count > 0 && present0[0] == 0) {
    count = 0;
    LogWithLocation("ProgTq31Unit", 126, "progtq31class::OpenApi",
                    "The first card has no Tq31 Bitsync attached.  Setting to 0 cards", 0);
  }
  SetCardCount(count);
  // With no usable card the binding simulates, and each card it then counts is marked with both
  // channels present, so singleChannel ends false for each.
  if (count < 1) {
    SimulateWithoutCards(2);
    for (int c = 0; c < CardCount(); ++c) present0[c] = present1[c] = 1;
  }
  for (int c = 0; c < CardCount(); ++c) {
    Tq31CardSlot& slot = slots[c];
    slot.channels[0] = new prog31bitsyncclass(c, 0);
    slot.channels[1] = new prog31bitsyncclass(c, 1);
    slot.channel0Present = present0[c];
    slot.channel1Present = present1[c];
    // A card is single-channel unless channel 1 reports exactly 1.
    slot.singleChannel = present1[c] != 1;
  }
}

void progtq31class::CloseApi() {
  if (IsDllLoaded() && entries.Tq31ApiClose) entries.Tq31ApiClose();
}

bool progtq31class::GetIrigStatus(int card, int* status) {
  return status && Call(&Tq31Port::GetIrigStatus, card, *status);
}

bool progtq31class::GetIrigNowtime(int card, double* seconds) {
  return seconds && Call(&Tq31Port::GetIrigNowtime, card, *seconds);
}

bool progtq31class::LoadIrigSetup(int card, const IrigSetupRecord* setup) {
  return setup && Call(&Tq31Port::LoadIrigSetup, card, setup);
}

prog31bitsyncclass* progtq31class::Channel(int card, int channel) const {
  // A card within CardSlots but past the counted cards yields the slot's null channel pointers.
  if (card < 0 || card >= CardSlots || channel < 0 || channel > 1) return nullptr;
  return slots[card].channels[channel];
}

Tq31CardSlot* progtq31class::Slot(int card) {
  if (card < 0 || card >= CardSlots) return nullptr;
  return &slots[card];
}
