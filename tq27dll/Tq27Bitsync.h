#pragma once
// The bit synchronizer of a TQ27 card, driven through the status (15),
// command (14) and strobe (15) byte registers of the card's address space 3.
#include <cstdint>

#include "AnsiString.h"
#include "Tq27Api.h"
#include "Tq27GivenUpLog.h"

struct PlxCardHandle;

// Lock status values that Tq27ApiGetBitsyncStatus returns.
enum BitsyncLockStatus : int32_t {
  BitsyncNoClockNoSignal = 0,
  BitsyncSearch = 1,
  BitsyncLock = 2,
  BitsyncSkippedBusy = 3,
  BitsyncError = 4,
  BitsyncDoesNotExist = 5,
};

// Which special status commands may be sent; all on at load, switched off per
// command by "TQ26DOSPECIAL.CFG". Module-wide, as one file serves every card.
struct SpecialCommandFlags {
  bool enabled[16];  // index = command - 0xE0
};
extern SpecialCommandFlags SpecialCommands;
bool IsSpecialCommandEnabled(uint8_t command);
void ReadSpecialCommandFile();

// Unpacks the configuration bytes c0..c5: layout and firmware date code.
// Returns the firmware version of the layout.
int32_t ParseFirmwareDate(const uint8_t config[6], bool* newFormat, int32_t* dateCode);
constexpr uint32_t kBModeDateCode = 460558;  // year 7, month 7, day 14

// Packs the FSP pattern so that its first bit lands in bit 63.
void AlignFspPattern(uint32_t* hi, uint32_t* lo);

// The set-up dump of the log when the debug marker is present.
void LogBitsyncSetup(Tq27BitsyncSetup setup);

class tq27bitsyncclass {
 public:
  tq27bitsyncclass();
  ~tq27bitsyncclass();
  tq27bitsyncclass(const tq27bitsyncclass&) = delete;
  tq27bitsyncclass& operator=(const tq27bitsyncclass&) = delete;

  bool OpenBitsync(int cardIndex, PlxCardHandle* handle, AnsiString* errorText);

  // Register protocol
  void WriteBitsyncReg(uint8_t reg, uint8_t value);
  uint8_t ReadBitsyncReg(uint8_t reg);
  bool IsBusyBitSet();
  bool IsPeBitSet();
  bool TestPeBit();
  bool WaitForOwner();
  bool WaitNotBusy();
  bool StrobeBitsyncCommand(uint8_t command);
  uint8_t ReadBitsyncDataByte();
  bool SetBitsyncInputSource(const Tq27BitsyncSetup* setup);

  // Set-up streams
  bool FillInCommandAry(const Tq27BitsyncSetup* setup, int firmwareRevision, bool quickReact);
  bool FillInCommandAryQuickReact(bool quickReact);
  bool SendCompleteBitsyncSetup(const Tq27BitsyncSetup* setup, bool quickReact,
                                AnsiString* errorText = nullptr);
  bool SendBitsyncSetupQuickReactMode(bool quickReact);

  // Special status commands, options and FSP
  bool RequestSpecialStatus(uint8_t command, int count, uint8_t* reply);
  bool GetBitsyncConfiguration(bool* option20MBit, bool* optionBert, int32_t* firmwareVersion,
                               int32_t* firmwareRevision);
  bool RequestDaughterEeprom(uint8_t first, uint8_t wordAddress, uint8_t* reply, int count);
  bool ReadDaughterEepromWord(uint8_t first, uint16_t words[64]);
  bool GetBsEnableFspOption(bool* option);
  bool EnableBsFspSigQualMode(int a, int b, int c, uint32_t d, uint32_t e);
  bool DisableBsFspSigQualMode();
  bool GetBsFspCount(int16_t* count);

  // Status readings
  bool GetBitsyncStatus(int32_t* status);
  bool GetBitsyncStatusFromOperational(int32_t* status);
  bool GetBitsyncProgrammedBitRate(int32_t* bitRate);
  bool GetBitsyncProgrammedInputCode(int32_t* code);
  bool GetBitsyncProgrammedOutputCode(int32_t* code);
  bool GetBitsyncProgrammedLoopBw(uint8_t* index);
  bool GetBitSyncOperationalStatus(bool* f0, bool* f1, bool* f2, bool* f3, bool* f4, bool* f5,
                                   bool* f6, bool* f7);
  bool GetLinkAnalysisOperationalStatus(bool* s1, bool* s2, bool* s3);
  bool GetBIT(uint8_t* overall, uint8_t* serialInterface, uint8_t* internalSwVersion,
              uint8_t* syncPcmGen, uint8_t* powerMonitor);
  bool GetLinkAnalysisBitCount(int32_t* count);
  bool GetLinkAnalysisErrorCount(int32_t* count);
  bool GetOffsetFrequency(AnsiString* text);
  bool GetSignalVoltage(AnsiString* text);
  bool GetEstimatedEsNo(AnsiString* text, bool countWanted, int16_t* fspCount);

  void LogBitsyncStatusReads();

  uint8_t writeShadow[64] = {};
  uint8_t readShadow[64] = {};
  uint8_t commandAry[64] = {};
  int32_t commandCount = 0;
  char errorText[1024] = {};
  int32_t cardIndex = 0;
  uint8_t statusRegister = 15;
  uint8_t commandRegister = 14;
  uint8_t strobeRegister = 15;
  bool inUse = false;
  bool valid = false;
  PlxCardHandle* cardHandle = nullptr;
  bool debug = false;
  bool newerCard = false;
  bool specialCommands = false;
  int32_t firmwareRevision = 0;
  bool newFormat = false;
  bool bMode = false;
  int32_t firmwareDate = 0;
  int32_t lockPollCounter = 0;
  uint16_t daughterEepromWords[64];
  bool fspCountValid = false;
  bool fspCountWanted = false;
  int16_t fspCount = 0;

 private:
  // Strobes the bytes in; false, with the bit synchronizer given up, at the
  // first byte that the card does not take.
  bool SendCommandBytes(const uint8_t* bytes, int count, const char* prefix,
                        bool logEachByte = false);
  // Steps after the command bytes of a special status or EEPROM request.
  bool ReadReply(int count, uint8_t* reply, const char* notReadyText, int notReadyCode);
  // One special command and its reply, for a card that takes special commands.
  bool SpecialTransaction(const uint8_t* bytes, int length, const char* prefix, int count,
                          uint8_t* reply, const char* notReadyText, int notReadyCode);
  bool WaitWhileBusy();
  AnsiString CardNumberText() const;
  void SetErrorText(const char* text);
  // A failure line; once only while the bit synchronizer is given up.
  void LogFailure(const char* text, int code);

  // Per card: one card's refusals never hide another's.
  Tq27GivenUpLog givenUpLog_;
};
