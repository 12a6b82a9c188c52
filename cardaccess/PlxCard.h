#pragma once
// PLX 9080/9056-bridged PCI cards: the library's last error, the card record
// of the count, the open-card handle, and every operation that finds, checks,
// opens, closes and reaches a card.
#include <cstdint>

#include "AnsiString.h"
#include "WinDriver.h"

// ---- Last error ------------------------------------------------------------

enum PlxLibError : int {
  kPlxErrorNone = 0,
  kPlxErrorNoDevice = 1,
  kPlxErrorDriverVersion = 2,
  kPlxErrorNoCards = 3,
  kPlxErrorCardRange = 4,
  kPlxErrorLockFailed = 5,
  kPlxErrorInterrupt = 6,
  kPlxErrorAddressSpace = 7,
  kPlxErrorSubvendor = 8,
  kPlxErrorRegister = 9,
};

// The text shown for a code 0..9; null for any other code.
const char* PlxLibErrorText(int code);

constexpr int kPlxLastErrorTextSize = 1024;
// The last failure message of the library, empty when none.
extern char PlxLastErrorText[kPlxLastErrorTextSize];

// Returns the last-error code and resets it to 0.
int P9080_GetLastErrorCode();

// ---- Records ---------------------------------------------------------------

constexpr int kPlxMaxMemRanges = 8;
constexpr uint32_t kPlxEmptySlot = 0xFFFFFFFF;
constexpr uint32_t kPlxNoInterrupt = 0xFFFF;

// One card found by the count.
struct PlxCardRecord {
  uint32_t bus;
  uint32_t slot;  // kPlxEmptySlot: no card filled this entry
  uint32_t function;
  uint32_t memRangeCount;  // 0 to 8
  uint32_t interrupt;      // kPlxNoInterrupt when the card has none
  uint64_t ioAddress;
  uint32_t ioLength;  // 0 when the card has no I/O range
  uint32_t memLength[kPlxMaxMemRanges];
  uint64_t memTransferAddress[kPlxMaxMemRanges];
  uint64_t memUserDirectAddress[kPlxMaxMemRanges];
  uint64_t memPhysicalAddress[kPlxMaxMemRanges];
};

// Spaces 0..5: base address registers at configuration 0x10..0x24;
// space 6: the expansion ROM register at 0x30.
constexpr int kPlxAddressSpaces = 7;
constexpr int kPlxLocalSpace = 1;  // the bridge's local registers
constexpr int kPlxCardSpace = 3;   // the card's own registers

struct PlxAddressSpace {
  bool active;
  int itemIndex;  // the ResourceItem of the registration that it stands for
  bool isMemory;
};

// One open card. Callers hold a pointer and never look inside (the bus
// sniffer fills a scratch one for its checks).
struct PlxCardHandle {
  HANDLE device;  // this card's own WinDriver device handle
  bool withInterrupt;
  PciLocation location;
  CardRegisterRequest registration;
  PlxAddressSpace spaces[kPlxAddressSpaces];
  uint32_t interruptHandle;  // 0 when none
};

// ---- Checks (also in the bus sniffer) --------------------------------------

// A device handle, or null (code 1) when the device cannot be opened.
HANDLE P9080_OpenWinDriver();
void P9080_FillCardRecord(const PlxCardHandle* handle, PlxCardRecord* record);
bool P9080_FindAddressSpaces(PlxCardHandle* handle, int* error);
bool P9080_CardIsUsable(PlxCardHandle* handle);

// ---- Count, open, close, log (card libraries only) -------------------------

int P9080_CountCards(uint32_t vendorId, uint32_t deviceId, uint32_t subsystemDword, int maxCards,
                     PlxCardRecord cards[]);
bool P9080_Open(PlxCardHandle** out, bool withInterrupt, const PlxCardRecord* card);
void P9080_Close(PlxCardHandle** handle);
void LogPciCardInfo(int count, const PlxCardRecord cards[]);
int CountInstalledCards(AnsiString cardName, bool requireInterrupt, uint32_t vendorId,
                        uint32_t deviceId, uint32_t subsystemDword, bool* interruptProblem,
                        uint8_t flags[], int maxCards, PlxCardRecord cards[]);

// ---- Registers and configuration -------------------------------------------

// Access widths of P9080_Transfer.
enum PlxTransferWidth : int {
  kWidthBytes = 0,
  kWidthWords = 1,
  kWidthDwords = 2,
};

uint32_t P9080_ReadConfig(const PlxCardHandle* handle, uint32_t offset);
bool P9080_IsAddrSpaceActive(const PlxCardHandle* handle, int space);
uint32_t P9080_Transfer(const PlxCardHandle* handle, int space, uint32_t offset, bool isRead,
                        void* data, uint32_t byteCount, int width);
uint8_t P9080_ReadByte(const PlxCardHandle* handle, int space, uint32_t offset);
void P9080_WriteByte(const PlxCardHandle* handle, int space, uint32_t offset, uint8_t value);
