/*
 * Tests the PC report sections by swapping ThePcInfoProviders for fakes that describe the FakePc
 * held in pc, then reading the log back. SetUp resets pc, installs the fakes and starts a log
 * named Pc in a scratch folder. Each test changes pc between calls to the Log functions, and
 * Report ends the log and returns its body with the time stamps replaced by a bar. One test uses
 * the real providers of the machine running it, and one exercises ReadRegistryValueText against a
 * real key under HKEY_CURRENT_USER.
 */
#include "PcInfo.h"

#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <cstring>

#include "FakeSinks.h"
#include "LogStart.h"
#include "LogTestSupport.h"

namespace {

// The fake PC the providers describe.
struct FakePc {
  // These defaults describe version 6.1 build 7601, which the report names Windows 7.
  DWORD major = 6, minor = 1, build = 7601, platform = 2;
  ULONGLONG totalPhys = 2048000000ULL;
  std::string drives = "C";
  // Revision 0x3A09 appears as Model 58 Stepping 9, its high and low byte, and as 14857 in
  // decimal.
  WORD architecture = 0, level = 6, revision = 0x3A09;
  // Looked up by value name only; SetUp fills it for each test.
  std::map<std::string, std::string> registry;
  int adapters = 0;
  UINT addressLength = 6;
};
FakePc pc;

BOOL WINAPI FakeVersion(OSVERSIONINFOA* v) {
  v->dwMajorVersion = pc.major;
  v->dwMinorVersion = pc.minor;
  v->dwBuildNumber = pc.build;
  v->dwPlatformId = pc.platform;
  std::strcpy(v->szCSDVersion, "Service Pack 1");
  return TRUE;
}
// The sizes show the report's unit of 1024000 bytes: 2048000000 prints as 2000.000 MB, 512000 as
// 0.500 and 1 as 0.000.
BOOL WINAPI FakeMemory(MEMORYSTATUSEX* m) {
  m->ullTotalPhys = pc.totalPhys;
  m->ullAvailPhys = 1024000;
  m->ullTotalPageFile = 0;
  m->ullAvailPageFile = 512000;
  m->ullTotalVirtual = 4096000000ULL;
  m->ullAvailVirtual = 1;
  return TRUE;
}
// Only drive letters in pc.drives count as present, so the disk section lists C alone and counts
// one drive.
bool FakeDirectory(const char* path) { return pc.drives.find(path[0]) != std::string::npos; }
// Under the same unit, 10240000000 total prints as 10000.000 MBytes and 5120000 free as 5.000.
BOOL WINAPI FakeDiskSpace(LPCSTR, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER totalFree) {
  available->QuadPart = 0;
  total->QuadPart = 10240000000ULL;
  totalFree->QuadPart = 5120000;
  return TRUE;
}
// 3 is DRIVE_FIXED, which the report prints as Fixed.
UINT WINAPI FakeDriveType(LPCSTR) { return 3; }
void WINAPI FakeSystemInfo(LPSYSTEM_INFO s) {
  std::memset(s, 0, sizeof *s);
  s->wProcessorArchitecture = pc.architecture;
  s->dwActiveProcessorMask = 0xF;
  s->dwNumberOfProcessors = 4;
  s->dwProcessorType = 586;
  s->wProcessorLevel = pc.level;
  s->wProcessorRevision = pc.revision;
  s->dwPageSize = 4096;
}
// A missing name reads as " ()", the same text ReadRegistryValueText gives for a missing value.
void FakeRegistry(HKEY, const AnsiString&, const AnsiString& name, AnsiString* text) {
  auto found = pc.registry.find(name.str());
  *text = found == pc.registry.end() ? AnsiString(" ()") : AnsiString(found->second);
}
// Always WOW64, so the report shows 64 bits.
bool FakeWow64() { return true; }
// Behaves like GetAdaptersInfo: no adapters gives ERROR_NO_DATA, a buffer too small gets the
// needed size back with ERROR_BUFFER_OVERFLOW, and otherwise a linked list is built in the
// caller's buffer.
ULONG FakeAdapters(void* buffer, PULONG size) {
  ULONG needed = static_cast<ULONG>(pc.adapters * sizeof(IP_ADAPTER_INFO));
  if (pc.adapters == 0) return ERROR_NO_DATA;
  if (*size < needed) {
    *size = needed;
    return ERROR_BUFFER_OVERFLOW;
  }
  auto* list = static_cast<IP_ADAPTER_INFO*>(buffer);
  std::memset(list, 0xCC, needed);  // garbage beyond what is filled
  for (int i = 0; i < pc.adapters; ++i) {
    IP_ADAPTER_INFO& a = list[i];
    a.Next = i + 1 < pc.adapters ? &list[i + 1] : nullptr;
    a.ComboIndex = 10 + i;
    std::snprintf(a.AdapterName, sizeof a.AdapterName, "{ADAPTER-%d}", i);
    std::snprintf(a.Description, sizeof a.Description, "Card %d", i);
    // All eight address bytes are set, so the MAC text shows that only the first AddressLength of
    // them are read.
    a.AddressLength = pc.addressLength;
    for (int b = 0; b < 8; ++b) a.Address[b] = static_cast<BYTE>(0xA0 + b);
    // Type 6 is reported as Ethernet, while 71 appears as Unknown type 71.
    a.Type = i == 0 ? 6 : 71;
    std::strcpy(a.IpAddressList.IpAddress.String, "10.0.0.5");
    std::strcpy(a.IpAddressList.IpMask.String, "255.0.0.0");
    std::strcpy(a.GatewayList.IpAddress.String, "10.0.0.1");
  }
  return ERROR_SUCCESS;
}

class PcReport : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSinks::Install();
    // Fresh defaults each test, since tests change pc and it outlives them.
    pc = FakePc();
    pc.registry = {{"~MHz", "2394"}, {"VendorIdentifier", "GenuineIntel"}, {"ProcessorNameString", "Fast CPU"},
                   {"ProductSuite", ""}};
    ThePcInfoProviders = PcInfoProviders{FakeVersion,    FakeMemory,   FakeDiskSpace, FakeDriveType, FakeDirectory,
                                         FakeSystemInfo, FakeAdapters, FakeRegistry,  FakeWow64};
    SetCurrentDirectoryA(folder.Path().c_str());
    StartErrorLog(false, "1.00", "Pc", "", "Pc");
  }
  void TearDown() override {
    if (GlobalErrorLog) EndErrorLog(false);
    ThePcInfoProviders = SystemPcInfoProviders();
    FakeSinks::Uninstall();
  }
  // The log after the two start lines, with the time stamps blanked.
  std::string Report() {
    // Ends the log so the file is complete, which is why tests call Report last.
    EndErrorLog(false);
    std::string text;
    std::vector<std::string> lines = SplitLines(ReadWholeFile(folder.File("Pc.Log")));
    // Starts at 2 to skip the start banner and version line, and stops before the last line, the
    // end banner.
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
      // Only lines whose index 11 holds the ':' after the three-digit day are taken as having a
      // head; indented lines pass unchanged.
      std::string line = lines[i];
      // code (6), two blanks, time stamp (19), two blanks, text
      if (line.size() >= 29 && line.substr(6, 2) == "  " && line[11] == ':') line = line.substr(0, 6) + "|" + line.substr(29);
      text += line + "\n";
    }
    return text;
  }
  ScratchFolder folder{"pc_info_test"};
};

TEST_F(PcReport, OsSection) {
  LogOsInfo();
  pc.major = 6;
  pc.minor = 2;
  // The empty ProductSuite of the first call prints no Product Suite line; this value makes the
  // later calls print one.
  pc.registry["ProductSuite"] = " (Terminal Server  )";
  // 6.2 is named Newer Windows Version, while 10.0 leaves the name empty.
  LogOsInfo();
  pc.major = 10;
  pc.minor = 0;
  LogOsInfo();
  std::string expected =
      "000000|.......  O/S INFO .......\n"
      "  O/S Bits      : 64\n"
      "  Major Version : 6\n"
      "  Minor Version : 1\n"
      "  O/S Name      : Windows 7\n"
      "  Build         : 7601\n"
      "  Platform ID   : (2)  Windows NT, Windows 2000, Windows XP, Windows 7, or Windows Server 2003 family.\n"
      "  Service Pack  : Service Pack 1\n"
      "\n"
      "\n";
  std::string report = Report();
  EXPECT_EQ(expected, report.substr(0, expected.size()));
  EXPECT_NE(std::string::npos, report.find("  O/S Name      : Newer Windows Version\n"));
  EXPECT_NE(std::string::npos, report.find("  Product Suite :  (Terminal Server  )\n"));
  EXPECT_NE(std::string::npos, report.find("  Major Version : 10\n  Minor Version : 0\n  O/S Name      : \n"));
}

TEST_F(PcReport, MemoryAndDiskSections) {
  LogPcMemoryInfo();
  LogDiskInfo();
  std::string expected =
      "000000|.......  PC MEMORY INFO .......\n"
      "  Memory (Total)              : 2000.000 MB \n"
      "  Memory (Available)          : 1.000 MB \n"
      "  Page(Swap)File (Total)      : 0.000 MB \n"
      "  Page(Swap)File (Available)  : 0.500 MB \n"
      "  Virtual Memory (Total)      : 4000.000 MB \n"
      "  Virtual Memory (Available)  : 0.000 MB \n"
      "\n"
      "\n"
      "000000|.......  DISK INFO .......\n"
      "Disk C\n"
      "  Total Space : 10000.000 MBytes \n"
      "  Free Space  : 5.000 MBytes \n"
      "    Drive Type  : Fixed.\n"
      "\n"
      "  Number of Drives : 1\n"
      "\n"
      "\n";
  EXPECT_EQ(expected, Report());
}

TEST_F(PcReport, CpuSection) {
  LogCpuInfo();
  pc.registry.erase("~MHz");
  // Architecture 9 prints PROCESSOR_ARCHITECTURE_UNKNOWN and skips the Processor level line, and
  // the missing ~MHz prints as " () MHz".
  pc.architecture = 9;
  LogCpuInfo();
  std::string report = Report();
  std::string expected =
      "000000|.......  CPU INFO .......\n"
      "  Architecture                : PROCESSOR_ARCHITECTURE_INTEL\n"
      "  OEM ID (vendor)             : 0 (GenuineIntel)\n"
      "  Active processor mask       : 0x0F\n"
      "  Number of processors        : 4\n"
      "  Processor type              : Intel Pentium\n"
      "  Processor level             : x86 Family 6 Model 58 Stepping 9\n"
      "  Processor name              : Fast CPU\n"
      "  Speed (registry)            : 2394 MHz\n"
      "  Processor Revision          : 14857\n"
      "  Page size (KBytes)          : 4\n"
      "\n"
      "\n";
  EXPECT_EQ(expected, report.substr(0, expected.size()));
  EXPECT_NE(std::string::npos, report.find("  Speed (registry)            :  () MHz\n"));
  EXPECT_NE(std::string::npos, report.find("PROCESSOR_ARCHITECTURE_UNKNOWN"));
  EXPECT_EQ(report.rfind("Processor level"), report.find("Processor level"));  // not for architecture 9
}

TEST_F(PcReport, NetworkSection) {
  // Six adapters with a two-byte address: only four are counted and reported, the header carries 4
  // in its code column, and the MAC keeps two bytes followed by zeros.
  pc.adapters = 6;
  pc.addressLength = 2;
  LogNetworkInfo();
  EXPECT_EQ(4, NetworkAdapterCount);
  EXPECT_STREQ("A0-A1-00-00-00-00", NetworkAdapters[0].macAddress.c_str());
  std::string report = Report();
  EXPECT_EQ(0u, report.find("000004| .......  NETWORK INFO ....... \n"
                            " NIC ADAPTER INFOR FOR NIC #1\n"
                            "   Adapter Index  : 10\n"
                            "   Type Adapter   : Ethernet\n"
                            "   Adapter Name   : {ADAPTER-0}\n"
                            "   Description    : Card 0\n"
                            "   IP Address     : 10.0.0.5\n"
                            "  Gateway        : 10.0.0.1\n"
                            "  MAC Address    : A0-A1-00-00-00-00\n"
                            "\n"));
  EXPECT_NE(std::string::npos, report.find("   Type Adapter   : Unknown type 71\n"));
  EXPECT_NE(std::string::npos, report.find("NIC #4\n"));
  EXPECT_EQ(std::string::npos, report.find("NIC #5\n"));
}

TEST_F(PcReport, NoNetworkAdapter) {
  // pc.adapters is 0, so the provider returns ERROR_NO_DATA, logged as error 232 with code 1
  // before the empty section.
  LogNetworkInfo();
  EXPECT_EQ(0, NetworkAdapterCount);
  EXPECT_EQ("000001|GetAdaptersInfo failed with error: 232\n"
            "000000| .......  NETWORK INFO ....... \n"
            "\n"
            "000000|NO NIC ADAPTERS FOUND\n",
            Report());
}

TEST_F(PcReport, WholeReportOnThisPc) {
  // On the real machine, only the section headers, drive C and the bit count can be checked.
  ThePcInfoProviders = SystemPcInfoProviders();
  LogPcInfo();
  std::string report = Report();
  // On 64-bit Windows (Wine's 64-bit prefix) a 32-bit process is WOW64 and
  // reports 64 bits; a 64-bit process is not WOW64 and reports 32.
  const char* bits = sizeof(void*) == 4 ? "  O/S Bits      : 64\n" : "  O/S Bits      : 32\n";
  EXPECT_NE(std::string::npos, report.find(bits)) << bits;
  for (const char* part : {">>>>>>>>>>>>>>>>>   PC INFO  <<<<<<<<<<<<<<<<<<<<<<", ".......  O/S INFO .......",
                           ".......  PC MEMORY INFO .......", ".......  DISK INFO .......",
                           "Disk C", "  Number of Drives : ", ".......  CPU INFO .......", " .......  NETWORK INFO ....... ",
                           ">>>>>>>>>>>>>>>>> END PC INFO <<<<<<<<<<<<<<<<<<<<<<"})
    EXPECT_NE(std::string::npos, report.find(part)) << part;
}

TEST(RegistryValueText, ByValueType) {
  HKEY key = nullptr;
  const char* path = "Software\\TqCommonTest";
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                           nullptr));
  // The string sizes include the terminating NUL; the REG_MULTI_SZ data ends with two.
  RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6);
  RegSetValueExA(key, "Expand", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>("%x%"), 4);
  DWORD number = 2394;
  RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
  RegSetValueExA(key, "Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("Terminal Server\0\0"), 17);
  RegSetValueExA(key, "Bytes", 0, REG_BINARY, reinterpret_cast<const BYTE*>("ab\0c"), 4);
  RegSetValueExA(key, "Empty", 0, REG_BINARY, nullptr, 0);
  RegCloseKey(key);

  // The expected texts show strings and numbers printed plainly, multi-strings and binary data
  // wrapped in " (" and ")", and an empty or missing value as " ()".
  struct Case { const char* name; const char* text; } cases[] = {
      {"Text", "hello"},   {"Expand", "%x%"},  {"Number", "2394"}, {"Multi", " (Terminal Server  )"},
      {"Bytes", " (ab  )"}, {"Empty", " ()"},  {"Missing", " ()"},
  };
  for (const auto& c : cases) {
    AnsiString text = "junk";
    ReadRegistryValueText(HKEY_CURRENT_USER, path, c.name, &text);
    EXPECT_STREQ(c.text, text.c_str()) << c.name;
  }
  AnsiString text = "junk";
  // A key that cannot be opened leaves the text empty, unlike a missing value in an existing key.
  ReadRegistryValueText(HKEY_CURRENT_USER, "Software\\NoSuchTqKey", "Text", &text);
  EXPECT_STREQ("", text.c_str());
  // Removes the test key so a run leaves nothing in the registry.
  RegDeleteKeyA(HKEY_CURRENT_USER, path);
}

}  // namespace
