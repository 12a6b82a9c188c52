// The status block of a TQ kernel plug-in and the data of its call messages:
// the contract with any user program that opens a plug-in. Little-endian.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "WinDriverTransfer.h"

// Cards are numbered 0 to 7, as KpConfigureRequest's CardNum states, and each card has a mother
// record and a daughter record.
constexpr int KpMaxCards = 8;
// With 8 cards this gives 16 records; card 3, for example, uses record 6 for its mother board and
// record 7 for its daughter board.
constexpr int KpRecordCount = 2 * KpMaxCards;  // card c: mother 2c, daughter 2c + 1

// Call messages and their results.
enum KpMessage : uint32_t {
  KpMsgGetStatus = 20,        // data: KpStatusBlock (out)
  KpMsgConfigure = 30,        // data: KpConfigureRequest
  KpMsgClearCounts = 40,      // no data
  KpMsgClearGenerated = 50,   // no data
  KpMsgClearBoard = 60,       // data: KpClearBoardRequest
  KpMsgSetInterruptCard = 70  // data: 64-bit value, low 32 bits the card
};
constexpr uint32_t KpResultDone = 1;
constexpr uint32_t KpResultUnknownMessage = 0x1000;

// One card's settings in 64 bytes. The reserved bytes are explicit padding: Reserved1 moves
// PortNum from offset 17 to 24, and Reserved2 moves DriverHandle from offset 34 to 36.
struct KpCardConfig {
  int32_t BaseAddrIsMemSpace;
  int32_t BaseAddrSpaceIsActive;
  uint64_t BasePortAddr;
  uint8_t PortOffset;
  uint8_t Reserved1[7];
  uint64_t PortNum;
  uint8_t ClearValue;
  uint8_t Irq;
  uint8_t Reserved2[2];
  int32_t DriverHandle;
  int32_t Is6604;
  int32_t IsIsa;
  int32_t MotherAs38;
  int32_t DaughterAs38;
  int32_t MotherAs58;
  int32_t DaughterAs58;
};
// These size and offset checks stop the build if a field is moved, resized or padded differently,
// because a user program reads the same bytes.
static_assert(sizeof(KpCardConfig) == 64, "KpCardConfig is 64 bytes");
static_assert(offsetof(KpCardConfig, BaseAddrIsMemSpace) == 0, "layout");
static_assert(offsetof(KpCardConfig, BaseAddrSpaceIsActive) == 4, "layout");
static_assert(offsetof(KpCardConfig, BasePortAddr) == 8, "layout");
static_assert(offsetof(KpCardConfig, PortOffset) == 16, "layout");
static_assert(offsetof(KpCardConfig, PortNum) == 24, "layout");
static_assert(offsetof(KpCardConfig, ClearValue) == 32, "layout");
static_assert(offsetof(KpCardConfig, Irq) == 33, "layout");
static_assert(offsetof(KpCardConfig, DriverHandle) == 36, "layout");
static_assert(offsetof(KpCardConfig, Is6604) == 40, "layout");
static_assert(offsetof(KpCardConfig, IsIsa) == 44, "layout");
static_assert(offsetof(KpCardConfig, MotherAs38) == 48, "layout");
static_assert(offsetof(KpCardConfig, DaughterAs38) == 52, "layout");
static_assert(offsetof(KpCardConfig, MotherAs58) == 56, "layout");
static_assert(offsetof(KpCardConfig, DaughterAs58) == 60, "layout");

// One record per board: its status fields in the first 24 bytes, then the board's configuration,
// for 24 + 64 = 88 bytes.
struct KpCardRecord {
  int32_t NeedsChecked;
  uint8_t ByteRead;
  uint8_t Reserved[3];
  // A 32-bit unsigned count, so it wraps to 0 after 4294967295.
  uint32_t IntCount;
  int32_t GeneratedInt;
  int32_t CardNum;  // -1: not configured
  int32_t IsDaughter;
  KpCardConfig Config;
};
static_assert(sizeof(KpCardRecord) == 88, "KpCardRecord is 88 bytes");
static_assert(offsetof(KpCardRecord, NeedsChecked) == 0, "layout");
static_assert(offsetof(KpCardRecord, ByteRead) == 4, "layout");
static_assert(offsetof(KpCardRecord, IntCount) == 8, "layout");
static_assert(offsetof(KpCardRecord, GeneratedInt) == 12, "layout");
static_assert(offsetof(KpCardRecord, CardNum) == 16, "layout");
static_assert(offsetof(KpCardRecord, IsDaughter) == 20, "layout");
static_assert(offsetof(KpCardRecord, Config) == 24, "layout");

// The block that the get-status message copies out: an 8-byte header and 16 records of 88 bytes
// each, 8 + 1408 = 1416 bytes.
struct KpStatusBlock {
  int32_t NumCards;
  // Only 16 bits wide, so it wraps from 65535 to 0 long before the records' 32-bit counts do.
  uint16_t TotalInts;
  uint16_t Version;
  KpCardRecord Records[KpRecordCount];
};
static_assert(sizeof(KpStatusBlock) == 1416, "KpStatusBlock is 1416 bytes");
static_assert(offsetof(KpStatusBlock, NumCards) == 0, "layout");
static_assert(offsetof(KpStatusBlock, TotalInts) == 4, "layout");
static_assert(offsetof(KpStatusBlock, Version) == 6, "layout");
static_assert(offsetof(KpStatusBlock, Records) == 8, "layout");

// The configure message's 72 bytes: the card number and board selector in the first 8, then a
// whole KpCardConfig.
struct KpConfigureRequest {
  int32_t CardNum;        // 0 to 7
  int32_t BoardSelector;  // 0 mother board, other values daughter board
  KpCardConfig Config;
};
static_assert(sizeof(KpConfigureRequest) == 72, "KpConfigureRequest is 72 bytes");
static_assert(offsetof(KpConfigureRequest, BoardSelector) == 4, "layout");
static_assert(offsetof(KpConfigureRequest, Config) == 8, "layout");

// Names a board by card and board number rather than by record index; by the numbering above, the
// record index is 2 * Card + Board.
struct KpClearBoardRequest {
  int32_t Card;
  int32_t Board;  // 0 mother, 1 daughter
};
static_assert(sizeof(KpClearBoardRequest) == 8, "message 60 data is 8 bytes");

