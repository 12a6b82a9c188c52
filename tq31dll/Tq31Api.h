#pragma once
// TQ31DLL.dll: the flat interface of the TQ31 card library and every record
// that crosses it. The caller allocates each record; the library fills or
// reads it during the call and keeps no reference.
#include <cstddef>
#include <cstdint>

#include "IrigSetupRecord.h"

#define TQ31_API __stdcall

// Set-up of one bit synchronizer channel (also the keys of the set-up file).
struct Tq31ChannelSetup {
  int32_t BitDm;
  int32_t InputImpedence;
  int32_t InputSelect;
  int32_t Bitrate;
  int32_t PcmInputCode;
  int32_t PcmOutputCode;
  int32_t PcmTapeOutput;
  int32_t LoopBw;
  uint8_t DisableOutputOnPllUnlock;
  uint8_t DisableOutputAnEsno5;
  uint8_t DisableOnTapeOutOn;
  uint8_t EnhancedAcqMode;
  int32_t RrcFilterBeta;
  int32_t BertPatternSelect;
  uint8_t BertForceError;
  uint8_t BertInvert;
  uint8_t BertEnable;
  int32_t BertUserPatLengthMinus1;
  uint8_t CombinerEnabled;
  uint8_t RrcFilterBeta_0;  // the four bytes of the BERT user pattern
  uint8_t RrcFilterBeta_1;
  uint8_t RrcFilterBeta_2;
  uint8_t RrcFilterBeta_3;
  int32_t PcmOutClockPhase;
  int32_t TapeOutClockPhase;
  int32_t ModInputSelectM1;
  uint8_t DiffSelectedM1;
  uint8_t IntPrnSrcM1;
  uint8_t PcmOutM1;
  uint8_t Tq38PcmSimLoopback;  // kept by the program, never sent
};

// The set-up the daughter card reports back: the channel set-up's fields from
// BitDm to TapeOutClockPhase at the same offsets.
struct Tq31CurrentSetupStatus {
  int32_t BitDm;
  int32_t InputImpedence;
  int32_t InputSelect;
  int32_t Bitrate;
  int32_t PcmInputCode;
  int32_t PcmOutputCode;
  int32_t PcmTapeOutput;
  int32_t LoopBw;
  uint8_t DisableOutputOnPllUnlock;
  uint8_t DisableOutputAnEsno5;
  uint8_t DisableOnTapeOutOn;
  uint8_t EnhancedAcqMode;
  int32_t RrcFilterBeta;
  int32_t BertPatternSelect;
  uint8_t BertForceError;
  uint8_t BertInvert;
  uint8_t BertEnable;
  int32_t BertUserPatLengthMinus1;
  uint8_t CombinerEnabled;
  uint8_t RrcFilterBeta_0;
  uint8_t RrcFilterBeta_1;
  uint8_t RrcFilterBeta_2;
  uint8_t RrcFilterBeta_3;
  int32_t PcmOutClockPhase;
  int32_t TapeOutClockPhase;
};

struct Tq31GpioSetup {
  int32_t Selects[8];  // Selects[2k] and Selects[2k+1] share wire byte k
  uint8_t Byte4Flags[3];
  int32_t GpioValues[3];
  uint8_t Byte8Flags[4];
  uint8_t RelayBits[8];  // RelayBits[k] = bit k of the relay byte
};

struct Tq31LaFspEsnoItem {
  uint8_t Flags[8];
  double Value;
};

struct Tq31LaFspEsnoStatus {
  Tq31LaFspEsnoItem Items[3];
};

struct Tq31VoltsStatus {
  int32_t Readings[9];
  uint8_t AnyReadingZero;
};

struct Tq31RxBertStatus {
  uint8_t Flags[8];
  uint8_t ExtraFlag;
  double ErrorCount;
  double BitCount;
  uint32_t Counters[3];
};

struct Tq31ExtendedStatus {
  uint8_t Flags[8];
  double EsNo;
  int32_t Levels[9];
  double Vpp;
};

// Tq31ApiError: the result of Tq31ApiOpen and of the three IRIG exports.
enum Tq31ApiError : int {
  TQ31_OK = 0,
  TQ31_NOT_OPENED = 1,
  TQ31_BAD_CARD = 2,
  TQ31_NO_IRIG = 3,
  TQ31_IRIG_STATUS_FAILED = 4,
  TQ31_IRIG_TIME_FAILED = 5,
  TQ31_IRIG_SETUP_FAILED = 6,
  TQ31_CARD_LOCKED = 7,
};

// The exports. "card" is the 0-based card index (0 to the card count - 1),
// "channel" the bit synchronizer channel, 0 or 1. The cards are found and
// opened when the library is loaded; the card count and the channel flags do
// not change until it is unloaded.
#ifdef __cplusplus
extern "C" {
#endif
// Ordinal 1. Writes 0 to *reserved, the card count (0..8) to *cardCount and,
// for each card i below the count, 1 or 0 to channel0Present[i] and
// channel1Present[i] (entries from the count on are left as they were: pass
// arrays of 8). None of the four pointers may be null. Lets the IRIG exports
// work. Returns TQ31_OK always.
int TQ31_API Tq31ApiOpen(uint8_t* reserved, int* cardCount, int channel0Present[8], int channel1Present[8]);
// Ordinal 2. The IRIG exports answer TQ31_NOT_OPENED again; the cards stay open.
void TQ31_API Tq31ApiClose();
// Ordinal 3. Reads the card's IRIG status into *status: 1 OK, 2 busy,
// 3 flywheel, 4 error, 5 internal clock. Returns TQ31_OK, TQ31_NOT_OPENED,
// TQ31_BAD_CARD, TQ31_NO_IRIG, TQ31_IRIG_STATUS_FAILED or TQ31_CARD_LOCKED
// (the card's mutex not had in 500 ms); *status is written only on TQ31_OK.
int TQ31_API Tq31ApiGetIrigStatus(int card, int* status);
// Ordinal 4. Reads the card's IRIG time as seconds of the year (the card's
// day counted from 1) into *seconds. Returns as Tq31ApiGetIrigStatus with
// TQ31_IRIG_TIME_FAILED; after that failure *seconds is 0.
int TQ31_API Tq31ApiGetIrigNowtime(int card, double* seconds);
// Ordinal 5. Reads *setup (20 bytes) and loads the IRIG reader: the
// external time code, or the internal clock seeded from the PC clock (which
// takes up to a second). Returns as Tq31ApiGetIrigStatus with
// TQ31_IRIG_SETUP_FAILED (its reason is in the library's log).
int TQ31_API Tq31ApiLoadIrigSetup(int card, IrigSetupRecord* setup);
// Ordinals 6 to 13: one exchange with the card's daughter card each, under
// the card's mutex. True on success; false for a card index out of range
// (logged "Not enough cards for this call"), a channel other than 0 or 1 or
// one the card does not have, a null record, the card's mutex not had in
// 2000 ms, a frame that could not be sent, or (reads only) a reply that did
// not come whole. A read that fails leaves *out untouched.
// Ordinal 6. Fills *out (48 bytes): the three items of the LA/FSP/Es-No block,
// whatever the channel.
bool TQ31_API ReadTq31LaFspEsnoStatus(int card, int channel, Tq31LaFspEsnoStatus* out);
// Ordinal 7. Fills *out (40 bytes): the nine voltage readings, whatever the channel.
bool TQ31_API ReadTq31VoltsStatus(int card, int channel, Tq31VoltsStatus* out);
// Ordinal 8. Fills *out (68 bytes) with the set-up the channel reports.
bool TQ31_API ReadTq31CurrentSetupStatus(int card, int channel, Tq31CurrentSetupStatus* out);
// Ordinal 9. Fills *out (48 bytes) with the channel's receive BERT status.
bool TQ31_API ReadTq31RxBertStatus(int card, int channel, Tq31RxBertStatus* out);
// Ordinal 10. Fills *out (64 bytes) with the channel's extended status.
bool TQ31_API ReadTq31ExtendedStatus(int card, int channel, Tq31ExtendedStatus* out);
// Ordinal 11. Fills *out (60 bytes) with the card's GPIO block.
bool TQ31_API ReadTq31GpioStatus(int card, Tq31GpioSetup* out);
// Ordinal 12. Reads *setup (60 bytes) and sends the GPIO block. True when the
// whole frame was sent.
bool TQ31_API SetTq31GpioSetup(int card, const Tq31GpioSetup* setup);
// Ordinal 13. Reads *setup (76 bytes; Tq38PcmSimLoopback is not sent) and
// sends it as the channel's set-up. True when the whole frame was sent.
bool TQ31_API SetTq31Setup(int card, int channel, const Tq31ChannelSetup* setup);
#ifdef __cplusplus
}
#endif

// The export types, for callers that bind the library by name.
typedef int(TQ31_API* Tq31ApiOpenFn)(uint8_t* reserved, int* cardCount, int* channel0Present, int* channel1Present);
typedef void(TQ31_API* Tq31ApiCloseFn)();
typedef int(TQ31_API* Tq31ApiGetIrigStatusFn)(int card, int* status);
typedef int(TQ31_API* Tq31ApiGetIrigNowtimeFn)(int card, double* seconds);
typedef int(TQ31_API* Tq31ApiLoadIrigSetupFn)(int card, IrigSetupRecord* setup);
typedef bool(TQ31_API* ReadTq31LaFspEsnoStatusFn)(int card, int channel, Tq31LaFspEsnoStatus* out);
typedef bool(TQ31_API* ReadTq31VoltsStatusFn)(int card, int channel, Tq31VoltsStatus* out);
typedef bool(TQ31_API* ReadTq31CurrentSetupStatusFn)(int card, int channel, Tq31CurrentSetupStatus* out);
typedef bool(TQ31_API* ReadTq31RxBertStatusFn)(int card, int channel, Tq31RxBertStatus* out);
typedef bool(TQ31_API* ReadTq31ExtendedStatusFn)(int card, int channel, Tq31ExtendedStatus* out);
typedef bool(TQ31_API* ReadTq31GpioStatusFn)(int card, Tq31GpioSetup* out);
typedef bool(TQ31_API* SetTq31GpioSetupFn)(int card, const Tq31GpioSetup* setup);
typedef bool(TQ31_API* SetTq31SetupFn)(int card, int channel, const Tq31ChannelSetup* setup);

// The layouts are fixed: the operator program is built separately.
static_assert(sizeof(bool) == 1, "bool results are one byte");
static_assert(sizeof(Tq31ChannelSetup) == 76, "Tq31ChannelSetup size");
static_assert(offsetof(Tq31ChannelSetup, BitDm) == 0, "");
static_assert(offsetof(Tq31ChannelSetup, InputImpedence) == 4, "");
static_assert(offsetof(Tq31ChannelSetup, InputSelect) == 8, "");
static_assert(offsetof(Tq31ChannelSetup, Bitrate) == 12, "");
static_assert(offsetof(Tq31ChannelSetup, PcmInputCode) == 16, "");
static_assert(offsetof(Tq31ChannelSetup, PcmOutputCode) == 20, "");
static_assert(offsetof(Tq31ChannelSetup, PcmTapeOutput) == 24, "");
static_assert(offsetof(Tq31ChannelSetup, LoopBw) == 28, "");
static_assert(offsetof(Tq31ChannelSetup, DisableOutputOnPllUnlock) == 32, "");
static_assert(offsetof(Tq31ChannelSetup, DisableOutputAnEsno5) == 33, "");
static_assert(offsetof(Tq31ChannelSetup, DisableOnTapeOutOn) == 34, "");
static_assert(offsetof(Tq31ChannelSetup, EnhancedAcqMode) == 35, "");
static_assert(offsetof(Tq31ChannelSetup, RrcFilterBeta) == 36, "");
static_assert(offsetof(Tq31ChannelSetup, BertPatternSelect) == 40, "");
static_assert(offsetof(Tq31ChannelSetup, BertForceError) == 44, "");
static_assert(offsetof(Tq31ChannelSetup, BertInvert) == 45, "");
static_assert(offsetof(Tq31ChannelSetup, BertEnable) == 46, "");
static_assert(offsetof(Tq31ChannelSetup, BertUserPatLengthMinus1) == 48, "");
static_assert(offsetof(Tq31ChannelSetup, CombinerEnabled) == 52, "");
static_assert(offsetof(Tq31ChannelSetup, RrcFilterBeta_0) == 53, "");
static_assert(offsetof(Tq31ChannelSetup, RrcFilterBeta_1) == 54, "");
static_assert(offsetof(Tq31ChannelSetup, RrcFilterBeta_2) == 55, "");
static_assert(offsetof(Tq31ChannelSetup, RrcFilterBeta_3) == 56, "");
static_assert(offsetof(Tq31ChannelSetup, PcmOutClockPhase) == 60, "");
static_assert(offsetof(Tq31ChannelSetup, TapeOutClockPhase) == 64, "");
static_assert(offsetof(Tq31ChannelSetup, ModInputSelectM1) == 68, "");
static_assert(offsetof(Tq31ChannelSetup, DiffSelectedM1) == 72, "");
static_assert(offsetof(Tq31ChannelSetup, IntPrnSrcM1) == 73, "");
static_assert(offsetof(Tq31ChannelSetup, PcmOutM1) == 74, "");
static_assert(offsetof(Tq31ChannelSetup, Tq38PcmSimLoopback) == 75, "");

static_assert(sizeof(Tq31CurrentSetupStatus) == 68, "Tq31CurrentSetupStatus size");
static_assert(offsetof(Tq31CurrentSetupStatus, BitDm) == 0, "");
static_assert(offsetof(Tq31CurrentSetupStatus, InputImpedence) == 4, "");
static_assert(offsetof(Tq31CurrentSetupStatus, InputSelect) == 8, "");
static_assert(offsetof(Tq31CurrentSetupStatus, Bitrate) == 12, "");
static_assert(offsetof(Tq31CurrentSetupStatus, PcmInputCode) == 16, "");
static_assert(offsetof(Tq31CurrentSetupStatus, PcmOutputCode) == 20, "");
static_assert(offsetof(Tq31CurrentSetupStatus, PcmTapeOutput) == 24, "");
static_assert(offsetof(Tq31CurrentSetupStatus, DisableOutputAnEsno5) == 33, "");
static_assert(offsetof(Tq31CurrentSetupStatus, DisableOnTapeOutOn) == 34, "");
static_assert(offsetof(Tq31CurrentSetupStatus, BertInvert) == 45, "");
static_assert(offsetof(Tq31CurrentSetupStatus, RrcFilterBeta_1) == 54, "");
static_assert(offsetof(Tq31CurrentSetupStatus, RrcFilterBeta_2) == 55, "");
static_assert(offsetof(Tq31CurrentSetupStatus, LoopBw) == 28, "");
static_assert(offsetof(Tq31CurrentSetupStatus, DisableOutputOnPllUnlock) == 32, "");
static_assert(offsetof(Tq31CurrentSetupStatus, EnhancedAcqMode) == 35, "");
static_assert(offsetof(Tq31CurrentSetupStatus, RrcFilterBeta) == 36, "");
static_assert(offsetof(Tq31CurrentSetupStatus, BertPatternSelect) == 40, "");
static_assert(offsetof(Tq31CurrentSetupStatus, BertForceError) == 44, "");
static_assert(offsetof(Tq31CurrentSetupStatus, BertEnable) == 46, "");
static_assert(offsetof(Tq31CurrentSetupStatus, BertUserPatLengthMinus1) == 48, "");
static_assert(offsetof(Tq31CurrentSetupStatus, CombinerEnabled) == 52, "");
static_assert(offsetof(Tq31CurrentSetupStatus, RrcFilterBeta_0) == 53, "");
static_assert(offsetof(Tq31CurrentSetupStatus, RrcFilterBeta_3) == 56, "");
static_assert(offsetof(Tq31CurrentSetupStatus, PcmOutClockPhase) == 60, "");
static_assert(offsetof(Tq31CurrentSetupStatus, TapeOutClockPhase) == 64, "");

static_assert(sizeof(Tq31GpioSetup) == 60, "Tq31GpioSetup size");
static_assert(offsetof(Tq31GpioSetup, Selects) == 0, "");
static_assert(offsetof(Tq31GpioSetup, Byte4Flags) == 32, "");
static_assert(offsetof(Tq31GpioSetup, GpioValues) == 36, "");
static_assert(offsetof(Tq31GpioSetup, Byte8Flags) == 48, "");
static_assert(offsetof(Tq31GpioSetup, RelayBits) == 52, "");

static_assert(sizeof(Tq31LaFspEsnoItem) == 16, "Tq31LaFspEsnoStatus item size");
static_assert(offsetof(Tq31LaFspEsnoItem, Flags) == 0, "");
static_assert(offsetof(Tq31LaFspEsnoItem, Value) == 8, "");
static_assert(sizeof(Tq31LaFspEsnoStatus) == 48, "Tq31LaFspEsnoStatus size");
static_assert(offsetof(Tq31LaFspEsnoStatus, Items) == 0, "");

static_assert(sizeof(Tq31VoltsStatus) == 40, "Tq31VoltsStatus size");
static_assert(offsetof(Tq31VoltsStatus, Readings) == 0, "");
static_assert(offsetof(Tq31VoltsStatus, AnyReadingZero) == 36, "");

static_assert(sizeof(Tq31RxBertStatus) == 48, "Tq31RxBertStatus size");
static_assert(offsetof(Tq31RxBertStatus, Flags) == 0, "");
static_assert(offsetof(Tq31RxBertStatus, ExtraFlag) == 8, "");
static_assert(offsetof(Tq31RxBertStatus, ErrorCount) == 16, "");
static_assert(offsetof(Tq31RxBertStatus, BitCount) == 24, "");
static_assert(offsetof(Tq31RxBertStatus, Counters) == 32, "");

static_assert(sizeof(Tq31ExtendedStatus) == 64, "Tq31ExtendedStatus size");
static_assert(offsetof(Tq31ExtendedStatus, Flags) == 0, "");
static_assert(offsetof(Tq31ExtendedStatus, EsNo) == 8, "");
static_assert(offsetof(Tq31ExtendedStatus, Levels) == 16, "");
static_assert(offsetof(Tq31ExtendedStatus, Vpp) == 56, "");
