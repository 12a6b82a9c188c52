// The command stream of a complete set-up and of quick-react mode.
#include <cstring>

#include "Conversions.h"
#include "LogFrontEnds.h"
#include "Tq27Bitsync.h"

namespace {

// Compared with firmwareRevision: at or above it, the stream gets a leading 0x02 and the
// 0x07-prefixed RNRZ-9 code bytes.
constexpr int kRnrz9Revision = 146;
// The first bit-rate digit shares the high nibble 0x9; past 15 it would run
// into the code bytes (0xA0 up) or wrap to 0x0A, which ends the stream.
constexpr uint32_t kMaxBitRate = 159999999;
// Indexed by LoopBandwidth 0..7. Any other value sends 0x82, the same byte as index 3.
constexpr uint8_t kLoopBandwidthBytes[8] = {0x8B, 0x88, 0x85, 0x82, 0x81, 0x8F, 0x8E, 0x8D};

// Appends bytes to commandAry and keeps commandCount in step. Once the count reaches 64, further
// bytes are dropped, the terminator included.
class StreamBuilder {
 public:
  StreamBuilder(uint8_t* bytes, int32_t* count) : bytes_(bytes), count_(count) {}
  void Add(uint8_t byte) {
    if (*count_ < 64) bytes_[(*count_)++] = byte;
  }
  // This overload logs its line every time, not only in debug mode.
  void Add(uint8_t byte, const char* logLine) {
    Add(byte);
    LogInfoText(logLine, 0, false);
  }

 private:
  uint8_t* bytes_;
  int32_t* count_;
};

// Refuses a rate whose first digit byte would collide with other command
// bytes. Codes without a command byte are not refused: they send no byte.
const char* SetupRefusal(const Tq27BitsyncSetup* setup) {
  // The cast makes a negative rate huge, so it is refused as well. For example, -1 becomes
  // 4294967295.
  if (static_cast<uint32_t>(setup->BitRate) > kMaxBitRate) return "BitRate out of range";
  return nullptr;
}

}  // namespace

// On an invalid object, this returns with commandCount 0, so no stale stream can be sent.
bool tq27bitsyncclass::FillInCommandAry(const Tq27BitsyncSetup* setup, int revision,
                                        bool quickReact) {
  commandCount = 0;
  if (!valid) return false;
  std::memset(commandAry, 0, sizeof commandAry);
  StreamBuilder s(commandAry, &commandCount);
  const bool newFirmware = revision >= kRnrz9Revision;

  s.Add(0x00);
  if (newFirmware) s.Add(0x02);
  const uint32_t rate = static_cast<uint32_t>(setup->BitRate);
  // Rate 12345678 gives 0x91 and then 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78: a leading digit up
  // to 15 under 0x90, then one decimal digit per nibble tag from 0x10 to 0x70.
  s.Add(static_cast<uint8_t>(0x90 + rate / 10000000));
  uint32_t place = 1000000;
  for (uint8_t nibble = 0x10; nibble <= 0x70; nibble += 0x10, place /= 10)
    s.Add(static_cast<uint8_t>(nibble + (rate / place) % 10));

  const int bandwidth = setup->LoopBandwidth;
  s.Add(bandwidth >= 0 && bandwidth <= 7 ? kLoopBandwidthBytes[bandwidth] : 0x82);

  // Codes 0..15 map to 0xA0 + code and codes 16..29 to 0xD0 + (code − 16), so code 20 sends 0xD4.
  // Codes 30 and 31 need new firmware; any other code adds no byte.
  const int in = setup->InputCode;
  if (in >= 0 && in <= 15) {
    s.Add(static_cast<uint8_t>(0xA0 + in));
  } else if (in >= 16 && in <= 29) {
    s.Add(static_cast<uint8_t>(0xD0 + in - 16));
  } else if (in == 30 && newFirmware) {
    s.Add(0x07);
    s.Add(0xD1, "RNRZ-9 Input Code Set");
  } else if (in == 31 && newFirmware) {
    s.Add(0x07);
    s.Add(0xDD, "INV_RNRZ-9 Input Code Set");
  }

  // Codes 0..15 map to 0xB0 + code, and 16 and 17 to 0xDE and 0xDF. Code 18 sends 0x07 then 0xDF,
  // on new firmware only.
  const int out = setup->OutputCode;
  if (out >= 0 && out <= 15) {
    s.Add(static_cast<uint8_t>(0xB0 + out));
  } else if (out == 16) {
    s.Add(0xDE);
  } else if (out == 17) {
    s.Add(0xDF);
  } else if (out == 18 && newFirmware) {
    s.Add(0x07);
    s.Add(0xDF, "RNRZ-9 Output Code Set");
  }

  if (quickReact)
    s.Add(0x0E, "Quick React Mode Set");
  else
    s.Add(0x04, "Quick React Mode NOT Set");
  s.Add(setup->BitDecisionDetector ? 0x09 : 0x08);
  if (setup->Do90DegClkOut)
    s.Add(0x01, "90 Deg Output Clock Set");
  else
    s.Add(0x00, "0 Deg Output Clock Set");

  // specialCommands is set only by a successful configuration read, so before one these 0xC0–0xCF
  // bytes are left out.
  if (specialCommands) {
    s.Add(setup->StartupAutoTestEnabled ? 0xC1 : 0xC0);
    s.Add(setup->Pattern15Bit ? 0xC3 : 0xC2);
    s.Add(0xC8);
    if (setup->NrzlDcOutputDisabledAtSymbolUnlock) s.Add(0xC4);
    if (setup->NrzlDcOutputDisabledAtEsNo5Db) s.Add(0xC5);
    if (setup->PcmEncoderOutputDisabledAtSymbolUnlock) s.Add(0xC6);
    if (setup->PcmEncoderOutputDisabledAtEsNo5Db) s.Add(0xC7);
    // Only input source 12 selects 0xCF; every other source sends 0xCD.
    s.Add(setup->InputSource == 12 ? 0xCF : 0xCD);
    if (setup->BerTestingEnabled) s.Add(setup->ExtBerMode ? 0xCA : 0xCE);
    s.Add(setup->KnownErrorMode ? 0xCC : 0xCB);
  }
  // 0x0A closes every stream; it is also why the bit rate's first digit byte must stay below it in
  // SetupRefusal's range.
  s.Add(0x0A);
  return true;
}

// Sends only the quick-react switch and the terminator, with nothing else of the set-up.
bool tq27bitsyncclass::FillInCommandAryQuickReact(bool quickReact) {
  commandCount = 0;
  if (!valid) return false;
  std::memset(commandAry, 0, sizeof commandAry);
  StreamBuilder s(commandAry, &commandCount);
  if (quickReact)
    s.Add(0x0E, "Quick React Mode Set");
  else
    s.Add(0x04, "Quick React Mode NOT Set");
  s.Add(0x0A);
  return true;
}

bool tq27bitsyncclass::SendCompleteBitsyncSetup(const Tq27BitsyncSetup* setup, bool quickReact,
                                                AnsiString* error) {
  if (!valid) return false;
  // The refusal comes before ownership is taken, so a bad rate never holds inUse.
  if (const char* refusal = SetupRefusal(setup)) {
    if (error) *error = AnsiString("LoadBitsyncSetup: ") + refusal;
    return false;
  }
  if (!WaitForOwner()) {
    if (error) *error = "LoadBitsyncSetup: bitsync busy with another transaction";
    return false;
  }
  inUse = true;
  const AnsiString dashes(std::string(42, '-'));
  if (debug) {
    LogInfo(dashes, 0, false);
    LogInfoText(" TQ26 SendCompleteBitsyncSetup Routine START", 0, false);
    LogBitsyncSetup(*setup);
    LogInfoText("SetBitsyncInputSource()....", 0, false);
  }
  // The source goes straight to register 15 before the stream. If busy does not clear, the object
  // is marked invalid just as for a refused stream byte.
  if (!SetBitsyncInputSource(setup)) {
    const AnsiString who = AnsiString("Bitsync for card ") + CardNumberText();
    LogInfo(who + " Invalid bitsync source command.", 1, false);
    LogInfo(who + " No communication with the bitsync, setting the bitsync invalid", 1, false);
    valid = false;
    inUse = false;
    return false;
  }
  if (debug) LogInfoText("FillInCommandAry()....", 0, false);
  // firmwareRevision is the value the last successful configuration read stored.
  FillInCommandAry(setup, firmwareRevision, quickReact);
  if (debug) LogInfoText("Strobe In Commands....", 0, false);
  // SendCommandBytes has already cleared inUse and valid when it fails.
  if (!SendCommandBytes(commandAry, commandCount, "Bitsync for card ", true)) return false;
  if (debug) {
    LogInfo(dashes, 0, false);
    LogInfoText(" TQ26 SendCompleteBitsyncSetup Routine END", 0, false);
  }
  inUse = false;
  // The dump runs after inUse is cleared, because each of its reads waits for the owner and would
  // otherwise time out against this call.
  if (debug) LogBitsyncStatusReads();
  return true;
}

bool tq27bitsyncclass::SendBitsyncSetupQuickReactMode(bool quickReact) {
  if (!valid) return false;
  if (!WaitForOwner()) return false;
  inUse = true;
  const AnsiString dashes(std::string(42, '-'));
  if (debug) {
    LogInfo(dashes, 0, false);
    LogInfoText(" TQ26 SendBitsyncSetupQuickReactMode Routine START", 0, false);
    LogInfoText("FillInCommandAryQuickReact()....", 0, false);
  }
  FillInCommandAryQuickReact(quickReact);
  if (debug) LogInfoText("Strobe In Commands....", 0, false);
  if (!SendCommandBytes(commandAry, commandCount, "Bitsync for card ", true)) return false;
  if (debug) {
    LogInfo(dashes, 0, false);
    LogInfoText(" TQ26 SendBitsyncSetupQuickReactMode Routine END", 0, false);
  }
  inUse = false;
  return true;
}
