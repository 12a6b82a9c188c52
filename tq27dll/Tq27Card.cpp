/*
 * Builds one TQ27 card object. The constructor opens the PCI card through P9080_Open with the
 * card's record, checks that register space 3 is active, writes the card number and then opens the
 * IRIG and bit synchronizer objects on the same handle. The bitsync query methods go through
 * Special(), so they answer false unless the bit synchronizer opened and reported a newer card.
 * The exports test the per-card flags set here before calling in. CloseCard deletes both
 * sub-objects before closing the handle, and the destructor calls it.
 */
#include "Tq27Card.h"

#include "CardRegisterPort.h"
#include "Conversions.h"
#include "LogFrontEnds.h"
#include "Tq27Library.h"

namespace {

constexpr int kCardSpace = 3;
constexpr int kCardNumberRegister = 0x20;

// The flag bytes that the exports hand back for a bool.
char FlagByte(bool value) { return value ? 1 : 0; }

}  // namespace

// Card numbers in log lines are one-based, formatted to width 2 with no decimals: index 0 prints
// as card 1.
AnsiString tq27cardclass::CardNumberText() const { return FloatToFixedText(2, 0, cardIndex + 1); }

tq27cardclass::tq27cardclass(int index, int slot, uint8_t bridge9056)
    : cardIndex(index), pciSlot(slot), is9056(bridge9056) {
  deviceId = is9056 ? 0x9056 : 0x9080;
  // An index outside 0..Tq27MaxCards-1 keeps the zeroed record from the member initializer, so
  // P9080_Open gets an empty record rather than one read past the table.
  if (cardIndex >= 0 && cardIndex < Tq27MaxCards) record = Tq27CardRecords[cardIndex];
  if (!P9080_Open(&handle, false, &record)) {
    // Every later method tests this null handle. cardOpened stays 0 and no sub-device is created,
    // so the exports report no IRIG and no bitsync for this card.
    handle = nullptr;
    LogInfo(AnsiString("Cannot Open the pci card for card ") + CardNumberText(), 1, false);
    return;
  }
  cardOpened = 1;
  LogInfo(AnsiString("Signature for TQ27 card ") + CardNumberText() + " is " + "TQ027", 0, false);
  // An inactive space reads 0 everywhere, which would pass for an idle bit
  // synchronizer and a healthy IRIG section.
  if (!CardPort().isSpaceActive(handle, kCardSpace)) {
    LogInfo(AnsiString("Register space 3 is not active for card ") + CardNumberText() +
                ", IRIG and bitsync not opened",
            1, false);
    return;
  }
  // The card number written is one-based and kept to three bits: index 0 writes 1, index 6 writes
  // 7, and index 7 writes 0 because (7+1)&7 is 0.
  WriteCardReg(kCardNumberRegister, static_cast<uint8_t>((cardIndex + 1) & 7));
  OpenSubDevices();
}

tq27cardclass::~tq27cardclass() { CloseCard(); }

void tq27cardclass::WriteCardReg(int reg, uint8_t value) {
  // Writes outside 0..127, or without a handle, are dropped. regShadow records the last byte
  // written to each of the 128 registers.
  if (!handle || reg < 0 || reg >= 128) return;
  CardPort().writeByte(handle, kCardSpace, static_cast<uint32_t>(reg), value);
  regShadow[reg] = value;
}

// Each sub-device has its flag raised before it is created, and the flag is cleared again when its
// open fails. This way hasIrig and hasBitsync are 1 only with a live object behind them. newerCard
// is copied from the bit synchronizer only on success, and Special() and the NewerBitsync exports
// depend on it.
void tq27cardclass::OpenSubDevices() {
  AnsiString error;
  hasIrig = 1;
  // Constructed with first bank and no generator, so LoadIrigSetup never drives a generator on
  // this card.
  irig = new tq38irigclass(0, 0);
  if (!irig->OpenIrig(cardIndex, handle, &error)) {
    hasIrig = 0;
    delete irig;
    irig = nullptr;
    LogInfo(AnsiString("Irig Could Not Be Opened For Card ") + CardNumberText() + "  er:" + error, 1,
            false);
  }
  hasBitsync = 1;
  bitsyncOpened = 1;
  bitsync = new tq27bitsyncclass();
  // Cleared so that the bitsync's log line does not carry the IRIG failure text.
  error = "";
  if (!bitsync->OpenBitsync(cardIndex, handle, &error)) {
    hasBitsync = 0;
    bitsyncOpened = 0;
    delete bitsync;
    bitsync = nullptr;
    LogInfo(AnsiString("Bitsync Could Not Be Opened For Card ") + CardNumberText() + "  er:" + error,
            1, false);
  } else {
    newerCard = bitsync->newerCard ? 1 : 0;
  }
}

void tq27cardclass::CloseCard() {
  // Without a handle nothing was opened, so nothing is released. A second call is also harmless,
  // since the first leaves handle null.
  if (!handle) return;
  cardOpened = 0;
  // The sub-objects use the same handle, so they are deleted before P9080_Close.
  delete irig;
  irig = nullptr;
  delete bitsync;
  bitsync = nullptr;
  newerCard = 0;
  P9080_Close(&handle);
  handle = nullptr;
  hasBitsync = 0;
  hasIrig = 0;
  bitsyncOpened = 0;
  secondFlag = 0;
}

bool tq27cardclass::GetBitsyncStatus(int32_t* status) {
  // With no bit synchronizer, the status becomes BitsyncDoesNotExist and false is returned.
  if (!bitsync) {
    *status = BitsyncDoesNotExist;
    return false;
  }
  return bitsync->GetBitsyncStatus(status);
}

bool tq27cardclass::LoadBitsyncSetup(const Tq27BitsyncSetup* setup, AnsiString* errorText) {
  if (!bitsync) {
    *errorText = "No Bitsyncs To Setup";
    return false;
  }
  // The stored quick-react mode goes with every complete setup, so a mode set earlier is kept
  // across reloads.
  return bitsync->SendCompleteBitsyncSetup(setup, quickReactMode != 0, errorText);
}

bool tq27cardclass::GetBitsyncConfig(uint8_t* a, uint8_t* b, int32_t* c, int32_t* d) {
  if (!Special()) return false;
  bool option20MBit = false, optionBert = false;
  // A failed read hands back its defaults too (20 MBit installed, no BERT).
  const bool read = bitsync->GetBitsyncConfiguration(&option20MBit, &optionBert, c, d);
  *a = option20MBit ? 1 : 0;
  *b = optionBert ? 1 : 0;
  return read;
}

bool tq27cardclass::GetProgrammedBitRate(int32_t* v) {
  return Special() && bitsync->GetBitsyncProgrammedBitRate(v);
}
bool tq27cardclass::GetProgrammedInputCode(int32_t* v) {
  return Special() && bitsync->GetBitsyncProgrammedInputCode(v);
}
bool tq27cardclass::GetProgrammedOutputCode(int32_t* v) {
  return Special() && bitsync->GetBitsyncProgrammedOutputCode(v);
}
bool tq27cardclass::GetProgrammedLoopBw(uint8_t* v) {
  return Special() && bitsync->GetBitsyncProgrammedLoopBw(v);
}

bool tq27cardclass::GetOperationalStatus(char* x1, char* x2, char* x3, char* x4, char* x5,
                                         char* x6, char* x7, char* x8) {
  if (!Special()) return false;
  // A reading switched off leaves the caller's bytes exactly as they were.
  if (!IsSpecialCommandEnabled(0xE0)) return true;
  bool f[8] = {};
  // Pointers in argument order, so the loop fills x1..x8 from f[0]..f[7], each as 1 or 0; on a
  // failed read no output is written.
  char* out[8] = {x1, x2, x3, x4, x5, x6, x7, x8};
  if (!bitsync->GetBitSyncOperationalStatus(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]))
    return false;
  for (int i = 0; i < 8; ++i) *out[i] = FlagByte(f[i]);
  return true;
}

bool tq27cardclass::GetLinkAnalysisBitCount(int32_t* v) {
  return Special() && bitsync->GetLinkAnalysisBitCount(v);
}
bool tq27cardclass::GetLinkAnalysisErrorCount(int32_t* v) {
  return Special() && bitsync->GetLinkAnalysisErrorCount(v);
}

bool tq27cardclass::GetLinkAnalysisOperationalStatus(char* s1, char* s2, char* s3) {
  if (!Special()) return false;
  // Same rule as GetOperationalStatus under enable code 0xE4: when it is off, true comes back and
  // s1..s3 are untouched.
  if (!IsSpecialCommandEnabled(0xE4)) return true;
  bool f[3] = {};
  if (!bitsync->GetLinkAnalysisOperationalStatus(&f[0], &f[1], &f[2])) return false;
  *s1 = FlagByte(f[0]);
  *s2 = FlagByte(f[1]);
  *s3 = FlagByte(f[2]);
  return true;
}

bool tq27cardclass::GetBIT(char* b1, char* b2, char* b3, char* b4, char* b5) {
  if (!Special()) return false;
  // The caller's current bytes are the starting values, so any byte the bitsync leaves alone comes
  // back unchanged; on failure nothing is written back.
  uint8_t v[5] = {static_cast<uint8_t>(*b1), static_cast<uint8_t>(*b2), static_cast<uint8_t>(*b3),
                  static_cast<uint8_t>(*b4), static_cast<uint8_t>(*b5)};
  if (!bitsync->GetBIT(&v[0], &v[1], &v[2], &v[3], &v[4])) return false;
  *b1 = static_cast<char>(v[0]);
  *b2 = static_cast<char>(v[1]);
  *b3 = static_cast<char>(v[2]);
  *b4 = static_cast<char>(v[3]);
  *b5 = static_cast<char>(v[4]);
  return true;
}

bool tq27cardclass::GetOffsetFrequency(AnsiString* t) {
  return Special() && bitsync->GetOffsetFrequency(t);
}
bool tq27cardclass::GetSignalVoltage(AnsiString* t) {
  return Special() && bitsync->GetSignalVoltage(t);
}
bool tq27cardclass::GetEstimatedEsNo(AnsiString* t) {
  if (!Special()) return false;
  // The count is copied into a local, so the call writes to it and not to fspCount; fspCountWanted
  // is passed alongside it.
  int16_t count = bitsync->fspCount;
  return bitsync->GetEstimatedEsNo(t, bitsync->fspCountWanted, &count);
}

bool tq27cardclass::SetQuickReactMode(int32_t mode, AnsiString* errorText) {
  if (!Special()) return false;
  // Only the low byte of mode is kept, so 256 is stored and sent as off and 257 as on. The stored
  // value changes even when the send fails.
  quickReactMode = static_cast<uint8_t>(mode & 0xFF);
  return bitsync->SendBitsyncSetupQuickReactMode(quickReactMode != 0);
}
