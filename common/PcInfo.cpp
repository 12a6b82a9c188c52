/*
 * Gathers a description of the machine (operating system, memory, disks, processor and network
 * adapters) and writes it to the module log as labelled, CRLF-terminated blocks. Every system
 * query goes through the ThePcInfoProviders table of function pointers, which
 * SystemPcInfoProviders fills with the real calls, so a test can replace any one of them.
 * LogPcInfo runs the five sections between two banner lines. LogNetworkInfo also refills the
 * global NetworkAdapters array and NetworkAdapterCount. A failed version or memory query zeroes
 * its record, and a missing registry value leaves its text empty, instead of stopping the report.
 */
#include "PcInfo.h"

#include <iphlpapi.h>

#include <cstdlib>
#include <cstring>

#include "CardLibraryPath.h"
#include "Conversions.h"
#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "Registry.h"

// Fails the build if the platform headers give either record a different size.
static_assert(sizeof(OSVERSIONINFOA) == 148, "the version record is 148 bytes");
static_assert(sizeof(MEMORYSTATUSEX) == 64, "the memory record is 64 bytes");

// Filled by LogNetworkInfo; only the first NetworkAdapterCount entries hold current adapters.
NetworkAdapterInfo NetworkAdapters[MaxNetworkAdapters];
int NetworkAdapterCount = 0;

namespace {

const char* const CRLF = "\r\n";

// Adapts GetAdaptersInfo to the untyped buffer the provider table uses.
ULONG SystemAdaptersInfo(void* buffer, PULONG size) {
  return GetAdaptersInfo(static_cast<PIP_ADAPTER_INFO>(buffer), size);
}

// "MB" in this report is 1,024,000 bytes.
AnsiString Megabytes(uint64_t bytes) { return FloatToFixedText(10, 3, static_cast<double>(bytes) / 1024000.0); }

// Label, value, then CRLF, giving one report line.
AnsiString Line(const char* label, const AnsiString& value) { return AnsiString(label) + value + CRLF; }

// Major 5, minor 1 gives "Windows XP". Major 6 with a minor above 1 gives "Newer Windows Version".
// Any major outside 3 to 6, including the 0 of a zeroed record, gives an empty name.
const char* OsName(DWORD major, DWORD minor, DWORD platform) {
  switch (major) {
    case 3: return minor == 51 ? "Windows NT 3.51" : "Unknown (NT 3.X ?)";
    case 4:
      if (minor == 10) return "Windows 98";
      if (minor == 90) return "Windows Me";
      if (minor != 0) return "Windows ??";
      // For version 4.0 only the platform id tells the two apart: 2 is the NT family.
      return platform == 2 ? "Windows NT 4.0" : "Windows 95";
    case 5:
      if (minor == 0) return "Windows 2000";
      if (minor == 1) return "Windows XP";
      if (minor == 2) return "Windows Server 2003 family";
      return "Newer Windows Version";
    case 6:
      if (minor == 0) return "Vista";
      if (minor == 1) return "Windows 7";
      return "Newer Windows Version";
    default: return "";
  }
}

const char* PlatformText(DWORD platform) {
  switch (platform) {
    case 0: return "Win32s under Windows 3.x";
    case 1: return "Windows 95, Windows 98, or Windows Me.";
    case 2: return "Windows NT, Windows 2000, Windows XP, Windows 7, or Windows Server 2003 family.";
    default: return "A Windows version NOT SUPPORTED at this time";
  }
}

const char* DriveTypeText(UINT type) {
  switch (type) {
    case 0: return "The drive type cannot be determined.";
    case 1: return "The root directory does not exist.";
    case 2: return "Removable.";
    case 3: return "Fixed.";
    case 4: return "Remote (network).";
    case 5: return "CD-ROM.";
    case 6: return "RAM disk.";
    default: return "The drive type is not valid.";
  }
}

// Indexes the table by the architecture number, so 6 gives IA64. Anything from 9 up gives UNKNOWN.
const char* ArchitectureText(WORD architecture) {
  static const char* const names[] = {
      "PROCESSOR_ARCHITECTURE_INTEL", "PROCESSOR_ARCHITECTURE_MIPS",  "PROCESSOR_ARCHITECTURE_ALPHA",
      "PROCESSOR_ARCHITECTURE_PPC",   "PROCESSOR_ARCHITECTURE_SHX",   "PROCESSOR_ARCHITECTURE_ARM",
      "PROCESSOR_ARCHITECTURE_IA64",  "PROCESSOR_ARCHITECTURE_ALPHA64", "PROCESSOR_ARCHITECTURE_MSIL"};
  return architecture < sizeof names / sizeof names[0] ? names[architecture] : "PROCESSOR_ARCHITECTURE_UNKNOWN";
}

const char* ProcessorTypeText(DWORD type) {
  switch (type) {
    case 386: return "Intel 386";
    case 486: return "Intel 486";
    case 586: return "Intel Pentium";
    case 601: return "PPC 601";
    case 603: return "PPC 603";
    case 604: return "PPC 604";
    case 620: return "PPC 620";
    case 860: return "Intel 860";
    case 2000: return "MIPS R2000";
    case 3000: return "MIPS R3000";
    case 4000: return "MIPS R4000";
    case 21064: return "ALPHA 21064";
    default: return "";
  }
}

// A code outside the table is shown as a number, so 71 gives "Unknown type " followed by 71.
AnsiString AdapterTypeText(UINT type) {
  switch (type) {
    case 1: return "Other";
    case 6: return "Ethernet";
    case 9: return "Token Ring";
    case 15: return "FDDI";
    case 23: return "PPP";
    case 24: return "Lookback";
    case 28: return "Slip";
    default: return AnsiString("Unknown type ") + DoubleToFixedString(type, 9, 0);
  }
}

AnsiString Decimal(long long value) { return AnsiString(value); }

}  // namespace

// Builds the table of real system calls. Tests can overwrite single fields of ThePcInfoProviders
// afterwards.
PcInfoProviders SystemPcInfoProviders() {
  PcInfoProviders p;
  p.getVersion = GetVersionExA;
  p.memoryStatus = GlobalMemoryStatusEx;
  p.diskFreeSpace = GetDiskFreeSpaceExA;
  p.driveType = GetDriveTypeA;
  p.directoryExists = DoesDirExist;
  p.systemInfo = GetSystemInfo;
  p.adaptersInfo = SystemAdaptersInfo;
  p.registryText = ReadRegistryValueText;
  p.isWow64 = IsWow64;
  return p;
}

// Set during static initialization, so it is ready before any report runs.
PcInfoProviders ThePcInfoProviders = SystemPcInfoProviders();

// Sections run in a fixed order, each writing its own log entry.
void LogPcInfo() {
  LogInfo(AnsiString(">>>>>>>>>>>>>>>>>   PC INFO  <<<<<<<<<<<<<<<<<<<<<<") + CRLF, 0, false);
  LogOsInfo();
  LogPcMemoryInfo();
  LogDiskInfo();
  LogCpuInfo();
  LogNetworkInfo();
  LogInfo(AnsiString(">>>>>>>>>>>>>>>>> END PC INFO <<<<<<<<<<<<<<<<<<<<<<") + CRLF, 0, false);
}

void LogOsInfo() {
  const PcInfoProviders& p = ThePcInfoProviders;
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  // On failure the record is zeroed. The report then shows version 0.0, an empty name and platform
  // 0 text, rather than stopping.
  if (!p.getVersion(&version)) {
    std::memset(&version, 0, sizeof version);
  }
  // Forces a terminator so a full service-pack field cannot run past its end when appended.
  version.szCSDVersion[sizeof version.szCSDVersion - 1] = '\0';
  AnsiString text = AnsiString(".......  O/S INFO .......") + CRLF;
  text += Line("  O/S Bits      : ", p.isWow64() ? "64" : "32");
  text += Line("  Major Version : ", FloatToFixedText(5, 0, version.dwMajorVersion));
  text += Line("  Minor Version : ", FloatToFixedText(5, 0, version.dwMinorVersion));
  text += Line("  O/S Name      : ", OsName(version.dwMajorVersion, version.dwMinorVersion, version.dwPlatformId));
  text += Line("  Build         : ", FloatToFixedText(9, 0, version.dwBuildNumber));
  text += Line("  Platform ID   : ", "(" + FloatToFixedText(5, 0, version.dwPlatformId) + ")  " +
                                        PlatformText(version.dwPlatformId));
  text += Line("  Service Pack  : ", version.szCSDVersion);
  AnsiString suite;
  p.registryText(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductSuite", &suite);
  // The suite line is left out when the registry value is missing or empty.
  if (!suite.IsEmpty()) text += Line("  Product Suite : ", suite);
  text += CRLF;
  LogInfo(text, 0, false);
}

void LogPcMemoryInfo() {
  MEMORYSTATUSEX memory = {};
  memory.dwLength = sizeof memory;
  // A failed query zeroes the record, so every figure shows as 0 MB.
  if (!ThePcInfoProviders.memoryStatus(&memory)) {
    std::memset(&memory, 0, sizeof memory);
  }
  AnsiString text = AnsiString(".......  PC MEMORY INFO .......") + CRLF;
  text += Line("  Memory (Total)              : ", Megabytes(memory.ullTotalPhys) + " MB ");
  text += Line("  Memory (Available)          : ", Megabytes(memory.ullAvailPhys) + " MB ");
  text += Line("  Page(Swap)File (Total)      : ", Megabytes(memory.ullTotalPageFile) + " MB ");
  text += Line("  Page(Swap)File (Available)  : ", Megabytes(memory.ullAvailPageFile) + " MB ");
  text += Line("  Virtual Memory (Total)      : ", Megabytes(memory.ullTotalVirtual) + " MB ");
  text += Line("  Virtual Memory (Available)  : ", Megabytes(memory.ullAvailVirtual) + " MB ");
  text += CRLF;
  LogInfo(text, 0, false);
}

// Answers false for a character outside A to Z, a missing root, a failed space query or any
// exception. The results are written only on success, and only where the pointers are non-null.
// totalFree is the disk's whole free space, not the caller's share.
bool GetDriveSpace(char letter, uint64_t* totalFree, uint64_t* total) {
  try {
    AnsiString upper = AnsiString(letter).UpperCase();
    if (upper[1] < 'A' || upper[1] > 'Z') return false;
    AnsiString path = upper + ":";
    if (!ThePcInfoProviders.directoryExists(path.c_str())) return false;
    ULARGE_INTEGER available = {}, bytes = {}, freeBytes = {};
    if (!ThePcInfoProviders.diskFreeSpace(path.c_str(), &available, &bytes, &freeBytes)) return false;
    if (totalFree) *totalFree = freeBytes.QuadPart;
    if (total) *total = bytes.QuadPart;
    return true;
  } catch (...) {
    return false;
  }
}

void LogDiskInfo() {
  AnsiString text = AnsiString(".......  DISK INFO .......") + CRLF;
  int drives = 0;
  // Drives A and B are never probed. Only drives whose space query succeeds are listed and
  // counted.
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    uint64_t totalFree = 0, total = 0;
    if (!GetDriveSpace(letter, &totalFree, &total)) continue;
    ++drives;
    text += AnsiString("Disk ") + letter + CRLF;
    text += Line("  Total Space : ", Megabytes(total) + " MBytes ");
    text += Line("  Free Space  : ", Megabytes(totalFree) + " MBytes ");
    // A second, separate query per drive, made only for drives already found.
    text += Line("    Drive Type  : ", DriveTypeText(ThePcInfoProviders.driveType((AnsiString(letter) + ":").c_str())));
    text += CRLF;
  }
  text += Line("  Number of Drives : ", FloatToFixedText(3, 0, drives));
  text += CRLF;
  LogInfo(text, 0, false);
}

void LogCpuInfo() {
  const PcInfoProviders& p = ThePcInfoProviders;
  SYSTEM_INFO info = {};
  p.systemInfo(&info);
  const char* processorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
  AnsiString mhz, vendor, name;
  p.registryText(HKEY_LOCAL_MACHINE, processorKey, "~MHz", &mhz);
  p.registryText(HKEY_LOCAL_MACHINE, processorKey, "VendorIdentifier", &vendor);
  p.registryText(HKEY_LOCAL_MACHINE, processorKey, "ProcessorNameString", &name);

  AnsiString text = AnsiString(".......  CPU INFO .......") + CRLF;
  text += Line("  Architecture                : ", ArchitectureText(info.wProcessorArchitecture));
  // The OEM id is shown in decimal, followed by the registry vendor string when one was read.
  AnsiString oem = Decimal(info.dwOemId);
  if (!vendor.IsEmpty()) oem += " (" + vendor + ")";
  text += Line("  OEM ID (vendor)             : ", oem);
  text += Line("  Active processor mask       : ",
               IntToHexText(static_cast<int>(info.dwActiveProcessorMask), 2, true));
  text += Line("  Number of processors        : ", FloatToFixedText(2, 0, info.dwNumberOfProcessors));
  text += Line("  Processor type              : ", ProcessorTypeText(info.dwProcessorType));
  // Only for architecture 0, the first table entry. The revision's high byte is the model and its
  // low byte the stepping, so 0x3A09 shows Model 58 Stepping 9.
  if (info.wProcessorArchitecture == 0) {
    text += Line("  Processor level             : ",
                 "x86 Family " + Decimal(info.wProcessorLevel) + " Model " +
                     Decimal(info.wProcessorRevision >> 8) + " Stepping " + Decimal(info.wProcessorRevision & 0xFF));
  }
  text += Line("  Processor name              : ", name);
  text += Line("  Speed (registry)            : ", mhz.IsEmpty() ? AnsiString("N/A") : mhz + " MHz");
  text += Line("  Processor Revision          : ", FloatToFixedText(9, 0, info.wProcessorRevision));
  // Whole kilobytes: a 4096-byte page shows as 4.
  text += Line("  Page size (KBytes)          : ", FloatToFixedText(3, 0, info.dwPageSize / 1024));
  text += CRLF;
  LogInfo(text, 0, false);
}

// Writes the value's text into text, formatted by its registry type. The output is cleared first,
// so a missing key, missing value or thrown exception leaves it empty. A null text pointer returns
// at once.
void ReadRegistryValueText(HKEY root, const AnsiString& keyPath, const AnsiString& valueName, AnsiString* text) {
  if (!text) return;
  *text = AnsiString();
  try {
    // Read-only access.
    TRegistry registry(0x20019);  // KEY_READ
    registry.RootKey = root;
    if (!registry.OpenKey(keyPath, false)) return;
    switch (registry.GetDataType(valueName)) {
      case rdString:
      case rdExpandString:
        *text = registry.ReadString(valueName);
        break;
      case rdInteger:
        *text = AnsiString(registry.ReadInteger(valueName));
        break;
      case rdBinary:
      case rdUnknown: {
        // Every byte but the last (a string's terminating zero); a zero byte
        // shows as two blanks. An absent or empty value gives " ()".
        AnsiString shown = " (";
        // With the four bytes 'A', 0, 'B', 0 the loop covers three of them and gives " (A  B)".
        // The count actually read bounds the loop, even when it is less than the size.
        int size = registry.GetDataSize(valueName);
        if (size > 1) {
          std::string bytes(static_cast<size_t>(size), '\0');
          int got = registry.ReadBinaryData(valueName, &bytes[0], size);
          for (int i = 0; i + 1 < got; ++i) {
            if (bytes[static_cast<size_t>(i)] == '\0') {
              shown += "  ";
            } else {
              shown += bytes[static_cast<size_t>(i)];
            }
          }
        }
        *text = shown + ")";
        break;
      }
    }
  } catch (...) {
    *text = AnsiString();
  }
}

// Finds the adapter at the given zero-based position in the system's list and copies out its
// details. It returns false when there are fewer adapters, when memory runs out or when the query
// fails. The list is fetched again on every call.
bool GetAdapterByPosition(int position, int32_t* index, AnsiString& type, AnsiString& name,
                          AnsiString& description, uint8_t address[6], AnsiString& ipAddress, AnsiString& ipMask,
                          AnsiString& gateway) {
  ULONG size = 640;
  void* buffer = std::malloc(size);
  if (!buffer) {
    LogInfo("Error allocating memory needed to call GetAdaptersinfo", 1, false);
    return false;
  }
  // The first try uses 640 bytes. On overflow the call has set size to the bytes it needs, so the
  // buffer is reallocated once at that size.
  if (ThePcInfoProviders.adaptersInfo(buffer, &size) == ERROR_BUFFER_OVERFLOW) {
    std::free(buffer);
    buffer = std::malloc(size);
    if (!buffer) {
      LogInfo("Error allocating memory needed to call GetAdaptersinfo", 1, false);
      return false;
    }
  }
  // The query is repeated even after a first success, and only this answer counts.
  ULONG error = ThePcInfoProviders.adaptersInfo(buffer, &size);
  if (error != ERROR_SUCCESS) {
    LogInfo(AnsiString("GetAdaptersInfo failed with error: ") + DoubleToFixedString(error, 9, 0), 1, false);
    std::free(buffer);
    return false;
  }
  bool found = false;
  int at = 0;
  // Walks the linked list, counting positions, until the wanted one is reached.
  for (auto* adapter = static_cast<IP_ADAPTER_INFO*>(buffer); adapter; adapter = adapter->Next, ++at) {
    if (at != position) continue;
    name = AnsiString(adapter->AdapterName);
    description = AnsiString(adapter->Description);
    // Bytes beyond the adapter's address length stay zero.
    std::memset(address, 0, 6);
    UINT length = adapter->AddressLength < 6 ? adapter->AddressLength : 6;
    std::memcpy(address, adapter->Address, length);
    // When index is null, the index is skipped.
    if (index) *index = static_cast<int32_t>(adapter->ComboIndex);
    type = AdapterTypeText(adapter->Type);
    // Only the first address, mask and gateway in each list are reported.
    ipAddress = AnsiString(adapter->IpAddressList.IpAddress.String);
    ipMask = AnsiString(adapter->IpAddressList.IpMask.String);
    gateway = AnsiString(adapter->GatewayList.IpAddress.String);
    found = true;
    break;
  }
  std::free(buffer);
  return found;
}

void LogNetworkInfo() {
  // The count is reset first, so a run that finds nothing leaves it at zero.
  NetworkAdapterCount = 0;
  AnsiString text = AnsiString(" .......  NETWORK INFO ....... ") + CRLF;
  for (int position = 0; position < MaxNetworkAdapters; ++position) {
    NetworkAdapterInfo adapter;
    uint8_t mac[6] = {};
    AnsiString mask;
    // Stops at the first position that yields no adapter, so the count is the number of
    // consecutive adapters found, capped at MaxNetworkAdapters.
    if (!GetAdapterByPosition(position, &adapter.index, adapter.type, adapter.name, adapter.description, mac,
                              adapter.ipAddress, mask, adapter.gateway))
      break;
    std::string macText;
    // Each of the six bytes becomes a hex group, joined by hyphens.
    for (int i = 0; i < 6; ++i) macText += (i ? "-" : "") + IntToHexStdText(mac[i], 2, false);
    adapter.macAddress = AnsiString(macText);
    NetworkAdapters[position] = adapter;
    NetworkAdapterCount = position + 1;
    text += Line(" NIC ADAPTER INFOR FOR NIC #", FloatToFixedText(9, 0, position + 1));
    text += Line("   Adapter Index  : ", FloatToFixedText(9, 0, adapter.index));
    text += Line("   Type Adapter   : ", adapter.type);
    text += Line("   Adapter Name   : ", adapter.name);
    text += Line("   Description    : ", adapter.description);
    text += Line("   IP Address     : ", adapter.ipAddress);
    text += Line("  Gateway        : ", adapter.gateway);
    text += Line("  MAC Address    : ", adapter.macAddress);
    text += CRLF;
  }
  // The entry's code carries the adapter count.
  LogInfo(text, NetworkAdapterCount, false);
  if (NetworkAdapterCount == 0) LogInfo("NO NIC ADAPTERS FOUND", 0, false);
}
