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

// The exports. "card" is the 0-based card index. Every export but Open and
// Close first runs the guard: 2 before Tq27ApiOpen (or after Tq27ApiClose),
// 3 for a card index outside 0 .. card count - 1, 27 when the card's mutex
// (shared by every process) is not had within 1000 ms. Then 4 for a card
// without IRIG section (IRIG exports), 5 without bit synchronizer (bitsync
// exports), 12 when the bit synchronizer is not a newer card (ordinals 9 on).
// A null output pointer gives the export's own failure code after those
// checks. Outputs are written only on success unless said otherwise.
extern "C" {
// Ordinal 1. Writes 0 to *reserved, the card count (0..8) to *cardCount and,
// for each card i below the count, bitsyncOpened[i] (1 when its bit
// synchronizer opened) and secondFlag[i] (always 0); entries from the count
// on are left as they were (pass arrays of 8). Lets the other exports work.
// Returns 0.
int32_t TQ27_CALL Tq27ApiOpen(uint8_t* reserved, int32_t* cardCount, int32_t bitsyncOpened[8],
                              int32_t secondFlag[8]);
// Ordinal 2. The guarded exports answer 2 again; the cards stay open.
void TQ27_CALL Tq27ApiClose();
// Ordinal 3. *status := IRIG status 1 OK, 2 busy, 3 flywheel, 4 error,
// 5 internal clock. Failure 7.
int32_t TQ27_CALL Tq27ApiGetIrigStatus(int32_t card, int32_t* status);
// Ordinal 4. *seconds := the card's time as seconds of the year (day counted
// from 1). Failure 8, with *seconds 0.
int32_t TQ27_CALL Tq27ApiGetIrigNowtime(int32_t card, double* seconds);
// Ordinal 5. Reads *setup (20 bytes) and loads the IRIG reader (the internal
// clock is seeded from the PC clock, which takes up to a second). Failure 9,
// its reason in the library's log.
int32_t TQ27_CALL Tq27ApiLoadIrigSetup(int32_t card, IrigSetupRecord* setup);
// Ordinal 6. *status := lock status 0 no clock or signal, 1 search, 2 lock,
// 3 skipped (the bit synchronizer was busy: shown as lock), 4 error,
// 5 does not exist. Failure 10.
int32_t TQ27_CALL Tq27ApiGetBitsyncStatus(int32_t card, int32_t* status);
// Ordinal 7. *maxSource := 12 on a newer card, else 3. Failure 5 (null pointer).
int32_t TQ27_CALL Tq27ApiGetBitsyncMaxInputSource(int32_t card, int32_t* maxSource);
// Ordinal 8. Reads *setup (36 bytes) and sends the whole set-up with the
// card's quick-react mode. Failure 11 (also for a bit rate above 159,999,999),
// logged.
int32_t TQ27_CALL Tq27ApiLoadBitsyncSetup(int32_t card, Tq27BitsyncSetup* setup);
// Ordinal 9. *option20Mbit and *optionBert := 1 or 0 (one byte each). After
// failure 13 they hold the defaults 1 (20 MBit installed) and 0 (no BERT).
int32_t TQ27_CALL Tq27ApiGetBitsyncOptions(int32_t card, uint8_t* option20Mbit, uint8_t* optionBert);
// Ordinal 10. *firmwareVersion and *firmwareRevision := the configuration's
// version and revision. After failure 13 both are 0.
int32_t TQ27_CALL Tq27ApiGetBitsyncFirmware(int32_t card, int32_t* firmwareVersion,
                                            int32_t* firmwareRevision);
// Ordinal 11. *bitRate := the programmed bit rate. Failure 14.
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedBitRate(int32_t card, int32_t* bitRate);
// Ordinal 12. *inputCode := the programmed input code 0..29. Failure 15
// (a byte of no code leaves that byte in *inputCode).
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedInputCode(int32_t card, int32_t* inputCode);
// Ordinal 13. *outputCode := the programmed output code 0..17. Failure 16.
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedOutputCode(int32_t card, int32_t* outputCode);
// Ordinal 14. *loopBandwidth := the programmed loop bandwidth index 0..7. Failure 17.
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedLoopBw(int32_t card, uint8_t* loopBandwidth);
// Ordinal 15. *s1 .. *s4 := operational status flags 0..3, one byte of 0 or
// 1 each. Failure 18.
int32_t TQ27_CALL Tq27ApiGetBitSyncOperationalStatus(int32_t card, char* s1, char* s2, char* s3,
                                                     char* s4);
// Ordinal 16. *b1 .. *b5 := the five built-in-test bytes. Failure 19.
int32_t TQ27_CALL Tq27ApiGetBIT(int32_t card, char* b1, char* b2, char* b3, char* b4, char* b5);
// Ordinal 17. *bitCount := the link-analysis bit count (30 bits). Failure 20.
int32_t TQ27_CALL Tq27ApiGetLinkAnalysisBitCount(int32_t card, int32_t* bitCount);
// Ordinal 18. *errorCount := the link-analysis error count. Failure 21.
int32_t TQ27_CALL Tq27ApiGetLinkAnalysisErrorCount(int32_t card, int32_t* errorCount);
// Ordinal 19. *s1 .. *s3 := link-analysis status flags, 0 or 1. Failure 25.
int32_t TQ27_CALL Tq27ApiGetLinkAnalysisOperationalStatus(int32_t card, char* s1, char* s2,
                                                          char* s3);
// Ordinals 20 to 22. text (a buffer of at least 8 bytes; the operator program
// passes 18) := the value as the card sends it, at most 7 characters and a
// terminating zero; empty when the reading is switched off. Failures 22
// (offset frequency), 23 (signal voltage), 24 (Es/No), text untouched.
int32_t TQ27_CALL Tq27ApiGetGetOffsetFrequency(int32_t card, char* text);
int32_t TQ27_CALL Tq27ApiGetSignalVoltage(int32_t card, char* text);
int32_t TQ27_CALL Tq27ApiGetEstimatedEsNo(int32_t card, char* text);
// Ordinal 23. Keeps the low byte of mode as the card's quick-react mode
// (sent with every later set-up) and sends it. Failure 26.
int32_t TQ27_CALL Tq27ApiSetBitsyncQuickReactMode(int32_t card, int32_t mode);
// Ordinal 24. *fspOption := 1 when the FSP signal-quality mode is available,
// else 0; written 0 first, so it is 0 after any failure. Failure 5.
int32_t TQ27_CALL Tq27ApiGetBsEnableFspOption(int32_t card, uint8_t* fspOption);
// Ordinal 25. Switches the FSP signal-quality mode on with a, b, c and the
// pattern's high and low words d and e; refused unless 1 <= b <= 64,
// 0 <= c <= 14 and b <= a <= 65535. Failure 5.
int32_t TQ27_CALL Tq27ApiEnableBsFspSigQualMode(int32_t card, int32_t a, int32_t b, int32_t c,
                                                int32_t d, int32_t e);
// Ordinal 26. Switches it off. Failure 5.
int32_t TQ27_CALL Tq27ApiDisableBsFspSigQualMode(int32_t card);
// Ordinal 27. *count := the last FSP count. Failure 5 (no count is held).
int32_t TQ27_CALL Tq27ApiGetBsFspCount(int32_t card, int16_t* count);
}

