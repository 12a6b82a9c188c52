// The PCI bus scan through a scratch card handle, and the report builders
// for the window and the log.
#include "SnifferUnit.h"

#include <cstring>
#include <memory>
#include <string>

#include "Conversions.h"
#include "LogFrontEnds.h"
#include "PlxEeprom.h"
#include "PlxLastError.h"

const char* const kNoWinDriverHandleText = "Could not get a WinDrvr Handle";

namespace {

constexpr uint32_t kPlxVendor = 0x10B5;
constexpr const char* kCrLf = "\r\n";
constexpr int kSniffScanLimit = kMaxScanDevices;
// The scan request's list and the device table have the same length, so every index left after
// clamping the scan count also fits the table.
static_assert(kSniffScanLimit == kSniffMaxDevices, "the table holds one scan list");

const std::string kDash72(72, '-');
const std::string kDash43(43, '-');
const std::string kDash9(9, '-');

// Closes the scan's device and frees its scratch handle on every path.
struct ScratchCard {
  // The handle is allocated when the scan starts, and the destructor passes its device to
  // CloseWinDriverDevice on each return, including the one after a failed open.
  std::unique_ptr<PlxCardHandle> handle{new PlxCardHandle()};
  ~ScratchCard() { CloseWinDriverDevice(handle->device); }
};

// Only vendor 0x10B5 with device 0x9056 or 0x9080 has its EEPROM read.
bool IsPlxBridge(uint32_t vendor, uint32_t device) {
  return vendor == kPlxVendor && (device == 0x9056 || device == 0x9080);
}

void CopyFailureText(DeviceRecord* record) {
  // At most size minus one characters are copied and the last byte is set to zero, because strncpy
  // leaves no terminator when the source fills the buffer.
  std::strncpy(record->failureText, PlxLastErrorText, sizeof(record->failureText) - 1);
  record->failureText[sizeof(record->failureText) - 1] = '\0';
}

// Sorts the card's resource items in order into memory ranges, I/O ranges and interrupts, and
// ignores any other item type. The item count is first clamped to kMaxResourceItems. Each
// interrupt overwrites the stored IRQ, so only the last one is kept, although every one is
// counted.
void WalkItems(const CardDescription& card, DeviceRecord* record) {
  uint32_t itemCount = card.itemCount > static_cast<uint32_t>(kMaxResourceItems) ? kMaxResourceItems : card.itemCount;
  uint32_t mem = 0, io = 0, interrupts = 0;
  for (uint32_t i = 0; i < itemCount; ++i) {
    const ResourceItem& item = card.items[i];
    if (item.type == kItemMemory) {
      record->memLength[mem] = item.memory.length;
      record->memTransferAddress[mem] = item.memory.transferAddress;
      record->memUserDirectAddress[mem] = item.memory.userDirectAddress;
      record->memPhysicalAddress[mem] = item.memory.physicalAddress;
      record->memBar[mem] = item.memory.barNumber;
      ++mem;
    } else if (item.type == kItemInterrupt) {
      record->interrupt = item.interrupt.irq;
      ++interrupts;
    } else if (item.type == kItemIo) {
      record->ioPortAddress[io] = item.io.portAddress;
      record->ioLength[io] = item.io.length;
      record->ioBar[io] = item.io.barNumber;
      ++io;
    }
    // The walk stops once either list holds kSniffMaxRanges (8) entries, so a ninth range never
    // overruns the arrays; items after that point are not counted at all.
    if (mem == kSniffMaxRanges || io == kSniffMaxRanges) break;
  }
  record->memCount = mem;
  record->ioCount = io;
  record->interruptCount = interrupts;
}

// The usability check has released the card again, and with it whatever it
// mapped: the EEPROM is read only while the card is registered once more.
bool ReadEepromOfRegisteredCard(PlxCardHandle* handle, uint16_t words[]) {
  handle->registration.checkLockOnly = 0;
  // The handle is zeroed so that a failed registration can be told apart: the read goes on only if
  // the driver puts a nonzero handle here.
  handle->registration.cardHandle = 0;
  uint32_t status =
      CallWinDriver(kRequestCardRegister, handle->device, &handle->registration, sizeof(handle->registration));
  if (status != 0 || handle->registration.cardHandle == 0) return false;
  int error = kPlxErrorNone;
  // The error code is not looked at; only whether the local space is active decides if the EEPROM
  // is read.
  P9080_FindAddressSpaces(handle, &error);
  bool readable = P9080_IsAddrSpaceActive(handle, kPlxLocalSpace);
  if (readable) ReadPlxEepromWords(handle, kSniffEepromWords, words);
  // The card is released whether or not it was read, and every space is marked inactive, so the
  // shared scratch handle carries no mapping on to the next device.
  CallWinDriver(kRequestCardRelease, handle->device, &handle->registration, sizeof(handle->registration));
  for (PlxAddressSpace& space : handle->spaces) space = PlxAddressSpace{false, 0, false};
  return readable;
}

void ScanDevice(PlxCardHandle* handle, const PciScanRequest& scan, uint32_t i, DeviceRecord* record) {
  // The record starts zeroed, so fields the scan does not reach, such as the EEPROM words or
  // ranges past the counts, read as zero in the report.
  std::memset(record, 0, sizeof(*record));
  PciCardInfoRequest info;
  std::memset(&info, 0, sizeof(info));
  info.location = scan.locations[i];
  // The call's result is not checked; the returned card resources seed a fresh registration below.
  CallWinDriver(kRequestCardInfo, handle->device, &info, sizeof(info));
  handle->location = info.location;
  std::memset(&handle->registration, 0, sizeof(handle->registration));
  handle->registration.card = info.card;
  // Every per-card field of the scratch handle is reset, because the same handle serves each
  // device in turn.
  for (PlxAddressSpace& space : handle->spaces) space = PlxAddressSpace{false, 0, false};
  handle->interruptHandle = 0;

  bool usable = P9080_CardIsUsable(handle);
  // The failure code is kept even for a usable card, but the text only on failure; the report
  // prints the failure block whenever the code is nonzero.
  record->failureCode = P9080_GetLastErrorCode();
  if (!usable) CopyFailureText(record);

  record->position = i;
  record->vendorId = scan.ids[i].vendorId;
  record->deviceId = scan.ids[i].deviceId;
  record->bus = info.location.bus;
  record->slot = info.location.slot;
  record->function = info.location.function;
  WalkItems(handle->registration.card, record);

  // Reads configuration offsets 0, 4, up to 252. Dword 11 at offset 44 holds 0x12345678 for a
  // subsystem vendor 0x5678 and a subsystem device 0x1234.
  for (int d = 0; d < kSniffConfigDwords; ++d) record->config[d] = ReadConfigDword(handle, d);
  record->subVendorId = record->config[11] & 0xFFFFu;
  record->subDeviceId = record->config[11] >> 16;

  if (IsPlxBridge(record->vendorId, record->deviceId)) {
    // Stays 0 for other devices and when the local space was inactive, and the report then leaves
    // out the EEPROM block.
    record->eepromRead = ReadEepromOfRegisteredCard(handle, record->eeprom) ? 1 : 0;
  }
}

// Decimal without leading blanks or zeros.
std::string Dec(uint64_t value) { return FloatToFixedText(24, 0, static_cast<double>(value)).str(); }
std::string Hex(uint32_t value, int width) { return IntToHexText(static_cast<int>(value), width, false).str(); }
std::string Hex64(uint64_t value) { return FormatHex64(static_cast<long double>(value), 8, true); }

// Puts a space after each value and a line break after every eighth, so 64 values print as 8 lines
// of 8.
std::string HexBlock(const uint32_t* values, int count, int width) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += Hex(values[i], width) + " ";
    if (i % 8 == 7) text += kCrLf;
  }
  return text;
}

// The found count sits between two pairs of 72-dash rules.
std::string ReportHead(uint32_t count) {
  return kCrLf + kDash72 + kCrLf + kDash72 + kCrLf + "PCI Sniff Results.  Found " + Dec(count) +
         " PCI Devices on the Bus" + kCrLf + kDash72 + kCrLf + kDash72;
}

std::string ReportTail() {
  return kCrLf + kDash72 + kCrLf + kDash72 + kCrLf + "                  End of PCI Sniff Report " + kCrLf + kDash72 +
         kCrLf + kDash72;
}

const char* const kNoDevicesText = "No PCI Devices to Log.  Assume something broke";

}  // namespace

// One scratch handle serves every device. The scan list is fetched once into heap memory, and the
// table count is set to the clamped count before the records are filled.
bool GetPciCardInfo(DeviceTable* table) {
  ScratchCard scratch;
  PlxCardHandle* handle = scratch.handle.get();
  handle->device = P9080_OpenWinDriver();
  if (!handle->device) {
    LogWithLocation("SnifferUnit.cpp", 222, "GetPciCardInfo", kNoWinDriverHandleText, 255);
    return false;
  }
  auto scan = std::make_unique<PciScanRequest>();
  // Zeroed so the device count stays 0, and nothing is scanned, if the call writes nothing back.
  std::memset(scan.get(), 0, sizeof(*scan));
  CallWinDriver(kRequestPciScan, handle->device, scan.get(), sizeof(*scan));
  // The list has room for 100; a larger count would read past it.
  uint32_t found = scan->deviceCount > static_cast<uint32_t>(kSniffScanLimit) ? kSniffScanLimit : scan->deviceCount;
  table->count = found;
  for (uint32_t i = 0; i < found; ++i) ScanDevice(handle, *scan, i, &table->devices[i]);
  return true;
}

// Returns 0 when the result's address cannot be given as 32 bits. Otherwise the value is masked to
// the byte count the driver leaves in the request: 2 keeps the low 16 bits, and 4 or any other
// count keeps all 32.
uint32_t ReadConfigDword(const PlxCardHandle* handle, int index) {
  uint32_t result = 0;
  PciConfigRequest request;
  std::memset(&request, 0, sizeof(request));
  if (!BufferAddress32(&result, &request.bufferAddress)) return 0;
  request.location = handle->location;
  request.offset = static_cast<uint32_t>(index) * 4;
  request.byteCount = 4;
  request.readFlag = 1;
  CallWinDriver(kRequestConfigAccess, handle->device, &request, sizeof(request));
  switch (request.byteCount) {
    case 1: return result & 0xFFu;
    case 2: return result & 0xFFFFu;
    case 3: return result & 0xFFFFFFu;
    default: return result;
  }
}

// The index argument is not used; the number shown is position plus 1, so the first device reads
// as #1.
AnsiString ReportDeviceHeader(int, const DeviceRecord& r) {
  const char* gap = "     ";
  return kDash43 + kCrLf + "PCI Device # " + Dec(r.position + 1u) + " Info" + kCrLf + "     Vendor ID : " +
         Hex(r.vendorId, 4) + gap + "Device ID : " + Hex(r.deviceId, 4) + gap + "SubVendor ID : " +
         Hex(r.subVendorId, 4) + gap + "SubDevice ID : " + Hex(r.subDeviceId, 4) + gap + kCrLf +
         "     Location     " + "Bus : " + Hex(r.bus, 4) + gap + "Slot : " + Hex(r.slot, 4) + gap +
         "Function : " + Hex(r.function, 4) + gap + kCrLf;
}

AnsiString ReportDeviceFailure(int, const DeviceRecord& r) {
  // Empty for code 0. Otherwise it gives the library's own text when PlxLibErrorText knows the
  // code, followed by the text copied at scan time.
  if (r.failureCode == 0) return "";
  std::string text = kCrLf + kDash9 + kCrLf + "  This Device Failed:  ";
  if (const char* known = PlxLibErrorText(r.failureCode)) text += std::string(known) + "   " + kCrLf;
  return text + "  " + r.failureText + kCrLf + kDash9 + kCrLf;
}

AnsiString ReportNoResources(int, const DeviceRecord& r) {
  // Appears only when all three counts are zero.
  if (r.memCount != 0 || r.ioCount != 0 || r.interruptCount != 0) return "";
  return kCrLf + kDash9 + kCrLf + "  This Device Has No Resources  " + kCrLf + kDash9 + kCrLf;
}

AnsiString ReportResources(int, const DeviceRecord& r) {
  std::string text = kCrLf + std::string("  Memory, I/O, Interrupt Info") + kCrLf;
  text += "   NumMemAddresses " + Dec(r.memCount) + kCrLf;
  // Bounded by both the count and the array size, so a count above 8 prints at most 8 entries.
  for (uint32_t j = 0; j < r.memCount && j < kSniffMaxRanges; ++j) {
    std::string index = Dec(j) + ")  ";
    text += "      Mem Bytes            MemIndex(" + index + Hex64(r.memLength[j]) + kCrLf;
    text += "      Mem Address          MemIndex(" + index + Hex64(r.memTransferAddress[j]) + kCrLf;
    text += "      Mem Direct           MemIndex(" + index + Hex64(r.memUserDirectAddress[j]) + kCrLf;
    text += "      Mem Physical Address MemIndex(" + index + Hex64(r.memPhysicalAddress[j]) + kCrLf;
    text += "      Mem BAR              MemIndex(" + index + Dec(r.memBar[j]) + kCrLf;
  }
  text += "   NumIOAddresses " + Dec(r.ioCount) + kCrLf;
  for (uint32_t j = 0; j < r.ioCount && j < kSniffMaxRanges; ++j) {
    std::string index = Dec(j) + ")  ";
    text += "      I/O Address   IO Index(" + index + Hex64(r.ioPortAddress[j]) + kCrLf;
    text += "      I/O Bytes     IO Index(" + index + Hex64(r.ioLength[j]) + kCrLf;
    text += "      I/O BAR       IO Index(" + index + Dec(r.ioBar[j]) + kCrLf;
  }
  text += "   NumInterrupts " + Dec(r.interruptCount) + kCrLf;
  // Only the last IRQ found is printed, even when several interrupts were counted.
  if (r.interruptCount > 0) text += "      Interrupt     " + Dec(r.interrupt) + kCrLf;
  return text;
}

AnsiString ReportPciRegisters(int, const DeviceRecord& r) {
  return kCrLf + std::string("  PCI Registers") + kCrLf + HexBlock(r.config, kSniffConfigDwords, 8) + kCrLf;
}

AnsiString ReportPlxEeprom(int, const DeviceRecord& r) {
  if (!r.eepromRead) return "";
  // The 16-bit words are widened for HexBlock and printed 4 digits wide, where configuration
  // dwords use 8.
  uint32_t words[kSniffEepromWords];
  for (int i = 0; i < kSniffEepromWords; ++i) words[i] = r.eeprom[i];
  return kCrLf + std::string("  PLX EEProm Registers") + kCrLf + HexBlock(words, kSniffEepromWords, 4) + kCrLf;
}

// The sections always come in this order; a section that does not apply adds an empty string.
AnsiString DeviceReportText(int index, const DeviceRecord& record) {
  return ReportDeviceHeader(index, record) + ReportDeviceFailure(index, record) + ReportNoResources(index, record) +
         ReportResources(index, record) + ReportPciRegisters(index, record) + ReportPlxEeprom(index, record);
}

void LogDeviceReport(int index, const DeviceRecord& record) {
  // The device's number from 1 is passed as the log's count argument.
  LogInfoLine(DeviceReportText(index, record), static_cast<int>(record.position) + 1, false);
}

void SniffReportText(const DeviceTable* table, AnsiString* out) {
  if (table->count == 0) {
    *out = kNoDevicesText;
    return;
  }
  std::string text = ReportHead(table->count);
  // The loop also stops at the table size, so a count above 100 cannot read past the devices.
  for (uint32_t i = 0; i < table->count && i < static_cast<uint32_t>(kSniffMaxDevices); ++i) {
    text += DeviceReportText(static_cast<int>(i), table->devices[i]).str();
  }
  *out = text + ReportTail();
}

// Builds the same report as SniffReportText, but sends the head, each device and the tail to the
// log as separate entries, with the device count as the count argument.
void LogSniffReport(const DeviceTable* table) {
  if (table->count == 0) {
    LogInfoText(kNoDevicesText, 0, false);
    return;
  }
  int count = static_cast<int>(table->count);
  LogInfo(ReportHead(table->count), count, false);
  for (uint32_t i = 0; i < table->count && i < static_cast<uint32_t>(kSniffMaxDevices); ++i) {
    LogDeviceReport(static_cast<int>(i), table->devices[i]);
  }
  LogInfoLine(ReportTail(), count, false);
}
