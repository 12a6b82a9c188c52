#pragma once
// The PLX bridge's serial EEPROM (bit by bit through its control byte) and the
// TQ31 daughter card's channel EEPROMs, with a hexadecimal log dump.
#include <cstdint>

#include "AnsiString.h"
#include "PlxCard.h"

// Space 1: the top byte of the bridge's control register, and the chip id.
constexpr uint32_t kPlxEepromControl = 0x6F;
constexpr uint32_t kPlxChipId = 0x72;
constexpr uint8_t kPlxChipId9056 = 0x56;

// Control byte bits.
constexpr uint8_t kEepromClock = 0x01;
constexpr uint8_t kEepromChipSelect = 0x02;
constexpr uint8_t kEepromDataOut = 0x04;  // to the EEPROM
constexpr uint8_t kEepromDataIn = 0x08;   // from the EEPROM
constexpr uint8_t kEepromKeep = 0x80;

constexpr uint16_t kEepromReadCommand = 0xC000;

// Daughter card EEPROM registers of space 3, per channel.
struct DaughterEepromRegisters {
  uint32_t command;  // command and address high; non-zero while busy
  uint32_t addressLow;
  uint32_t dataLow;
  uint32_t dataHigh;
};
constexpr DaughterEepromRegisters kChannelAEeprom = {0x24, 0x25, 0x26, 0x27};
constexpr DaughterEepromRegisters kChannelBEeprom = {0x64, 0x65, 0x66, 0x67};
constexpr uint8_t kDaughterEepromRead = 0x40;

// PLX EEPROM (also in the bus sniffer).
uint16_t PlxEepromReadWord(const PlxCardHandle* handle, uint8_t wordAddress);
void ReadPlxEepromWords(const PlxCardHandle* handle, int count, uint16_t words[]);

// Daughter card (TQ31 library only); a null handle reads nothing.
void ReadChAEepromWords(const PlxCardHandle* handle, int count, uint16_t words[]);
void ReadChBEepromWords(const PlxCardHandle* handle, int count, uint16_t words[]);

void LogEepromWords(AnsiString title, int count, const uint16_t words[]);
