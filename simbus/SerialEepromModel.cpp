/*
 * Runs Microwire bits through a small state machine. Each rising clock edge while the chip is
 * selected moves from the start bit, through two opcode bits and the address, to streaming out
 * 16-bit words; deselecting returns it to idle.
 */
#include "SerialEepromModel.h"

#include <utility>

SerialEepromModel::SerialEepromModel(int addressBits, std::vector<uint16_t> words)
    : addressBits_(addressBits), words_(std::move(words)) {
  // Pads with 0xFFFF, or cuts, to 2 to the power of addressBits words: 64 words for 6 bits, 256
  // for 8.
  words_.resize(static_cast<size_t>(1) << addressBits, 0xFFFF);
}

void SerialEepromModel::Drive(bool chipSelect, bool clock, bool dataIn) {
  if (!chipSelect) {
    // Deselect ends any command; the output floats high.
    state_ = State::kIdle;
    clock_ = clock;
    dataOut_ = true;
    return;
  }
  // Edges count only while the chip is selected; clock_ is still tracked while deselected, so the
  // first edge after select is compared with the true previous level.
  bool rising = clock && !clock_;
  clock_ = clock;
  if (rising) RisingEdge(dataIn);
}

void SerialEepromModel::RisingEdge(bool dataIn) {
  switch (state_) {
    case State::kIdle:
      if (dataIn) {  // the start bit
        state_ = State::kOpcode;
        bitCount_ = 0;
        opcode_ = 0;
      }
      break;
    case State::kOpcode:
      opcode_ = (opcode_ << 1) | (dataIn ? 1u : 0u);
      if (++bitCount_ == 2) {
        state_ = State::kAddress;
        bitCount_ = 0;
        shift_ = 0;
      }
      break;
    case State::kAddress:
      shift_ = (shift_ << 1) | (dataIn ? 1u : 0u);
      if (++bitCount_ == addressBits_) {
        // Opcode bits 1 then 0 give 2, the read command. With 6 address bits, a read takes a start
        // bit, 2 opcode edges and 6 address edges, then 16 data edges per word, most significant
        // bit first.
        if (opcode_ == 2) {  // read: a dummy 0, then the data from the next edge on
          state_ = State::kReading;
          wordIndex_ = static_cast<int>(shift_);
          bitIndex_ = 0;
          dataOut_ = false;
        } else {
          state_ = State::kIgnoring;
        }
      }
      break;
    case State::kReading:
      dataOut_ = (words_[wordIndex_] >> (15 - bitIndex_)) & 1;
      if (++bitIndex_ == 16) {
        bitIndex_ = 0;
        // After the last word the read wraps back to word 0.
        wordIndex_ = (wordIndex_ + 1) % WordCount();
      }
      break;
    case State::kIgnoring:
      break;
  }
}
