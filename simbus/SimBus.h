#pragma once
// The simulated PCI bus: the devices of a bus description file and the
// driver's seven requests answered against them.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PlxBridgeModel.h"
#include "SimCardModel.h"

enum class SimDeviceKind { kOther, kTq27, kTq31 };

struct SimBar {
  bool present = false;
  bool isIo = false;
  uint32_t base = 0;  // bus address or port
  uint32_t length = 0;
  std::vector<uint8_t> storage;  // memory ranges, and I/O ranges without a model
};

struct SimDevice {
  int number = 0;  // N of its [DeviceN] section
  SimDeviceKind kind = SimDeviceKind::kOther;
  bool is9056 = false;
  uint32_t bus = 0, slot = 0, function = 0;
  uint32_t vendorId = 0, deviceId = 0, subsystemDword = 0;
  uint8_t config[256] = {};
  SimBar bars[6];
  int irq = -1;  // -1: no interrupt item
  // Fault knobs.
  bool failRegister = false;
  bool locked = false;
  bool twoInterrupts = false;
  int strayMemoryItems = 0;
  std::vector<std::vector<uint8_t>> strayMemory;
  std::unique_ptr<PlxBridgeModel> bridge;
  std::unique_ptr<SimCardModel> model;
};

// More than the scan list holds (100), for a bus whose scan is cut short.
constexpr int kSimMaxDevices = 120;

// Thrown by the loader for a bus file it cannot use.
struct SimBusFileError {
  std::string message;
};

class SimBus {
 public:
  // Throws SimBusFileError.
  explicit SimBus(const std::string& busFile);
  ~SimBus();

  // Answers one request like the driver: false for an unknown code or
  // buffers too small (the status is then left alone).
  bool Control(uint32_t code, void* in, uint32_t inSize, uint32_t* status);

  const std::string& File() const { return busFile_; }

 private:
  uint32_t Scan(void* record);
  uint32_t CardInfo(void* record);
  uint32_t Register(void* record);
  uint32_t Release(void* record);
  uint32_t Config(void* record);
  uint32_t Transfer(void* record);
  uint32_t Version(void* record);

  SimDevice* FindByLocation(uint32_t bus, uint32_t slot, uint32_t function);
  // The device and range that hold [address, address + count).
  bool FindRange(uint64_t address, uint32_t count, bool io, SimDevice** device, int* bar);
  uint8_t IoRead(SimDevice& device, int bar, uint32_t offset);
  void IoWrite(SimDevice& device, int bar, uint32_t offset, uint8_t value);
  void Journal(const SimDevice& device, char access, int space, uint32_t offset, uint8_t value);

  std::string busFile_;
  std::vector<std::unique_ptr<SimDevice>> devices_;
  std::map<uint32_t, SimDevice*> registrations_;  // by card handle
  uint32_t nextCardHandle_ = 1;
  uint32_t driverVersion_ = 1020;
  FILE* journal_ = nullptr;
};
