// The WinDriver device and the transport behind it: the real device, or the
// simulated bus DLL when TQ_SIMULATED_BUS names a bus description file.
#include <map>
#include <mutex>
#include <string>

#include "WinDriver.h"

namespace {

// Default Win32 calls. The real transport reads g_system on every call, so a swap by
// SetWinDriverSystemCalls also reaches real handles that are already open.
const WinDriverSystemCalls kSystemCalls = {CreateFileA, DeviceIoControl, CloseHandle};
const WinDriverSystemCalls* g_system = &kSystemCalls;

// Opened without FILE_FLAG_OVERLAPPED: every request goes without an
// OVERLAPPED structure, so a request the driver pends must block until done.
HANDLE OpenRealDevice() {
  // Shared read and write access, so other processes can hold the device open at the same time.
  return g_system->createFile(kWinDriverDeviceName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
}

BOOL RealControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                 DWORD* returned) {
  return g_system->deviceIoControl(device, code, in, inSize, out, outSize, returned, nullptr);
}

void CloseRealDevice(HANDLE device) { g_system->closeHandle(device); }

const WinDriverTransport kRealTransport = {OpenRealDevice, RealControl, CloseRealDevice};

// ---- Simulated bus ---------------------------------------------------------

using SimOpenFn = HANDLE (*)(const char* busFile);
using SimControlFn = BOOL (*)(HANDLE, DWORD, void*, DWORD, void*, DWORD, DWORD*);
using SimCloseFn = void (*)(HANDLE);

// Filled all at once by LoadSimBus, and only when all three exports were found, so a non-null
// module means every pointer is set.
struct SimBusDll {
  HMODULE module = nullptr;
  SimOpenFn open = nullptr;
  SimControlFn control = nullptr;
  SimCloseFn close = nullptr;
};

SimBusDll g_simBus;

// The folder of the module that holds this code, ending in a separator. It is empty when the path
// is missing, cut at MAX_PATH or has no separator, and then the DLL is looked up by its name
// alone.
std::string ThisModuleFolder() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModuleFolder), &self);
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  std::string folder(path, length < MAX_PATH ? length : 0);
  size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// Loaded once, on the first device open that asks for it, and kept.
bool LoadSimBus() {
  // Once loaded, the DLL is kept and never freed.
  if (g_simBus.module) return true;
  HMODULE module = LoadLibraryA((ThisModuleFolder() + "TqSimBus.dll").c_str());
  if (!module) return false;
  SimBusDll dll;
  dll.module = module;
  dll.open = reinterpret_cast<SimOpenFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "SimBusOpenDevice")));
  dll.control = reinterpret_cast<SimControlFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "SimBusDeviceIoControl")));
  dll.close = reinterpret_cast<SimCloseFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "SimBusCloseDevice")));
  // A missing export unloads the DLL and leaves g_simBus empty, so the next open tries the load
  // again.
  if (!dll.open || !dll.control || !dll.close) {
    FreeLibrary(module);
    return false;
  }
  g_simBus = dll;
  return true;
}

std::string SimulatedBusFile() {
  char value[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableA("TQ_SIMULATED_BUS", value, MAX_PATH);
  // An unset, empty or too-long variable means no simulation; a value too long for the buffer
  // makes the call report a length of MAX_PATH or more.
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(value, length);
}

HANDLE OpenSimDevice() {
  std::string busFile = SimulatedBusFile();
  if (busFile.empty() || !LoadSimBus()) return INVALID_HANDLE_VALUE;
  return g_simBus.open(busFile.c_str());
}

BOOL SimControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                DWORD* returned) {
  return g_simBus.control(device, code, in, inSize, out, outSize, returned);
}

void CloseSimDevice(HANDLE device) { g_simBus.close(device); }

const WinDriverTransport kSimTransport = {OpenSimDevice, SimControl, CloseSimDevice};

// Each open handle remembers the transport that opened it, so a handle never
// reaches another transport's calls when the choice changes while it is open.
std::mutex g_lock;
const WinDriverTransport* g_override = nullptr;
std::map<HANDLE, const WinDriverTransport*> g_openHandles;

// Called with g_lock held. The override wins; otherwise the environment is read on each call, so a
// change to the variable takes effect at the next open.
const WinDriverTransport* ChooseTransport() {
  if (g_override) return g_override;
  return SimulatedBusFile().empty() ? &kRealTransport : &kSimTransport;
}

const WinDriverTransport* TransportOf(HANDLE device) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto found = g_openHandles.find(device);
  // A handle that is not in the map goes to the real transport.
  return found == g_openHandles.end() ? &kRealTransport : found->second;
}

}  // namespace

void SetWinDriverSystemCalls(const WinDriverSystemCalls* calls) {
  g_system = calls ? calls : &kSystemCalls;
}

void SetWinDriverTransport(const WinDriverTransport* transport) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_override = transport;
}

HANDLE OpenWinDriverDevice() {
  const WinDriverTransport* transport;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // The choice is made under the lock, but open runs outside it so that a slow open does not
    // block requests on other handles.
    transport = ChooseTransport();
  }
  HANDLE device = transport->open();
  // Null and INVALID_HANDLE_VALUE both count as failure and come back as INVALID_HANDLE_VALUE, so
  // callers test one value.
  if (device == INVALID_HANDLE_VALUE || device == nullptr) return INVALID_HANDLE_VALUE;
  std::lock_guard<std::mutex> hold(g_lock);
  g_openHandles[device] = transport;
  return device;
}

void CloseWinDriverDevice(HANDLE device) {
  if (device == INVALID_HANDLE_VALUE || device == nullptr) return;
  // Looked up before the erase, since afterwards TransportOf would fall back to the real
  // transport.
  const WinDriverTransport* transport = TransportOf(device);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_openHandles.erase(device);
  }
  transport->close(device);
}

uint32_t CallWinDriver(uint32_t requestCode, HANDLE device, void* record, uint32_t recordSize) {
  // Starts as kWinDriverFailed, so a call that writes no status reports failure.
  uint32_t status = kWinDriverFailed;
  if (device == INVALID_HANDLE_VALUE) return status;
  DWORD returned = 0;
  // The result of the call itself is not examined; the status tells.
  TransportOf(device)->control(device, requestCode, record, recordSize, &status, sizeof(status),
                               &returned);
  return status;
}

bool BufferAddress32(const void* buffer, uint32_t* address) {
  uint64_t value = reinterpret_cast<uintptr_t>(buffer);
  // For example 0x00401000 fits, while 0x100000000 returns false and leaves *address untouched.
  if ((value >> 32) != 0) return false;
  *address = static_cast<uint32_t>(value);
  return true;
}
