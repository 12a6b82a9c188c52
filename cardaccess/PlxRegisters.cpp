// Configuration registers, transfers and byte registers of an open card.
#include <cstring>

#include "PlxCard.h"

namespace {

// Bytes read at each configuration offset; 0 sends the read to offset 0.
uint32_t ConfigWidth(uint32_t offset) {
  // Offsets not listed, including ones inside a field such as 1 or 10, return 0.
  switch (offset) {
    case 0: return 4;
    case 2: case 4: case 6: return 2;
    case 8: return 1;
    case 9: return 3;
    case 12: case 13: case 14: case 15: return 1;
    case 16: case 20: case 24: case 28: case 32: case 36: case 40: case 44: return 4;
    case 46: return 2;
    case 48: return 4;
    case 60: case 61: case 62: return 1;
    case 63: return 2;
    default: return 0;
  }
}

// Keeps the low count bytes; for example count 2 turns 0x12345678 into 0x5678, while count 4 or
// any other count passes the value through.
uint32_t MaskToCount(uint32_t value, uint32_t count) {
  switch (count) {
    case 1: return value & 0xFFu;
    case 2: return value & 0xFFFFu;
    case 3: return value & 0xFFFFFFu;
    default: return value;
  }
}

// Null for a missing handle, a space out of range, an inactive space, or an item index outside the
// card description's items.
const ResourceItem* SpaceItem(const PlxCardHandle* handle, int space) {
  if (!handle || space < 0 || space >= kPlxAddressSpaces) return nullptr;
  const PlxAddressSpace& descriptor = handle->spaces[space];
  if (!descriptor.active || descriptor.itemIndex < 0 || descriptor.itemIndex >= kMaxResourceItems) {
    return nullptr;
  }
  return &handle->registration.card.items[descriptor.itemIndex];
}

}  // namespace

uint32_t P9080_ReadConfig(const PlxCardHandle* handle, uint32_t offset) {
  uint32_t width = ConfigWidth(offset);
  // An unlisted offset becomes a 2-byte read at offset 0, so a read of offset 10 returns the
  // 2-byte value at offset 0.
  if (width == 0) {
    offset = 0;
    width = 2;
  }
  // Zeroed so that bytes the driver does not write read back as 0.
  uint32_t result = 0;
  PciConfigRequest request;
  std::memset(&request, 0, sizeof(request));
  // The record has room for a 32-bit buffer address only.
  if (!BufferAddress32(&result, &request.bufferAddress)) return 0;
  request.location = handle->location;
  request.offset = offset;
  request.byteCount = width;
  request.readFlag = 1;
  // The status is not examined; the driver writes its answer into result through bufferAddress.
  CallWinDriver(kRequestConfigAccess, handle->device, &request, sizeof(request));
  // Masks by the byte count as it stands after the call, so a count the driver changed decides how
  // many bytes are kept.
  return MaskToCount(result, request.byteCount);
}

bool P9080_IsAddrSpaceActive(const PlxCardHandle* handle, int space) {
  if (!handle || space < 0 || space >= kPlxAddressSpaces) return false;
  return handle->spaces[space].active;
}

// Returns the driver's status, 0 meaning success, but also 0 when the space has no resource item.
uint32_t P9080_Transfer(const PlxCardHandle* handle, int space, uint32_t offset, bool isRead,
                        void* data, uint32_t byteCount, int width) {
  const ResourceItem* item = SpaceItem(handle, space);
  if (!item) return 0;
  bool isMemory = handle->spaces[space].isMemory;
  TransferRequest request;
  std::memset(&request, 0, sizeof(request));
  // A width outside kWidthBytes to kWidthDwords leaves the command at kTransferNone from the
  // memset.
  if (width >= kWidthBytes && width <= kWidthDwords) {
    uint32_t first = isMemory ? (isRead ? kReadMemBytes : kWriteMemBytes)
                              : (isRead ? kReadIoBytes : kWriteIoBytes);
    request.command = first + static_cast<uint32_t>(width);
  }
  // Memory spaces go through transferAddress and I/O spaces through portAddress; the register
  // offset is added to either.
  uint64_t base = isMemory ? item->memory.transferAddress : item->io.portAddress;
  request.address = base + offset;
  request.byteCount = byteCount;
  request.autoIncrement = 1;
  request.options = 0;
  // The driver reads or writes the caller's buffer through this address, so data must hold
  // byteCount bytes for the call.
  request.dataAddress = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
  return CallWinDriver(kRequestTransfer, handle->device, &request, sizeof(request));
}

uint8_t P9080_ReadByte(const PlxCardHandle* handle, int space, uint32_t offset) {
  const ResourceItem* item = SpaceItem(handle, space);
  if (!item) return 0;
  // Memory spaces are read straight through the user mapping with no driver request; I/O spaces
  // take a one-byte transfer.
  if (handle->spaces[space].isMemory) {
    // No mapping (the card is not registered): nothing to read.
    if (item->memory.userDirectAddress == 0) return 0;
    uintptr_t address = static_cast<uintptr_t>(item->memory.userDirectAddress) + offset;
    // Volatile, so that each access reaches the card and the compiler neither merges nor drops it.
    return *reinterpret_cast<volatile uint8_t*>(address);
  }
  uint8_t value = 0;
  // The transfer status is dropped; value stays 0 when nothing was written into it.
  P9080_Transfer(handle, space, offset, true, &value, 1, kWidthBytes);
  return value;
}

void P9080_WriteByte(const PlxCardHandle* handle, int space, uint32_t offset, uint8_t value) {
  const ResourceItem* item = SpaceItem(handle, space);
  if (!item) return;
  if (handle->spaces[space].isMemory) {
    // Same rule as in ReadByte: with no mapping the write is skipped.
    if (item->memory.userDirectAddress == 0) return;
    uintptr_t address = static_cast<uintptr_t>(item->memory.userDirectAddress) + offset;
    *reinterpret_cast<volatile uint8_t*>(address) = value;
    return;
  }
  P9080_Transfer(handle, space, offset, false, &value, 1, kWidthBytes);
}
