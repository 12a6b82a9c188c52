#pragma once
// One TQ31 card of the library: opens the PCI card, numbers it, logs its three
// EEPROMs and brings up its IRIG section and bit synchronizer channels.
#include <cstdint>

#include "PlxCard.h"

class tq38irigclass;
class tq31bitsyncclass;

class tq31cardclass {
 public:
  explicit tq31cardclass(int index, const PlxCardRecord& record);
  ~tq31cardclass();
  tq31cardclass(const tq31cardclass&) = delete;
  tq31cardclass& operator=(const tq31cardclass&) = delete;

  void Close();
  void WriteCardReg(uint8_t reg, uint8_t value);
  void ReadAndLogEeproms();
  void OpenSubDevices();

  int cardIndex = 0;
  PlxCardRecord cardRecord = {};
  PlxCardHandle* cardHandle = nullptr;
  bool irigPresent = false;
  int channel0Present = 0;
  int channel1Present = 0;
  tq38irigclass* irig = nullptr;
  tq31bitsyncclass* channels[2] = {nullptr, nullptr};
  uint16_t plxEepromWords[64] = {};
  uint16_t channelAEepromWords[160] = {};
  uint16_t channelBEepromWords[160] = {};
};
