// The lock status and the readings that answer special status commands.
#include "Conversions.h"
#include "LogFrontEnds.h"
#include "Tq27Bitsync.h"

namespace {

// Bits of the status register that GetBitsyncStatus tests, in the order absent, busy, then lock.
constexpr uint8_t kLock0 = 0x01;
constexpr uint8_t kLock1 = 0x02;
constexpr uint8_t kBusy = 0x04;
constexpr uint8_t kNoBitsync = 0x10;

// Takes the seven characters in reply bytes 2 to 8, so the buffer must hold at least 9 bytes.
AnsiString ReplyText(const uint8_t* reply) {
  AnsiString text;
  for (int i = 2; i <= 8; ++i) text += static_cast<char>(reply[i]);
  return text;
}

}  // namespace

bool tq27bitsyncclass::GetBitsyncStatus(int32_t* status) {
  if (!valid) {
    *status = BitsyncDoesNotExist;
    return false;
  }
  // If another transaction holds the object, the status is SkippedBusy but the call still reports
  // success.
  if (!WaitForOwner()) {
    *status = BitsyncSkippedBusy;
    return true;
  }
  inUse = true;
  // inUse is held only for this single register read.
  const uint8_t s = ReadBitsyncReg(statusRegister);
  inUse = false;
  if (s & kNoBitsync) {
    *status = BitsyncDoesNotExist;
    return true;
  }
  if (s & kBusy) {
    *status = BitsyncError;
    return true;
  }
  // With the operational status switched off the register bits are all
  // that tells the lock, in b mode too.
  if (bMode && IsSpecialCommandEnabled(0xE0)) {
    // The counter cycles through 1, 2, 3, 0, so only every fourth call asks for the operational
    // status. The other three return true without writing *status, which keeps the caller's value.
    lockPollCounter = lockPollCounter + 1 > 3 ? 0 : lockPollCounter + 1;
    if (lockPollCounter == 0) return GetBitsyncStatusFromOperational(status);
    return true;
  }
  if (!(s & kLock0))
    *status = BitsyncNoClockNoSignal;
  else if (!(s & kLock1))
    *status = BitsyncSearch;
  else
    *status = BitsyncLock;
  return true;
}

bool tq27bitsyncclass::GetBitsyncStatusFromOperational(int32_t* status) {
  bool f[8] = {};
  // Flags start false, so a call that returns true without reading leaves them all false.
  if (!GetBitSyncOperationalStatus(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7])) {
    *status = BitsyncError;
    return false;
  }
  // Flag 1 means lock. When flag 4 is set, flag 5 must also be set, or the result is Search.
  if (f[4])
    *status = f[1] && f[5] ? BitsyncLock : BitsyncSearch;
  else
    *status = f[1] ? BitsyncLock : BitsyncSearch;
  return true;
}

bool tq27bitsyncclass::GetBitsyncProgrammedBitRate(int32_t* bitRate) {
  // Here and in every reading below, a disabled command returns true and leaves the output
  // untouched.
  if (!IsSpecialCommandEnabled(0xE9)) return true;
  uint8_t reply[10];
  if (!RequestSpecialStatus(0xE9, 10, reply)) return false;
  int32_t rate = 0;
  int32_t place = 10000000;
  // Takes the low nibble of reply bytes 2 to 9, most significant first. Nibbles 1..8 give
  // 12345678, and a first nibble up to 15 covers rates up to 159999999.
  for (int k = 0; k < 8; ++k, place /= 10) rate += (reply[2 + k] & 0x0F) * place;
  *bitRate = rate;
  return true;
}

bool tq27bitsyncclass::GetBitsyncProgrammedInputCode(int32_t* code) {
  if (!IsSpecialCommandEnabled(0xEA)) return true;
  uint8_t reply[3];
  if (!RequestSpecialStatus(0xEA, 3, reply)) {
    LogFailure("getbitsyncprogrammedinputcodestatus failed at requestspecialstatus", 255);
    return false;
  }
  // This undoes FillInCommandAry's mapping, so 0xD4 reads as 20. Any other byte is returned
  // unchanged with false.
  const uint8_t b = reply[2];
  if (b >= 0xA0 && b <= 0xAF) {
    *code = b - 0xA0;
    return true;
  }
  if (b >= 0xD0 && b <= 0xDD) {
    *code = b - 0xD0 + 16;
    return true;
  }
  *code = b;
  return false;
}

bool tq27bitsyncclass::GetBitsyncProgrammedOutputCode(int32_t* code) {
  if (!IsSpecialCommandEnabled(0xEB)) return true;
  uint8_t reply[3];
  if (!RequestSpecialStatus(0xEB, 3, reply)) return false;
  const uint8_t b = reply[2];
  if (b >= 0xB0 && b <= 0xBF) {
    *code = b - 0xB0;
    return true;
  }
  // Codes 0..15 and 16..17 are recognised; any other byte returns false and leaves *code
  // untouched.
  if (b == 0xDE || b == 0xDF) {
    *code = b == 0xDE ? 16 : 17;
    return true;
  }
  return false;
}

bool tq27bitsyncclass::GetBitsyncProgrammedLoopBw(uint8_t* index) {
  if (!IsSpecialCommandEnabled(0xEC)) return true;
  uint8_t reply[3];
  if (!RequestSpecialStatus(0xEC, 3, reply)) return false;
  // Only the flag bit and the low nibble count; a byte of no other index,
  // 0x0D or 0x0B among them, reads as the last one.
  static const uint8_t kBytes[7] = {0x8B, 0x88, 0x85, 0x82, 0x81, 0x8F, 0x8E};
  // For example, 0xC5 masks to 0x85 and gives index 2, while 0x8D matches nothing and gives 7.
  const uint8_t b = reply[2] & 0x8F;
  uint8_t found = 7;
  for (uint8_t i = 0; i < 7; ++i)
    if (kBytes[i] == b) found = i;
  *index = found;
  return true;
}

bool tq27bitsyncclass::GetBitSyncOperationalStatus(bool* f0, bool* f1, bool* f2, bool* f3,
                                                   bool* f4, bool* f5, bool* f6, bool* f7) {
  if (!IsSpecialCommandEnabled(0xE0)) return true;
  uint8_t reply[3];
  if (!RequestSpecialStatus(0xE0, 3, reply)) return false;
  bool* flags[8] = {f0, f1, f2, f3, f4, f5, f6, f7};
  // Bit n of reply byte 2 goes to flag fn, least significant bit first.
  for (int bit = 0; bit < 8; ++bit) *flags[bit] = (reply[2] >> bit & 1) != 0;
  return true;
}

bool tq27bitsyncclass::GetLinkAnalysisOperationalStatus(bool* s1, bool* s2, bool* s3) {
  if (!IsSpecialCommandEnabled(0xE4)) return true;
  uint8_t reply[5];
  if (!RequestSpecialStatus(0xE4, 5, reply)) return false;
  *s1 = (reply[2] & 1) != 0;
  *s2 = (reply[3] & 1) != 0;
  *s3 = (reply[4] & 1) != 0;
  // Only bit 0 of each of reply bytes 2, 3 and 4 is used.
  return true;
}

bool tq27bitsyncclass::GetBIT(uint8_t* overall, uint8_t* serialInterface,
                              uint8_t* internalSwVersion, uint8_t* syncPcmGen,
                              uint8_t* powerMonitor) {
  if (!IsSpecialCommandEnabled(0xE8)) return true;
  uint8_t reply[7];
  if (!RequestSpecialStatus(0xE8, 7, reply)) return false;
  *overall = reply[2];
  *serialInterface = reply[3];
  *internalSwVersion = reply[4];
  *syncPcmGen = reply[5];
  *powerMonitor = reply[6];
  return true;
}

bool tq27bitsyncclass::GetLinkAnalysisBitCount(int32_t* count) {
  if (!IsSpecialCommandEnabled(0xE2)) return true;
  uint8_t reply[6];
  if (!RequestSpecialStatus(0xE2, 6, reply)) return false;
  // Little-endian, with the top byte widened to unsigned before its 24-bit shift. The top two bits
  // are then masked off, so 0xFFFFFFFF gives 0x3FFFFFFF.
  const uint32_t value = reply[2] | reply[3] << 8 | reply[4] << 16 |
                         static_cast<uint32_t>(reply[5]) << 24;
  *count = static_cast<int32_t>(value & 0x3FFFFFFF);
  // In debug mode, each count read is followed by the whole status dump, configuration read
  // included.
  if (debug) LogBitsyncStatusReads();
  return true;
}

bool tq27bitsyncclass::GetLinkAnalysisErrorCount(int32_t* count) {
  if (!IsSpecialCommandEnabled(0xE3)) return true;
  uint8_t reply[5];
  if (!RequestSpecialStatus(0xE3, 5, reply)) return false;
  *count = static_cast<int32_t>((reply[2] | reply[3] << 8 | reply[4] << 16) & 0x3FFFFFFF);
  return true;
}

bool tq27bitsyncclass::GetOffsetFrequency(AnsiString* text) {
  if (!IsSpecialCommandEnabled(0xE7)) return true;
  uint8_t reply[9];
  if (!RequestSpecialStatus(0xE7, 9, reply)) return false;
  *text = ReplyText(reply);
  return true;
}

bool tq27bitsyncclass::GetSignalVoltage(AnsiString* text) {
  if (!IsSpecialCommandEnabled(0xE6)) return true;
  uint8_t reply[9];
  if (!RequestSpecialStatus(0xE6, 9, reply)) return false;
  *text = ReplyText(reply);
  return true;
}

bool tq27bitsyncclass::GetEstimatedEsNo(AnsiString* text, bool countWanted, int16_t* count) {
  if (!IsSpecialCommandEnabled(0xE5)) return true;
  uint8_t reply[11];
  // New-format replies are 11 bytes, with a big-endian count in bytes 9 and 10; old replies are 9
  // bytes. The buffer is sized for the larger one.
  if (!RequestSpecialStatus(0xE5, newFormat ? 11 : 9, reply)) return false;
  *text = ReplyText(reply);
  *count = newFormat && countWanted ? static_cast<int16_t>(reply[9] << 8 | reply[10]) : 0;
  // GetBsFspCount later returns the count stored here, which is 0 whenever it was not asked for or
  // the format is old.
  fspCountWanted = countWanted;
  fspCount = *count;
  return true;
}
