/*
 * Simulates a TQ27 card's register space 3. IRIG registers go to a SimIrigSection, and registers
 * 14 and 15 carry the bit synchronizer's byte handshake. The driver puts a byte in 14 and pulses
 * bit 2 of 15 low then high. Each pulse either hands the byte to the parser or, while a reply
 * waits, acknowledges its front byte. The parser groups bytes into streams by the first byte's
 * known length or up to 0x0A. Each stream then queues a framed status reply or decodes a set-up
 * into the fields that later replies report.
 */
#include "Tq27CardModel.h"

#include <windows.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr uint32_t kCommandRegister = 14;
constexpr uint32_t kStatusRegister = 15;
constexpr uint32_t kCardNumberRegister = 0x20;

int Int(const std::string& file, const std::string& section, const char* key, int fallback) {
  char value[128] = {};
  GetPrivateProfileStringA(section.c_str(), key, "", value, sizeof value, file.c_str());
  // An empty value gives the fallback. Base 0 accepts decimal or 0x hexadecimal.
  return value[0] ? static_cast<int>(std::strtol(value, nullptr, 0)) : fallback;
}

// Reply bytes 0 and 1 are not interpreted by the library: command and length.
std::vector<uint8_t> Framed(uint8_t command, std::vector<uint8_t> data) {
  const uint8_t length = static_cast<uint8_t>(data.size() + 2);
  // For example, command 0xE0 with data {0x32} becomes {0xE0, 0x03, 0x32}; the length counts the
  // two leading bytes.
  data.insert(data.begin(), {command, length});
  return data;
}

// Exactly seven bytes, with no terminator.
std::vector<uint8_t> Text(const char* seven) { return std::vector<uint8_t>(seven, seven + 7); }

}  // namespace

Tq27ModelOptions ReadTq27ModelOptions(const std::string& file, const std::string& section) {
  Tq27ModelOptions o;
  o.noBitsync = Int(file, section, "NoBitsync", 0) != 0;
  o.olderCard = Int(file, section, "OlderCard", 0) != 0;
  o.stuckBusy = Int(file, section, "StuckBusy", 0) != 0;
  o.peNeverRises = Int(file, section, "PeNeverRises", 0) != 0;
  o.stuckPe = Int(file, section, "StuckPe", 0) != 0;
  o.shortReply = Int(file, section, "ShortReply", 0);
  o.longReply = Int(file, section, "LongReply", 0);
  o.busyReads = Int(file, section, "BusyReads", 1);
  o.replyDelayReads = Int(file, section, "ReplyDelayReads", 0);
  // Masked to two bits, so only status bits 0-1 can be set this way.
  o.lockBits = static_cast<uint8_t>(Int(file, section, "LockBits", 3) & 3);
  o.operationalStatus = static_cast<uint8_t>(Int(file, section, "OperationalStatus", 0x32));
  char text[128] = {};
  GetPrivateProfileStringA(section.c_str(), "ConfigBytes", "", text, sizeof text, file.c_str());
  if (text[0]) {
    // Six bytes in hexadecimal, separated by blanks: "00 00 40 07 07 92".
    char* cursor = text;
    // strtoul moves cursor past each value. Once the text runs out it returns 0, so the bytes not
    // given become zero, not their defaults.
    for (uint8_t& byte : o.config) byte = static_cast<uint8_t>(std::strtoul(cursor, &cursor, 16));
  }
  return o;
}

Tq27CardModel::Tq27CardModel(const Tq27ModelOptions& o, const SimIrigOptions& irigOptions)
    : options(o), irig(irigOptions) {}

namespace {

constexpr uint8_t kLoopBandwidthBytes[8] = {0x8B, 0x88, 0x85, 0x82, 0x81, 0x8F, 0x8E, 0x8D};

// The card's one-byte code for a code number; 30, 31 (input) and 18 (output)
// have none but the 0x07 of their pair.
uint8_t InputCodeByte(int code) {
  // Inputs 0..15 map to 0xA0..0xAF and 16..29 to 0xD0..0xDD.
  if (code >= 0 && code <= 15) return static_cast<uint8_t>(0xA0 + code);
  if (code >= 16 && code <= 29) return static_cast<uint8_t>(0xD0 + code - 16);
  return 0x07;
}

uint8_t OutputCodeByte(int code) {
  // Outputs 0..15 map to 0xB0..0xBF; 16 and 17 map to 0xDE and 0xDF.
  if (code >= 0 && code <= 15) return static_cast<uint8_t>(0xB0 + code);
  if (code == 16) return 0xDE;
  if (code == 17) return 0xDF;
  return 0x07;
}

}  // namespace

std::vector<uint8_t> Tq27CardModel::ReplyFor(uint8_t command) const {
  const auto given = replyData.find(command);
  // A test override replaces the data. For 0xED it is returned unframed, like the card's own
  // configuration reply.
  if (given != replyData.end()) return command == 0xED ? given->second : Framed(command, given->second);
  switch (command) {
    case 0xE0: return Framed(command, {options.operationalStatus});
    case 0xE2: return Framed(command, std::vector<uint8_t>(bitCountBytes, bitCountBytes + 4));
    case 0xE3: return Framed(command, std::vector<uint8_t>(errorCountBytes, errorCountBytes + 3));
    case 0xE4: return Framed(command, {0x01, 0x00, 0x01});
    case 0xE5: {
      std::vector<uint8_t> data = Text("  12.50");
      // Layouts whose configuration byte 2 is neither 0x31 nor 0x32 get two more bytes.
      if (NewFormat()) data.insert(data.end(), {0x01, 0x02});  // FSP count 258
      return Framed(command, data);
    }
    case 0xE6: return Framed(command, Text("  1.250"));
    case 0xE7: return Framed(command, Text(" -0.125"));
    case 0xE8: return Framed(command, {0x00, 0x01, 0x02, 0x03, 0x04});
    case 0xE9: {
      // Eight ASCII digits, most significant first.
      std::vector<uint8_t> digits(8);
      uint32_t rate = programmed.bitRate;
      // For example, 2000000 gives "02000000". Rates over eight digits lose their high digits.
      for (int i = 7; i >= 0; --i, rate /= 10) digits[i] = static_cast<uint8_t>('0' + rate % 10);
      return Framed(command, digits);
    }
    case 0xEA: return Framed(command, {InputCodeByte(programmed.inputCode)});
    case 0xEB: return Framed(command, {OutputCodeByte(programmed.outputCode)});
    // The mask keeps any stored index inside the eight-entry table.
    case 0xEC: return Framed(command, {kLoopBandwidthBytes[programmed.loopBandwidth & 7]});
    case 0xED: return std::vector<uint8_t>(options.config, options.config + 6);
    case 0xEF: return Framed(command, {0x00, 0x00, 0x00, 0x01});  // word 4 = 1
    // Unknown commands give no bytes, so EndStream queues no reply.
    default: return {};
  }
}

uint8_t Tq27CardModel::Status() {
  uint8_t value = options.lockBits;
  if (options.stuckBusy || busyLeft_ > 0) value |= 0x04;
  if (options.noBitsync) value |= 0x10;
  // Each status read counts busy down by one, so with busyReads 1 exactly one read shows busy
  // after each command byte.
  if (busyLeft_ > 0) --busyLeft_;
  // PE (0x40) shows while a reply waits, or always with stuckPe, after replyDelayReads reads that
  // hide it. peNeverRises hides it always.
  if (!options.peNeverRises && (options.stuckPe || !reply_.empty())) {
    if (replyDelayLeft_ > 0)
      --replyDelayLeft_;
    else
      value |= 0x40;
  }
  return value;
}

uint8_t Tq27CardModel::ReadRegister(int space, uint32_t offset) {
  if (space != 3) return 0xFF;
  if (offset < 64 && SimIrigSection::Owns(offset)) return irig.Read(offset);
  uint8_t value = 0xFF;
  if (offset == kStatusRegister) {
    value = Status();
  } else if (offset == kCommandRegister) {
    // Reading 14 shows the front reply byte without removing it; only an acknowledge strobe
    // removes it.
    if (!reply_.empty() && !options.peNeverRises)
      value = reply_.front();
    else if (options.stuckPe)
      value = 0x00;
    else
      value = options.olderCard ? 0xFF : commandLatch_;
  } else if (offset == kCardNumberRegister) {
    value = cardNumber;
  }
  // Only registers 14 and 15 are traced, reads and writes alike.
  if (offset == kStatusRegister || offset == kCommandRegister) trace.push_back({'R', offset, value});
  return value;
}

void Tq27CardModel::WriteRegister(int space, uint32_t offset, uint8_t value) {
  if (space != 3) return;
  if (offset < 64 && SimIrigSection::Owns(offset)) {
    irig.Write(offset, value);
    return;
  }
  if (offset == kCardNumberRegister) {
    cardNumber = value;
    return;
  }
  if (offset == kCommandRegister) {
    trace.push_back({'W', offset, value});
    commandLatch_ = value;
  } else if (offset == kStatusRegister) {
    trace.push_back({'W', offset, value});
    // The strobe line idles high; a low then high pulse is one strobe. A
    // write with the line high that ends no pulse sets the input source
    // (bits 0-1 low and 4-5 high source field, bit 3 set).
    if (!(value & 0x04)) {
      strobeLow_ = true;
    } else if (strobeLow_) {
      strobeLow_ = false;
      Strobe();
    } else if (value & 0x08) {
      inputSource = (value & 0x03) + 4 * ((value >> 4) & 0x03);
      // An input-source write also makes the card busy for busyReads status reads.
      busyLeft_ = options.busyReads;
    }
  }
}

void Tq27CardModel::Strobe() {
  // While a reply waits the pulse acknowledges its byte; otherwise it
  // hands the command byte in, unless the card is still busy with the last
  // one: then the byte is lost (and noted, so a test can see it).
  if (!reply_.empty() || options.stuckPe) {
    ++acknowledges;
    if (!reply_.empty()) reply_.pop_front();
    return;
  }
  if (Busy()) {
    ignoredStrobes.push_back(commandLatch_);
    return;
  }
  ++commands;
  busyLeft_ = options.busyReads;
  TakeCommandByte(commandLatch_);
}

void Tq27CardModel::TakeCommandByte(uint8_t byte) {
  // The length is chosen by the first byte of a stream only.
  if (stream_.empty()) {
    // The card knows each command's length: the FSP pattern bytes may be
    // 0x0A themselves.
    if (byte == 0x05)
      streamLength_ = 14;
    else if (byte == 0xEF)
      streamLength_ = 4;
    else if (byte >= 0xE0 && byte <= 0xEE)
      streamLength_ = 2;
    else
      streamLength_ = 0;
  }
  stream_.push_back(byte);
  // For example, a stream starting 0x05 ends at its 14th byte even if 0x0A appears inside it. A
  // 0x00 set-up runs until a 0x0A byte.
  const bool complete = streamLength_ ? stream_.size() == streamLength_ : byte == 0x0A;
  if (complete) EndStream();
}

void Tq27CardModel::EndStream() {
  std::vector<uint8_t> stream;
  // The swap empties stream_ before the stream is handled, so the next byte starts a new command.
  stream.swap(stream_);
  streams.push_back(stream);
  const uint8_t first = stream.front();
  if (first >= 0xE0 && first <= 0xEF) {
    std::vector<uint8_t> reply = ReplyFor(first);
    if (reply.empty()) return;
    // Cuts bytes off the end. A 5-byte reply with shortReply 2 keeps 3; cutting all of them leaves
    // an empty reply, which raises no PE.
    if (options.shortReply > 0)
      reply.resize(reply.size() > static_cast<size_t>(options.shortReply)
                       ? reply.size() - options.shortReply
                       : 0);
    // Extra bytes run 0xA5, 0xA6 and so on.
    for (int i = 0; i < options.longReply; ++i) reply.push_back(static_cast<uint8_t>(0xA5 + i));
    reply_.assign(reply.begin(), reply.end());
    replyDelayLeft_ = options.replyDelayReads;
  } else if (first == 0x00) {
    DecodeSetup(stream);
  } else if (first == 0x0E || first == 0x04) {
    // Streams starting with 0x0E or 0x04 have no fixed length, so they last until 0x0A; only their
    // first byte matters here.
    programmed.quickReact = first == 0x0E;
  }
}

// The stream in the card's order: 0x00, [0x02], eight rate digits, the loop
// bandwidth, the codes, quick react, detector, clock, then the special bytes
// up to the closing 0x0A. Each byte is taken by what it must be at its place.
void Tq27CardModel::DecodeSetup(const std::vector<uint8_t>& s) {
  size_t i = 1;
  // An optional 0x02 may follow the leading 0x00.
  if (i < s.size() && s[i] == 0x02) ++i;
  Tq27Programmed p = programmed;
  uint32_t rate = 0;
  for (int digit = 0; digit < 8 && i < s.size(); ++digit, ++i) {
    // Each rate digit carries its place in the high nibble: 9 for the first digit, then 1..7. So
    // 2000000 comes as 0x90 0x12 0x20 0x30 0x40 0x50 0x60 0x70.
    const uint8_t place = digit == 0 ? 0x9 : static_cast<uint8_t>(digit);
    // Returning before the end drops p, so a malformed stream leaves the programmed fields
    // unchanged.
    if (s[i] >> 4 != place) return;  // not a set-up the card can take
    rate = rate * 10 + (s[i] & 0x0F);
  }
  p.bitRate = rate;
  // The loop-bandwidth byte is used up even when it matches no table entry, and then the previous
  // index stays.
  if (i < s.size()) {
    for (int index = 0; index < 8; ++index)
      if (kLoopBandwidthBytes[index] == s[i]) p.loopBandwidth = index;
    ++i;
  }
  // True when the next two bytes are 0x07 followed by second.
  auto pairFollows = [&](uint8_t second) { return i + 1 < s.size() && s[i] == 0x07 && s[i + 1] == second; };
  if (i < s.size() && s[i] >= 0xA0 && s[i] <= 0xAF) {
    p.inputCode = s[i++] - 0xA0;
  } else if (i < s.size() && s[i] >= 0xD0 && s[i] <= 0xDD) {
    p.inputCode = s[i++] - 0xD0 + 16;
  } else if (pairFollows(0xD1)) {
    p.inputCode = 30;
    i += 2;
  } else if (pairFollows(0xDD)) {
    p.inputCode = 31;
    i += 2;
  }
  if (i < s.size() && s[i] >= 0xB0 && s[i] <= 0xBF) {
    p.outputCode = s[i++] - 0xB0;
  } else if (i < s.size() && (s[i] == 0xDE || s[i] == 0xDF)) {
    p.outputCode = s[i++] == 0xDE ? 16 : 17;
  } else if (pairFollows(0xDF)) {
    p.outputCode = 18;
    i += 2;
  }
  // The remaining optional fields keep their earlier values when their byte is absent.
  if (i < s.size() && (s[i] == 0x0E || s[i] == 0x04)) p.quickReact = s[i++] == 0x0E;
  if (i < s.size() && (s[i] == 0x08 || s[i] == 0x09)) p.bitDecisionDetector = s[i++] == 0x09;
  if (i < s.size() && (s[i] == 0x00 || s[i] == 0x01)) p.clock90 = s[i++] == 0x01;
  // The BER flags reset on every set-up. auxiliaryInput and knownErrors keep their last value
  // unless their bytes appear.
  p.berTest = p.extBerMode = false;
  for (; i < s.size(); ++i) {
    switch (s[i]) {
      case 0xCF: p.auxiliaryInput = true; break;
      case 0xCD: p.auxiliaryInput = false; break;
      case 0xCA: p.berTest = p.extBerMode = true; break;
      case 0xCE: p.berTest = true; break;
      case 0xCC: p.knownErrors = true; break;
      case 0xCB: p.knownErrors = false; break;
      default: break;
    }
  }
  // The fields are committed only after the whole stream is parsed.
  programmed = p;
}

std::unique_ptr<SimCardModel> MakeTq27CardModel(const SimDeviceConfig& config) {
  // Both option sets are read from the same device section of the bus file.
  return std::make_unique<Tq27CardModel>(ReadTq27ModelOptions(config.busFile, config.section),
                                         ReadSimIrigOptions(config.busFile, config.section));
}
