/*
 * Models the bridge's register bytes. Reads and writes go to a 256-byte array, and the four
 * chip-id bytes ignore writes. The control byte at 0x6F passes its low bits to the EEPROM model
 * and reads the EEPROM's data bit back in bit 3.
 */
#include "PlxBridgeModel.h"

#include <utility>

namespace {
constexpr uint32_t kEepromControl = 0x6F;
constexpr uint32_t kChipIdFirst = 0x70;  // 0x70..0x73: vendor and device id
constexpr uint32_t kChipIdLast = 0x73;
constexpr uint8_t kDataFromEeprom = 0x08;
}  // namespace

PlxBridgeModel::PlxBridgeModel(bool is9056, std::vector<uint16_t> eepromWords)
    : is9056_(is9056), eeprom_(is9056 ? 8 : 6, std::move(eepromWords)) {
  uint16_t device = is9056_ ? 0x9056 : 0x9080;
  registers_[0x70] = 0xB5;
  registers_[0x71] = 0x10;
  // Vendor id in 0x70 and 0x71 and device id in 0x72 and 0x73, each stored low byte first.
  registers_[0x72] = static_cast<uint8_t>(device & 0xFF);
  registers_[0x73] = static_cast<uint8_t>(device >> 8);
}

uint8_t PlxBridgeModel::ReadRegister(uint32_t offset) {
  if (offset >= kSize) return 0xFF;
  if (offset == kEepromControl) {
    uint8_t value = registers_[offset] & static_cast<uint8_t>(~kDataFromEeprom);
    return eeprom_.DataOut() ? static_cast<uint8_t>(value | kDataFromEeprom) : value;
  }
  return registers_[offset];
}

void PlxBridgeModel::WriteRegister(uint32_t offset, uint8_t value) {
  if (offset >= kSize) return;
  if (offset >= kChipIdFirst && offset <= kChipIdLast) return;  // read-only
  registers_[offset] = value;
  if (offset == kEepromControl) {
    // Bit 1 is chip select, bit 0 the clock and bit 2 the data in; the clock bit must go from 0 to
    // 1 across two writes to shift in one bit.
    eeprom_.Drive((value & 0x02) != 0, (value & 0x01) != 0, (value & 0x04) != 0);
  }
}
