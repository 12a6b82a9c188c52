// Register primitives, waits, the strobe handshake, opening and destruction
// of the bit synchronizer object.
#include <algorithm>
#include <cstdio>

#include "CardRegisterPort.h"
#include "Conversions.h"
#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "Tq27Bitsync.h"

namespace {

// Address space handed to the card port on every bit synchronizer register read and write.
constexpr int kSpace = 3;
constexpr uint8_t kBusyBit = 0x04;
constexpr uint8_t kPeBit = 0x40;
// Has the same value as kBusyBit. OpenBitsync makes the status and strobe registers both 15, so
// bit 0x04 of register 15 reads as busy and is written as the strobe line.
constexpr uint8_t kStrobeBit = 0x04;

void Pause(unsigned ms) { CardPort().sleepMs(ms); }

}  // namespace

// Loads the special command switches before anything else can ask IsSpecialCommandEnabled.
tq27bitsyncclass::tq27bitsyncclass() {
  ReadSpecialCommandFile();
  // Until ReadDaughterEepromWord stores word 4, the FSP checks that compare word 4 with zero see
  // 0xFFFF.
  std::fill(std::begin(daughterEepromWords), std::end(daughterEepromWords), 0xFFFF);
  debug = DoesFileExist("debugtq26.dbg");
}

tq27bitsyncclass::~tq27bitsyncclass() {
  if (!cardHandle || !newerCard) return;
  // A reply left half-read would stay offered to the next process.
  for (int i = 0; i < 32 && inUse && IsPeBitSet(); ++i) {
    // Taking register 15 low and then back to 0x04 is the same strobe edge that
    // ReadBitsyncDataByte uses to take a byte.
    WriteBitsyncReg(15, 0x00);
    WriteBitsyncReg(15, 0x04);
  }
}

void tq27bitsyncclass::SetErrorText(const char* text) {
  // snprintf cuts an overlong text to fit the buffer and always ends it with a terminator.
  std::snprintf(errorText, sizeof errorText, "%s", text);
}

// Given up, the bit synchronizer refuses every later call in the same words
// until the library is loaded again (nothing sets it valid before).
void tq27bitsyncclass::LogFailure(const char* text, int code) {
  if (valid)
    LogInfoText(text, code, false);
  else
    givenUpLog_.Write(text, code);
}

AnsiString tq27bitsyncclass::CardNumberText() const {
  return FloatToFixedText(1, 0, cardIndex + 1);
}

// Without a handle, nothing is written and the shadow keeps its old value. The shadow holds the
// last value written to each register (index masked to 0..63), which strobes need because reading
// register 15 returns status bits instead.
void tq27bitsyncclass::WriteBitsyncReg(uint8_t reg, uint8_t value) {
  if (!cardHandle) return;
  CardPort().writeByte(cardHandle, kSpace, reg, value);
  writeShadow[reg & 63] = value;
  Pause(2);
  if (debug)
    LogInfo(AnsiString("      Bitsync Register Write ---  Reg : ") + IntToHexText(reg, 2, true) +
                " , Data : " + IntToHexText(value, 2, true),
            5, false);
}

// Without a handle, this returns 255. Every bit is set in that value, so the busy, PE and
// no-bitsync tests all read as set.
uint8_t tq27bitsyncclass::ReadBitsyncReg(uint8_t reg) {
  if (!cardHandle) return 255;
  const uint8_t value = CardPort().readByte(cardHandle, kSpace, reg);
  readShadow[reg & 63] = value;
  Pause(2);
  return value;
}

// Each test costs the 2 ms read pause plus 5 ms here, about 7 ms in all, which is the figure
// WaitWhileBusy relies on.
bool tq27bitsyncclass::IsBusyBitSet() {
  const bool busy = (ReadBitsyncReg(statusRegister) & kBusyBit) != 0;
  Pause(5);
  return busy;
}

bool tq27bitsyncclass::IsPeBitSet() {
  const bool pe = (ReadBitsyncReg(statusRegister) & kPeBit) != 0;
  Pause(5);
  return pe;
}

// Same test as IsPeBitSet but without the extra 5 ms, used just before a data byte is taken.
bool tq27bitsyncclass::TestPeBit() { return (ReadBitsyncReg(statusRegister) & kPeBit) != 0; }

bool tq27bitsyncclass::WaitForOwner() {
  // 60 tests 5 ms apart, about 300 ms, before the caller reports the object as taken by another
  // transaction.
  for (int i = 0; i < 60; ++i) {
    if (!inUse) return true;
    Pause(5);
  }
  return false;
}

// About 27 s before a byte counts as refused: a refused byte marks the bit
// synchronizer invalid for the life of the library, so a slow one is given
// every chance first.
bool tq27bitsyncclass::WaitNotBusy() {
  if (!valid) return false;
  // 101 tests cost about 2 ms each, and the remaining 899 add 28 ms each: roughly 0.2 s plus 899 ×
  // 30 ms ≈ 27 s.
  for (int i = 0; i < 1000; ++i) {
    if (!(ReadBitsyncReg(statusRegister) & kBusyBit)) return true;
    Pause(0);
    if (i > 100) Pause(28);
  }
  return false;
}

// Puts the byte in the command register, then drops and raises the strobe bit. The result depends
// only on the wait before the write; the wait after it does not change what is returned.
bool tq27bitsyncclass::StrobeBitsyncCommand(uint8_t command) {
  if (!valid) return false;
  if (debug) LogInfoText("           strobe command", command, false);
  // Keeps the other bits of register 15, including the input source bits, as they were last
  // written.
  const uint8_t line = writeShadow[strobeRegister];
  if (!WaitNotBusy()) {
    LogInfo(AnsiString("Bitsync for card ") + CardNumberText() + " StrobeBitsyncCommand Failed", 1,
            false);
    return false;
  }
  WriteBitsyncReg(commandRegister, command);
  WriteBitsyncReg(strobeRegister, static_cast<uint8_t>(line & ~kStrobeBit));
  WriteBitsyncReg(strobeRegister, static_cast<uint8_t>(line | kStrobeBit));
  WaitNotBusy();
  return true;
}

uint8_t tq27bitsyncclass::ReadBitsyncDataByte() {
  // Returns 0 without a strobe when no byte is offered. ReadReply tests PE itself before calling,
  // so a 0 is not stored as data there.
  if (!TestPeBit()) return 0;
  const uint8_t byte = ReadBitsyncReg(commandRegister);
  const uint8_t line = writeShadow[strobeRegister];
  WriteBitsyncReg(strobeRegister, static_cast<uint8_t>(line & ~kStrobeBit));
  WriteBitsyncReg(strobeRegister, static_cast<uint8_t>(line | kStrobeBit));
  return byte;
}

bool tq27bitsyncclass::SetBitsyncInputSource(const Tq27BitsyncSetup* setup) {
  if (!valid) return false;
  // Keeps bits 0xCC of the last value written to register 15 and forces 0x0C, which leaves the
  // strobe bit high. Bits 0x30 and 0x03 then take the source.
  const uint8_t base = static_cast<uint8_t>((writeShadow[15] & 0xCC) | 0x0C);
  int source = setup->InputSource;
  if (!newerCard && source > 3) source = 3;
  int low = 0, high = 0;
  // Source 6 gives low 2 and high 1, so base | 0x12 is written. Source 0 and sources 12 and up
  // select 0 in both fields. An older card caps any source above 3 at 3.
  if (source >= 1 && source <= 11) {
    low = source % 4;
    high = source / 4;
  }
  WriteBitsyncReg(15, static_cast<uint8_t>(base | (high & 3) << 4 | (low & 3)));
  // Allows about 10 × (2 + 10) ms ≈ 120 ms for busy to clear after the source change.
  for (int i = 0; i < 10; ++i) {
    if (!(ReadBitsyncReg(statusRegister) & kBusyBit)) return true;
    Pause(10);
  }
  return false;
}

// A byte that the card has not taken by the end of the busy wait is not
// sent again: the wait already gives a slow card about 27 s, and each resend
// would hold the caller (and the card lock) as long once more.
bool tq27bitsyncclass::SendCommandBytes(const uint8_t* bytes, int count, const char* prefix,
                                        bool logEachByte) {
  const AnsiString who = AnsiString(prefix) + CardNumberText();
  for (int k = 0; k < count; ++k) {
    if (debug && logEachByte)
      LogInfo(AnsiString("Strobe In Command ") + IntToHexText(bytes[k], 2, true), k, false);
    // On failure, the object is left invalid and released, so every later call that checks valid
    // refuses at once.
    if (StrobeBitsyncCommand(bytes[k])) continue;
    LogInfo(who + " Invalid bitsync strobe command..NO MORE RESENDS", k, false);
    LogInfo(who + " No communication with the bitsync, setting the bitsync invalid", 1, false);
    valid = false;
    inUse = false;
    return false;
  }
  return true;
}

// Register numbers and validity are set here first, because GetBitsyncStatus and every register
// helper depend on them.
bool tq27bitsyncclass::OpenBitsync(int index, PlxCardHandle* handle, AnsiString* error) {
  cardIndex = index;
  errorText[0] = '\0';
  cardHandle = handle;
  statusRegister = 15;
  commandRegister = 14;
  strobeRegister = 15;
  valid = handle != nullptr;
  if (!handle) SetErrorText("Invalid card driver");
  if (valid) {
    int32_t status = BitsyncNoClockNoSignal;
    GetBitsyncStatus(&status);
    // The status read runs while valid is still true, since GetBitsyncStatus returns DoesNotExist
    // without reading when valid is false.
    if (status == BitsyncDoesNotExist) {
      valid = false;
      SetErrorText("Status Indicates NO TQ26RM BITSYNC PRESENT");
    }
    // The probe overwrites the command register, so its old value is saved first and written back
    // at the end.
    const uint8_t saved = ReadBitsyncReg(commandRegister);
    for (int pass = 0; pass < 32 && IsPeBitSet(); ++pass) {
      WriteBitsyncReg(15, 0x00);
      WriteBitsyncReg(15, 0x04);
      LogInfoText("pebit is set at init bitsync, clearing any pending read commands ", pass, false);
    }
    LogInfoText("...Checking for old/new decom type card for bitsync...", 0, false);
    LogInfo(AnsiString("   PeBitSet is ") + BoolToYesNo(IsPeBitSet()), 0, false);
    LogInfo(AnsiString("   Writing ") + IntToHexText(0x0A, 2, false) + " To Command Reg ", 0, false);
    WriteBitsyncReg(commandRegister, 0x0A);
    IsBusyBitSet();
    const uint8_t readBack = ReadBitsyncReg(commandRegister);
    LogInfo(AnsiString("   Read ") + IntToHexText(readBack, 2, false) + " From Command Reg ", 0,
            false);
    // A newer card returns the 0x0A just written; any other read-back marks an older card, which
    // caps input sources at 3 and skips the destructor drain.
    newerCard = readBack == 0x0A;
    LogInfo(AnsiString("   Is Newer Decom Card is ") + BoolToYesNo(newerCard), 0, false);
    WriteBitsyncReg(commandRegister, saved);
    LogInfoText("...Done Checking for old/new decom type card for bitsync...", 0, false);
  }
  // errorText stays empty unless the handle was null or no bit synchronizer was found.
  if (error) *error = errorText;
  return valid;
}
