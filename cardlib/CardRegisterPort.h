#pragma once
// The one way the card libraries touch a card's byte registers, sleep and read
// the PC clock. The default port goes to the card access library and Win32;
// tests and the benchmark put a register model behind it instead.
#include <windows.h>

#include <cstdint>

struct PlxCardHandle;

struct CardRegisterPort {
  uint8_t (*readByte)(const PlxCardHandle* card, int space, uint32_t offset);
  void (*writeByte)(const PlxCardHandle* card, int space, uint32_t offset, uint8_t value);
  bool (*isSpaceActive)(const PlxCardHandle* card, int space);
  void (*sleepMs)(unsigned milliseconds);
  void (*localTime)(SYSTEMTIME* now);
};

const CardRegisterPort& CardPort();
// Installs another port and returns the one it replaced.
CardRegisterPort SetCardPort(const CardRegisterPort& port);
// The port that goes to the card access library, the Sleep call and the clock.
CardRegisterPort DefaultCardPort();
