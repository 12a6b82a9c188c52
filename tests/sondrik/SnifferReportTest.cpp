// The scan and its report against simulated buses, compared with golden
// texts; the log entries of a report; a bus that cannot be scanned.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeWinDriver.h"
#include "GoldenReport.h"
#include "LogCapture.h"
#include "SimBusFixture.h"
#include "SnifferUnit.h"

namespace {

// Scans the simulated bus into table, expecting success, then returns the report text the sniffer
// builds from that table.
std::string ScanReport(DeviceTable* table) {
  EXPECT_TRUE(GetPciCardInfo(table));
  AnsiString report;
  SniffReportText(table, &report);
  return report.str();
}

// A fresh table on each call, so nothing from an earlier scan is reported.
std::string ScanReport() {
  auto table = std::make_unique<DeviceTable>();
  return ScanReport(table.get());
}

// One golden case: the golden text's name, and one bus-file section per device with its settings
// separated by LF.
struct GoldenBus {
  const char* name;
  std::vector<std::string> devices;
};

class GoldenReports : public ::testing::TestWithParam<GoldenBus> {};

TEST_P(GoldenReports, ReportMatchesGoldenText) {
  SimBusFile bus(SimBusFile::Text(GetParam().devices));
  ExpectGolden(GetParam().name, ScanReport());
}

const GoldenBus kGoldenBuses[] = {
    {"no-devices", {}},
    // Eight strays after the BAR: nine memory items, then the interrupt.
    {"nine-memory-items",
     {"Kind=Other\nVendorId=0x1234\nDeviceId=0x5678\nBar0=mem 256\nStrayMemoryItems=8\nInterrupt=5"}},
    {"no-items", {"Kind=Other\nVendorId=0x8086\nDeviceId=0x7000\nBus=3\nSlot=0x1F\nFunction=7"}},
    {"two-interrupts", {"Kind=Other\nVendorId=0x1106\nDeviceId=0x3038\nBar4=io 32\nInterrupt=9\nTwoInterrupts=1"}},
    // A PLX card that cannot be registered: no EEPROM is read from it.
    {"registration-failure", {"Kind=TQ31\nBridge=9080\nFailRegister=1"}},
    {"locked", {"Kind=TQ27\nBridge=9056\nLocked=1"}},
    {"eeprom-9080", {"Kind=TQ31\nBridge=9080\nInterrupt=11"}},
    {"eeprom-9056", {"Kind=TQ27\nBridge=9056\nPlxEeprom=0x9056,0x10B5,0xABCD,0x0001,0x8000,0xFFFF"}},
    {"non-plx-9056", {"Kind=Other\nVendorId=0x8086\nDeviceId=0x9056\nBar0=mem 4096\nBar1=io 16"}},
};

// Parameter names become test names, where gtest allows only letters, digits and underscores:
// "no-devices" becomes "no_devices".
INSTANTIATE_TEST_SUITE_P(SimulatedBuses, GoldenReports, ::testing::ValuesIn(kGoldenBuses),
                         [](const ::testing::TestParamInfo<GoldenBus>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

// The bus that the run command and the black-box run use.
TEST(DefaultBus, ReportMatchesGoldenText) {
  // The absolute path is taken from the current directory. The variable is cleared before
  // comparing, so later tests do not scan this bus.
  char full[MAX_PATH] = {};
  GetFullPathNameA("default-bus.ini", MAX_PATH, full, nullptr);
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", full);
  std::string report = ScanReport();
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
  ExpectGolden("default-bus", report);
}

TEST(ScanTable, DirectAddressesAreThoseOfTheRegistration) {
  // The TQ31 card is registered and gets a direct address. The second device fails its
  // registration and must keep zero.
  SimBusFile bus(SimBusFile::Text({"Kind=TQ31", "Kind=Other\nBar0=mem 256\nFailRegister=1"}));
  auto table = std::make_unique<DeviceTable>();
  ScanReport(table.get());
  ASSERT_EQ(2u, table->count);
  EXPECT_NE(0u, table->devices[0].memUserDirectAddress[0]);
  EXPECT_EQ(0u, table->devices[1].memUserDirectAddress[0]);
}

TEST(ScanTable, ABusLargerThanTheScanListIsReportedWithItsFirstHundred) {
  std::vector<std::string> devices;
  // Device n sits at bus n/32 and slot n%32, with DeviceId n: n=33 gives bus 1, slot 1, and n=101
  // gives bus 3, slot 5.
  for (int n = 1; n <= 101; ++n) {
    devices.push_back("Kind=Other\nBus=" + std::to_string(n / 32) + "\nSlot=" + std::to_string(n % 32) +
                      "\nDeviceId=" + std::to_string(n));
  }
  SimBusFile bus(SimBusFile::Text(devices));
  auto table = std::make_unique<DeviceTable>();
  std::string report = ScanReport(table.get());
  // Only the first 100 devices are kept and reported.
  EXPECT_EQ(100u, table->count);
  EXPECT_NE(std::string::npos, report.find("PCI Sniff Results.  Found 100 PCI Devices on the Bus\r\n"));
  // Device 100 shows its DeviceId in hex as 0064. The 101st, 0065, must not appear anywhere.
  EXPECT_NE(std::string::npos, report.find("PCI Device # 100 Info\r\n     Vendor ID : 8086     Device ID : 0064"));
  EXPECT_EQ(std::string::npos, report.find("PCI Device # 101 Info"));
  EXPECT_EQ(std::string::npos, report.find("Device ID : 0065"));
  EXPECT_NE(std::string::npos, report.find("                  End of PCI Sniff Report \r\n"));
}

// ---- The log ------------------------------------------------------------------

TEST(SniffLog, OneDeviceGivesHeadDeviceAndTail) {
  SimBusFile bus(SimBusFile::Text({"Kind=Other\nVendorId=0x8086\nDeviceId=0x7000"}));
  auto table = std::make_unique<DeviceTable>();
  std::string report = ScanReport(table.get());
  LogCapture log;
  LogSniffReport(table.get());
  const auto& entries = log.Entries();
  ASSERT_EQ(3u, entries.size());
  for (const LoggedEntry& entry : entries) EXPECT_EQ(1, entry.code);
  // The log holds the window's text, the device and the tail each with a
  // line break of their own at the end.
  auto withoutLineEnd = [](const std::string& text) { return text.substr(0, text.size() - 2); };
  // With one device, the head joined with the device and tail entries, each less its last two
  // characters, must equal the report exactly.
  EXPECT_EQ(report, entries[0].text + withoutLineEnd(entries[1].text) + withoutLineEnd(entries[2].text));
  // The device entry is the per-device text for index 0 followed by the added CR LF.
  EXPECT_EQ(DeviceReportText(0, table->devices[0]).str() + "\r\n", entries[1].text);
}

TEST(SniffLog, DevicesAreLoggedWithTheirNumbers) {
  SimBusFile bus(SimBusFile::Text({"Kind=Other", "Kind=TQ31", "Kind=TQ27"}));
  auto table = std::make_unique<DeviceTable>();
  ScanReport(table.get());
  LogCapture log;
  LogSniffReport(table.get());
  const auto& entries = log.Entries();
  ASSERT_EQ(5u, entries.size());
  // With three devices, the head and tail carry the count 3 and each device entry carries its
  // number, 1 to 3. The one-device test above gets 1 throughout.
  int expected[] = {3, 1, 2, 3, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(expected[i], entries[static_cast<size_t>(i)].code) << i;
}

TEST(SniffLog, AnEmptyTableLogsOneLine) {
  auto table = std::make_unique<DeviceTable>();
  // The count is set to 0 explicitly, so the empty-table branch is taken without relying on how a
  // new table starts.
  table->count = 0;
  LogCapture log;
  LogSniffReport(table.get());
  ASSERT_EQ(1u, log.Entries().size());
  EXPECT_EQ(0, log.Entries()[0].code);
  EXPECT_EQ("No PCI Devices to Log.  Assume something broke", log.Entries()[0].text);
}

// ---- No driver ----------------------------------------------------------------

TEST(NoDriver, TheScanFailsAndTheTableKeepsWhatItHeld) {
  auto table = std::make_unique<DeviceTable>();
  {
    SimBusFile bus(SimBusFile::Text({"Kind=TQ31"}));
    ScanReport(table.get());
  }
  ASSERT_EQ(1u, table->count);
  // A path in a folder that does not exist, so the driver handle cannot be opened.
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", "C:\\no such folder\\bus.ini");
  LogCapture log;
  EXPECT_FALSE(GetPciCardInfo(table.get()));
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
  // The failed scan leaves the table's earlier contents, one device, untouched, and logs a single
  // entry with code 255.
  EXPECT_EQ(1u, table->count);
  ASSERT_EQ(1u, log.Entries().size());
  EXPECT_EQ(255, log.Entries()[0].code);
  EXPECT_EQ("[SnifferUnit.cpp:222 GetPciCardInfo()] Could not get a WinDrvr Handle", log.Entries()[0].text);
}

// ---- The EEPROM of an open card only ----------------------------------------

// A PLX bridge whose local registers are an I/O range: every EEPROM access
// is a transfer request that the fake driver sees in order with the
// registrations and releases.
TEST(PlxEeprom, ReadOnlyWhileTheCardIsRegistered) {
  FakeWinDriver driver;
  FakeDevice& card = driver.Add(2, 4, 0);
  // Config offsets 0x10 and 0x14 are BAR0 and BAR1 in PCI configuration space. The low bit set in
  // 0x00001001 marks BAR1 as an I/O range at 0x1000.
  card.SetConfig32(0x10, 0xF0000000);
  card.SetConfig32(0x14, 0x00001001);
  card.items = {MemItem(0xF0000000, 256), IoItem(0x1000, 256)};
  auto table = std::make_unique<DeviceTable>();
  ASSERT_TRUE(GetPciCardInfo(table.get()));
  ASSERT_EQ(1u, table->count);
  EXPECT_EQ(1, table->devices[0].eepromRead);
  bool registered = false;
  int transfers = 0;
  // The requests are walked in the order the fake driver received them, and each transfer must
  // fall between a registration and the next release.
  for (uint32_t code : driver.codes) {
    if (code == kRequestCardRegister) registered = true;
    if (code == kRequestCardRelease) registered = false;
    if (code == kRequestTransfer) {
      ++transfers;
      EXPECT_TRUE(registered) << "transfer " << transfers << " reaches a released card";
    }
  }
  // At least one transfer must happen, or the checks above prove nothing.
  EXPECT_GT(transfers, 0);
  EXPECT_FALSE(registered) << "the card is left registered";
  // Every driver open is matched by a close.
  EXPECT_EQ(driver.opens, driver.closes);
}

TEST(PlxEeprom, ACardThatCannotBeRegisteredIsNotRead) {
  FakeWinDriver driver;
  FakeDevice& card = driver.Add(2, 4, 0);
  card.SetConfig32(0x14, 0x00001001);
  card.items = {IoItem(0x1000, 256)};
  // This registration status makes the registration fail, which gives kPlxErrorRegister on the
  // device.
  card.registerStatus = 5;
  auto table = std::make_unique<DeviceTable>();
  ASSERT_TRUE(GetPciCardInfo(table.get()));
  EXPECT_EQ(kPlxErrorRegister, table->devices[0].failureCode);
  EXPECT_EQ(0, table->devices[0].eepromRead);
  // No transfer reaches the card, and the report leaves out the PLX EEProm section.
  EXPECT_EQ(0, driver.Count(kRequestTransfer));
  EXPECT_EQ(std::string::npos, DeviceReportText(0, table->devices[0]).str().find("PLX EEProm"));
}

}  // namespace
