// Opening the device, the card record, the address-space search and the
// usability check: what both the card libraries and the bus sniffer need.
#include <cstring>

#include "PlxCard.h"
#include "PlxLastError.h"

namespace {

// The driver says how many items it filled; never walk past the array.
int ItemCount(const CardDescription& card) {
  return card.itemCount > static_cast<uint32_t>(kMaxResourceItems)
             ? kMaxResourceItems
             : static_cast<int>(card.itemCount);
}

// Configuration offsets of the base address registers 0..5 and the ROM.
const uint32_t kSpaceRegister[kPlxAddressSpaces] = {0x10, 0x14, 0x18, 0x1C, 0x20, 0x24, 0x30};

}  // namespace

HANDLE P9080_OpenWinDriver() {
  // Both parts of the last error are cleared first, so a successful open leaves code 0 and an
  // empty text.
  SetPlxLastErrorCode(kPlxErrorNone);
  SetPlxLastErrorText("");
  HANDLE device = OpenWinDriverDevice();
  if (device == INVALID_HANDLE_VALUE) {
    SetPlxLastErrorCode(kPlxErrorNoDevice);
    SetPlxLastErrorText("CountCards() Failed opening WinDriver device\n");
    // Callers test for null rather than INVALID_HANDLE_VALUE, so a failed open is turned into null
    // here.
    return nullptr;
  }
  return device;
}

void P9080_FillCardRecord(const PlxCardHandle* handle, PlxCardRecord* record) {
  record->bus = handle->location.bus;
  record->slot = handle->location.slot;
  record->function = handle->location.function;
  // This starts at the no-interrupt marker. Any interrupt item the walk reaches overwrites it, and
  // the last such item wins.
  record->interrupt = kPlxNoInterrupt;
  uint32_t memCount = 0;
  const CardDescription& card = handle->registration.card;
  // The walk stops once eight memory ranges are copied, so items after the eighth memory item are
  // never looked at. ioAddress and ioLength are written only when an I/O item is reached, so the
  // record must already be cleared; P9080_CountCards zeroes it.
  for (int i = 0; i < ItemCount(card) && memCount < static_cast<uint32_t>(kPlxMaxMemRanges); ++i) {
    const ResourceItem& item = card.items[i];
    switch (item.type) {
      case kItemMemory:
        record->memLength[memCount] = item.memory.length;
        record->memTransferAddress[memCount] = item.memory.transferAddress;
        record->memUserDirectAddress[memCount] = item.memory.userDirectAddress;
        record->memPhysicalAddress[memCount] = item.memory.physicalAddress;
        ++memCount;
        break;
      case kItemInterrupt:
        record->interrupt = item.interrupt.irq;
        break;
      case kItemIo:
        record->ioAddress = item.io.portAddress;
        record->ioLength = item.io.length;
        break;
      default:
        break;
    }
  }
  record->memRangeCount = memCount;
}

bool P9080_FindAddressSpaces(PlxCardHandle* handle, int* error) {
  *error = kPlxErrorNone;
  // Every space starts inactive and the interrupt handle starts at 0, so nothing from an earlier
  // search on the same handle survives.
  for (PlxAddressSpace& space : handle->spaces) space = PlxAddressSpace{false, 0, false};
  handle->interruptHandle = 0;
  bool sawMemory = false;
  const CardDescription& card = handle->registration.card;
  for (int i = 0; i < ItemCount(card); ++i) {
    const ResourceItem& item = card.items[i];
    if (item.type == kItemInterrupt) {
      // A second interrupt item fails the whole search with code 6, even if the address spaces
      // would have matched.
      if (handle->interruptHandle != 0) {
        *error = kPlxErrorInterrupt;
        return false;
      }
      handle->interruptHandle = item.interrupt.interruptHandle;
      continue;
    }
    if (item.type != kItemMemory && item.type != kItemIo) continue;
    bool isMemory = item.type == kItemMemory;
    sawMemory = sawMemory || isMemory;
    uint64_t match = isMemory ? item.memory.physicalAddress : item.io.portAddress;
    for (int s = 0; s < kPlxAddressSpaces; ++s) {
      if (handle->spaces[s].active) continue;
      uint32_t bar = P9080_ReadConfig(handle, kSpaceRegister[s]);
      bool barIsIo = (bar & 1u) != 0;
      // Bit 0 of a base address register marks an I/O space. A memory item is compared only with
      // memory registers, and an I/O item only with I/O registers.
      if (barIsIo == isMemory) continue;
      // Memory bases drop their low four flag bits and I/O bases their low two. A register reading
      // 0xFEBF0008 has base 0xFEBF0000, and one reading 0x0000E001 has base 0x0000E000.
      uint32_t base = barIsIo ? (bar & ~0x3u) : (bar & ~0xFu);
      // The first unclaimed space with the same base takes the item, so no space stands for two
      // items. An item that matches no register is skipped without an error.
      if (static_cast<uint64_t>(base) == match) {
        handle->spaces[s] = PlxAddressSpace{true, i, isMemory};
        break;
      }
    }
  }
  // Only a card that has memory items must end with an active space. Any active space counts,
  // memory or I/O, and a card with only I/O items passes even if none matched.
  if (sawMemory) {
    bool anyActive = false;
    for (const PlxAddressSpace& space : handle->spaces) anyActive = anyActive || space.active;
    if (!anyActive) {
      *error = kPlxErrorAddressSpace;
      return false;
    }
  }
  return true;
}

bool P9080_CardIsUsable(PlxCardHandle* handle) {
  SetPlxLastErrorCode(kPlxErrorNone);
  handle->registration.checkLockOnly = 0;
  // This is a full registration, not a lock check. Status 0 with a cardHandle of 0 means the card
  // could not be locked.
  uint32_t status = CallWinDriver(kRequestCardRegister, handle->device, &handle->registration,
                                  sizeof(handle->registration));
  if (status != 0) {
    SetPlxLastErrorCode(kPlxErrorRegister);
    SetPlxLastErrorText("P9080_CardIsUsable->Failed Card Register.\n");
    return false;
  }
  if (handle->registration.cardHandle == 0) {
    SetPlxLastErrorCode(kPlxErrorLockFailed);
    SetPlxLastErrorText("P9080_CardIsUsable->Failed locking device.\n");
    return false;
  }
  int error = kPlxErrorNone;
  // The address search runs while the card is registered, and it reads the base registers through
  // this same handle.
  bool usable = P9080_FindAddressSpaces(handle, &error);
  if (!usable) {
    SetPlxLastErrorCode(error);
    SetPlxLastErrorText(
        error == kPlxErrorInterrupt
            ? "P9080_CardIsUsable->Card does not have all items (Interrupt) expected for the card\n"
            : "P9080_CardIsUsable->Card does not have all items (Addr Space) expected for the card\n");
  }
  // The card is released whether or not the search succeeded. The handle keeps the spaces and the
  // interrupt handle found during the search.
  CallWinDriver(kRequestCardRelease, handle->device, &handle->registration,
                sizeof(handle->registration));
  return usable;
}
