// The driver's seven requests answered against the simulated devices.
#include <cstring>

#include "SimBus.h"
#include "WinDriver.h"

namespace {

// Any status but 0 is a failure; the callers never look further.
constexpr uint32_t kStatusRefused = 0x20000006;
constexpr uint32_t kStrayMemoryBase = 0xE0000000;
constexpr uint32_t kStrayWindow = 0x10000;

uint32_t StrayAddress(const SimDevice& device, int index) {
  return kStrayMemoryBase + (static_cast<uint32_t>(device.number - 1) * 8 + static_cast<uint32_t>(index)) * kStrayWindow;
}

uint32_t InterruptHandleFor(const SimDevice* device, int which) {
  uint32_t number = device ? static_cast<uint32_t>(device->number) : 0u;
  return 0x1000u + number * 0x10u + static_cast<uint32_t>(which);
}

// Memory range data for a resource item's address: a BAR's or a stray one.
uint8_t* MemoryFor(SimDevice& device, uint32_t physical) {
  for (SimBar& bar : device.bars) {
    if (bar.present && !bar.isIo && bar.base == physical) return bar.storage.data();
  }
  for (int i = 0; i < device.strayMemoryItems; ++i) {
    if (StrayAddress(device, i) == physical) return device.strayMemory[i].data();
  }
  return nullptr;
}

}  // namespace

bool SimBus::Control(uint32_t code, void* in, uint32_t inSize, uint32_t* status) {
  struct Entry {
    uint32_t code;
    uint32_t size;
    uint32_t (SimBus::*answer)(void*);
  };
  static const Entry kRequests[] = {
      {kRequestPciScan, sizeof(PciScanRequest), &SimBus::Scan},
      {kRequestCardInfo, sizeof(PciCardInfoRequest), &SimBus::CardInfo},
      {kRequestCardRegister, sizeof(CardRegisterRequest), &SimBus::Register},
      {kRequestCardRelease, sizeof(CardRegisterRequest), &SimBus::Release},
      {kRequestConfigAccess, sizeof(PciConfigRequest), &SimBus::Config},
      {kRequestTransfer, sizeof(TransferRequest), &SimBus::Transfer},
      {kRequestVersion, sizeof(VersionRequest), &SimBus::Version},
  };
  for (const Entry& entry : kRequests) {
    if (entry.code != code) continue;
    if (!in || inSize < entry.size) return false;
    *status = (this->*entry.answer)(in);
    return true;
  }
  return false;
}

SimDevice* SimBus::FindByLocation(uint32_t bus, uint32_t slot, uint32_t function) {
  for (auto& device : devices_) {
    if (device->bus == bus && device->slot == slot && device->function == function) return device.get();
  }
  return nullptr;
}

uint32_t SimBus::Scan(void* record) {
  auto* scan = static_cast<PciScanRequest*>(record);
  uint32_t found = 0;
  for (auto& device : devices_) {
    if (found == kMaxScanDevices) break;
    if (scan->vendorId != 0 && scan->vendorId != device->vendorId) continue;
    if (scan->deviceId != 0 && scan->deviceId != device->deviceId) continue;
    scan->ids[found] = PciDeviceIds{device->vendorId, device->deviceId};
    scan->locations[found] = PciLocation{device->bus, device->slot, device->function};
    ++found;
  }
  scan->deviceCount = found;
  return 0;
}

uint32_t SimBus::CardInfo(void* record) {
  auto* info = static_cast<PciCardInfoRequest*>(record);
  std::memset(&info->card, 0, sizeof(info->card));
  SimDevice* device = FindByLocation(info->location.bus, info->location.slot, info->location.function);
  if (!device) return kStatusRefused;
  CardDescription& card = info->card;
  uint32_t count = 0;
  auto next = [&card, &count]() -> ResourceItem* {
    return count < static_cast<uint32_t>(kMaxResourceItems) ? &card.items[count++] : nullptr;
  };
  for (int b = 0; b < 6; ++b) {
    const SimBar& bar = device->bars[b];
    if (!bar.present) continue;
    ResourceItem* item = next();
    if (!item) break;
    if (bar.isIo) {
      item->type = kItemIo;
      item->io.portAddress = bar.base;
      item->io.length = bar.length;
      item->io.barNumber = static_cast<uint32_t>(b);
    } else {
      item->type = kItemMemory;
      item->memory.physicalAddress = bar.base;
      item->memory.length = bar.length;
      item->memory.transferAddress = bar.base;
      item->memory.barNumber = static_cast<uint32_t>(b);
    }
  }
  for (int i = 0; i < device->strayMemoryItems; ++i) {
    ResourceItem* item = next();
    if (!item) break;
    item->type = kItemMemory;
    item->memory.physicalAddress = StrayAddress(*device, i);
    item->memory.length = static_cast<uint32_t>(device->strayMemory[i].size());
    item->memory.transferAddress = item->memory.physicalAddress;
    item->memory.barNumber = 6;
  }
  int interrupts = device->irq < 0 ? 0 : device->twoInterrupts ? 2 : 1;
  for (int i = 0; i < interrupts; ++i) {
    ResourceItem* item = next();
    if (!item) break;
    item->type = kItemInterrupt;
    item->interrupt.irq = static_cast<uint32_t>(device->irq);
  }
  card.itemCount = count;
  return 0;
}

uint32_t SimBus::Register(void* record) {
  auto* request = static_cast<CardRegisterRequest*>(record);
  request->cardHandle = 0;
  CardDescription& card = request->card;
  uint32_t count = card.itemCount > static_cast<uint32_t>(kMaxResourceItems) ? kMaxResourceItems : card.itemCount;
  // The card is the one whose range the first memory or I/O item names; a
  // card without ranges registers as it is.
  SimDevice* owner = nullptr;
  bool hasRange = false;
  for (uint32_t i = 0; i < count && !owner; ++i) {
    const ResourceItem& item = card.items[i];
    if (item.type == kItemMemory) {
      hasRange = true;
      for (auto& candidate : devices_) {
        if (MemoryFor(*candidate, item.memory.physicalAddress)) owner = candidate.get();
      }
    } else if (item.type == kItemIo) {
      hasRange = true;
      int bar = 0;
      FindRange(item.io.portAddress, 1, true, &owner, &bar);
    }
  }
  if (hasRange && !owner) return kStatusRefused;
  if (owner && owner->failRegister) return kStatusRefused;
  if (owner && owner->locked) return 0;
  int interrupt = 0;
  for (uint32_t i = 0; i < count; ++i) {
    ResourceItem& item = card.items[i];
    if (item.type == kItemMemory) {
      uint8_t* memory = MemoryFor(*owner, item.memory.physicalAddress);
      item.memory.userDirectAddress = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(memory));
    } else if (item.type == kItemInterrupt) {
      item.interrupt.interruptHandle = InterruptHandleFor(owner, interrupt++);
    }
  }
  uint32_t handle = nextCardHandle_++;
  if (nextCardHandle_ == 0) nextCardHandle_ = 1;
  registrations_[handle] = owner;
  request->cardHandle = handle;
  return 0;
}

uint32_t SimBus::Release(void* record) {
  // By card handle alone: the items may have changed since registration.
  auto* request = static_cast<CardRegisterRequest*>(record);
  return registrations_.erase(request->cardHandle) == 1 ? 0 : kStatusRefused;
}

uint32_t SimBus::Config(void* record) {
  auto* request = static_cast<PciConfigRequest*>(record);
  SimDevice* device = FindByLocation(request->location.bus, request->location.slot, request->location.function);
  if (!device || request->bufferAddress == 0 || request->byteCount < 1 || request->byteCount > 4 ||
      request->offset + request->byteCount > sizeof(device->config)) {
    return kStatusRefused;
  }
  // Only reads: the system never writes configuration space.
  if (request->readFlag == 0) return kStatusRefused;
  uint8_t* buffer = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(request->bufferAddress));
  std::memcpy(buffer, device->config + request->offset, request->byteCount);
  return 0;
}

bool SimBus::FindRange(uint64_t address, uint32_t count, bool io, SimDevice** device, int* bar) {
  for (auto& candidate : devices_) {
    for (int b = 0; b < 6; ++b) {
      const SimBar& range = candidate->bars[b];
      if (!range.present || range.isIo != io) continue;
      if (address >= range.base && address + count <= static_cast<uint64_t>(range.base) + range.length) {
        *device = candidate.get();
        *bar = b;
        return true;
      }
    }
  }
  return false;
}

uint8_t SimBus::IoRead(SimDevice& device, int bar, uint32_t offset) {
  uint8_t value;
  if (device.bridge && bar == 1) {
    value = device.bridge->ReadRegister(offset);
  } else if (device.model) {
    value = device.model->ReadRegister(bar, offset);
  } else {
    value = device.bars[bar].storage[offset];
  }
  Journal(device, 'R', bar, offset, value);
  return value;
}

void SimBus::IoWrite(SimDevice& device, int bar, uint32_t offset, uint8_t value) {
  Journal(device, 'W', bar, offset, value);
  if (device.bridge && bar == 1) {
    device.bridge->WriteRegister(offset, value);
  } else if (device.model) {
    device.model->WriteRegister(bar, offset, value);
  } else {
    device.bars[bar].storage[offset] = value;
  }
}

uint32_t SimBus::Transfer(void* record) {
  auto* request = static_cast<TransferRequest*>(record);
  uint32_t command = request->command;
  bool portValue = command == kReadPortByteValue || command == kWritePortByteValue;
  bool io = portValue || (command >= kReadIoBytes && command <= kWriteIoDwords);
  bool memory = command >= kReadMemBytes && command <= kWriteMemDwords;
  if (!io && !memory) return kStatusRefused;
  uint32_t first = io ? kReadIoBytes : kReadMemBytes;
  bool isRead = portValue ? command == kReadPortByteValue : command - first < 3;
  uint32_t unit = portValue ? 1u : 1u << ((command - first) % 3);
  uint32_t count = portValue ? 1u : request->byteCount;
  if (count == 0 || count % unit != 0) return kStatusRefused;
  SimDevice* device = nullptr;
  int bar = 0;
  if (!FindRange(request->address, count, io, &device, &bar)) return kStatusRefused;
  uint32_t offset = static_cast<uint32_t>(request->address - device->bars[bar].base);
  if (portValue) {
    if (isRead) {
      request->dataAddress = IoRead(*device, bar, offset);
    } else {
      IoWrite(*device, bar, offset, static_cast<uint8_t>(request->dataAddress));
    }
    return 0;
  }
  if (request->dataAddress == 0) return kStatusRefused;
  uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(request->dataAddress));
  // Little-endian units arrive a byte at a time, lowest address first.
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t at = request->autoIncrement ? offset + i : offset + (i % unit);
    if (memory) {
      uint8_t* cell = &device->bars[bar].storage[at];
      if (isRead) data[i] = *cell; else *cell = data[i];
    } else if (isRead) {
      data[i] = IoRead(*device, bar, at);
    } else {
      IoWrite(*device, bar, at, data[i]);
    }
  }
  return 0;
}

uint32_t SimBus::Version(void* record) {
  auto* request = static_cast<VersionRequest*>(record);
  request->version = driverVersion_;
  std::memset(request->text, 0, sizeof(request->text));
  std::strncpy(request->text, "Simulated bus", sizeof(request->text) - 1);
  return 0;
}

void SimBus::Journal(const SimDevice& device, char access, int space, uint32_t offset, uint8_t value) {
  if (!journal_) return;
  std::fprintf(journal_, "D%d %c S%d %04X %02X\n", device.number, access, space,
               static_cast<unsigned>(offset), static_cast<unsigned>(value));
  std::fflush(journal_);
}
