#pragma once
// The PCI bus scan and its report: every device the WinDriver driver lists,
// with identifiers, location, resources, the 64 configuration dwords and,
// behind a PLX 9080 or 9056 bridge, the 64 words of its serial EEPROM.
#include <cstdint>

#include "AnsiString.h"
#include "PlxCard.h"

constexpr int kSniffMaxDevices = 100;
constexpr int kSniffMaxRanges = 8;
constexpr int kSniffConfigDwords = 64;
constexpr int kSniffEepromWords = 64;

struct DeviceRecord {
  uint32_t position;  // in the scan, from 0
  uint32_t vendorId;
  uint32_t deviceId;
  uint32_t subVendorId;  // low half of configuration dword 11
  uint32_t subDeviceId;  // its high half
  uint32_t config[kSniffConfigDwords];
  uint16_t eeprom[kSniffEepromWords];
  uint8_t eepromRead;
  uint32_t bus;
  uint32_t slot;
  uint32_t function;
  uint32_t memCount;
  uint32_t ioCount;
  uint32_t interruptCount;
  uint32_t memLength[kSniffMaxRanges];
  uint64_t memTransferAddress[kSniffMaxRanges];
  uint64_t memUserDirectAddress[kSniffMaxRanges];
  uint64_t memPhysicalAddress[kSniffMaxRanges];
  uint32_t memBar[kSniffMaxRanges];
  uint32_t ioLength[kSniffMaxRanges];
  uint64_t ioPortAddress[kSniffMaxRanges];
  uint32_t ioBar[kSniffMaxRanges];
  uint32_t interrupt;  // of the last interrupt item
  int failureCode;     // PlxLibError
  char failureText[kPlxLastErrorTextSize];
};

struct DeviceTable {
  uint32_t count;  // devices of the last successful scan
  DeviceRecord devices[kSniffMaxDevices];
};

// Scans the bus into the table. False when the driver could not be opened:
// the table then keeps what it held.
bool GetPciCardInfo(DeviceTable* table);

uint32_t ReadConfigDword(const PlxCardHandle* handle, int index);

void SniffReportText(const DeviceTable* table, AnsiString* out);
void LogSniffReport(const DeviceTable* table);

AnsiString ReportDeviceHeader(int index, const DeviceRecord& record);
AnsiString ReportDeviceFailure(int index, const DeviceRecord& record);
AnsiString ReportNoResources(int index, const DeviceRecord& record);
AnsiString ReportResources(int index, const DeviceRecord& record);
AnsiString ReportPciRegisters(int index, const DeviceRecord& record);
AnsiString ReportPlxEeprom(int index, const DeviceRecord& record);
AnsiString DeviceReportText(int index, const DeviceRecord& record);
void LogDeviceReport(int index, const DeviceRecord& record);

// What the window and the log show when the bus could not be scanned.
extern const char* const kNoWinDriverHandleText;
