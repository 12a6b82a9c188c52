// Special status commands, the configuration read, the daughter-card EEPROM
// word and the FSP signal-quality commands.
#include <cstring>
#include <string>

#include "CardRegisterPort.h"
#include "Conversions.h"
#include "FileHelpers.h"
#include "IniFiles.h"
#include "LogFrontEnds.h"
#include "LogStart.h"
#include "Speaker.h"
#include "Tq27Bitsync.h"

// One entry per command 0xE0 to 0xEF, all starting enabled. Only the twelve in kSpecialKeys can be
// switched off from the file.
SpecialCommandFlags SpecialCommands = {{true, true, true, true, true, true, true, true, true, true,
                                        true, true, true, true, true, true}};

namespace {

// A reply is a dozen bytes; a PE bit that never drops is a fault, not data.
constexpr int kMaxReplyBytes = 64;
// Each busy test takes at least 7 ms: about 1.4 s before a stuck busy bit
// ends the transaction, well inside what a caller of the card lock waits.
constexpr int kBusyTests = 200;

struct SpecialKey {
  uint8_t command;
  const char* key;
};
// Maps each switchable status command to its key name under the SPECIAL STATUS COMMANDS section.
constexpr SpecialKey kSpecialKeys[] = {
    {0xE0, "DoE0"}, {0xE2, "DoE2"}, {0xE3, "DoE3"}, {0xE4, "DoE4"},
    {0xE5, "DoE5"}, {0xE6, "DoE6"}, {0xE7, "DoE7"}, {0xE8, "DoE8"},
    {0xE9, "DoE9"}, {0xEA, "DoEA"}, {0xEB, "DoEB"}, {0xEC, "DoEC"},
};

void Pause(unsigned ms) { CardPort().sleepMs(ms); }

}  // namespace

bool IsSpecialCommandEnabled(uint8_t command) {
  // Commands outside 0xE0 to 0xEF are never gated. Inside that range the table is indexed from
  // 0xE0, so 0xEA reads entry 10.
  if (command < 0xE0 || command > 0xEF) return true;
  return SpecialCommands.enabled[command - 0xE0];
}

void ReadSpecialCommandFile() {
  // The file is looked for only under StartDirectory. If it is absent, every command keeps its
  // default of enabled.
  const AnsiString path = AnsiString(StartDirectory) + "\\" + "TQ26DOSPECIAL.CFG";
  if (!DoesFileExist(path.c_str())) return;
  for (const SpecialKey& entry : kSpecialKeys) {
    bool on = true;
    // An entry is replaced only when ReadIniBool reports a value; otherwise it stays as it was.
    if (ReadIniBool(path, "SPECIAL STATUS COMMANDS", entry.key, on))
      SpecialCommands.enabled[entry.command - 0xE0] = on;
  }
}

int32_t ParseFirmwareDate(const uint8_t c[6], bool* newFormat, int32_t* dateCode) {
  // Third byte 0x31 or 0x32 selects the packed date layout; any other value selects the
  // byte-per-field layout.
  const bool oldLayout = c[2] == 0x31 || c[2] == 0x32;
  int year, month, day, version;
  if (oldLayout) {
    day = c[3] & 0x1F;
    month = c[4] & 0x0F;
    // For example, c[3] = 0x45 and c[4] = 0xA3 give day 5, month 3, year 10 + 2 − 9 = 3, and
    // version 0xA345.
    year = (c[4] >> 4) + (c[3] >> 5) - 9;
    version = c[4] << 8 | c[3];
  } else {
    // Year, month and day are read straight from c[3], c[4] and c[5]. The caller also uses c[5] as
    // the revision.
    year = c[3];
    month = c[4];
    day = c[5];
    version = c[3] << 8 | c[4];
  }
  *newFormat = !oldLayout;
  // An old layout can give a year below 0; its low byte would pass for a
  // late date and switch b mode on for old firmware.
  if (year < 0) year = 0;
  *dateCode = (year & 0xFF) << 16 | (month & 0xFF) << 8 | (day & 0xFF);
  // The date code packs year, month and day into bytes 2, 1 and 0, so year 3, month 3, day 5 gives
  // 0x030305.
  return version;
}

void AlignFspPattern(uint32_t* hi, uint32_t* lo) {
  // For example, hi 0 and lo 1 shift 63 places and give hi 0x80000000 and lo 0.
  uint64_t pattern = static_cast<uint64_t>(*hi) << 32 | *lo;
  // A zero pattern has no set bit, and the shift loop below would never end, so it is returned as
  // it is.
  if (pattern == 0) return;
  // One 64-bit shift, so that bits of the low word move into the high one.
  while (!(pattern & 0x8000000000000000ull)) pattern <<= 1;
  *hi = static_cast<uint32_t>(pattern >> 32);
  *lo = static_cast<uint32_t>(pattern);
}

bool tq27bitsyncclass::WaitWhileBusy() {
  for (int i = 0; i < kBusyTests; ++i)
    if (!IsBusyBitSet()) return true;
  // This does not release inUse; each caller clears it on its own failure path.
  LogInfo(AnsiString("Bitsync for card ") + CardNumberText() + " stays busy, reply not read", 1,
          false);
  return false;
}

// Waits for busy, then for PE, then takes bytes until PE drops. inUse is cleared on every path
// out.
bool tq27bitsyncclass::ReadReply(int count, uint8_t* reply, const char* notReadyText,
                                 int notReadyCode) {
  if (!WaitWhileBusy()) {
    inUse = false;
    return false;
  }
  bool ready = false;
  // Six tests with 28 ms after each of the first five: about 5 × 35 + 7 ≈ 180 ms for a reply to
  // start.
  for (int test = 0; test < 6 && !ready; ++test) {
    ready = IsPeBitSet();
    if (!ready && test < 5) Pause(28);
  }
  if (!ready) {
    LogInfoText(notReadyText, notReadyCode, false);
    inUse = false;
    return false;
  }
  int received = 0;
  bool ended = false;
  while (received < kMaxReplyBytes) {
    if (!WaitWhileBusy()) break;
    if (!IsPeBitSet()) {
      ended = true;
      break;
    }
    const uint8_t byte = ReadBitsyncDataByte();
    // Bytes beyond count are still taken and then dropped, so the card's offer is fully drained.
    if (received < count) reply[received] = byte;
    ++received;
  }
  inUse = false;
  if (!ended) {
    LogInfo(AnsiString("Bitsync for card ") + CardNumberText() + " reply does not end", 1, false);
    return false;
  }
  // A short reply fails, and the bytes never received stay at the zero SpecialTransaction filled
  // in.
  if (received < count) {
    LogInfo(AnsiString("Bitsync for card ") + CardNumberText() + " short reply: " +
                FloatToFixedText(3, 0, received) + " of " + FloatToFixedText(3, 0, count) +
                " bytes",
            1, false);
    return false;
  }
  return true;
}

bool tq27bitsyncclass::RequestSpecialStatus(uint8_t command, int count, uint8_t* reply) {
  if (!valid) {
    LogFailure("RequestSpecialStatus Special Status card invalid", 255);
    return false;
  }
  // A status request is just the command byte and the 0x0A terminator.
  const uint8_t bytes[] = {command, 0x0A};
  return SpecialTransaction(bytes, 2, "Bitsync for card ", count, reply,
                            "Bitsync Not Ready To Receive Data. ERROR, disabled the special commands set.", 1);
}

bool tq27bitsyncclass::SpecialTransaction(const uint8_t* bytes, int length, const char* prefix, int count,
                                          uint8_t* reply, const char* notReadyText, int notReadyCode) {
  // Cleared only when the configuration read fails five times, this blocks every special request
  // until the next successful configuration read.
  if (!specialCommands) {
    LogInfoText("RequestSpecialStatus Special Status card cannot handle special commands", 255,
                false);
    return false;
  }
  // Another transaction of this process still runs: nothing is read, so the
  // reading must not pass for one.
  if (!WaitForOwner()) return false;
  inUse = true;
  // Zeroes exactly count bytes, so the buffer must be at least that long.
  std::memset(reply, 0, count);
  if (!SendCommandBytes(bytes, length, prefix)) return false;
  return ReadReply(count, reply, notReadyText, notReadyCode);
}

bool tq27bitsyncclass::GetBitsyncConfiguration(bool* option20MBit, bool* optionBert,
                                               int32_t* version, int32_t* revision) {
  // Set first, because the configuration request itself goes through SpecialTransaction, which
  // refuses while this is false.
  specialCommands = true;
  uint8_t c[6] = {};
  bool read = false;
  // Up to five attempts, each failure logged with its attempt number and a two-tone beep.
  for (int attempt = 0; attempt < 5 && !read; ++attempt) {
    read = RequestSpecialStatus(0xED, 6, c);
    if (!read) {
      LogInfoText("RequestSpecialStatus() failed", attempt, false);
      SpeakerTwoTone();
    }
  }
  if (!read) {
    *version = 0;
    *revision = 0;
    *option20MBit = true;
    *optionBert = false;
    // The defaults above are what the caller receives, and special commands stay off until a later
    // call succeeds.
    specialCommands = false;
    LogInfoText("RequestSpecialStatus() failed 5 times", 255, false);
    SpeakerTwoTone();
    return false;
  }
  AnsiString line = AnsiString("Bitsync Configuation bytes for Bitsync # ") +
                    FloatToFixedText(2, 0, cardIndex + 1) + " = ";
  for (uint8_t byte : c) line += IntToHexText(byte, 2, true) + " ";
  LogInfo(line, cardIndex, false);
  const int32_t firmwareVersion = ParseFirmwareDate(c, &newFormat, &firmwareDate);
  *version = firmwareVersion;
  *revision = c[5];
  // The version prints as four hex digits and c[5] in decimal. The next line treats c[2] bit 0
  // clear as the 20 MBit option, so 0x32 has it and 0x31 does not.
  LogInfo(AnsiString("FIRMWARE VERSION ") + IntToHexText(firmwareVersion, 4, false) + " : " +
              FloatToFixedText(3, 0, c[5]),
          0, false);
  *option20MBit = (c[2] & 1) == 0;
  // FillInCommandAry compares this revision with its threshold to choose the new firmware bytes.
  firmwareRevision = c[5];
  *optionBert = true;
  // The date code is compared as unsigned. ParseFirmwareDate has already clamped a negative year
  // to zero.
  bMode = static_cast<uint32_t>(firmwareDate) >= kBModeDateCode;
  if (bMode) LogInfoText("Bitsync (b mode) in use", cardIndex, false);
  // Checked by the bare file name, unlike the special command file, which is joined to
  // StartDirectory. Its presence only clears optionBert and logs a banner with sounds.
  if (DoesFileExist("disablebert.txt")) {
    *optionBert = false;
    const std::string equals(67, '=');
    LogInfoText(equals.c_str(), 0, false);
    LogInfoText("----------BERT FUNCTION DISABLED------", 0, false);
    SpeakerDoubleBuzz();
    LogInfoText("     remove file disablebert.txt and restart to enable    ", 0, false);
    SpeakerTwoTone();
    LogInfoText("----------BERT FUNCTION DISABLED------", 0, false);
    LogInfoText(equals.c_str(), 0, false);
  }
  LogInfo(AnsiString("20 MBit option installed is ") + BoolToYesNo(*option20MBit), 0, false);
  LogInfo(AnsiString("Bert Function option installed is ") + BoolToYesNo(*optionBert), 0, false);
  return true;
}

bool tq27bitsyncclass::RequestDaughterEeprom(uint8_t first, uint8_t wordAddress, uint8_t* reply,
                                             int count) {
  if (!valid) return false;
  // Sends 0xEF, the first byte, the word address and the terminator. Unlike status requests, there
  // is no per-command switch here; only specialCommands and valid gate it.
  const uint8_t bytes[] = {0xEF, first, wordAddress, 0x0A};
  return SpecialTransaction(bytes, 4, "Daughtercard for card ", count, reply,
                            "Daughtercard Not Ready To Receive Data (eeprom). ERROR.", cardIndex);
}

// Always asks for word address 4 and stores only words[4], built big-endian from reply bytes 4 and
// 5: 0x00 and 0x01 give 1.
bool tq27bitsyncclass::ReadDaughterEepromWord(uint8_t first, uint16_t words[64]) {
  uint8_t reply[6] = {};
  if (!RequestDaughterEeprom(first, 4, reply, 6)) return false;
  words[4] = static_cast<uint16_t>(reply[4] << 8 | reply[5]);
  return true;
}

bool tq27bitsyncclass::GetBsEnableFspOption(bool* option) {
  *option = false;
  // Both new-format firmware and a nonzero word 4 are needed; otherwise the option stays false and
  // the call reports false.
  if (newFormat && daughterEepromWords[4] != 0) {
    *option = true;
    return true;
  }
  return false;
}

bool tq27bitsyncclass::EnableBsFspSigQualMode(int a, int b, int c, uint32_t d, uint32_t e) {
  if (!newFormat || daughterEepromWords[4] < 1) return false;
  // Limits: b from 1 to 64, c from 0 to 14, and a from b up to 65535, so it fits the two bytes
  // sent.
  if (b < 1 || b > 64 || c < 0 || c > 14 || a < b || a > 65535) return false;
  uint32_t hi = d, lo = e;
  // The pattern is shifted until its top bit is set, then sent big-endian, high word first.
  AlignFspPattern(&hi, &lo);
  // For example, a = 1000 is sent as 0x03 then 0xE8, after b and c.
  const uint8_t bytes[14] = {0x05,
                             static_cast<uint8_t>(hi >> 24),
                             static_cast<uint8_t>(hi >> 16),
                             static_cast<uint8_t>(hi >> 8),
                             static_cast<uint8_t>(hi),
                             static_cast<uint8_t>(lo >> 24),
                             static_cast<uint8_t>(lo >> 16),
                             static_cast<uint8_t>(lo >> 8),
                             static_cast<uint8_t>(lo),
                             static_cast<uint8_t>(b),
                             static_cast<uint8_t>(c),
                             static_cast<uint8_t>(a >> 8),
                             static_cast<uint8_t>(a & 0xFF),
                             0x0A};
  // Ownership is taken only after every check has passed, so a rejected call never holds inUse.
  if (!WaitForOwner()) return false;
  inUse = true;
  // No reply is read. On a refused byte, SendCommandBytes has already cleared inUse and valid.
  if (!SendCommandBytes(bytes, 14, "FSP Enable -> Daughtercard for card "))
    return false;
  // The result depends on busy clearing after the stream, about 1.4 s at most.
  const bool settled = WaitWhileBusy();
  inUse = false;
  return settled;
}

bool tq27bitsyncclass::DisableBsFspSigQualMode() {
  if (!newFormat || daughterEepromWords[4] == 0) return false;
  if (!WaitForOwner()) return false;
  inUse = true;
  // Disabling needs only the 0x06 command and the terminator.
  const uint8_t bytes[] = {0x06, 0x0A};
  if (!SendCommandBytes(bytes, 2, "FSP Disable -> Daughtercard for card "))
    return false;
  const bool settled = WaitWhileBusy();
  inUse = false;
  return settled;
}

bool tq27bitsyncclass::GetBsFspCount(int16_t* count) {
  // Returns the count last stored by GetEstimatedEsNo, and only once fspCountValid is set.
  if (!newFormat || daughterEepromWords[4] == 0 || !fspCountValid) return false;
  *count = fspCount;
  return true;
}
