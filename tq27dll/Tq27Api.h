#pragma once
// TQ27DLL.dll: the flat interface through which the TQ27 operator program
// drives up to eight TQ27 cards. Every export uses the standard Windows
// calling convention and is exported by its plain name (Tq27Dll.def).
// Records are owned by the caller and only read or filled during the call.
#include <cstddef>
#include <cstdint>

#include "irig/IrigSetupRecord.h"

#define TQ27_CALL __stdcall

constexpr int Tq27MaxCards = 8;

#pragma pack(push, 1)
// A complete bit synchronizer set-up; a flag byte counts as set when not 0.
struct Tq27BitsyncSetup {
  int32_t Model;          // 0..6, shown by the set-up log dump only
  int32_t InputSource;    // 0..12
  int32_t InputCode;      // 0..31
  int32_t OutputCode;     // 0..18
  int32_t LoopBandwidth;  // 0..7
  int32_t BitRate;        // bits per second, taken as unsigned
  uint8_t BitDecisionDetector;
  uint8_t QuickReactMode;  // shown by the log dump only
  uint8_t StartupAutoTestEnabled;
  uint8_t Pattern15Bit;
  uint8_t NrzlDcOutputDisabledAtSymbolUnlock;
  uint8_t NrzlDcOutputDisabledAtEsNo5Db;
  uint8_t PcmEncoderOutputDisabledAtSymbolUnlock;
  uint8_t PcmEncoderOutputDisabledAtEsNo5Db;
  uint8_t BerTestingEnabled;
  uint8_t ExtBerMode;
  uint8_t KnownErrorMode;
  uint8_t Do90DegClkOut;
};
#pragma pack(pop)

static_assert(sizeof(Tq27BitsyncSetup) == 36, "Tq27BitsyncSetup is 36 bytes");
static_assert(offsetof(Tq27BitsyncSetup, Model) == 0, "Model at 0");
static_assert(offsetof(Tq27BitsyncSetup, InputSource) == 4, "InputSource at 4");
static_assert(offsetof(Tq27BitsyncSetup, InputCode) == 8, "InputCode at 8");
static_assert(offsetof(Tq27BitsyncSetup, OutputCode) == 12, "OutputCode at 12");
static_assert(offsetof(Tq27BitsyncSetup, LoopBandwidth) == 16, "LoopBandwidth at 16");
static_assert(offsetof(Tq27BitsyncSetup, BitRate) == 20, "BitRate at 20");
static_assert(offsetof(Tq27BitsyncSetup, BitDecisionDetector) == 24, "BitDecisionDetector at 24");
static_assert(offsetof(Tq27BitsyncSetup, QuickReactMode) == 25, "QuickReactMode at 25");
static_assert(offsetof(Tq27BitsyncSetup, StartupAutoTestEnabled) == 26, "StartupAutoTestEnabled at 26");
static_assert(offsetof(Tq27BitsyncSetup, Pattern15Bit) == 27, "Pattern15Bit at 27");
static_assert(offsetof(Tq27BitsyncSetup, NrzlDcOutputDisabledAtSymbolUnlock) == 28, "at 28");
static_assert(offsetof(Tq27BitsyncSetup, NrzlDcOutputDisabledAtEsNo5Db) == 29, "at 29");
static_assert(offsetof(Tq27BitsyncSetup, PcmEncoderOutputDisabledAtSymbolUnlock) == 30, "at 30");
static_assert(offsetof(Tq27BitsyncSetup, PcmEncoderOutputDisabledAtEsNo5Db) == 31, "at 31");
static_assert(offsetof(Tq27BitsyncSetup, BerTestingEnabled) == 32, "BerTestingEnabled at 32");
static_assert(offsetof(Tq27BitsyncSetup, ExtBerMode) == 33, "ExtBerMode at 33");
static_assert(offsetof(Tq27BitsyncSetup, KnownErrorMode) == 34, "KnownErrorMode at 34");
static_assert(offsetof(Tq27BitsyncSetup, Do90DegClkOut) == 35, "Do90DegClkOut at 35");

// Result codes of the exports (1 and 6 are not used).
enum Tq27ApiError : int32_t {
  TQ27ER_NONE = 0,
  TQ27ER_NOTOPENED = 2,
  TQ27ER_CARDINDEX = 3,
  TQ27ER_NOIRIG = 4,
  TQ27ER_NOBITSYNC = 5,
  TQ27ER_IRIGSTATUS = 7,
  TQ27ER_IRIGTIME = 8,
  TQ27ER_IRIGSETUP = 9,
  TQ27ER_BITSYNCSTATUS = 10,
  TQ27ER_BITSYNCSETUP = 11,
  TQ27ER_NOTNEWERCARD = 12,
  TQ27ER_CONFIGURATION = 13,
  TQ27ER_BITRATE = 14,
  TQ27ER_INPUTCODE = 15,
  TQ27ER_OUTPUTCODE = 16,
  TQ27ER_LOOPBW = 17,
  TQ27ER_OPERATIONALSTATUS = 18,
  TQ27ER_BIT = 19,
  TQ27ER_LABITCOUNT = 20,
  TQ27ER_LAERRORCOUNT = 21,
  TQ27ER_OFFSETFREQUENCY = 22,
  TQ27ER_SIGNALVOLTAGE = 23,
  TQ27ER_ESNO = 24,
  TQ27ER_LAOPERATIONALSTATUS = 25,
  TQ27ER_QUICKREACT = 26,
  TQ27ER_CARDLOCKED = 27,
};

extern "C" {
int32_t TQ27_CALL Tq27ApiOpen(uint8_t* reserved, int32_t* cardCount, int32_t bitsyncOpened[8],
                              int32_t secondFlag[8]);
void TQ27_CALL Tq27ApiClose();
int32_t TQ27_CALL Tq27ApiGetIrigStatus(int32_t card, int32_t* status);
int32_t TQ27_CALL Tq27ApiGetIrigNowtime(int32_t card, double* seconds);
int32_t TQ27_CALL Tq27ApiLoadIrigSetup(int32_t card, IrigSetupRecord* setup);
int32_t TQ27_CALL Tq27ApiGetBitsyncStatus(int32_t card, int32_t* status);
int32_t TQ27_CALL Tq27ApiGetBitsyncMaxInputSource(int32_t card, int32_t* maxSource);
int32_t TQ27_CALL Tq27ApiLoadBitsyncSetup(int32_t card, Tq27BitsyncSetup* setup);
int32_t TQ27_CALL Tq27ApiGetBitsyncOptions(int32_t card, uint8_t* option20Mbit, uint8_t* optionBert);
int32_t TQ27_CALL Tq27ApiGetBitsyncFirmware(int32_t card, int32_t* firmwareVersion,
                                            int32_t* firmwareRevision);
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedBitRate(int32_t card, int32_t* bitRate);
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedInputCode(int32_t card, int32_t* inputCode);
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedOutputCode(int32_t card, int32_t* outputCode);
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedLoopBw(int32_t card, uint8_t* loopBandwidth);
int32_t TQ27_CALL Tq27ApiGetBitSyncOperationalStatus(int32_t card, char* s1, char* s2, char* s3,
                                                     char* s4);
int32_t TQ27_CALL Tq27ApiGetBIT(int32_t card, char* b1, char* b2, char* b3, char* b4, char* b5);
int32_t TQ27_CALL Tq27ApiGetLinkAnalysisBitCount(int32_t card, int32_t* bitCount);
int32_t TQ27_CALL Tq27ApiGetLinkAnalysisErrorCount(int32_t card, int32_t* errorCount);
int32_t TQ27_CALL Tq27ApiGetLinkAnalysisOperationalStatus(int32_t card, char* s1, char* s2,
                                                          char* s3);
int32_t TQ27_CALL Tq27ApiGetGetOffsetFrequency(int32_t card, char* text);
int32_t TQ27_CALL Tq27ApiGetSignalVoltage(int32_t card, char* text);
int32_t TQ27_CALL Tq27ApiGetEstimatedEsNo(int32_t card, char* text);
int32_t TQ27_CALL Tq27ApiSetBitsyncQuickReactMode(int32_t card, int32_t mode);
int32_t TQ27_CALL Tq27ApiGetBsEnableFspOption(int32_t card, uint8_t* fspOption);
int32_t TQ27_CALL Tq27ApiEnableBsFspSigQualMode(int32_t card, int32_t a, int32_t b, int32_t c,
                                                int32_t d, int32_t e);
int32_t TQ27_CALL Tq27ApiDisableBsFspSigQualMode(int32_t card);
int32_t TQ27_CALL Tq27ApiGetBsFspCount(int32_t card, int16_t* count);
}
