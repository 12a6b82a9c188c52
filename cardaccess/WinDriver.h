#pragma once
// The WinDriver kernel driver as this system uses it: the device, the seven
// request codes, their fixed-size records and the one call that sends them.
// Every record is cleared before it is filled; the driver writes its results
// back into the same record.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "WinDriverTransfer.h"

// ---- Records ---------------------------------------------------------------

struct PciLocation {
  uint32_t bus;
  uint32_t slot;  // device number
  uint32_t function;
};
static_assert(sizeof(PciLocation) == 12, "PciLocation layout");

enum ResourceItemType : uint32_t {
  kItemIgnored = 0,
  kItemInterrupt = 1,
  kItemMemory = 2,
  kItemIo = 3,
};

struct ResourceInterrupt {
  uint32_t irq;
  uint32_t unused1;
  uint32_t interruptHandle;  // non-zero when the driver holds an interrupt
  uint32_t unused2[5];
};

struct ResourceMemory {
  uint32_t physicalAddress;  // on the bus
  uint32_t length;
  uint64_t transferAddress;    // what transfer requests take
  uint64_t userDirectAddress;  // mapped into the caller while registered
  uint32_t unused;
  uint32_t barNumber;
};

struct ResourceIo {
  uint64_t portAddress;
  uint32_t length;
  uint32_t barNumber;
  uint32_t unused[4];
};

struct ResourceItem {
  uint32_t type;         // ResourceItemType
  uint32_t notSharable;  // 0 = may be shared
  uint8_t unused[8];
  union {
    ResourceInterrupt interrupt;
    ResourceMemory memory;
    ResourceIo io;
  };
};
static_assert(sizeof(ResourceItem) == 48, "ResourceItem layout");
static_assert(offsetof(ResourceItem, type) == 0, "ResourceItem layout");
static_assert(offsetof(ResourceItem, notSharable) == 4, "ResourceItem layout");
static_assert(offsetof(ResourceItem, interrupt) == 16, "ResourceItem layout");
static_assert(offsetof(ResourceItem, interrupt.irq) == 16, "ResourceItem layout");
static_assert(offsetof(ResourceItem, interrupt.interruptHandle) == 24, "ResourceItem layout");
static_assert(offsetof(ResourceItem, memory.physicalAddress) == 16, "ResourceItem layout");
static_assert(offsetof(ResourceItem, memory.length) == 20, "ResourceItem layout");
static_assert(offsetof(ResourceItem, memory.transferAddress) == 24, "ResourceItem layout");
static_assert(offsetof(ResourceItem, memory.userDirectAddress) == 32, "ResourceItem layout");
static_assert(offsetof(ResourceItem, memory.barNumber) == 44, "ResourceItem layout");
static_assert(offsetof(ResourceItem, io.portAddress) == 16, "ResourceItem layout");
static_assert(offsetof(ResourceItem, io.length) == 24, "ResourceItem layout");
static_assert(offsetof(ResourceItem, io.barNumber) == 28, "ResourceItem layout");

constexpr int kMaxResourceItems = 20;

struct CardDescription {
  uint32_t itemCount;  // at most kMaxResourceItems
  uint32_t unused;
  ResourceItem items[kMaxResourceItems];
};
static_assert(sizeof(CardDescription) == 968, "CardDescription layout");
static_assert(offsetof(CardDescription, items) == 8, "CardDescription layout");

constexpr int kMaxScanDevices = 100;

struct PciDeviceIds {
  uint32_t vendorId;
  uint32_t deviceId;
};

struct PciScanRequest {
  uint32_t vendorId;  // 0 = any
  uint32_t deviceId;  // 0 = any
  uint32_t deviceCount;  // out, at most kMaxScanDevices
  PciDeviceIds ids[kMaxScanDevices];             // out
  PciLocation locations[kMaxScanDevices];        // out
  uint32_t unused;
};
static_assert(sizeof(PciScanRequest) == 2016, "PciScanRequest layout");
static_assert(offsetof(PciScanRequest, deviceCount) == 8, "PciScanRequest layout");
static_assert(offsetof(PciScanRequest, ids) == 12, "PciScanRequest layout");
static_assert(offsetof(PciScanRequest, locations) == 812, "PciScanRequest layout");
static_assert(offsetof(PciScanRequest, unused) == 2012, "PciScanRequest layout");

struct PciCardInfoRequest {
  PciLocation location;  // in and out
  uint32_t unused;
  CardDescription card;  // out
};
static_assert(sizeof(PciCardInfoRequest) == 984, "PciCardInfoRequest layout");
static_assert(offsetof(PciCardInfoRequest, card) == 16, "PciCardInfoRequest layout");

struct CardRegisterRequest {
  CardDescription card;  // in: the items as card information returned them
  uint32_t checkLockOnly;  // always 0
  uint32_t cardHandle;     // out; 0 when the driver did not register the card
  uint8_t unused[136];
};
static_assert(sizeof(CardRegisterRequest) == 1112, "CardRegisterRequest layout");
static_assert(offsetof(CardRegisterRequest, checkLockOnly) == 968, "CardRegisterRequest layout");
static_assert(offsetof(CardRegisterRequest, cardHandle) == 972, "CardRegisterRequest layout");
static_assert(offsetof(CardRegisterRequest, unused) == 976, "CardRegisterRequest layout");

struct PciConfigRequest {
  PciLocation location;
  uint32_t bufferAddress;  // 32-bit address of a 4-byte result buffer
  uint32_t offset;
  uint32_t byteCount;  // in: 1 to 4; read back after the call
  uint32_t readFlag;   // always 1
  uint32_t unused;
};
static_assert(sizeof(PciConfigRequest) == 32, "PciConfigRequest layout");
static_assert(offsetof(PciConfigRequest, bufferAddress) == 12, "PciConfigRequest layout");
static_assert(offsetof(PciConfigRequest, offset) == 16, "PciConfigRequest layout");
static_assert(offsetof(PciConfigRequest, byteCount) == 20, "PciConfigRequest layout");
static_assert(offsetof(PciConfigRequest, readFlag) == 24, "PciConfigRequest layout");

struct VersionRequest {
  uint32_t version;  // times 100: 1020 is version 10.20
  char text[128];
};
static_assert(sizeof(VersionRequest) == 132, "VersionRequest layout");
static_assert(offsetof(VersionRequest, text) == 4, "VersionRequest layout");

// ---- Codes -----------------------------------------------------------------

constexpr uint32_t kRequestPciScan = 0x9538368F;
constexpr uint32_t kRequestCardInfo = 0x9538343F;
constexpr uint32_t kRequestCardRegister = 0x953836AF;
constexpr uint32_t kRequestCardRelease = 0x953834AF;
constexpr uint32_t kRequestConfigAccess = 0x9538346B;
constexpr uint32_t kRequestVersion = 0x95383443;


constexpr uint32_t kWinDriverFailed = 0xFFFFFFFF;
constexpr const char* kWinDriverDeviceName = "\\\\.\\WINDRVR6";

// ---- The device ------------------------------------------------------------

// Opens the device; INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenWinDriverDevice();
void CloseWinDriverDevice(HANDLE device);

// Sends one request; the status the driver wrote, 0 meaning success, or
// kWinDriverFailed at once for an invalid device handle.
uint32_t CallWinDriver(uint32_t requestCode, HANDLE device, void* record, uint32_t recordSize);

// A buffer address for a 32-bit record field. False when the address does not
// fit (only possible in a 64-bit process).
bool BufferAddress32(const void* buffer, uint32_t* address);

// ---- Transport -------------------------------------------------------------

// Where requests go. By default the real device; with the environment variable
// TQ_SIMULATED_BUS naming a bus description file, the simulated bus DLL
// (TqSimBus.dll beside this module). Tests may install their own.
struct WinDriverTransport {
  HANDLE (*open)();
  BOOL (*control)(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                  DWORD* returned);
  void (*close)(HANDLE device);
};

// Null restores the choice by environment (made again on the next request).
void SetWinDriverTransport(const WinDriverTransport* transport);

// The Win32 calls of the real device, for tests of how it is opened and
// driven. Null restores CreateFileA, DeviceIoControl and CloseHandle.
struct WinDriverSystemCalls {
  HANDLE(WINAPI* createFile)(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile);
  BOOL(WINAPI* deviceIoControl)(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                                DWORD outSize, LPDWORD returned, LPOVERLAPPED overlapped);
  BOOL(WINAPI* closeHandle)(HANDLE handle);
};
void SetWinDriverSystemCalls(const WinDriverSystemCalls* calls);
