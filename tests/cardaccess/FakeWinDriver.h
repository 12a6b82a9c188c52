#pragma once
// An in-process stand-in for the WinDriver device: scripted devices, every
// request recorded, installed as the card access transport for its lifetime.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "WinDriver.h"

struct FakeDevice {
  PciLocation location = {};
  uint32_t vendorId = 0x10B5;
  uint32_t deviceId = 0x9080;
  uint8_t config[256] = {};
  std::vector<ResourceItem> items;
  uint32_t registerStatus = 0;  // non-zero: registration fails
  bool locked = false;          // status 0 with card handle 0
  int failFromRegistration = 0;  // N: the Nth registration of this card and later fail
  int lockFromRegistration = 0;  // N: the Nth registration and later give card handle 0
  int registrationCount = 0;
  std::vector<uint8_t> memory = std::vector<uint8_t>(4096, 0);  // behind every memory item

  void SetConfig32(uint32_t offset, uint32_t value);
};

ResourceItem MemItem(uint32_t physical, uint32_t length, uint64_t transfer = 0);
ResourceItem IoItem(uint64_t port, uint32_t length);
ResourceItem IrqItem(uint32_t irq, uint32_t handle = 0);

class FakeWinDriver {
 public:
  FakeWinDriver();
  ~FakeWinDriver();

  // The device a location names (null when none).
  FakeDevice* Find(const PciLocation& location);
  FakeDevice& Add(uint32_t bus, uint32_t slot, uint32_t function);
  // A handle as the open path makes it: device, location, items.
  HANDLE OpenDevice();

  bool openFails = false;
  std::vector<FakeDevice> devices;

  // Every request in order, and the records of some kinds as sent.
  std::vector<uint32_t> codes;
  std::vector<TransferRequest> transfers;
  std::vector<PciConfigRequest> configs;
  std::vector<CardRegisterRequest> registrations;
  std::vector<CardRegisterRequest> registrationsAsSent;  // before the driver answered
  std::vector<CardRegisterRequest> releases;
  int opens = 0;
  int closes = 0;

  // Configuration reads: the byte count the driver leaves (0: as asked).
  uint32_t configCountAfter = 0;
  uint32_t transferStatus = 0;
  bool transferMovesNothing = false;
  // I/O byte registers by port address; reads of unknown ports give 0xFF.
  std::map<uint64_t, uint8_t> ports;
  std::function<uint8_t(uint64_t port)> onPortRead;
  std::function<void(uint64_t port, uint8_t value)> onPortWrite;

  int Count(uint32_t code) const;

 private:
  static HANDLE Open();
  static BOOL Control(HANDLE, DWORD, void*, DWORD, void*, DWORD, DWORD*);
  static void Close(HANDLE);
  uint32_t Answer(uint32_t code, void* record);
  uint32_t Register(CardRegisterRequest* request);

  uint32_t nextCardHandle_ = 1;
  int nextDevice_ = 1;
};
