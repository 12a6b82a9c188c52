#pragma once
// The binding of Tq31P to TQ31DLL.dll: loads the library from the program
// folder, fetches its exports by name, opens the card interface, chooses
// between real cards and simulation, and keeps one slot per card with its
// two channel objects and its IRIG set-up.
#include <cstdint>

#include "CardLibraryBinding.h"
#include "IrigSetupRecord.h"
#include "Tq31Ports.h"

class prog31bitsyncclass;

struct Tq31CardSlot {
  bool singleChannel = false;  // the card has channel 0 only
  prog31bitsyncclass* channels[2] = {nullptr, nullptr};
  int32_t channel0Present = 0;
  int32_t channel1Present = 0;
  IrigSetupRecord irigSetup{};  // IRIG B, internal, flywheel on, generator IRIG B
  int32_t irigTrack = 0;        // the IRIG panel's track choice 0..2; neither sent nor saved
  int32_t spare = 0;
};

class progtq31class : public CardLibraryBinding<Tq31Port, Tq31DllEntries> {
 public:
  // Loads "TQ31DLL.DLL" (a failure shows the "FATAL ERROR" box), then OpenApi.
  progtq31class();
  ~progtq31class() override;

  void OpenApi();
  void CloseApi() override;
  bool GetIrigStatus(int card, int* status);
  bool GetIrigNowtime(int card, double* seconds);
  bool LoadIrigSetup(int card, const IrigSetupRecord* setup);

  // The channel object of a card and channel, or null.
  prog31bitsyncclass* Channel(int card, int channel) const;
  Tq31CardSlot* Slot(int card);

  Tq31CardSlot slots[CardSlots];
};
