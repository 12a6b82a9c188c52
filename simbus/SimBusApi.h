#pragma once
// The simulated bus DLL's exports (looked up by name with GetProcAddress).
#include <windows.h>

#ifdef SIMBUS_BUILDING
#define SIMBUS_API __declspec(dllexport)
#else
#define SIMBUS_API __declspec(dllimport)
#endif

extern "C" {
// Opens a device on the bus of the given description file;
// INVALID_HANDLE_VALUE when the file cannot be used (see SimBusLastError).
SIMBUS_API HANDLE SimBusOpenDevice(const char* busFile);
// DeviceIoControl's shape: the request record in, the 4-byte status out.
SIMBUS_API BOOL SimBusDeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out,
                                      DWORD outSize, DWORD* returned);
SIMBUS_API void SimBusCloseDevice(HANDLE device);
// Why the last open failed, empty after a successful one.
SIMBUS_API const char* SimBusLastError();
}
