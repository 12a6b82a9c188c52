// The simulated bus DLL's three entry points, in place of the device's
// CreateFile, DeviceIoControl and CloseHandle. One bus per process, shared by
// every open handle; it is built anew from its file when a handle opens while
// none is open and the file (name or time) has changed.
#include <windows.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "SimBus.h"
#include "SimBusApi.h"

namespace {

// Carries no data; its member only gives each new handle its own heap address, which the handle
// set records and checks.
struct SimHandle {
  int unused = 0;
};

std::mutex g_lock;
std::unique_ptr<SimBus> g_bus;
// Last-write time of the bus file, taken when g_bus was built; BusIsCurrent compares it so that a
// bus whose file has not changed is kept.
FILETIME g_busFileTime = {};
// Addresses of every handle opened and not yet closed; a handle value not in this set is refused
// by the control call and ignored by close.
std::set<SimHandle*> g_handles;
std::string g_lastError;

bool FileTime(const std::string& path, FILETIME* time) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  *time = data.ftLastWriteTime;
  return true;
}

// The bus is kept only if its stored full path equals busFile made full and the file's write time
// still matches; a failure to resolve either counts as changed.
bool BusIsCurrent(const std::string& busFile) {
  if (!g_bus) return false;
  char full[MAX_PATH] = {};
  DWORD length = GetFullPathNameA(busFile.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH || g_bus->File() != full) return false;
  FILETIME time;
  return FileTime(g_bus->File(), &time) && CompareFileTime(&time, &g_busFileTime) == 0;
}

}  // namespace

extern "C" {

SIMBUS_API HANDLE SimBusOpenDevice(const char* busFile) {
  try {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!busFile) return INVALID_HANDLE_VALUE;
    // While any handle is open the existing bus is reused even if its file changed. Resetting
    // first means a throwing constructor leaves g_bus empty, so the check below fails.
    if (g_handles.empty() && !BusIsCurrent(busFile)) {
      g_bus.reset();
      auto bus = std::make_unique<SimBus>(busFile);
      FileTime(bus->File(), &g_busFileTime);
      g_bus = std::move(bus);
    }
    if (!g_bus) return INVALID_HANDLE_VALUE;
    auto* handle = new SimHandle();
    g_handles.insert(handle);
    g_lastError.clear();
    return reinterpret_cast<HANDLE>(handle);
  } catch (const SimBusFileError& error) {
    g_lastError = error.message;
  } catch (...) {
    g_lastError = "simulated bus: unexpected failure";
  }
  return INVALID_HANDLE_VALUE;
}

SIMBUS_API BOOL SimBusDeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out,
                                      DWORD outSize, DWORD* returned) {
  try {
    std::lock_guard<std::mutex> hold(g_lock);
    if (returned) *returned = 0;
    if (!g_bus || g_handles.count(reinterpret_cast<SimHandle*>(device)) == 0) return FALSE;
    if (!out || outSize < sizeof(uint32_t)) return FALSE;
    uint32_t status;
    // The caller's first four output bytes go in as the status; Control writes it only for a known
    // code with a large enough record, and only then is it copied back with returned set to 4.
    std::memcpy(&status, out, sizeof(status));
    if (!g_bus->Control(code, in, inSize, &status)) return FALSE;
    std::memcpy(out, &status, sizeof(status));
    if (returned) *returned = sizeof(status);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

SIMBUS_API void SimBusCloseDevice(HANDLE device) {
  try {
    std::lock_guard<std::mutex> hold(g_lock);
    auto* handle = reinterpret_cast<SimHandle*>(device);
    if (g_handles.erase(handle) == 1) delete handle;
  } catch (...) {
  }
}

// The text comes from the last failed open and is cleared by a successful one.
SIMBUS_API const char* SimBusLastError() { return g_lastError.c_str(); }

}  // extern "C"
