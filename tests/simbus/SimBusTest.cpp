// The simulated bus through the card access library, as the card libraries
// and the bus sniffer reach it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PlxCard.h"
#include "PlxEeprom.h"
#include "SimBusFixture.h"

namespace {

// Subsystem ids passed to P9080_CountCards to pick the two card kinds.
constexpr uint32_t kTq31 = 0x0310B00B;
constexpr uint32_t kTq27 = 0x0270B00B;

// Finds the DLL only if it is already loaded in this process, and reports whether it is missing or
// lacks the export.
const char* SimBusLastError() {
  HMODULE module = GetModuleHandleA("TqSimBus.dll");
  if (!module) return "(not loaded)";
  auto get = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "SimBusLastError")));
  return get ? get() : "(no export)";
}

// Folder of the running executable, ending in its separator; default-bus.ini is read from there.
std::string BinFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opens the first card of a kind; null when none.
PlxCardHandle* OpenFirst(uint32_t deviceId, uint32_t subsystem, uint32_t vendorId = 0x10B5) {
  // Asks for at most one record; P9080_Open takes the record that was found.
  PlxCardRecord record;
  if (P9080_CountCards(vendorId, deviceId, subsystem, 1, &record) != 1) return nullptr;
  PlxCardHandle* handle = nullptr;
  return P9080_Open(&handle, false, &record) ? handle : nullptr;
}

// Builds a journal line in the form JournalLines reads: device, access letter, space, offset as
// four hex digits, value as two.
std::string Line(int device, char access, int space, uint32_t offset, uint8_t value) {
  char text[64];
  std::snprintf(text, sizeof(text), "D%d %c S%d %04X %02X", device, access, space, offset, value);
  return text;
}

// ---- The shipped bus file ----------------------------------------------------

TEST(DefaultBus, HoldsTwoTq31CardsOneTq27CardAndOtherDevices) {
  SimBusFile bus(ReadFile(BinFolder() + "default-bus.ini"));
  PlxCardRecord cards[8];
  EXPECT_EQ(1, P9080_CountCards(0x10B5, 0x9080, kTq31, 8, cards)) << SimBusLastError();
  EXPECT_EQ(1, P9080_CountCards(0x10B5, 0x9056, kTq31, 8, cards));
  EXPECT_EQ(1, P9080_CountCards(0x10B5, 0x9080, kTq27, 8, cards));
  // cards holds the records of the last count, so these fields describe the TQ27 card.
  EXPECT_EQ(2u, cards[0].bus);
  EXPECT_EQ(6u, cards[0].slot);
  EXPECT_EQ(2u, cards[0].memRangeCount);
  EXPECT_EQ(kPlxNoInterrupt, cards[0].interrupt);
  EXPECT_EQ(256u, cards[0].ioLength);

  // Asked directly, the driver's PCI scan lists all six devices of the file, and the version
  // request answers 1020; each request returns 0 on success.
  HANDLE device = P9080_OpenWinDriver();
  ASSERT_NE(nullptr, device);
  PciScanRequest scan = {};
  EXPECT_EQ(0u, CallWinDriver(kRequestPciScan, device, &scan, sizeof(scan)));
  EXPECT_EQ(6u, scan.deviceCount);
  EXPECT_EQ(0x8086u, scan.ids[0].vendorId);
  VersionRequest version = {};
  EXPECT_EQ(0u, CallWinDriver(kRequestVersion, device, &version, sizeof(version)));
  EXPECT_EQ(1020u, version.version);
  CloseWinDriverDevice(device);
}

// ---- Resources and configuration space ---------------------------------------

TEST(SimulatedCard, RegistersAndSpacesAgreeWithTheResources) {
  // For a 9056 TQ31 card at bus 3, slot 9, interrupt 10, configuration reads give the ids, the
  // subsystem at 0x2C and the interrupt line at 60.
  SimBusFile bus(SimBusFile::Text({"Kind=TQ31\nBridge=9056\nBus=3\nSlot=9\nInterrupt=10"}));
  PlxCardHandle* handle = OpenFirst(0x9056, kTq31);
  ASSERT_NE(nullptr, handle) << SimBusLastError() << PlxLastErrorText;
  EXPECT_EQ(0x905610B5u, P9080_ReadConfig(handle, 0));
  EXPECT_EQ(kTq31, P9080_ReadConfig(handle, 0x2C));
  EXPECT_EQ(10u, P9080_ReadConfig(handle, 60));
  EXPECT_EQ(0x10B5u, P9080_ReadConfig(handle, 10));       // outside the table: the vendor
  EXPECT_EQ(0x0680u, P9080_ReadConfig(handle, 9) >> 8);   // class: bridge, other
  const bool memory[4] = {true, false, true, false};
  const CardDescription& card = handle->registration.card;
  // A memory BAR with its low four bits masked equals the item's physical address, and the item
  // has a user mapping; an I/O BAR has bit 0 set and, with its low two bits masked, equals the
  // port address.
  for (int s = 0; s < 4; ++s) {
    ASSERT_TRUE(P9080_IsAddrSpaceActive(handle, s)) << s;
    EXPECT_EQ(memory[s], handle->spaces[s].isMemory) << s;
    const ResourceItem& item = card.items[handle->spaces[s].itemIndex];
    uint32_t bar = P9080_ReadConfig(handle, 0x10 + 4 * s);
    if (memory[s]) {
      EXPECT_EQ(bar & ~0xFu, item.memory.physicalAddress) << s;
      EXPECT_NE(0u, item.memory.userDirectAddress) << s;
    } else {
      EXPECT_EQ(1u, bar & 1u) << s;
      EXPECT_EQ(bar & ~0x3u, item.io.portAddress) << s;
    }
  }
  // Spaces past the four BARs are inactive, and the chip id register in local space answers 0x56
  // on this bridge.
  for (int s = 4; s < kPlxAddressSpaces; ++s) EXPECT_FALSE(P9080_IsAddrSpaceActive(handle, s)) << s;
  EXPECT_EQ(0x56, P9080_ReadByte(handle, kPlxLocalSpace, kPlxChipId));
  P9080_Close(&handle);
}

// The given keys pass through: one 4096-byte memory range, 32 I/O bytes and interrupt 5; class
// code and revision come back through the reads at 8 and 9; Bar2 is active and Bar1 is not.
TEST(SimulatedCard, OtherDeviceWithTheKeysItIsGiven) {
  SimBusFile bus(SimBusFile::Text(
      {"Kind=Other\nVendorId=0x1234\nDeviceId=0x5678\nSubsystemId=0x9ABCDEF0\nBar0=mem 4096\nBar2=io 32\n"
       "ClassCode=0x020000\nRevision=0x07\nInterrupt=5"}));
  PlxCardRecord record;
  ASSERT_EQ(1, P9080_CountCards(0x1234, 0x5678, 0x9ABCDEF0, 1, &record)) << SimBusLastError();
  EXPECT_EQ(1u, record.memRangeCount);
  EXPECT_EQ(4096u, record.memLength[0]);
  EXPECT_EQ(32u, record.ioLength);
  EXPECT_EQ(5u, record.interrupt);
  PlxCardHandle* handle = nullptr;
  ASSERT_TRUE(P9080_Open(&handle, false, &record));
  EXPECT_EQ(0x02000007u, P9080_ReadConfig(handle, 8) | (P9080_ReadConfig(handle, 9) << 8));
  EXPECT_TRUE(P9080_IsAddrSpaceActive(handle, 0));
  EXPECT_FALSE(P9080_IsAddrSpaceActive(handle, 1));
  EXPECT_TRUE(P9080_IsAddrSpaceActive(handle, 2));
  P9080_Close(&handle);
}

// The first device has no items and the second only its interrupt, so itemCount is 0 and 1; both
// still get a nonzero card handle.
TEST(SimulatedCard, DeviceWithoutRangesRegistersAndOpens) {
  SimBusFile bus(SimBusFile::Text({"Kind=Other\nVendorId=0x1234\nDeviceId=0x0002", "Kind=Other\nVendorId=0x1234\nDeviceId=0x0003\nInterrupt=7"}));
  for (uint32_t deviceId : {0x0002u, 0x0003u}) {
    PlxCardHandle* handle = OpenFirst(deviceId, 0, 0x1234);
    ASSERT_NE(nullptr, handle) << deviceId << " " << PlxLastErrorText;
    EXPECT_NE(0u, handle->registration.cardHandle);
    EXPECT_EQ(deviceId == 3 ? 1u : 0u, handle->registration.card.itemCount);
    P9080_Close(&handle);
  }
}

// ---- Memory and I/O ranges, journal ------------------------------------------

TEST(SimulatedCard, MemoryRangesArePlainMemoryAndIoReachesTheJournal) {
  SimBusFile bus(SimBusFile::Text(
      {"Kind=Other\nVendorId=0x1234\nDeviceId=0x0001\nBar0=io 16\nBar1=mem 256",
       "Kind=TQ27\nSlot=7"},
      true));
  PlxCardHandle* other = OpenFirst(0x0001, 0, 0x1234);
  ASSERT_NE(nullptr, other) << SimBusLastError() << PlxLastErrorText;
  // Memory range: the byte written at 0x20 reads back, a 2-byte transfer from 0x1F gets it as its
  // second byte, and none of this reaches the journal.
  P9080_WriteByte(other, 1, 0x20, 0x99);
  EXPECT_EQ(0x99, P9080_ReadByte(other, 1, 0x20));
  uint8_t viaTransfer[2] = {};
  EXPECT_EQ(0u, P9080_Transfer(other, 1, 0x1F, true, viaTransfer, 2, kWidthBytes));
  EXPECT_EQ(0x99, viaTransfer[1]);
  EXPECT_TRUE(bus.JournalLines().empty());  // memory ranges are not journalled

  // Each byte of an I/O access is journalled on its own line: the word written at 4 puts 0x34 at 4
  // and 0x12 at 5, and the dword read from 3 covers bytes 3 to 6, with 6 never written reading 0.
  P9080_WriteByte(other, 0, 3, 0x5A);
  EXPECT_EQ(0x5A, P9080_ReadByte(other, 0, 3));
  uint8_t word[2] = {0x34, 0x12};
  EXPECT_EQ(0u, P9080_Transfer(other, 0, 4, false, word, 2, kWidthWords));
  uint8_t back[4] = {};
  EXPECT_EQ(0u, P9080_Transfer(other, 0, 3, true, back, 4, kWidthDwords));
  EXPECT_EQ(0x5A, back[0]);
  EXPECT_EQ(0x34, back[1]);
  EXPECT_EQ(0x12, back[2]);

  PlxCardHandle* card = OpenFirst(0x9080, kTq27);
  ASSERT_NE(nullptr, card);
  // The TQ27 card is the file's second device, so this write is journalled as D2, space 3.
  P9080_WriteByte(card, kPlxCardSpace, 0x10, 0xA7);

  const std::vector<std::string> expected = {
      Line(1, 'W', 0, 3, 0x5A), Line(1, 'R', 0, 3, 0x5A), Line(1, 'W', 0, 4, 0x34), Line(1, 'W', 0, 5, 0x12),
      Line(1, 'R', 0, 3, 0x5A), Line(1, 'R', 0, 4, 0x34), Line(1, 'R', 0, 5, 0x12), Line(1, 'R', 0, 6, 0x00),
      Line(2, 'W', 3, 0x10, 0xA7),
  };
  // The lines must come in the same order as the byte accesses above.
  EXPECT_EQ(expected, bus.JournalLines());
  P9080_Close(&card);
  P9080_Close(&other);
}

TEST(SimulatedCard, RefusedTransfers) {
  SimBusFile bus(SimBusFile::Text({"Kind=Other\nVendorId=0x1234\nDeviceId=0x0001\nBar0=io 16\nBar1=mem 256"}));
  PlxCardHandle* other = OpenFirst(0x0001, 0, 0x1234);
  ASSERT_NE(nullptr, other);
  uint8_t data[32] = {};
  EXPECT_NE(0u, P9080_Transfer(other, 0, 0, true, data, 1, 3));    // command 0
  EXPECT_NE(0u, P9080_Transfer(other, 0, 15, true, data, 2, 0));   // past the range
  EXPECT_NE(0u, P9080_Transfer(other, 0, 0, true, data, 3, 1));    // not whole words
  EXPECT_NE(0u, P9080_Transfer(other, 1, 250, false, data, 8, 0));  // past the memory range
  // Eight bytes at 248 end exactly at the 256-byte limit, so this transfer is accepted, unlike the
  // one at 250.
  EXPECT_EQ(0u, P9080_Transfer(other, 1, 248, false, data, 8, 0));
  P9080_Close(&other);
}

// Release is matched by card handle, not by items: a copy with no items fails after the close
// because its handle is gone, and succeeds once it carries the handle of a newly opened card.
TEST(SimulatedCard, ReleaseGoesByCardHandle) {
  SimBusFile bus(SimBusFile::Text({"Kind=TQ31"}));
  PlxCardHandle* handle = OpenFirst(0x9080, kTq31);
  ASSERT_NE(nullptr, handle);
  CardRegisterRequest kept = handle->registration;
  HANDLE device = P9080_OpenWinDriver();
  // Changed items do not matter; the card handle does.
  CardRegisterRequest changed = kept;
  changed.card.itemCount = 0;
  P9080_Close(&handle);
  EXPECT_NE(0u, CallWinDriver(kRequestCardRelease, device, &changed, sizeof(changed)));  // already released
  PlxCardHandle* again = OpenFirst(0x9080, kTq31);
  ASSERT_NE(nullptr, again);
  changed.cardHandle = again->registration.cardHandle;
  EXPECT_EQ(0u, CallWinDriver(kRequestCardRelease, device, &changed, sizeof(changed)));
  again->registration.cardHandle = 0;  // released above
  P9080_Close(&again);
  CloseWinDriverDevice(device);
}

// ---- PLX serial EEPROM -------------------------------------------------------

TEST(SimulatedEeprom, WordReadsOnBothBridgesIncludingOddAddresses) {
  for (const char* bridge : {"9080", "9056"}) {
    std::string words;
    // Words are given in decimal, comma-separated; word 2, for example, is 4110, which is 0x100E.
    for (int i = 0; i < 64; ++i) words += (i ? "," : "") + std::to_string(0x1000 + i * 7);
    SimBusFile bus(SimBusFile::Text({std::string("Kind=TQ31\nBridge=") + bridge + "\nPlxEeprom=" + words}));
    // Only "9056" has '5' at index 2.
    bool is9056 = bridge[2] == '5';
    PlxCardHandle* handle = OpenFirst(is9056 ? 0x9056 : 0x9080, kTq31);
    ASSERT_NE(nullptr, handle) << SimBusLastError();
    uint16_t read[64] = {};
    ReadPlxEepromWords(handle, 64, read);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(0x1000 + i * 7, read[i]) << bridge << " word " << i;
    // Beyond the given words: the default pattern of device 1.
    if (is9056) {
      // On this bridge addresses up to 255 are reached, well past the 64 given words.
      EXPECT_EQ(0xE100 + 201, PlxEepromReadWord(handle, 201));
      EXPECT_EQ(0xE100 + 255, PlxEepromReadWord(handle, 255));
    } else {
      // Six address bits: word 69 is word 5.
      EXPECT_EQ(0x1000 + 5 * 7, PlxEepromReadWord(handle, 69));
    }
    P9080_Close(&handle);
  }
}

TEST(SimulatedEeprom, DefaultContentsStartWithTheIdentifiers) {
  // The TQ27 card is device 2, so words 2 and 3 read 0xE202 and 0xE203, while device 1's default
  // words read 0xE100 plus the address; words 0 and 1 hold the device and vendor ids.
  SimBusFile bus(SimBusFile::Text({"Kind=Other", "Kind=TQ27\nBridge=9080"}));
  PlxCardHandle* handle = OpenFirst(0x9080, kTq27);
  ASSERT_NE(nullptr, handle);
  uint16_t words[4] = {};
  ReadPlxEepromWords(handle, 4, words);
  EXPECT_EQ(0x9080, words[0]);
  EXPECT_EQ(0x10B5, words[1]);
  EXPECT_EQ(0xE202, words[2]);
  EXPECT_EQ(0xE203, words[3]);
  EXPECT_EQ(0x80, P9080_ReadByte(handle, kPlxLocalSpace, kPlxChipId));
  P9080_Close(&handle);
}

// ---- Fault knobs -------------------------------------------------------------

TEST(SimulatedFaults, EachKnobGivesItsCode) {
  // Each entry pairs bus keys with the error code that P9080_CardIsUsable must report for them.
  const struct {
    const char* keys;
    int code;
  } kKnobs[] = {
      {"FailRegister=1", kPlxErrorRegister},
      {"Locked=1", kPlxErrorLockFailed},
      {"Interrupt=9\nTwoInterrupts=1", kPlxErrorInterrupt},
      {"Bar0=none\nBar1=none\nBar2=none\nBar3=none\nStrayMemoryItems=1", kPlxErrorAddressSpace},
  };
  // With each knob the count finds no usable card; the handle is then put together by hand from
  // the card info at location {0, 1, 0}, so the check itself can be called.
  for (const auto& knob : kKnobs) {
    SimBusFile bus(SimBusFile::Text({std::string("Kind=TQ31\n") + knob.keys}));
    PlxCardRecord record;
    EXPECT_EQ(0, P9080_CountCards(0x10B5, 0x9080, kTq31, 1, &record)) << knob.keys << SimBusLastError();
    // The count took and logged the code; the check itself sets it again.
    PlxCardHandle handle = {};
    handle.device = P9080_OpenWinDriver();
    PciCardInfoRequest info = {};
    info.location = PciLocation{0, 1, 0};
    CallWinDriver(kRequestCardInfo, handle.device, &info, sizeof(info));
    handle.location = info.location;
    handle.registration.card = info.card;
    EXPECT_FALSE(P9080_CardIsUsable(&handle)) << knob.keys;
    EXPECT_EQ(knob.code, P9080_GetLastErrorCode()) << knob.keys;
    CloseWinDriverDevice(handle.device);
  }
}

// Two stray memory items beside the real ranges make the count report four memory ranges, yet the
// card opens, spaces 0 and 2 are active and space 4 is not.
TEST(SimulatedFaults, StrayMemoryItemBesideRealRangesIsIgnored) {
  SimBusFile bus(SimBusFile::Text({"Kind=TQ31\nStrayMemoryItems=2\nInterrupt=3"}));
  PlxCardRecord record;
  ASSERT_EQ(1, P9080_CountCards(0x10B5, 0x9080, kTq31, 1, &record));
  EXPECT_EQ(4u, record.memRangeCount);
  EXPECT_EQ(3u, record.interrupt);
  PlxCardHandle* handle = nullptr;
  ASSERT_TRUE(P9080_Open(&handle, false, &record));
  EXPECT_TRUE(P9080_IsAddrSpaceActive(handle, 0));
  EXPECT_TRUE(P9080_IsAddrSpaceActive(handle, 2));
  EXPECT_FALSE(P9080_IsAddrSpaceActive(handle, 4));
  P9080_Close(&handle);
}

// ---- Bus file ----------------------------------------------------------------

TEST(BusFile, UnusableFilesOpenNoDevice) {
  // Each file is rejected as a whole: an unknown kind, an unknown bridge, a memory size of 100, a
  // rom range, a slot that is not a number, two devices in one slot, 101 devices, and an EEPROM
  // word above 16 bits.
  const char* kBad[] = {
      "[SimulatedBus]\nDevices=1\n[Device1]\nKind=TQ99\n",
      "[SimulatedBus]\nDevices=1\n[Device1]\nKind=TQ31\nBridge=9054\n",
      "[SimulatedBus]\nDevices=1\n[Device1]\nKind=Other\nBar0=mem 100\n",
      "[SimulatedBus]\nDevices=1\n[Device1]\nKind=Other\nBar0=rom 256\n",
      "[SimulatedBus]\nDevices=1\n[Device1]\nKind=TQ31\nSlot=banana\n",
      "[SimulatedBus]\nDevices=2\n[Device1]\nKind=TQ31\nSlot=3\n[Device2]\nKind=TQ27\nSlot=3\n",
      "[SimulatedBus]\nDevices=101\n",
      "[SimulatedBus]\nDevices=1\n[Device1]\nKind=TQ27\nPlxEeprom=0x10000\n",
  };
  // Opening the driver gives null with kPlxErrorNoDevice, and the DLL has error text to show.
  for (const char* text : kBad) {
    SimBusFile bus(text);
    EXPECT_EQ(nullptr, P9080_OpenWinDriver()) << text;
    EXPECT_EQ(kPlxErrorNoDevice, P9080_GetLastErrorCode()) << text;
    EXPECT_STRNE("", SimBusLastError()) << text;
  }
}

TEST(BusFile, ANewFileGivesANewBus) {
  {
    SimBusFile bus(SimBusFile::Text({"Kind=TQ31"}));
    PlxCardRecord records[2];
    EXPECT_EQ(1, P9080_CountCards(0x10B5, 0x9080, kTq31, 2, records));
  }
  // The first bus file's object has ended and no handle is open, so this file with two cards
  // builds a new bus that counts two.
  SimBusFile bus(SimBusFile::Text({"Kind=TQ31", "Kind=TQ31"}));
  PlxCardRecord records[2];
  EXPECT_EQ(2, P9080_CountCards(0x10B5, 0x9080, kTq31, 2, records));
}

TEST(BusFile, ARelativeFrameJournalLiesBesideTheBusFile) {
  const std::string name = "tqframes-" + std::to_string(GetCurrentProcessId()) + ".txt";
  // Removes any leftover from the current folder, so the final check shows that nothing was
  // written there.
  DeleteFileA(name.c_str());
  {
    SimBusFile bus(SimBusFile::Text({"Kind=TQ31\nFrameJournal=" + name}));
    const std::string beside = bus.Path().substr(0, bus.Path().find_last_of("\\/") + 1) + name;
    // Clears a journal left beside the bus file by an earlier run.
    DeleteFileA(beside.c_str());
    PlxCardRecord records[1];
    ASSERT_EQ(1, P9080_CountCards(0x10B5, 0x9080, kTq31, 1, records));
    PlxCardHandle* card = nullptr;
    ASSERT_TRUE(P9080_Open(&card, false, &records[0]));
    // Six byte writes to offset 0x21 of space 3 make up one frame, whose line in the journal is
    // "2001".
    for (uint8_t b : {0x31, 0x00, 0x01, 0x20, 0x00, 0x00}) P9080_WriteByte(card, 3, 0x21, b);  // opcode 0x2001
    P9080_Close(&card);
    std::ifstream journal(beside);
    std::string line;
    EXPECT_TRUE(std::getline(journal, line)) << beside;
    EXPECT_EQ(line, "2001");
    // The stream is closed first, since Windows may refuse to delete a file that is still open.
    journal.close();
    DeleteFileA(beside.c_str());
  }
  EXPECT_EQ(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES) << "not in the current folder";
}

}  // namespace
