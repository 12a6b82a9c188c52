#pragma once
// A Microwire serial EEPROM of 16-bit words (93CS46 behind a PCI 9080, 93CS56
// or 66 behind a PCI 9056) as the bridge's control byte drives it: chip
// select, clock, data in and data out. Only the read command is answered;
// a read runs on into the following words while the clock keeps going.
#include <cstdint>
#include <vector>

class SerialEepromModel {
 public:
  SerialEepromModel(int addressBits, std::vector<uint16_t> words);

  // The control byte's chip select, clock and data-to-EEPROM bits.
  void Drive(bool chipSelect, bool clock, bool dataIn);
  // The data-from-EEPROM bit.
  bool DataOut() const { return dataOut_; }
  uint16_t Word(int index) const { return words_[index]; }
  int WordCount() const { return static_cast<int>(words_.size()); }

 private:
  enum class State { kIdle, kOpcode, kAddress, kReading, kIgnoring };
  void RisingEdge(bool dataIn);

  int addressBits_;
  std::vector<uint16_t> words_;
  State state_ = State::kIdle;
  bool clock_ = false;
  bool dataOut_ = false;
  int bitCount_ = 0;
  uint32_t shift_ = 0;
  uint32_t opcode_ = 0;
  int wordIndex_ = 0;
  int bitIndex_ = 0;
};
