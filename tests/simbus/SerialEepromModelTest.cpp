// The serial EEPROM model on its own: what the control byte does to it.
#include <gtest/gtest.h>

#include "SerialEepromModel.h"

namespace {

void Clock(SerialEepromModel& eeprom, bool bit) {
  eeprom.Drive(true, false, bit);
  eeprom.Drive(true, true, bit);
  eeprom.Drive(true, false, bit);
}

void Send(SerialEepromModel& eeprom, uint32_t bits, int n) {
  for (int i = n - 1; i >= 0; --i) Clock(eeprom, (bits >> i) & 1);
}

uint32_t Receive(SerialEepromModel& eeprom, int n) {
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) {
    eeprom.Drive(true, true, false);
    value = (value << 1) | (eeprom.DataOut() ? 1u : 0u);
    eeprom.Drive(true, false, false);
  }
  return value;
}

TEST(SerialEepromModel, ReadRunsOnAndWrapsAround) {
  SerialEepromModel eeprom(6, {0x1111, 0x2222});
  eeprom.Drive(true, false, false);
  Send(eeprom, 0b110111111, 9);  // read word 63 (unset words read 0xFFFF)
  EXPECT_FALSE(eeprom.DataOut());  // the dummy zero
  EXPECT_EQ(0xFFFFu, Receive(eeprom, 16));
  EXPECT_EQ(0x11112222u, Receive(eeprom, 32));
}

TEST(SerialEepromModel, DeselectEndsTheCommandAndOtherOpcodesAreIgnored) {
  SerialEepromModel eeprom(6, {0x8001});
  eeprom.Drive(true, false, false);
  Send(eeprom, 0b110000000, 9);
  EXPECT_EQ(1u, Receive(eeprom, 1));
  eeprom.Drive(false, false, false);
  eeprom.Drive(true, false, false);
  Send(eeprom, 0b101000000, 9);  // write: not answered
  EXPECT_EQ(0xFu, Receive(eeprom, 4));  // the output stays high
  eeprom.Drive(false, false, false);
  eeprom.Drive(true, false, false);
  Send(eeprom, 0b110000000, 9);
  EXPECT_EQ(0x8001u, Receive(eeprom, 16));
}

}  // namespace
