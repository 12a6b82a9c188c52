/*
 * Acts as the WinDriver device in process. The constructor installs three static callbacks as the
 * card access transport, and a global pointer routes them to the most recently constructed
 * FakeWinDriver; destroying an instance detaches the transport. Control passes each request record
 * to Answer, which logs the request code, acts by kind on the scripted devices and the port map,
 * and returns the status that Control copies as four bytes into the output buffer. Registration
 * finds its device by the first memory or I/O address of the request's items, and device fields
 * script failure, locking and mapping.
 */
#include "FakeWinDriver.h"

#include <cstring>

namespace {
FakeWinDriver* g_driver = nullptr;
WinDriverTransport g_transport;

// The first memory or I/O item's address names the card; 0 when it has none.
uint64_t FirstAddress(const ResourceItem* items, size_t count) {
  // Interrupt items are skipped and the first memory or I/O item wins, so a card that lists memory
  // before I/O is named by its physical memory address.
  for (size_t i = 0; i < count; ++i) {
    if (items[i].type == kItemMemory) return items[i].memory.physicalAddress;
    if (items[i].type == kItemIo) return items[i].io.portAddress;
  }
  return 0;
}
}  // namespace

void FakeDevice::SetConfig32(uint32_t offset, uint32_t value) {
  // Stores little-endian: 0x908010B5 at offset 0 becomes B5 10 80 90 in config[0..3].
  for (int i = 0; i < 4; ++i) config[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

ResourceItem MemItem(uint32_t physical, uint32_t length, uint64_t transfer) {
  ResourceItem item = {};
  item.type = kItemMemory;
  item.notSharable = 1;
  item.memory.physicalAddress = physical;
  item.memory.length = length;
  // A transfer address of 0 means the item's transfer address equals its physical address.
  item.memory.transferAddress = transfer ? transfer : physical;
  return item;
}

ResourceItem IoItem(uint64_t port, uint32_t length) {
  ResourceItem item = {};
  item.type = kItemIo;
  item.notSharable = 1;
  item.io.portAddress = port;
  item.io.length = length;
  return item;
}

ResourceItem IrqItem(uint32_t irq, uint32_t handle) {
  ResourceItem item = {};
  item.type = kItemInterrupt;
  item.notSharable = 1;
  item.interrupt.irq = irq;
  item.interrupt.interruptHandle = handle;
  return item;
}

FakeWinDriver::FakeWinDriver() {
  g_driver = this;
  g_transport = WinDriverTransport{&FakeWinDriver::Open, &FakeWinDriver::Control, &FakeWinDriver::Close};
  SetWinDriverTransport(&g_transport);
}

FakeWinDriver::~FakeWinDriver() {
  SetWinDriverTransport(nullptr);
  g_driver = nullptr;
}

FakeDevice* FakeWinDriver::Find(const PciLocation& location) {
  for (FakeDevice& device : devices) {
    if (device.location.bus == location.bus && device.location.slot == location.slot &&
        device.location.function == location.function) {
      return &device;
    }
  }
  return nullptr;
}

FakeDevice& FakeWinDriver::Add(uint32_t bus, uint32_t slot, uint32_t function) {
  devices.emplace_back();
  FakeDevice& device = devices.back();
  device.location = PciLocation{bus, slot, function};
  // Seeds the first configuration dword with the vendor id in the low half and the device id in
  // the high half, 0x908010B5 for the defaults.
  device.SetConfig32(0, device.vendorId | (device.deviceId << 16));
  return device;
}

HANDLE FakeWinDriver::OpenDevice() { return OpenWinDriverDevice(); }

int FakeWinDriver::Count(uint32_t code) const {
  int n = 0;
  for (uint32_t c : codes) n += c == code ? 1 : 0;
  return n;
}

HANDLE FakeWinDriver::Open() {
  // With no fake installed, or with openFails set, the open reports INVALID_HANDLE_VALUE;
  // otherwise handles count up 0x5001, 0x5002 and on from nextDevice_.
  if (!g_driver || g_driver->openFails) return INVALID_HANDLE_VALUE;
  ++g_driver->opens;
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x5000 + g_driver->nextDevice_++));
}

void FakeWinDriver::Close(HANDLE) {
  if (g_driver) ++g_driver->closes;
}

BOOL FakeWinDriver::Control(HANDLE, DWORD code, void* in, DWORD, void* out, DWORD outSize, DWORD*) {
  // An output buffer under four bytes fails the call before Answer, so that request is not
  // recorded.
  if (!g_driver || outSize < 4) return FALSE;
  uint32_t status = g_driver->Answer(code, in);
  std::memcpy(out, &status, 4);
  return TRUE;
}

uint32_t FakeWinDriver::Answer(uint32_t code, void* record) {
  codes.push_back(code);
  switch (code) {
    case kRequestPciScan: {
      auto* scan = static_cast<PciScanRequest*>(record);
      uint32_t n = 0;
      for (const FakeDevice& d : devices) {
        if (n == kMaxScanDevices) break;
        // A zero vendor or device id in the request matches any device, and at most
        // kMaxScanDevices entries are filled.
        if (scan->vendorId && scan->vendorId != d.vendorId) continue;
        if (scan->deviceId && scan->deviceId != d.deviceId) continue;
        scan->ids[n] = PciDeviceIds{d.vendorId, d.deviceId};
        scan->locations[n++] = d.location;
      }
      scan->deviceCount = n;
      return 0;
    }
    case kRequestCardInfo: {
      auto* info = static_cast<PciCardInfoRequest*>(record);
      FakeDevice* d = Find(info->location);
      // An unknown location gives status 1 and leaves the card record as it was sent.
      if (!d) return 1;
      info->card.itemCount = static_cast<uint32_t>(d->items.size());
      for (size_t i = 0; i < d->items.size() && i < kMaxResourceItems; ++i) info->card.items[i] = d->items[i];
      return 0;
    }
    case kRequestCardRegister: {
      auto* request = static_cast<CardRegisterRequest*>(record);
      // The copy taken before Register and the one taken after let tests compare what the code
      // sent with what Register wrote back, such as the card handle and the mapped addresses.
      registrationsAsSent.push_back(*request);
      uint32_t status = Register(request);
      registrations.push_back(*request);  // as the driver leaves it
      return status;
    }
    case kRequestCardRelease:
      releases.push_back(*static_cast<CardRegisterRequest*>(record));
      return 0;
    case kRequestConfigAccess: {
      auto* request = static_cast<PciConfigRequest*>(record);
      configs.push_back(*request);
      FakeDevice* d = Find(request->location);
      // Status 3 covers an unknown device or a range past byte 255, such as offset 254 with 4
      // bytes.
      if (!d || request->offset + request->byteCount > 256) return 3;
      uint8_t* buffer = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(request->bufferAddress));
      // Fill all four bytes so that a missing mask shows.
      for (uint32_t i = 0; i < 4; ++i) {
        buffer[i] = request->offset + i < 256 ? d->config[request->offset + i] : 0xEE;
      }
      // A non-zero configCountAfter replaces the byte count the caller reads back, so a test can
      // see whether the result is masked to it.
      if (configCountAfter) request->byteCount = configCountAfter;
      return 0;
    }
    case kRequestTransfer: {
      auto* request = static_cast<TransferRequest*>(record);
      transfers.push_back(*request);
      uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(request->dataAddress));
      bool read = request->command == kReadIoBytes || request->command == kReadMemBytes;
      bool write = request->command == kWriteIoBytes || request->command == kWriteMemBytes;
      // Moves one byte per port at address + i. A null data pointer or transferMovesNothing leaves
      // the buffer untouched, but the request is still recorded and transferStatus is still
      // returned.
      for (uint32_t i = 0; i < request->byteCount && data && !transferMovesNothing; ++i) {
        uint64_t port = request->address + i;
        if (read) {
          if (onPortRead) {
            data[i] = onPortRead(port);
          } else {
            auto found = ports.find(port);
            // Without a read hook, ports never written read 0xFF.
            data[i] = found == ports.end() ? 0xFF : found->second;
          }
        } else if (write) {
          // Each write is stored in ports before the hook sees it.
          ports[port] = data[i];
          if (onPortWrite) onPortWrite(port, data[i]);
        }
      }
      return transferStatus;
    }
    case kRequestVersion:
      static_cast<VersionRequest*>(record)->version = 1020;
      return 0;
    default:
      // Any other request code answers 0xFFFFFFFF.
      return 0xFFFFFFFF;
  }
}

uint32_t FakeWinDriver::Register(CardRegisterRequest* request) {
  FakeDevice* owner = nullptr;
  uint64_t wanted = FirstAddress(request->card.items, request->card.itemCount);
  for (FakeDevice& d : devices) {
    if (FirstAddress(d.items.data(), d.items.size()) == wanted) {
      owner = &d;
      break;
    }
  }
  // No device with the same first address gives status 2.
  if (!owner) return 2;
  // The count rises before any check, so a failed registration still counts; failFromRegistration
  // 2 lets the first registration through and answers the second and later ones with 0x99.
  ++owner->registrationCount;
  if (owner->registerStatus) return owner->registerStatus;
  if (owner->failFromRegistration && owner->registrationCount >= owner->failFromRegistration) return 0x99;
  if (owner->locked || (owner->lockFromRegistration && owner->registrationCount >= owner->lockFromRegistration)) {
    // A locked card answers success with card handle 0 and leaves its memory items unmapped.
    request->cardHandle = 0;
    return 0;
  }
  for (uint32_t i = 0; i < request->card.itemCount; ++i) {
    ResourceItem& item = request->card.items[i];
    if (item.type == kItemMemory) {
      // Every memory item of the request maps to the start of the owner's memory buffer.
      item.memory.userDirectAddress = reinterpret_cast<uintptr_t>(owner->memory.data());
    }
  }
  // Card handles count from 1 and are shared across all devices of this fake.
  request->cardHandle = nextCardHandle_++;
  return 0;
}
