// The driver's seven requests answered against the simulated devices.
#include <cstring>

#include "SimBus.h"
#include "SimBusRecords.h"

namespace {

// Any status but 0 is a failure; the callers never look further.
constexpr uint32_t kStatusRefused = 0x20000006;
constexpr uint32_t kStrayMemoryBase = 0xE0000000;
constexpr uint32_t kStrayWindow = 0x10000;

// Stray windows follow the BAR scheme above their own base: Device2 item 3 is at 0xE0000000 + (8 +
// 3) * 0x10000 = 0xE00B0000.
uint32_t StrayAddress(const SimDevice& device, int index) {
  return kStrayMemoryBase + (static_cast<uint32_t>(device.number - 1) * 8 + static_cast<uint32_t>(index)) * kStrayWindow;
}

// Device2's second interrupt gets 0x1021; with no device the number is 0x1000 plus the index.
uint32_t InterruptHandleFor(const SimDevice* device, int which) {
  uint32_t number = device ? static_cast<uint32_t>(device->number) : 0u;
  return 0x1000u + number * 0x10u + static_cast<uint32_t>(which);
}

// Memory range data for a resource item's address: a BAR's or a stray one.
uint8_t* MemoryFor(SimDevice& device, uint32_t physical) {
  for (SimBar& bar : device.bars) {
    // Only an exact base matches, not an address inside a range; null is returned when nothing
    // matches.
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
  // A code not listed here, or a record shorter than its entry's size, makes Control return false
  // without touching status; a listed request always writes status, where 0 is success.
  static const Entry kRequests[] = {
      {simreq::kPciScan, sizeof(simreq::Scan), &SimBus::Scan},
      {simreq::kCardInfo, sizeof(simreq::CardInfo), &SimBus::CardInfo},
      {simreq::kCardRegister, sizeof(simreq::Register), &SimBus::Register},
      {simreq::kCardRelease, sizeof(simreq::Register), &SimBus::Release},
      {simreq::kConfigAccess, sizeof(simreq::Config), &SimBus::Config},
      {simreq::kTransfer, sizeof(simreq::Transfer), &SimBus::Transfer},
      {simreq::kVersion, sizeof(simreq::Version), &SimBus::Version},
  };
  for (const Entry& entry : kRequests) {
    if (entry.code != code) continue;
    if (!in || inSize < entry.size) return false;
    *status = (this->*entry.answer)(in);
    return true;
  }
  return false;
}

// Returns the first device at the location; the constructor refuses duplicates.
SimDevice* SimBus::FindByLocation(uint32_t bus, uint32_t slot, uint32_t function) {
  for (auto& device : devices_) {
    if (device->bus == bus && device->slot == slot && device->function == function) return device.get();
  }
  return nullptr;
}

uint32_t SimBus::Scan(void* record) {
  auto* scan = static_cast<simreq::Scan*>(record);
  uint32_t found = 0;
  for (auto& device : devices_) {
    if (found == simreq::kScanDevices) break;
    // A zero vendor or device identifier in the request matches any; matches are listed in device
    // order up to 100, and count says how many.
    if (scan->vendorId != 0 && scan->vendorId != device->vendorId) continue;
    if (scan->deviceId != 0 && scan->deviceId != device->deviceId) continue;
    scan->ids[found].vendorId = device->vendorId;
    scan->ids[found].deviceId = device->deviceId;
    scan->locations[found] = simreq::Location{device->bus, device->slot, device->function};
    ++found;
  }
  scan->count = found;
  return 0;
}

uint32_t SimBus::CardInfo(void* record) {
  auto* info = static_cast<simreq::CardInfo*>(record);
  // The description is zeroed first, so an unknown location returns with no items, and interrupt
  // handles stay 0 until Register fills them.
  std::memset(&info->card, 0, sizeof(info->card));
  SimDevice* device = FindByLocation(info->location.bus, info->location.slot, info->location.function);
  if (!device) return kStatusRefused;
  simreq::Card& card = info->card;
  uint32_t count = 0;
  auto next = [&card, &count]() -> simreq::Item* {
    return count < static_cast<uint32_t>(simreq::kItems) ? &card.items[count++] : nullptr;
  };
  // Items run BARs first, then stray memory, then interrupts; a file allows at most 6 + 8 + 2 =
  // 16, below the 20 the record holds, though next still guards the limit.
  for (int b = 0; b < 6; ++b) {
    const SimBar& bar = device->bars[b];
    if (!bar.present) continue;
    simreq::Item* item = next();
    if (!item) break;
    if (bar.isIo) {
      item->type = simreq::kIo;
      item->io.port = bar.base;
      item->io.length = bar.length;
      item->io.bar = static_cast<uint32_t>(b);
    } else {
      item->type = simreq::kMemory;
      item->memory.physical = bar.base;
      item->memory.length = bar.length;
      item->memory.transfer = bar.base;
      item->memory.bar = static_cast<uint32_t>(b);
    }
  }
  for (int i = 0; i < device->strayMemoryItems; ++i) {
    simreq::Item* item = next();
    if (!item) break;
    item->type = simreq::kMemory;
    item->memory.physical = StrayAddress(*device, i);
    item->memory.length = static_cast<uint32_t>(device->strayMemory[i].size());
    item->memory.transfer = item->memory.physical;
    // Register number 6 marks a range that is no BAR.
    item->memory.bar = 6;
  }
  // Two interrupt items carry the same irq; only Register tells them apart by handle.
  int interrupts = device->irq < 0 ? 0 : device->twoInterrupts ? 2 : 1;
  for (int i = 0; i < interrupts; ++i) {
    simreq::Item* item = next();
    if (!item) break;
    item->type = simreq::kInterrupt;
    item->interrupt.irq = static_cast<uint32_t>(device->irq);
  }
  card.itemCount = count;
  return 0;
}

uint32_t SimBus::Register(void* record) {
  auto* request = static_cast<simreq::Register*>(record);
  request->cardHandle = 0;
  simreq::Card& card = request->card;
  // itemCount comes from the caller, so it is capped at the 20 items the record holds.
  uint32_t count = card.itemCount > static_cast<uint32_t>(simreq::kItems) ? simreq::kItems : card.itemCount;
  // The card is the one whose range the first memory or I/O item names; a
  // card without ranges registers as it is.
  SimDevice* owner = nullptr;
  bool hasRange = false;
  for (uint32_t i = 0; i < count && !owner; ++i) {
    const simreq::Item& item = card.items[i];
    if (item.type == simreq::kMemory) {
      hasRange = true;
      for (auto& candidate : devices_) {
        // A memory item's physical address must be a range's exact base, while an I/O port need
        // only fall inside a range.
        if (MemoryFor(*candidate, item.memory.physical)) owner = candidate.get();
      }
    } else if (item.type == simreq::kIo) {
      hasRange = true;
      int bar = 0;
      FindRange(item.io.port, 1, true, &owner, &bar);
    }
  }
  // A request naming ranges that belong to no device is refused; one naming only interrupts
  // registers with no owner.
  if (hasRange && !owner) return kStatusRefused;
  if (owner && owner->failRegister) return kStatusRefused;
  // A locked card answers success, but cardHandle stays 0 and the items keep their addresses.
  if (owner && owner->locked) return 0;
  int interrupt = 0;
  for (uint32_t i = 0; i < count; ++i) {
    simreq::Item& item = card.items[i];
    if (item.type == simreq::kMemory) {
      // Here owner is set, since any memory item made hasRange true; an item at another device's
      // range gets the null pointer value as its direct address.
      uint8_t* memory = MemoryFor(*owner, item.memory.physical);
      item.memory.userDirect = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(memory));
    } else if (item.type == simreq::kInterrupt) {
      // Interrupt handles count from 0 in item order, so two interrupt items on Device2 get 0x1020
      // and 0x1021.
      item.interrupt.handle = InterruptHandleFor(owner, interrupt++);
    }
  }
  uint32_t handle = nextCardHandle_++;
  // Handles skip 0 on wrap, since 0 is what a refused or locked registration leaves in cardHandle.
  if (nextCardHandle_ == 0) nextCardHandle_ = 1;
  registrations_[handle] = owner;
  request->cardHandle = handle;
  return 0;
}

uint32_t SimBus::Release(void* record) {
  // By card handle alone: the items may have changed since registration.
  auto* request = static_cast<simreq::Register*>(record);
  // Unknown or already released handles are refused.
  return registrations_.erase(request->cardHandle) == 1 ? 0 : kStatusRefused;
}

uint32_t SimBus::Config(void* record) {
  auto* request = static_cast<simreq::Config*>(record);
  SimDevice* device = FindByLocation(request->location.bus, request->location.slot, request->location.function);
  // A read of 1 to 4 bytes must fit within the configuration bytes, so offset 0x3C with count 2
  // returns the line, then the pin.
  if (!device || request->buffer == 0 || request->count < 1 || request->count > 4 ||
      request->offset + request->count > sizeof(device->config)) {
    return kStatusRefused;
  }
  // Only reads: the system never writes configuration space.
  if (request->read == 0) return kStatusRefused;
  uint8_t* buffer = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(request->buffer));
  std::memcpy(buffer, device->config + request->offset, request->count);
  return 0;
}

bool SimBus::FindRange(uint64_t address, uint32_t count, bool io, SimDevice** device, int* bar) {
  for (auto& candidate : devices_) {
    for (int b = 0; b < 6; ++b) {
      const SimBar& range = candidate->bars[b];
      if (!range.present || range.isIo != io) continue;
      // The whole count must fit in one range: a 4-byte access at base + length - 2 matches
      // nothing and is refused.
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
  // Space 1 of a card is the bridge's own registers; every other space goes to the card model, and
  // a device with neither uses its plain storage.
  if (device.bridge && bar == 1) {
    value = device.bridge->ReadRegister(offset);
  } else if (device.model) {
    value = device.model->ReadRegister(bar, offset);
  } else {
    value = device.bars[bar].storage[offset];
  }
  // Reads are journaled with the value returned, writes with the value before it is applied;
  // memory transfers are not journaled.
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
  auto* request = static_cast<simreq::Transfer*>(record);
  uint32_t command = request->command;
  bool portValue = command == simreq::kPortReadByte || command == simreq::kPortWriteByte;
  // Commands 20 to 25 are I/O, 40 to 45 memory, and 10 and 13 single I/O bytes carried in data;
  // anything else is refused.
  bool io = portValue || (command >= simreq::kIoReadFirst && command < simreq::kIoWriteFirst + 3);
  bool memory = command >= simreq::kMemReadFirst && command < simreq::kMemWriteFirst + 3;
  if (!io && !memory) return kStatusRefused;
  uint32_t first = io ? simreq::kIoReadFirst : simreq::kMemReadFirst;
  bool isRead = portValue ? command == simreq::kPortReadByte : command - first < 3;
  // The first three of each group read and the next three write, with units 1, 2 and 4: command 41
  // reads 16-bit words, command 25 writes 32-bit words (25 - 20 = 5, 5 % 3 = 2, unit 4).
  uint32_t unit = portValue ? 1u : 1u << ((command - first) % 3);
  uint32_t count = portValue ? 1u : request->count;
  // count is in bytes and must be a whole number of units, so command 25 with count 6 is refused.
  if (count == 0 || count % unit != 0) return kStatusRefused;
  SimDevice* device = nullptr;
  int bar = 0;
  if (!FindRange(request->address, count, io, &device, &bar)) return kStatusRefused;
  uint32_t offset = static_cast<uint32_t>(request->address - device->bars[bar].base);
  if (portValue) {
    if (isRead) {
      request->data = IoRead(*device, bar, offset);
    } else {
      IoWrite(*device, bar, offset, static_cast<uint8_t>(request->data));
    }
    return 0;
  }
  // Only the port byte commands skip the buffer; the others need a nonzero data address.
  if (request->data == 0) return kStatusRefused;
  uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(request->data));
  // Little-endian units arrive a byte at a time, lowest address first.
  for (uint32_t i = 0; i < count; ++i) {
    // Without auto-increment the same unit is accessed again and again: count 8 with unit 4 at
    // offset 0x10 touches 0x10 to 0x13 twice.
    uint32_t at = request->autoIncrement ? offset + i : offset + (i % unit);
    if (memory) {
      // Memory ranges go straight to storage, bypassing the bridge and the card model.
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
  auto* request = static_cast<simreq::Version*>(record);
  request->version = driverVersion_;
  std::memset(request->text, 0, sizeof(request->text));
  // The text stays terminated because the buffer is zeroed and strncpy copies at most 127 bytes.
  std::strncpy(request->text, "Simulated bus", sizeof(request->text) - 1);
  return 0;
}

void SimBus::Journal(const SimDevice& device, char access, int space, uint32_t offset, uint8_t value) {
  if (!journal_) return;
  // Each line reads like "D2 W S3 0010 5A": device number, access, space, then offset and value in
  // hex; flushing per line lets a reader see it at once.
  std::fprintf(journal_, "D%d %c S%d %04X %02X\n", device.number, access, space,
               static_cast<unsigned>(offset), static_cast<unsigned>(value));
  std::fflush(journal_);
}
