// The PLX EEPROM's control-byte sequence, the daughter card EEPROMs and the
// hexadecimal dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeWinDriver.h"
#include "LogCapture.h"
#include "PlxEeprom.h"

namespace {

// Drives the EEPROM reads against a FakeWinDriver whose port hooks act as the hardware. The PLX
// fixture decodes the serial control-byte writes into command bits and clocks, and feeds back a
// scripted data stream. A ChannelEeprom model answers the four daughter card registers, and a log
// capture checks the hexadecimal dump. Each fixture opens the fake device in SetUp and closes it
// in TearDown. Assigning the hooks in UseChip or Attach replaces any earlier hooks, so each test
// installs them before it reads.
constexpr uint64_t kLocalPorts = 0xD000;  // space 1
constexpr uint64_t kCardPorts = 0xD100;   // space 3

// Describes a card whose local-register ports at kLocalPorts are item 0 and whose card ports at
// kCardPorts are item 1, with address spaces 1 and 3 set; the handle is filled in directly rather
// than through a registration request.
class EepromFixture : public testing::Test {
 protected:
  void SetUp() override {
    FakeDevice& device = driver.Add(0, 9, 0);
    handle.device = driver.OpenDevice();
    handle.location = device.location;
    handle.registration.card.items[0] = IoItem(kLocalPorts, 256);
    handle.registration.card.items[1] = IoItem(kCardPorts, 256);
    handle.registration.card.itemCount = 2;
    handle.spaces[1] = PlxAddressSpace{true, 0, false};
    handle.spaces[3] = PlxAddressSpace{true, 1, false};
  }
  void TearDown() override { CloseWinDriverDevice(handle.device); }

  FakeWinDriver driver;
  PlxCardHandle handle = {};
};

// ---- PLX EEPROM: what reaches the control byte -------------------------------

// Records the control byte as written, answers reads with the last write and
// the data-from-EEPROM bit from a scripted bit stream (one bit per clock).
class PlxEepromSequence : public EepromFixture {
 protected:
  // Sets the chip id the code reads at offset 0x72 and the command length it implies: 11 bits for
  // 0x56 and 9 for any other id, matching the 9056 and 9080 rows below.
  void UseChip(uint8_t chipId) {
    driver.ports[kLocalPorts + 0x72] = chipId;
    commandBits_ = chipId == 0x56 ? 11 : 9;
    driver.onPortWrite = [this](uint64_t port, uint8_t value) {
      if (port != kLocalPorts + kPlxEepromControl) return;
      // A rising edge is bit 0 going from 0 to 1 against the previous write; only rising edges
      // count, so the data, data + clock, data pattern of one bit counts once.
      bool rising = (value & 1) && !(control_ & 1);
      control_ = value;
      writes.push_back(value);
      // Dropping chip select ends a command, so the next selection counts command bits and stream
      // bits again from zero.
      if (!(value & kEepromChipSelect)) {
        bitsThisCommand_ = 0;
        dataIndex_ = 0;
      } else if (rising && bitsThisCommand_ < commandBits_) {
        sentBits.push_back((value & kEepromDataOut) ? 1 : 0);
        ++bitsThisCommand_;
      } else if (rising) {
        ++clocks;
        ++dataIndex_;
      }
    };
    driver.onPortRead = [this](uint64_t port) -> uint8_t {
      if (port == kLocalPorts + 0x72) return driver.ports[port];
      if (port != kLocalPorts + kPlxEepromControl) return 0xFF;
      // The data-in bit after clock k comes from stream[k-1], so it reads 0 before the first data
      // clock and past the end of the stream.
      uint8_t value = control_ & static_cast<uint8_t>(~kEepromDataIn);
      if (dataIndex_ >= 1 && dataIndex_ <= static_cast<int>(stream.size()) && stream[dataIndex_ - 1]) {
        value |= kEepromDataIn;
      }
      return value;
    };
  }

  uint8_t control_ = 0;
  int commandBits_ = 9;
  int bitsThisCommand_ = 0;
  int dataIndex_ = 0;
  int clocks = 0;
  std::vector<int> stream;
  std::vector<int> sentBits;
  std::vector<uint8_t> writes;
};

// Returns the low n bits of value, most significant first; Bits(0b101, 3) gives {1, 0, 1}.
std::vector<int> Bits(uint32_t value, int n) {
  std::vector<int> bits;
  for (int i = n - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  return bits;
}

// The stream holds 0x1234 then 0xBEEF, so 16 clocks keep the first word and 32 keep the second.
// For row 0xC5 the 9080 sends 0xC4 cut to its low 6 bits (000100), while the 9056 keeps all 8 bits
// (11000100).
TEST_F(PlxEepromSequence, OddAddressSendsTheEvenOneClocks32BitsAndKeepsTheSecondWord) {
  const struct {
    uint8_t chipId;
    uint8_t address;
    std::vector<int> command;  // start bit, read code, address bits
  } kCases[] = {
      {0x80, 5, Bits(0b110000100, 9)},        // 9080: address 4 in 6 bits
      {0x80, 4, Bits(0b110000100, 9)},
      {0x80, 0xC5, Bits(0b110000100, 9)},     // 9080: the high bits are cut
      {0x56, 0xC5, Bits(0b11011000100, 11)},  // 9056: 8 bits
      {0x56, 0x01, Bits(0b11000000000, 11)},
  };
  for (const auto& c : kCases) {
    // The fixture's counters and vectors carry over between rows, so each row clears what it
    // checks before UseChip reinstalls the hooks.
    sentBits.clear();
    writes.clear();
    clocks = 0;
    stream = Bits(0x1234, 16);
    for (int bit : Bits(0xBEEF, 16)) stream.push_back(bit);
    UseChip(c.chipId);
    uint16_t word = PlxEepromReadWord(&handle, c.address);
    EXPECT_EQ(c.command, sentBits) << int(c.address);
    bool odd = c.address & 1;
    EXPECT_EQ(odd ? 32 : 16, clocks) << int(c.address);
    EXPECT_EQ(odd ? 0xBEEF : 0x1234, word) << int(c.address);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(0, writes.back() & kEepromChipSelect) << "deselected at the end";
  }
}

TEST_F(PlxEepromSequence, ControlBytesOfOneCommandBit) {
  UseChip(0x80);
  stream.assign(16, 0);
  driver.ports[kLocalPorts + kPlxEepromControl] = 0;
  // The hook answers reads from control_, so presetting bit 7 there makes the code's first
  // read-back give 0x80, and the recorded writes show which of them keep that bit.
  control_ = 0x80;
  PlxEepromReadWord(&handle, 0);
  // Deselect keeps bit 7, select adds chip select, then the start bit: data,
  // data + clock, data.
  ASSERT_GE(writes.size(), 5u);
  EXPECT_EQ(0x80, writes[0]);
  EXPECT_EQ(0x82, writes[1]);
  EXPECT_EQ(0x06, writes[2]);
  EXPECT_EQ(0x07, writes[3]);
  EXPECT_EQ(0x06, writes[4]);
}

TEST_F(PlxEepromSequence, ReadWordsAddressesEachWordInTurn) {
  UseChip(0x80);
  // Only 16 stream bits are scripted, so the extra 16 clocks of the odd word read 0; this test
  // checks only the sent command bits.
  stream.assign(16, 1);
  uint16_t words[3] = {};
  ReadPlxEepromWords(&handle, 3, words);
  // Word 1 is odd: sent as address 0; word 2 as address 2.
  std::vector<int> expected = Bits(0b110000000, 9);
  for (int bit : Bits(0b110000000, 9)) expected.push_back(bit);
  for (int bit : Bits(0b110000010, 9)) expected.push_back(bit);
  EXPECT_EQ(expected, sentBits);
}

// ---- Daughter card EEPROMs -------------------------------------------------

// A channel EEPROM behind its four registers: busy for a few reads after each
// command, then the addressed word in the data registers.
struct ChannelEeprom {
  explicit ChannelEeprom(const DaughterEepromRegisters& registers) : regs(registers) {}
  DaughterEepromRegisters regs;
  // Number of command-register reads that report busy (0x40) after each command before a read
  // gives 0.
  int busyReads = 2;
  // When set, every command-register read reports busy, yet the data registers still hold the word
  // of the last command.
  bool stuckBusy = false;
  uint8_t addressLow = 0;
  int busy = 0;
  uint16_t data = 0;
  std::vector<std::string> trace;

  // Word content depends only on its address, e.g. Content(257) = 0xA000 + 771 = 0xA303, so a word
  // read from the wrong address shows up.
  static uint16_t Content(int address) { return static_cast<uint16_t>(0xA000 + address * 3); }

  bool Owns(uint32_t reg) const {
    return reg == regs.command || reg == regs.addressLow || reg == regs.dataLow || reg == regs.dataHigh;
  }
  uint8_t Read(uint32_t reg) {
    if (reg == regs.command) {
      if (stuckBusy) return 0x40;
      if (busy > 0) {
        --busy;
        return 0x40;
      }
      return 0;
    }
    if (reg == regs.dataLow) {
      trace.push_back("lo");
      return static_cast<uint8_t>(data);
    }
    if (reg == regs.dataHigh) {
      trace.push_back("hi");
      return static_cast<uint8_t>(data >> 8);
    }
    return 0;
  }
  void Write(uint32_t reg, uint8_t value) {
    if (reg == regs.addressLow) addressLow = value;
    if (reg == regs.command) {
      // The command's low 6 bits are address bits 8 to 13. Value 65 (0x41) with addressLow 1 gives
      // 257, traced as "cmd 65 257"; value 64 with addressLow 0 gives "cmd 64 0".
      int address = ((value & 0x3F) << 8) | addressLow;
      trace.push_back("cmd " + std::to_string(value) + " " + std::to_string(address));
      data = Content(address);
      busy = busyReads;
    }
  }
};

class DaughterEeprom : public EepromFixture {
 protected:
  void Attach(ChannelEeprom* channel) {
    driver.onPortRead = [channel](uint64_t port) -> uint8_t {
      uint32_t reg = static_cast<uint32_t>(port - kCardPorts);
      // Card-port reads outside the four owned registers answer 0xEE, and writes there are
      // dropped.
      return channel->Owns(reg) ? channel->Read(reg) : 0xEE;
    };
    driver.onPortWrite = [channel](uint64_t port, uint8_t value) {
      uint32_t reg = static_cast<uint32_t>(port - kCardPorts);
      if (channel->Owns(reg)) channel->Write(reg, value);
    };
  }
};

// Reading 260 words runs past 255, so the later reads must put the high address bits in the
// command; every word must equal Content(i) for both channels.
TEST_F(DaughterEeprom, BothChannelsReadTheirWordsAfterAPrimingRead) {
  const struct {
    DaughterEepromRegisters regs;
    void (*read)(const PlxCardHandle*, int, uint16_t[]);
  } kChannels[] = {{kChannelAEeprom, ReadChAEepromWords}, {kChannelBEeprom, ReadChBEepromWords}};
  for (const auto& channel : kChannels) {
    ChannelEeprom eeprom(channel.regs);
    Attach(&eeprom);
    std::vector<uint16_t> words(260, 0);
    channel.read(&handle, 260, words.data());
    for (int i = 0; i < 260; ++i) ASSERT_EQ(ChannelEeprom::Content(i), words[i]) << i;
    ASSERT_GE(eeprom.trace.size(), 3u);
    EXPECT_EQ("cmd 64 0", eeprom.trace[0]);  // priming: word 0, read and dropped
    EXPECT_EQ("hi", eeprom.trace[1]);
    EXPECT_EQ("lo", eeprom.trace[2]);
    // Word 256 and on carry the high address bits in the command.
    bool sawHigh = false;
    for (const std::string& step : eeprom.trace) sawHigh = sawHigh || step == "cmd 65 257";
    EXPECT_TRUE(sawHigh);
  }
}

TEST_F(DaughterEeprom, StuckBusyLogsAndReadsOnRegardless) {
  LogCapture log;
  ChannelEeprom eeprom(kChannelAEeprom);
  // Busy never clears, yet the read still returns Content(0), so each wait ends after logging its
  // entry.
  eeprom.stuckBusy = true;
  Attach(&eeprom);
  uint16_t word = 0;
  ReadChAEepromWords(&handle, 1, &word);
  EXPECT_EQ(ChannelEeprom::Content(0), word);
  // Five waits: three around the priming read, two around the word.
  ASSERT_EQ(5u, log.Entries().size());
  for (const LoggedEntry& entry : log.Entries()) {
    EXPECT_EQ("Busy Still Set", entry.text);
    EXPECT_EQ(255, entry.code);
  }
}

// A null handle returns before any register access: the buffer keeps its values and the fake
// records no request code.
TEST_F(DaughterEeprom, NullHandleReadsNothing) {
  uint16_t words[4] = {1, 2, 3, 4};
  ReadChAEepromWords(nullptr, 4, words);
  ReadChBEepromWords(nullptr, 4, words);
  EXPECT_EQ(1, words[0]);
  EXPECT_EQ(4, words[3]);
  EXPECT_TRUE(driver.codes.empty());
}

// ---- Dump ------------------------------------------------------------------

TEST(LogEepromWords, TitleFullLinesOfEightAndClosingDashes) {
  LogCapture log;
  uint16_t words[16];
  // Words run 0x0F00, 0x0F11 up to 0x0FEE, with the last one replaced by 0xFFFF. Each full line of
  // eight is logged with the index of its last word as the code (7 and 15), while the title and
  // closing dashes carry 0.
  for (int i = 0; i < 16; ++i) words[i] = static_cast<uint16_t>(0x0F00 + i * 0x11);
  words[15] = 0xFFFF;
  LogEepromWords("Plx eeprom reads", 16, words);
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "------------ Plx eeprom reads------------ "},
      {7, "0F00 0F11 0F22 0F33 0F44 0F55 0F66 0F77 "},
      {15, "0F88 0F99 0FAA 0FBB 0FCC 0FDD 0FEE FFFF "},
      {0, "----------------"},
  };
  ASSERT_EQ(expected.size(), log.Entries().size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].first, log.Entries()[i].code) << i;
    EXPECT_EQ(expected[i].second, log.Entries()[i].text) << i;
  }
}

}  // namespace
