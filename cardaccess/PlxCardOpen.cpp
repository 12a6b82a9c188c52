// Counting, opening, closing and logging the cards of one kind (the card
// libraries; the bus sniffer has none of this).
#include <cstring>
#include <new>
#include <string>

#include "Conversions.h"
#include "LogFrontEnds.h"
#include "PlxCard.h"
#include "PlxLastError.h"

namespace {

// Configuration offset of the dword that holds the subsystem vendor and subsystem ids. It must
// equal the caller's subsystemDword exactly.
constexpr uint32_t kSubsystemDwordOffset = 0x2C;

// Card information for a location into the handle (location and items).
void ReadCardInfo(PlxCardHandle* handle, const PciLocation& location) {
  PciCardInfoRequest info;
  std::memset(&info, 0, sizeof(info));
  info.location = location;
  CallWinDriver(kRequestCardInfo, handle->device, &info, sizeof(info));
  handle->location = info.location;
  // The whole registration record starts afresh: while counting, the scratch
  // handle would otherwise carry the previous card's handle into this one's.
  std::memset(&handle->registration, 0, sizeof(handle->registration));
  handle->registration.card = info.card;
}

void LogUnusableCard(int position, uint32_t vendorId, uint32_t deviceId) {
  // Reading the code also resets it to 0. The text is left as it was and is logged next to the
  // code.
  int code = P9080_GetLastErrorCode();
  WriteErrorLog("----", position);
  WriteErrorLog(PlxLastErrorText, code);
  WriteErrorLogString("      For Vendor ID : " + IntToHexStdText(static_cast<int>(vendorId), 4, false) +
                          "  Device ID : " + IntToHexStdText(static_cast<int>(deviceId), 4, false),
                      position);
  WriteErrorLog("----", position);
}

// Shared resources and, without interrupts, no interrupt item: set before the
// registration so that the release carries the very items registered.
void PrepareRegistration(PlxCardHandle* handle) {
  CardDescription& card = handle->registration.card;
  int count = card.itemCount > static_cast<uint32_t>(kMaxResourceItems) ? kMaxResourceItems
                                                                         : static_cast<int>(card.itemCount);
  for (int i = 0; i < count; ++i) {
    card.items[i].notSharable = 0;
    // Every item is marked sharable. Interrupt items become kItemIgnored only when withInterrupt
    // is false, so that flag must be set before this call.
    if (!handle->withInterrupt && card.items[i].type == kItemInterrupt) card.items[i].type = kItemIgnored;
  }
  handle->registration.checkLockOnly = 0;
  // Both fields are cleared so that the result of the earlier usability check cannot pass for a
  // new lock.
  handle->registration.cardHandle = 0;
}

AnsiString Fixed(int width, double value) { return FloatToFixedText(width, 0, value); }

AnsiString Hex64(uint64_t value) {
  return AnsiString(FormatHex64(static_cast<long double>(value), 8, true));
}

}  // namespace

int P9080_CountCards(uint32_t vendorId, uint32_t deviceId, uint32_t subsystemDword, int maxCards,
                     PlxCardRecord cards[]) {
  // Every record is zeroed and marked empty first, so P9080_Open rejects any entry past the
  // returned count.
  for (int i = 0; i < maxCards; ++i) {
    std::memset(&cards[i], 0, sizeof(cards[i]));
    cards[i].slot = kPlxEmptySlot;
  }
  PlxCardHandle* scratch = new (std::nothrow) PlxCardHandle();
  // Running out of memory or failing to open the device both give a count of 0. Only the device
  // failure leaves an error code and text.
  if (!scratch) return 0;
  scratch->device = P9080_OpenWinDriver();
  if (!scratch->device) {
    delete scratch;
    return 0;
  }
  PciScanRequest scan;
  std::memset(&scan, 0, sizeof(scan));
  scan.vendorId = vendorId;
  scan.deviceId = deviceId;
  CallWinDriver(kRequestPciScan, scratch->device, &scan, sizeof(scan));
  int found = scan.deviceCount > static_cast<uint32_t>(kMaxScanDevices)
                  ? kMaxScanDevices
                  : static_cast<int>(scan.deviceCount);
  int filled = 0;
  if (found == 0) {
    // Only the text is set here and the code stays 0. CountInstalledCards shows this text when the
    // count is 0.
    SetPlxLastErrorText("P9080_CountCards->no cards found\n");
  }
  for (int position = 0; position < found; ++position) {
    ReadCardInfo(scratch, scan.locations[position]);
    // A card whose subsystem dword differs is not of this kind and is skipped without a log line.
    if (P9080_ReadConfig(scratch, kSubsystemDwordOffset) != subsystemDword) continue;
    if (P9080_CardIsUsable(scratch)) {
      SetPlxLastErrorCode(kPlxErrorNone);
      // Cards fill the records in scan order. With maxCards 2 and three usable cards, the first
      // two fill cards[0] and cards[1], the loop breaks, and 2 is returned.
      if (filled < maxCards) {
        P9080_FillCardRecord(scratch, &cards[filled]);
        ++filled;
        if (filled == maxCards) break;
      }
    } else {
      LogUnusableCard(position, scan.ids[position].vendorId, scan.ids[position].deviceId);
    }
  }
  CloseWinDriverDevice(scratch->device);
  delete scratch;
  return filled;
}

bool P9080_Open(PlxCardHandle** out, bool withInterrupt, const PlxCardRecord* card) {
  *out = nullptr;
  SetPlxLastErrorText("");
  if (card->slot == kPlxEmptySlot) {
    SetPlxLastErrorText("P9080_Open->Invalid physicaladdrmeminfo. Call P9080_CountCards() first!!! \n");
    return false;
  }
  PlxCardHandle* handle = new (std::nothrow) PlxCardHandle();
  if (!handle) return false;
  // Each open card holds its own WinDriver device handle, which P9080_Close closes again.
  handle->device = P9080_OpenWinDriver();
  if (!handle->device) {
    delete handle;
    return false;
  }
  // The record's bus, slot and function locate the card, but its items come fresh from the driver,
  // not from the record.
  ReadCardInfo(handle, PciLocation{card->bus, card->slot, card->function});
  // The check registers the card with its items unchanged, searches the address spaces, and
  // releases the card. The spaces it found stay in the handle.
  if (!P9080_CardIsUsable(handle)) {
    // This call only resets the code to 0; the failure text stays in PlxLastErrorText.
    P9080_GetLastErrorCode();
    CloseWinDriverDevice(handle->device);
    delete handle;
    return false;
  }
  handle->withInterrupt = withInterrupt;
  // From here on, the registration holds the prepared items until P9080_Close releases them.
  PrepareRegistration(handle);
  uint32_t status = CallWinDriver(kRequestCardRegister, handle->device, &handle->registration,
                                  sizeof(handle->registration));
  // A failed registration leaves no mapping behind: refuse the open rather
  // than hand out a handle whose memory spaces point nowhere.
  if (status != 0 || handle->registration.cardHandle == 0) {
    // This path sets only the text. The code keeps what the successful check left, which is 0.
    SetPlxLastErrorText(status != 0 ? "P9080_Open->Failed Card Register.\n"
                                    : "P9080_Open->Failed locking device.\n");
    CloseWinDriverDevice(handle->device);
    delete handle;
    return false;
  }
  *out = handle;
  return true;
}

void P9080_Close(PlxCardHandle** handle) {
  // A null pointer or an already-closed handle is ignored, so closing twice does nothing.
  if (!handle || !*handle) return;
  PlxCardHandle* card = *handle;
  if (card->registration.cardHandle != 0) {
    CallWinDriver(kRequestCardRelease, card->device, &card->registration, sizeof(card->registration));
  }
  CloseWinDriverDevice(card->device);
  delete card;
  *handle = nullptr;
}

void LogPciCardInfo(int count, const PlxCardRecord cards[]) {
  if (count < 1) {
    LogInfoText("NO CARDS TO LOG INFO ON", 0, false);
    return;
  }
  const char* crlf = "\r\n";
  for (int i = 0; i < count; ++i) {
    const PlxCardRecord& card = cards[i];
    AnsiString text = "PCI Card Info for Card Index " + Fixed(3, i) + crlf;
    text += "Bus      " + Fixed(5, card.bus) + crlf;
    text += "Slot     " + Fixed(5, card.slot) + crlf;
    text += "Function " + Fixed(5, card.function) + crlf;
    text += AnsiString("  Physical Info for card ->") + crlf;
    text += "   NumMemAddresses " + Fixed(8, card.memRangeCount) + crlf;
    // memRangeCount is clamped to the eight array entries before it is used as an index.
    uint32_t ranges = card.memRangeCount > static_cast<uint32_t>(kPlxMaxMemRanges) ? kPlxMaxMemRanges
                                                                                  : card.memRangeCount;
    for (uint32_t j = 0; j < ranges; ++j) {
      AnsiString index = Fixed(2, j) + ")  ";
      text += "      Mem Bytes            MemIndex(" + index + Fixed(8, card.memLength[j]) + crlf;
      text += "      Mem Address          MemIndex(" + index + Hex64(card.memTransferAddress[j]) + crlf;
      text += "      Mem Direct           MemIndex(" + index + Hex64(card.memUserDirectAddress[j]) + crlf;
      text += "      Mem Physical Address MemIndex(" + index + Hex64(card.memPhysicalAddress[j]) + crlf;
    }
    text += "      Interrupt     " + Fixed(8, card.interrupt) + crlf;
    text += "      I/O Address   " + Hex64(card.ioAddress) + crlf;
    text += "      I/O Bytes     " + Fixed(8, card.ioLength) + crlf;
    LogInfo(text, i, false);
  }
}

// interruptProblem is cleared first, so it ends up true only when the interrupt pass below fails
// for some card.
int CountInstalledCards(AnsiString cardName, bool requireInterrupt, uint32_t vendorId,
                        uint32_t deviceId, uint32_t subsystemDword, bool* interruptProblem,
                        uint8_t flags[], int maxCards, PlxCardRecord cards[]) {
  *interruptProblem = false;
  LogInfo("Counting installed cards for cardname " + cardName, 0, false);
  LogInfo("  Vendor ID " + IntToHexText(static_cast<int>(vendorId), 4, false) + "  Device ID " +
              IntToHexText(static_cast<int>(deviceId), 4, false) + "  Sub Vendor ID " +
              IntToHexText(static_cast<int>(subsystemDword), 8, false),
          0, false);
  int count = P9080_CountCards(vendorId, deviceId, subsystemDword, maxCards, cards);
  LogPciCardInfo(count, cards);
  if (count < 1) {
    AnsiString text = "  Found 0 Cards Installed";
    // PlxLastErrorText still holds the count's text here, for example the no-cards message when
    // the scan found nothing.
    if (PlxLastErrorText[0] != '\0') text += AnsiString("  Error Found is ") + PlxLastErrorText;
    LogInfo(text, 0, false);
    return 0;
  }
  // First pass: each counted card is opened without interrupts and closed again, which checks that
  // it can be registered and locked.
  for (int i = 0; i < count; ++i) {
    PlxCardHandle* handle = nullptr;
    if (P9080_Open(&handle, false, &cards[i])) {
      // A card with two or more memory ranges sets its flag to 1. Every other entry of flags keeps
      // whatever value the caller gave it.
      if (cards[i].memRangeCount >= 2) flags[i] = 1;
      P9080_Close(&handle);
    } else {
      // A card that fails to open is still included in the returned count.
      LogErrorWithBox("COULD NOT OPEN CARD " + Fixed(3, i + 1) + " See SW", i, false);
    }
  }
  AnsiString total = "  Total cards of this type found is " + Fixed(2, count);
  // The second pass runs only when interrupts are required. Each card is opened with its interrupt
  // item registered. Any failure sets interruptProblem and shows a box that numbers the card from
  // 1.
  if (requireInterrupt) {
    for (int i = 0; i < count; ++i) {
      PlxCardHandle* handle = nullptr;
      if (P9080_Open(&handle, true, &cards[i])) {
        P9080_Close(&handle);
      } else {
        LogErrorWithBox("  Cannot find an interrupt for card " + Fixed(2, i + 1) +
                            " You Need to fix this problem (see device manager) and reboot",
                        i + 1, true);
        *interruptProblem = true;
      }
    }
    if (*interruptProblem) total += "  BUT you need to fix the interrupt problem first";
  }
  LogInfo(total, 0, false);
  // Open failures in either pass do not change the count returned from P9080_CountCards.
  return count;
}
