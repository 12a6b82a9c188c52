#pragma once
// The WinDriver transfer request: moves data to or from one register range of
// a card. Shared by the card access library (user mode) and the kernel
// plug-ins, which send it from kernel mode; plain C types only.
#include <stddef.h>
#include <stdint.h>

constexpr uint32_t kRequestTransfer = 0x95383633;

// The unit is the width of each access; the count is in bytes.
enum TransferCommand : uint32_t {
  kTransferNone = 0,
  kReadPortByteValue = 10,   // the byte travels in dataAddress itself
  kWritePortByteValue = 13,
  kReadIoBytes = 20,
  kReadIoWords = 21,
  kReadIoDwords = 22,
  kWriteIoBytes = 23,
  kWriteIoWords = 24,
  kWriteIoDwords = 25,
  kReadMemBytes = 40,
  kReadMemWords = 41,
  kReadMemDwords = 42,
  kWriteMemBytes = 43,
  kWriteMemWords = 44,
  kWriteMemDwords = 45,
};

struct TransferRequest {
  uint64_t address;  // port or transfer address plus the register offset
  uint32_t command;  // TransferCommand
  uint32_t byteCount;
  uint32_t autoIncrement;  // always 1
  uint32_t options;        // always 0
  uint64_t dataAddress;    // buffer address (a 32-bit caller fills the low half)
};
static_assert(sizeof(TransferRequest) == 32, "TransferRequest layout");
static_assert(offsetof(TransferRequest, command) == 8, "TransferRequest layout");
static_assert(offsetof(TransferRequest, byteCount) == 12, "TransferRequest layout");
static_assert(offsetof(TransferRequest, autoIncrement) == 16, "TransferRequest layout");
static_assert(offsetof(TransferRequest, options) == 20, "TransferRequest layout");
static_assert(offsetof(TransferRequest, dataAddress) == 24, "TransferRequest layout");
