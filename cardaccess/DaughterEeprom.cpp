// The TQ31 daughter card's channel EEPROMs, read word by word through four
// byte registers per channel of space 3, and the hexadecimal log dump.
#include <windows.h>

#include "Conversions.h"
#include "LogFrontEnds.h"
#include "PlxEeprom.h"

namespace {

// Polls 1 to 501 only yield with Sleep(0). Polls 502 to 600 each pause with Sleep(1), so a busy
// flag that never clears costs 99 short pauses before the wait gives up.
constexpr int kIdlePolls = 600;
constexpr int kIdlePollsWithoutPause = 501;

uint8_t DaughterRegRead(const PlxCardHandle* handle, uint32_t reg) {
  // Without a handle every register reads 0xFF, which the idle wait would take as busy.
  if (!handle) return 0xFF;
  return P9080_ReadByte(handle, kPlxCardSpace, reg);
}

void DaughterRegWrite(const PlxCardHandle* handle, uint32_t reg, uint8_t value) {
  if (handle) P9080_WriteByte(handle, kPlxCardSpace, reg, value);
}

void WaitDaughterEepromIdle(const PlxCardHandle* handle, const DaughterEepromRegisters& regs) {
  for (int i = 1; i <= kIdlePolls; ++i) {
    if (DaughterRegRead(handle, regs.command) == 0) return;
    Sleep(i <= kIdlePollsWithoutPause ? 0 : 1);
  }
  // After the log line the wait returns as if the EEPROM were idle, and the caller goes on with
  // its next register access.
  LogInfoText("Busy Still Set", 255, false);
}

uint16_t ReadDaughterEepromData(const PlxCardHandle* handle, const DaughterEepromRegisters& regs) {
  uint8_t high = DaughterRegRead(handle, regs.dataHigh);
  uint8_t low = DaughterRegRead(handle, regs.dataLow);
  // The high byte is read first; high 0x12 and low 0x34 give 0x1234.
  return static_cast<uint16_t>((high << 8) | low);
}

void ReadDaughterEepromWords(const PlxCardHandle* handle, const DaughterEepromRegisters& regs,
                             int count, uint16_t words[]) {
  if (!handle) return;
  // Priming: word 0 is read once and dropped before the real reads.
  WaitDaughterEepromIdle(handle, regs);
  DaughterRegWrite(handle, regs.addressLow, 0);
  DaughterRegWrite(handle, regs.command, kDaughterEepromRead);
  WaitDaughterEepromIdle(handle, regs);
  Sleep(0);
  ReadDaughterEepromData(handle, regs);
  WaitDaughterEepromIdle(handle, regs);
  for (int i = 0; i < count; ++i) {
    // A word address is split over two registers. The low byte goes to addressLow, and the bits
    // above it are ORed into the command under the read bit. Word 300 (0x12C) therefore writes
    // 0x2C and then the command 0x41.
    DaughterRegWrite(handle, regs.addressLow, static_cast<uint8_t>(i & 0xFF));
    DaughterRegWrite(handle, regs.command, static_cast<uint8_t>(kDaughterEepromRead | (i >> 8)));
    WaitDaughterEepromIdle(handle, regs);
    Sleep(0);
    words[i] = ReadDaughterEepromData(handle, regs);
    WaitDaughterEepromIdle(handle, regs);
  }
}

}  // namespace

void ReadChAEepromWords(const PlxCardHandle* handle, int count, uint16_t words[]) {
  ReadDaughterEepromWords(handle, kChannelAEeprom, count, words);
}

void ReadChBEepromWords(const PlxCardHandle* handle, int count, uint16_t words[]) {
  ReadDaughterEepromWords(handle, kChannelBEeprom, count, words);
}

void LogEepromWords(AnsiString title, int count, const uint16_t words[]) {
  LogInfo("------------ " + title + "------------ ", 0, false);
  AnsiString line;
  for (int i = 0; i < count; ++i) {
    line += IntToHexText(words[i], 4, false) + " ";
    // Each log line holds eight words and is logged with the index of its last word, so words 0 to
    // 7 appear under index 7.
    if (i % 8 == 7) {
      LogInfo(line, i, false);
      line = AnsiString();
    }
  }
  LogInfoText("----------------", 0, false);
}
