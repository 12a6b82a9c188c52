// The PLX bridge's serial EEPROM, driven bit by bit through the top byte of
// the bridge's control register (space 1, offset 0x6F).
#include "PlxEeprom.h"

namespace {

uint8_t EepromCtrlRead(const PlxCardHandle* handle) {
  return P9080_ReadByte(handle, kPlxLocalSpace, kPlxEepromControl);
}

void EepromCtrlWrite(const PlxCardHandle* handle, uint8_t value) {
  P9080_WriteByte(handle, kPlxLocalSpace, kPlxEepromControl, value);
}

void EepromChipDeselect(const PlxCardHandle* handle) {
  EepromCtrlWrite(handle, EepromCtrlRead(handle) & kEepromKeep);
}

void EepromChipSelect(const PlxCardHandle* handle) {
  EepromChipDeselect(handle);
  EepromCtrlWrite(handle, EepromCtrlRead(handle) | kEepromChipSelect);
}

// The n most significant bits of data, highest first, one clock pulse each.
void EepromWriteBits(const PlxCardHandle* handle, uint16_t data, int n) {
  uint8_t base = EepromCtrlRead(handle) & kEepromChipSelect;
  for (int i = 0; i < n; ++i) {
    bool bit = (data & (0x8000u >> i)) != 0;
    uint8_t v = static_cast<uint8_t>(base + (bit ? kEepromDataOut : 0));
    EepromCtrlWrite(handle, v);
    EepromCtrlWrite(handle, static_cast<uint8_t>(v + kEepromClock));
    EepromCtrlWrite(handle, v);
  }
}

// A PCI 9056 takes 8 address bits, a PCI 9080 6: with start bit and read
// code, 11 and 9 bits.
int EepromAddressBits(const PlxCardHandle* handle) {
  return P9080_ReadByte(handle, kPlxLocalSpace, kPlxChipId) == kPlxChipId9056 ? 11 : 9;
}

void EepromSendCommand(const PlxCardHandle* handle, uint8_t address, uint16_t command) {
  int n = EepromAddressBits(handle);
  uint16_t field = static_cast<uint16_t>((static_cast<uint32_t>(address) << (16 - n)) & 0xFFFFu) & 0x1FFFu;
  EepromChipSelect(handle);
  EepromWriteBits(handle, static_cast<uint16_t>(field | command), n);
}

}  // namespace

uint16_t PlxEepromReadWord(const PlxCardHandle* handle, uint8_t wordAddress) {
  // An odd word is the second of its even-odd pair: the read runs on into it.
  int bits = (wordAddress & 1) ? 32 : 16;
  EepromSendCommand(handle, static_cast<uint8_t>(wordAddress & 0xFE), kEepromReadCommand);
  EepromCtrlWrite(handle, kEepromKeep | kEepromChipSelect);
  uint16_t result = 0;
  for (int i = 0; i < bits; ++i) {
    result = static_cast<uint16_t>(result << 1);
    EepromCtrlWrite(handle, EepromCtrlRead(handle) | kEepromChipSelect | kEepromClock);
    uint8_t control = EepromCtrlRead(handle);
    if (control & kEepromDataIn) result = static_cast<uint16_t>(result + 1);
    EepromCtrlWrite(handle, control & (kEepromKeep | kEepromChipSelect));
  }
  EepromChipDeselect(handle);
  return result;
}

void ReadPlxEepromWords(const PlxCardHandle* handle, int count, uint16_t words[]) {
  for (int i = 0; i < count; ++i) words[i] = PlxEepromReadWord(handle, static_cast<uint8_t>(i & 0xFF));
}
