#pragma once
// The PLX PCI 9080/9056 bridge's local registers as a card's space 1 shows
// them: plain registers, the chip identifier, and the serial EEPROM behind
// the control byte 0x6F.
#include <cstdint>
#include <vector>

#include "SerialEepromModel.h"

class PlxBridgeModel {
 public:
  // is9056: a PCI 9056 (8 EEPROM address bits), else a PCI 9080 (6).
  PlxBridgeModel(bool is9056, std::vector<uint16_t> eepromWords);

  uint8_t ReadRegister(uint32_t offset);
  void WriteRegister(uint32_t offset, uint8_t value);

  static constexpr uint32_t kSize = 256;

 private:
  bool is9056_;
  uint8_t registers_[kSize] = {};
  SerialEepromModel eeprom_;
};
