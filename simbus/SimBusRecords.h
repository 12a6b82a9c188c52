#pragma once
// The driver's seven requests as the simulated bus reads and answers them:
// codes and record layouts written down here on their own, not taken from the
// card access library, so that a wrong size, offset or code on either side
// makes the two disagree instead of passing every test together.
#include <cstddef>
#include <cstdint>

namespace simreq {

constexpr uint32_t kPciScan = 0x9538368F;
constexpr uint32_t kCardInfo = 0x9538343F;
constexpr uint32_t kCardRegister = 0x953836AF;
constexpr uint32_t kCardRelease = 0x953834AF;
constexpr uint32_t kConfigAccess = 0x9538346B;
constexpr uint32_t kTransfer = 0x95383633;
constexpr uint32_t kVersion = 0x95383443;

// Resource item types.
constexpr uint32_t kInterrupt = 1;
constexpr uint32_t kMemory = 2;
constexpr uint32_t kIo = 3;

constexpr int kItems = 20;
constexpr int kScanDevices = 100;

// Transfer commands: bytes, 16-bit and 32-bit words.
constexpr uint32_t kIoReadFirst = 20;    // 20, 21, 22
constexpr uint32_t kIoWriteFirst = 23;   // 23, 24, 25
constexpr uint32_t kMemReadFirst = 40;   // 40, 41, 42
constexpr uint32_t kMemWriteFirst = 43;  // 43, 44, 45
constexpr uint32_t kPortReadByte = 10;   // the byte travels in the data field
constexpr uint32_t kPortWriteByte = 13;

struct Location {  // 12 bytes
  uint32_t bus;
  uint32_t slot;
  uint32_t function;
};
static_assert(sizeof(Location) == 12, "location");
static_assert(offsetof(Location, slot) == 4, "location slot");
static_assert(offsetof(Location, function) == 8, "location function");

struct Item {  // 48 bytes; the bytes from 16 on depend on the type
  uint32_t type;
  uint32_t notSharable;
  uint8_t notUsed[8];
  union {
    struct {
      uint32_t irq;
      uint32_t notUsed;
      uint32_t handle;
    } interrupt;
    struct {
      uint32_t physical;
      uint32_t length;
      uint64_t transfer;
      uint64_t userDirect;
      uint32_t notUsed;
      uint32_t bar;
    } memory;
    struct {
      uint64_t port;
      uint32_t length;
      uint32_t bar;
    } io;
  };
};
static_assert(sizeof(Item) == 48, "item");
static_assert(offsetof(Item, notSharable) == 4, "item not-sharable");
static_assert(offsetof(Item, interrupt.irq) == 16, "interrupt number");
static_assert(offsetof(Item, interrupt.handle) == 24, "interrupt handle");
static_assert(offsetof(Item, memory.physical) == 16, "memory physical address");
static_assert(offsetof(Item, memory.length) == 20, "memory length");
static_assert(offsetof(Item, memory.transfer) == 24, "memory transfer address");
static_assert(offsetof(Item, memory.userDirect) == 32, "memory user direct address");
static_assert(offsetof(Item, memory.bar) == 44, "memory register number");
static_assert(offsetof(Item, io.port) == 16, "I/O port");
static_assert(offsetof(Item, io.length) == 24, "I/O length");
static_assert(offsetof(Item, io.bar) == 28, "I/O register number");

struct Card {  // 968 bytes
  uint32_t itemCount;
  uint32_t notUsed;
  Item items[kItems];
};
static_assert(sizeof(Card) == 968, "card description");
static_assert(offsetof(Card, items) == 8, "card items");

struct Scan {  // 2016 bytes
  uint32_t vendorId;
  uint32_t deviceId;
  uint32_t count;
  struct {
    uint32_t vendorId;
    uint32_t deviceId;
  } ids[kScanDevices];
  Location locations[kScanDevices];
  uint32_t notUsed;
};
static_assert(sizeof(Scan) == 2016, "scan");
static_assert(offsetof(Scan, deviceId) == 4, "scan device");
static_assert(offsetof(Scan, count) == 8, "scan count");
static_assert(offsetof(Scan, ids) == 12, "scan identifiers");
static_assert(offsetof(Scan, locations) == 812, "scan locations");

struct CardInfo {  // 984 bytes
  Location location;
  uint32_t notUsed;
  Card card;
};
static_assert(sizeof(CardInfo) == 984, "card information");
static_assert(offsetof(CardInfo, card) == 16, "card information description");

struct Register {  // 1112 bytes, also the release
  Card card;
  uint32_t checkLockOnly;
  uint32_t cardHandle;
  uint8_t notUsed[136];
};
static_assert(sizeof(Register) == 1112, "registration");
static_assert(offsetof(Register, checkLockOnly) == 968, "registration check-lock flag");
static_assert(offsetof(Register, cardHandle) == 972, "registration card handle");
static_assert(offsetof(Register, notUsed) == 976, "registration tail");

struct Config {  // 32 bytes
  Location location;
  uint32_t buffer;  // address of a 4-byte result buffer
  uint32_t offset;
  uint32_t count;
  uint32_t read;
  uint32_t notUsed;
};
static_assert(sizeof(Config) == 32, "configuration");
static_assert(offsetof(Config, buffer) == 12, "configuration buffer");
static_assert(offsetof(Config, offset) == 16, "configuration offset");
static_assert(offsetof(Config, count) == 20, "configuration count");
static_assert(offsetof(Config, read) == 24, "configuration read flag");

struct Transfer {  // 32 bytes
  uint64_t address;
  uint32_t command;
  uint32_t count;
  uint32_t autoIncrement;
  uint32_t options;
  uint64_t data;  // buffer address, or the byte itself for commands 10 and 13
};
static_assert(sizeof(Transfer) == 32, "transfer");
static_assert(offsetof(Transfer, command) == 8, "transfer command");
static_assert(offsetof(Transfer, count) == 12, "transfer count");
static_assert(offsetof(Transfer, autoIncrement) == 16, "transfer auto-increment");
static_assert(offsetof(Transfer, options) == 20, "transfer options");
static_assert(offsetof(Transfer, data) == 24, "transfer data");

struct Version {  // 132 bytes
  uint32_t version;
  char text[128];
};
static_assert(sizeof(Version) == 132, "version");
static_assert(offsetof(Version, text) == 4, "version text");

}  // namespace simreq
