/*
 * Simulates a TQ31 card's register space 3: the IRIG section, a status register, the card number,
 * a byte FIFO to a daughter card, baud and comm-port registers, and two EEPROM windows. FIFO bytes
 * build frames (lead 0x31, one byte, a little-endian opcode and length, then data). Each frame is
 * journaled and executed, and each execution that answers queues a framed reply. The driver drains
 * it by polling FIFO status bit 0 and reading the data register. Set-up and GPIO writes are
 * decoded into fields and encoded again on the matching read.
 */
#include "Tq31CardModel.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kStatusReg = 0x0F;
constexpr uint32_t kCardNumberReg = 0x20;
constexpr uint32_t kFifoDataReg = 0x21;
constexpr uint32_t kFifoStatusReg = 0x23;
constexpr uint32_t kCommPortReg = 0x2D;
constexpr uint32_t kEepromA = 0x24;
constexpr uint32_t kEepromB = 0x64;
constexpr int kEepromBusyReads = 2;
constexpr uint8_t kLead = 0x31;

// Feature queries in the order the library asks them: (group, item).
constexpr uint8_t kFeatureQueries[6][2] = {{0x1A, 0}, {0x1A, 1}, {0x1A, 4}, {2, 0}, {3, 0}, {4, 0}};

std::vector<uint8_t> BigEndian(uint32_t v) {
  // Most significant byte first: 0x12345678 gives 12 34 56 78.
  return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

}  // namespace

namespace tq31model {

std::vector<uint8_t> LaFspEsnoReply() {
  // Item 0: quality, lock and threshold flags, 12.34; item 1: -0.04; item 2: 0.
  return {0x07, 0x04, 0xD2, 0x85, 0xFF, 0xFC, 0x00, 0x00, 0x00};
}

std::vector<uint8_t> VoltsReply() { return {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x00}; }

std::vector<uint8_t> RxBertReply(int channel) {
  std::vector<uint8_t> r = {0xA5, 0x01};
  for (uint8_t b : {0, 0, 0, 1, 0, 0, 0, 0}) r.push_back(b);        // errors: 2^32
  for (uint8_t b : {0, 0, 0, 0, 0x80, 0, 0, 0x10}) r.push_back(b);  // bits: 0x80000010
  // Three more 32-bit big-endian words (the channel, 0x12345678 and 0xFFFFFFFF) make the reply 30
  // bytes.
  for (uint32_t c : {uint32_t(channel), 0x12345678u, 0xFFFFFFFFu})
    for (uint8_t b : BigEndian(c)) r.push_back(b);
  return r;
}

std::vector<uint8_t> ExtendedReply(int channel) {
  // The value is in hundredths, sent high byte first: channel 1 gives 1650, sent as 0x06 0x72.
  const int esno = 1550 + 100 * channel;  // 15.50 dB, 16.50 dB
  return {0x60, uint8_t(esno >> 8), uint8_t(esno), 10, 11, 12, 13, 14, 15, 16, 17, 18, 25};
}

}  // namespace tq31model

// ---- Set-up and GPIO fields ---------------------------------------------------

namespace {

// For example, Bits(0xC5, 6, 2) is 3.
int Bits(uint8_t byte, int low, int count) { return (byte >> low) & ((1 << count) - 1); }
bool Bit(uint8_t byte, int bit) { return (byte >> bit) & 1; }
// The value is masked to count bits before the shift, so an out-of-range field wraps instead of
// spilling into its neighbours.
uint8_t Put(int value, int low, int count) { return uint8_t((value & ((1 << count) - 1)) << low); }
uint8_t Put(bool flag, int bit) { return flag ? uint8_t(1u << bit) : 0; }

}  // namespace

// r must hold at least 20 bytes. Byte 0 packs three 2-bit fields and the target channel in bits
// 0-1, which go out through channel, not the setup.
Tq31ModelSetup DecodeTq31SetupRequest(const uint8_t r[20], int* channel) {
  Tq31ModelSetup s;
  s.bitDm = Bits(r[0], 6, 2);
  s.inputImpedance = Bits(r[0], 4, 2);
  s.inputSelect = Bits(r[0], 2, 2);
  *channel = Bits(r[0], 0, 2);
  // Big-endian: 00 4C 4B 40 gives 5,000,000.
  s.bitRate = uint32_t(r[1]) << 24 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 8 | r[4];
  s.inputCode = r[5];
  s.outputCode = r[6];
  s.tapeCode = r[7];
  s.loopBw = Bits(r[8], 0, 4);
  s.disableOnUnlock = Bit(r[8], 4);
  s.disableAtEsno5 = Bit(r[8], 5);
  s.disableOnTape = Bit(r[8], 6);
  s.enhancedAcquisition = Bit(r[8], 7);
  s.rrcBeta = r[9];
  s.bertPattern = Bits(r[10], 0, 5);
  s.bertForceError = Bit(r[10], 5);
  s.bertInvert = Bit(r[10], 6);
  s.bertEnable = Bit(r[10], 7);
  s.bertUserLengthMinus1 = Bits(r[11], 0, 5);
  s.combiner = Bit(r[11], 7);
  for (int i = 0; i < 4; ++i) s.bertUserPattern[i] = r[12 + i];
  s.pcmClockPhase = Bits(r[16], 0, 2);
  s.tapeClockPhase = Bits(r[16], 2, 2);
  s.modInputSelect = Bits(r[17], 0, 3);
  s.diffSelected = Bit(r[17], 3);
  s.intPrnSource = Bit(r[17], 4);
  s.pcmOut = Bit(r[17], 7);
  return s;
}

std::vector<uint8_t> EncodeTq31SetupReply(const Tq31ModelSetup& s) {
  // The reply is 36 bytes. Only bytes 0-17 are filled, the channel bits of byte 0 stay zero, and
  // every later byte is zero.
  std::vector<uint8_t> r(36, 0);
  r[0] = Put(s.bitDm, 6, 2) | Put(s.inputImpedance, 4, 2) | Put(s.inputSelect, 2, 2);
  for (int i = 0; i < 4; ++i) r[1 + i] = uint8_t(s.bitRate >> (24 - 8 * i));
  r[5] = uint8_t(s.inputCode);
  r[6] = uint8_t(s.outputCode);
  r[7] = uint8_t(s.tapeCode);
  r[8] = Put(s.loopBw, 0, 4) | Put(s.disableOnUnlock, 4) | Put(s.disableAtEsno5, 5) | Put(s.disableOnTape, 6) |
         Put(s.enhancedAcquisition, 7);
  r[9] = uint8_t(s.rrcBeta);
  r[10] = Put(s.bertPattern, 0, 5) | Put(s.bertForceError, 5) | Put(s.bertInvert, 6) | Put(s.bertEnable, 7);
  r[11] = Put(s.bertUserLengthMinus1, 0, 5) | Put(s.combiner, 7);
  for (int i = 0; i < 4; ++i) r[12 + i] = s.bertUserPattern[i];
  r[16] = Put(s.pcmClockPhase, 0, 2) | Put(s.tapeClockPhase, 2, 2);
  r[17] = Put(s.modInputSelect, 0, 3) | Put(s.diffSelected, 3) | Put(s.intPrnSource, 4) | Put(s.pcmOut, 7);
  return r;
}

Tq31ModelGpio DecodeTq31Gpio(const uint8_t b[10]) {
  Tq31ModelGpio g;
  for (int k = 0; k < 4; ++k) {
    g.selects[2 * k] = Bits(b[k], 0, 3);
    g.selects[2 * k + 1] = Bits(b[k], 4, 3);
  }
  // The flags are in reverse bit order: flag 0 is bit 2 and flag 2 is bit 0. byte8Flags work the
  // same way from bit 3.
  for (int i = 0; i < 3; ++i) g.byte4Flags[i] = Bit(b[4], 2 - i);
  for (int i = 0; i < 3; ++i) g.values[i] = b[5 + i];
  for (int i = 0; i < 4; ++i) g.byte8Flags[i] = Bit(b[8], 3 - i);
  // Relay i is bit i of byte 9.
  for (int i = 0; i < 8; ++i) g.relay[i] = Bit(b[9], i);
  return g;
}

std::vector<uint8_t> EncodeTq31Gpio(const Tq31ModelGpio& g) {
  std::vector<uint8_t> b(10, 0);
  for (int k = 0; k < 4; ++k) b[k] = Put(g.selects[2 * k], 0, 3) | Put(g.selects[2 * k + 1], 4, 3);
  for (int i = 0; i < 3; ++i) b[4] |= Put(g.byte4Flags[i], 2 - i);
  for (int i = 0; i < 3; ++i) b[5 + i] = g.values[i];
  for (int i = 0; i < 4; ++i) b[8] |= Put(g.byte8Flags[i], 3 - i);
  for (int i = 0; i < 8; ++i) b[9] |= Put(g.relay[i], i);
  return b;
}

Tq31CardModel::Tq31CardModel(const Tq31ModelOptions& o) : options(o), irig(o.irig) {
  // A data read returns the base plus the address, so a test can tell from the value which EEPROM
  // and which address was read.
  eeproms_[0].base = 0xA000;
  eeproms_[1].base = 0xB000;
}

Tq31CardModel::~Tq31CardModel() = default;

uint8_t Tq31CardModel::ReadRegister(int space, uint32_t offset) {
  if (space != 3) return 0xFF;
  if (SimIrigSection::Owns(offset)) return irig.Read(offset);
  switch (offset) {
    // Bit 4 reports that there is no daughter card.
    case kStatusReg: return options.noDaughterCard ? 0x10 : 0x00;
    case kCardNumberReg: return cardNumber;
    case kFifoDataReg: return FifoRead();
    case kFifoStatusReg: return FifoStatus();
    default: break;
  }
  // Each EEPROM has four registers; any other offset reads 0xFF.
  if (offset >= kEepromA && offset < kEepromA + 4) return EepromRead(eeproms_[0], offset - kEepromA);
  if (offset >= kEepromB && offset < kEepromB + 4) return EepromRead(eeproms_[1], offset - kEepromB);
  return 0xFF;
}

void Tq31CardModel::WriteRegister(int space, uint32_t offset, uint8_t value) {
  if (space != 3) return;
  if (SimIrigSection::Owns(offset)) {
    irig.Write(offset, value);
    return;
  }
  switch (offset) {
    case kCardNumberReg: cardNumber = value; return;
    case kFifoDataReg: FifoWrite(value); return;
    // Writing the FIFO status register sets the baud rate, while reading it gives the FIFO status.
    case kFifoStatusReg: baudRate = value; ++baudRateWrites; return;
    case kCommPortReg: commPort = value; ++commPortWrites; return;
    default: break;
  }
  if (offset >= kEepromA && offset < kEepromA + 4) EepromWrite(eeproms_[0], offset - kEepromA, value);
  if (offset >= kEepromB && offset < kEepromB + 4) EepromWrite(eeproms_[1], offset - kEepromB, value);
}

// ---- FIFO and frames -----------------------------------------------------------

uint8_t Tq31CardModel::FifoStatus() {
  uint8_t status = 0;
  // 0x02 means there is room to send. It is clear only when txRoomBytes reaches zero; -1 means
  // unlimited.
  if (options.txRoomBytes != 0) status |= 0x02;
  if (!replies_.empty()) {
    // Hidden polls count down one per status read, and while any remain bit 0 stays clear.
    if (hiddenPolls_ > 0)
      --hiddenPolls_;
    else
      status |= 0x01;
  }
  return status;
}

uint8_t Tq31CardModel::FifoRead() {
  // A read of an empty FIFO (or of a byte still on its way) gives no data.
  if (replies_.empty() || hiddenPolls_ > 0) return 0xFF;
  const uint8_t value = replies_.front();
  replies_.pop_front();
  replyOpcodes_.pop_front();
  // Each byte carries its frame's opcode. After a read, the next byte is hidden for
  // slowReplyBytePolls polls when slowReplyOpcode is 0 (any) or matches that byte's opcode.
  const bool slow = !replyOpcodes_.empty() &&
                    (options.slowReplyOpcode == 0 || options.slowReplyOpcode == replyOpcodes_.front());
  hiddenPolls_ = slow ? options.slowReplyBytePolls : 0;
  return value;
}

void Tq31CardModel::FifoWrite(uint8_t value) {
  // With zero room every byte is lost. Positive room counts down to zero and then drops bytes;
  // negative room never runs out.
  if (options.txRoomBytes == 0) return;  // overrun: lost
  if (options.txRoomBytes > 0) --options.txRoomBytes;
  // The parser waits for a lead byte, then takes the header and the data.
  if (frame_.empty() && value != kLead) return;
  frame_.push_back(value);
  if (frame_.size() < 6) return;
  // For example, 31 00 00 10 14 00 followed by 20 data bytes is a 0x1000 set-up frame.
  const size_t length = frame_[4] | (frame_[5] << 8);
  if (frame_.size() < 6 + length) return;
  const uint16_t opcode = uint16_t(frame_[2] | (frame_[3] << 8));
  std::vector<uint8_t> data(frame_.begin() + 6, frame_.end());
  frame_.clear();
  // The frame is journaled before it is executed, even when execution queues no reply.
  Journal(opcode, data);
  Execute(opcode, data);
}

void Tq31CardModel::Journal(uint16_t opcode, const std::vector<uint8_t>& data) {
  journal.push_back({opcode, data});
  if (options.journalFile.empty()) return;
  // The file is opened in append mode and closed for each frame. Each line holds the opcode in
  // hexadecimal, then the data bytes.
  if (FILE* f = std::fopen(options.journalFile.c_str(), "a")) {
    std::fprintf(f, "%04X", opcode);
    for (uint8_t b : data) std::fprintf(f, " %02X", b);
    std::fprintf(f, "\n");
    std::fclose(f);
  }
}

void Tq31CardModel::Queue(uint16_t opcode, const std::vector<uint8_t>& payload) {
  // A silent daughter card queues nothing, so status polls never see data.
  if (options.silentDaughterCard) return;
  // The late delay applies only to a reply that starts an empty queue. A reply added behind a
  // waiting one leaves the current hiding as it is.
  if (replies_.empty()) {
    const bool late =
        options.lateReplyPolls > 0 && (options.lateReplyOpcode == 0 || options.lateReplyOpcode == opcode);
    hiddenPolls_ = late ? options.lateReplyPolls : 0;
  }
  const uint8_t header[6] = {kLead, 0x00, uint8_t(opcode), uint8_t(opcode >> 8), uint8_t(payload.size()),
                             uint8_t(payload.size() >> 8)};
  replies_.insert(replies_.end(), header, header + 6);
  replies_.insert(replies_.end(), payload.begin(), payload.end());
  // One opcode entry per reply byte, kept in step with replies_ because FifoRead pops both.
  replyOpcodes_.insert(replyOpcodes_.end(), 6 + payload.size(), opcode);
}

void Tq31CardModel::Execute(uint16_t opcode, const std::vector<uint8_t>& data) {
  // The channel comes from bit 0 of the first data byte; empty data gives channel 0.
  const int channel = data.empty() ? 0 : (data[0] & 1);
  switch (opcode) {
    case 0x1000:
      if (data.size() >= 20) {
        int target = 0;
        const Tq31ModelSetup decoded = DecodeTq31SetupRequest(data.data(), &target);
        // The target's two bits can be 0..3, but only channels 0 and 1 are stored. The request is
        // acknowledged either way, even when it is too short.
        if (target < 2) setups[target] = decoded;
      }
      Queue(opcode, {});
      return;
    case 0x1006:
      if (data.size() >= 10) gpio = DecodeTq31Gpio(data.data());
      Queue(opcode, {});
      return;
    case 0x1001: {
      const uint8_t group = data.size() > 0 ? data[0] : 0, item = data.size() > 1 ? data[1] : 0;
      for (int q = 0; q < 6; ++q) {
        if (kFeatureQueries[q][0] != group || kFeatureQueries[q][1] != item) continue;
        // A matching failFeatureQuery returns without queueing, so no reply ever arrives.
        if (options.failFeatureQuery == q + 1) return;  // no answer at all
        switch (q) {
          case 0: Queue(opcode, {1, 0, 0, 0}); return;
          case 1: Queue(opcode, {uint8_t(options.singleChannel ? 0 : 1), 0, 0, 0}); return;
          case 2: Queue(opcode, BigEndian(options.maxBitRate)); return;
          case 3: Queue(opcode, BigEndian(options.serialNumber)); return;
          case 4:
            Queue(opcode, {options.dspDate[0], options.dspDate[1], options.dspDate[2], options.dspDate[3]});
            return;
          default: Queue(opcode, {uint8_t(options.fpgaVersion >> 8), uint8_t(options.fpgaVersion), 0, 0}); return;
        }
      }
      // An unknown group and item gets four zero bytes.
      Queue(opcode, {0, 0, 0, 0});
      return;
    }
    case 0x2000: Queue(opcode, tq31model::LaFspEsnoReply()); return;
    case 0x2001: Queue(opcode, tq31model::VoltsReply()); return;
    // Returns what the last set-up write to this channel decoded, or the defaults if there was
    // none.
    case 0x2002: Queue(opcode, EncodeTq31SetupReply(setups[channel])); return;
    case 0x2003: Queue(opcode, tq31model::RxBertReply(channel)); return;
    case 0x2005: Queue(opcode, tq31model::ExtendedReply(channel)); return;
    case 0x2006: Queue(opcode, EncodeTq31Gpio(gpio)); return;
    // Unknown opcodes get a header with an empty payload.
    default: Queue(opcode, {}); return;
  }
}

// ---- Channel EEPROMs -----------------------------------------------------------

uint8_t Tq31CardModel::EepromRead(Eeprom& e, uint32_t reg) {
  switch (reg) {
    case 0:
      if (options.eepromStuckBusy) return 0x40;
      // Bit 6 shows busy for kEepromBusyReads reads after each read command.
      if (e.busyReads > 0) {
        --e.busyReads;
        return 0x40;
      }
      return 0;
    case 2: return uint8_t(e.data);
    case 3: return uint8_t(e.data >> 8);
    // Any other register, such as 1, reads back the low address byte.
    default: return e.addressLow;
  }
}

void Tq31CardModel::EepromWrite(Eeprom& e, uint32_t reg, uint8_t value) {
  if (reg == 1) e.addressLow = value;
  // Only a write to register 0 with bit 6 set starts a read, with its low six bits as the address
  // high part. For example, 0x41 with low byte 0x10 gives address 0x110, and EEPROM A then holds
  // 0xA110.
  if (reg != 0 || !(value & 0x40)) return;
  const int address = ((value & 0x3F) << 8) | e.addressLow;
  e.data = uint16_t(e.base + address);
  e.busyReads = kEepromBusyReads;
  ++eepromReads[&e == &eeproms_[0] ? 0 : 1];
}

// ---- Bus file ------------------------------------------------------------------

Tq31ModelOptions ReadTq31ModelOptions(const SimDeviceConfig& config) {
  Tq31ModelOptions o;
  const char* file = config.busFile.c_str();
  const char* section = config.section.c_str();
  auto integer = [&](const char* key, int fallback) {
    // GetPrivateProfileIntA returns the fallback when the key is missing.
    return int(GetPrivateProfileIntA(section, key, fallback, file));
  };
  o.noDaughterCard = integer("NoDaughterCard", 0) != 0;
  o.silentDaughterCard = integer("SilentDaughterCard", 0) != 0;
  o.singleChannel = integer("SingleChannel", 0) != 0;
  o.failFeatureQuery = integer("FailFeatureQuery", 0);
  o.lateReplyPolls = integer("LateReplyPolls", 0);
  o.slowReplyBytePolls = integer("SlowReplyBytePolls", 0);
  // TxNeverReady sets zero room, so every FIFO write is lost; otherwise -1 means unlimited room.
  o.txRoomBytes = integer("TxNeverReady", 0) ? 0 : -1;
  o.eepromStuckBusy = integer("EepromStuckBusy", 0) != 0;
  char text[MAX_PATH] = {};
  GetPrivateProfileStringA(section, "LateReplyOpcode", "0", text, sizeof text, file);
  // The default "0" matches any opcode in the reply checks.
  o.lateReplyOpcode = int(std::strtol(text, nullptr, 0));  // "0x2005" or decimal
  GetPrivateProfileStringA(section, "SlowReplyOpcode", "0", text, sizeof text, file);
  o.slowReplyOpcode = int(std::strtol(text, nullptr, 0));
  GetPrivateProfileStringA(section, "FrameJournal", "", text, sizeof text, file);
  o.journalFile = BesideBusFile(config.busFile, text);
  o.irig = ReadSimIrigOptions(config.busFile, config.section);
  // The TQ31 model never has generator registers, whatever the bus file says.
  o.irig.hasGenerator = false;
  return o;
}

std::unique_ptr<SimCardModel> MakeTq31CardModel(const SimDeviceConfig& config) {
  return std::make_unique<Tq31CardModel>(ReadTq31ModelOptions(config));
}
