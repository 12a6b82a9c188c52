#pragma once
// The PC information report written into the log at program start.
#include <windows.h>

#include <cstdint>
#include <string>

#include "AnsiString.h"

struct NetworkAdapterInfo {
  int32_t index = 0;
  AnsiString type;
  AnsiString name;
  AnsiString description;
  AnsiString ipAddress;
  AnsiString gateway;
  AnsiString macAddress;
};

constexpr int MaxNetworkAdapters = 4;
extern NetworkAdapterInfo NetworkAdapters[MaxNetworkAdapters];
extern int NetworkAdapterCount;

void LogPcInfo();
void LogOsInfo();
void LogPcMemoryInfo();
void LogDiskInfo();
void LogCpuInfo();
void LogNetworkInfo();

bool GetDriveSpace(char letter, uint64_t* totalFree, uint64_t* total);
void ReadRegistryValueText(HKEY root, const AnsiString& keyPath, const AnsiString& valueName, AnsiString* text);
bool GetAdapterByPosition(int position, int32_t* index, AnsiString& type, AnsiString& name,
                          AnsiString& description, uint8_t address[6], AnsiString& ipAddress,
                          AnsiString& ipMask, AnsiString& gateway);

// Where the report reads the system; tests replace single entries.
struct PcInfoProviders {
  BOOL(WINAPI* getVersion)(OSVERSIONINFOA*);
  BOOL(WINAPI* memoryStatus)(MEMORYSTATUSEX*);
  BOOL(WINAPI* diskFreeSpace)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  UINT(WINAPI* driveType)(LPCSTR);
  bool (*directoryExists)(const char*);
  void(WINAPI* systemInfo)(LPSYSTEM_INFO);
  // GetAdaptersInfo: ERROR_SUCCESS, ERROR_BUFFER_OVERFLOW (111) with *size
  // set, or another error; buffer is an IP_ADAPTER_INFO list.
  ULONG (*adaptersInfo)(void* buffer, PULONG size);
  void (*registryText)(HKEY, const AnsiString&, const AnsiString&, AnsiString*);
  bool (*isWow64)();
};

extern PcInfoProviders ThePcInfoProviders;
PcInfoProviders SystemPcInfoProviders();
