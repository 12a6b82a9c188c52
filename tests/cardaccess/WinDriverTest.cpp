// The device call, the last error and the card checks.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>
#include <string>

#include "FakeWinDriver.h"
#include "PlxCard.h"

namespace {

// An invalid handle is caught before any request goes out: the call returns 0xFFFFFFFF and the
// fake records no request code.
TEST(CallWinDriver, InvalidHandleFailsWithoutReachingTheDriver) {
  FakeWinDriver driver;
  VersionRequest request = {};
  EXPECT_EQ(0xFFFFFFFFu, CallWinDriver(kRequestVersion, INVALID_HANDLE_VALUE, &request, sizeof(request)));
  EXPECT_TRUE(driver.codes.empty());
}

// The caller's buffer is passed through and filled in place, and the call returns the driver's own
// status unchanged, so a nonzero status is not turned into the invalid-handle value.
TEST(CallWinDriver, ReturnsTheDriversStatusAndResults) {
  FakeWinDriver driver;
  HANDLE device = driver.OpenDevice();
  VersionRequest request = {};
  EXPECT_EQ(0u, CallWinDriver(kRequestVersion, device, &request, sizeof(request)));
  EXPECT_EQ(1020u, request.version);
  PciConfigRequest config = {};  // no such device: the driver's own status comes back
  EXPECT_EQ(3u, CallWinDriver(kRequestConfigAccess, device, &config, sizeof(config)));
  CloseWinDriverDevice(device);
}

TEST(CallWinDriver, RealDeviceAbsentHereOpensNothing) {
  // No transport installed and no simulated bus named: the real device,
  // which this machine does not have.
  SetWinDriverTransport(nullptr);
  // Passing nullptr to SetEnvironmentVariableA deletes the variable, so the open cannot pick up a
  // simulated bus left behind by another test.
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
  EXPECT_EQ(INVALID_HANDLE_VALUE, OpenWinDriverDevice());
  // P9080_OpenWinDriver reports failure as nullptr rather than INVALID_HANDLE_VALUE, and leaves
  // kPlxErrorNoDevice as the last error code.
  EXPECT_EQ(nullptr, P9080_OpenWinDriver());
  EXPECT_EQ(kPlxErrorNoDevice, P9080_GetLastErrorCode());
}

TEST(CallWinDriver, SimulatedBusNamedButUnusableOpensNothing) {
  SetWinDriverTransport(nullptr);
  // A named bus file that cannot be opened still gives INVALID_HANDLE_VALUE.
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", "Z:\\no\\such\\bus.ini");
  EXPECT_EQ(INVALID_HANDLE_VALUE, OpenWinDriverDevice());
  // The variable is deleted again so later tests in this process see no simulated bus.
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
}

TEST(BufferAddress32, FitsOnlyBelowFourGiB) {
  uint32_t address = 0;
  // 0x12345678 fits in 32 bits, so the call succeeds and writes the same number to the out-value.
  EXPECT_TRUE(BufferAddress32(reinterpret_cast<void*>(uintptr_t{0x12345678}), &address));
  EXPECT_EQ(0x12345678u, address);
#ifdef _WIN64
  // Only a 64-bit build can hold a pointer at 0x100000000, one past the 32-bit range, so the
  // failing case is built only there.
  EXPECT_FALSE(BufferAddress32(reinterpret_cast<void*>(uintptr_t{0x100000000}), &address));
#endif
}

TEST(PlxLastError, EveryCodeHasItsText) {
  const struct {
    int code;
    const char* text;
  } kTexts[] = {
      {0, "None"},
      {1, "Cant open windriver to get a handle, probably not registered"},
      {2, "Incorrect windriver version..probably bad install"},
      {3, "No cards found with matching device and vendor id"},
      {4, "Tried to open card number out of range of number of cards"},
      {5, "Failed locking the device..should have been shared but not on open"},
      {6, "Cant find interrupt and one supposed to be there"},
      {7, "A memory space is not active or correct (probably in dos mode)"},
      {8, "The subvendor does not match"},
      {9, "The WD_CardRegister() failed"},
  };
  // Codes 0 to 9 each have a text; ASSERT_NE ends the test on a null before EXPECT_STREQ could
  // read it.
  for (const auto& row : kTexts) {
    ASSERT_NE(nullptr, PlxLibErrorText(row.code)) << row.code;
    EXPECT_STREQ(row.text, PlxLibErrorText(row.code)) << row.code;
  }
  // -1 and 10 sit just outside the table and give nullptr rather than a text.
  EXPECT_EQ(nullptr, PlxLibErrorText(-1));
  EXPECT_EQ(nullptr, PlxLibErrorText(10));
}

TEST(PlxLastError, OpenFailureSetsCodeOneAndTextAndReadingResetsIt) {
  FakeWinDriver driver;
  driver.openFails = true;
  // Seeding the text shows that a failure overwrites it instead of appending to it.
  std::strcpy(PlxLastErrorText, "old");
  EXPECT_EQ(nullptr, P9080_OpenWinDriver());
  EXPECT_STREQ("CountCards() Failed opening WinDriver device\n", PlxLastErrorText);
  // Reading the code also clears it: the first read gives kPlxErrorNoDevice and the second gives
  // kPlxErrorNone.
  EXPECT_EQ(kPlxErrorNoDevice, P9080_GetLastErrorCode());
  EXPECT_EQ(kPlxErrorNone, P9080_GetLastErrorCode());

  driver.openFails = false;
  // After a successful open the text is empty, so a success clears whatever a failure left.
  HANDLE device = P9080_OpenWinDriver();
  EXPECT_NE(nullptr, device);
  EXPECT_STREQ("", PlxLastErrorText);
  CloseWinDriverDevice(device);
}

// ---- Address-space search ----------------------------------------------------

struct SpaceCase {
  const char* name;
  uint32_t bars[kPlxAddressSpaces];  // configuration 0x10..0x24 and 0x30
  // Resource items copied into the handle's registration; a matched space records the index of its
  // item.
  std::vector<ResourceItem> items;
  // Expected return of P9080_FindAddressSpaces, and the error value it writes, which is 0 when it
  // succeeds.
  bool ok;
  int error;
  // Expected active spaces as (space, item index, is memory).
  std::vector<std::tuple<int, int, bool>> active;
};

class AddressSpaceSearch : public testing::TestWithParam<SpaceCase> {};

// Each case writes its register values into the fake device's configuration space, copies its
// items into the handle and runs the search on that handle.
TEST_P(AddressSpaceSearch, MatchesItemsToRegisters) {
  const SpaceCase& c = GetParam();
  FakeWinDriver driver;
  FakeDevice& device = driver.Add(1, 2, 0);
  const uint32_t offsets[kPlxAddressSpaces] = {0x10, 0x14, 0x18, 0x1C, 0x20, 0x24, 0x30};
  for (int s = 0; s < kPlxAddressSpaces; ++s) device.SetConfig32(offsets[s], c.bars[s]);

  PlxCardHandle handle = {};
  handle.device = driver.OpenDevice();
  handle.location = device.location;
  handle.registration.card.itemCount = static_cast<uint32_t>(c.items.size());
  for (size_t i = 0; i < c.items.size(); ++i) handle.registration.card.items[i] = c.items[i];
  handle.spaces[5] = PlxAddressSpace{true, 3, true};  // left over: must be cleared
  handle.interruptHandle = 77;

  // error starts at -1 so the check below shows that the search wrote it on success as well as on
  // failure.
  int error = -1;
  EXPECT_EQ(c.ok, P9080_FindAddressSpaces(&handle, &error));
  EXPECT_EQ(c.error, error);
  bool expected[kPlxAddressSpaces] = {};
  for (const auto& [space, item, isMemory] : c.active) {
    expected[space] = true;
    EXPECT_TRUE(handle.spaces[space].active) << "space " << space;
    EXPECT_EQ(item, handle.spaces[space].itemIndex) << "space " << space;
    EXPECT_EQ(isMemory, handle.spaces[space].isMemory) << "space " << space;
  }
  // Spaces not listed must be inactive, which also shows that the leftover space 5 was cleared;
  // failing cases make no claim about the spaces left behind, so they skip this check.
  if (c.ok) {
    for (int s = 0; s < kPlxAddressSpaces; ++s) {
      EXPECT_EQ(expected[s], handle.spaces[s].active) << "space " << s;
    }
  }
  CloseWinDriverDevice(handle.device);
}

// Registers carry flag bits in their low bits, and the search masks them before comparing:
// 0xF0000008 matches MemItem(0xF0000000), and 0x0000D003 matches IoItem(0xD000).
const uint32_t kTqBars[kPlxAddressSpaces] = {0xF0000008, 0x0000D003, 0xF1000000, 0x0000D101, 0, 0, 0};

// An item takes the first inactive register of its own kind with the same base and records its
// index, so the two 0xF2000000 items take spaces 1 and 3. Items matching nothing are passed over,
// an I/O base above 4 GiB never matches, and two interrupt items fail with kPlxErrorInterrupt. In
// these cases kPlxErrorAddressSpace comes only when memory items exist but no space became active:
// the unmatched 0xF7000000 passes once the I/O item at 0xD000 is active, and fails when the I/O
// item at 0xD800 matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressSpaceSearch,
    testing::Values(
        SpaceCase{"MemoryAndIoLowBitsCleared", {kTqBars[0], kTqBars[1], kTqBars[2], kTqBars[3], 0, 0, 0},
                  {MemItem(0xF0000000, 256), IoItem(0xD000, 256), MemItem(0xF1000000, 4096), IoItem(0xD100, 256)},
                  true, 0, {{0, 0, true}, {1, 1, false}, {2, 2, true}, {3, 3, false}}},
        SpaceCase{"FirstMatchWinsAndActiveSpacesAreSkipped", {0, 0xF2000000, 0, 0xF2000000, 0, 0, 0},
                  {MemItem(0xF2000000, 16), MemItem(0xF2000000, 16)}, true, 0, {{1, 0, true}, {3, 1, true}}},
        SpaceCase{"MemoryItemSkipsAnIoRegisterOfTheSameBase", {0x0000E001, 0x0000E000, 0, 0, 0, 0, 0},
                  {MemItem(0xE000, 16)}, true, 0, {{1, 0, true}}},
        SpaceCase{"IoItemSkipsAMemoryRegisterOfTheSameBase", {0x0000E000, 0x0000E001, 0, 0, 0, 0, 0},
                  {IoItem(0xE000, 16)}, true, 0, {{1, 0, false}}},
        SpaceCase{"ExpansionRomRegister", {0, 0, 0, 0, 0, 0, 0xF3000000},
                  {MemItem(0xF3000000, 16)}, true, 0, {{6, 0, true}}},
        SpaceCase{"ItemMatchingNothingIsIgnored", {0xF0000000, 0, 0, 0, 0, 0, 0},
                  {MemItem(0xF5000000, 16), MemItem(0xF0000000, 16)}, true, 0, {{0, 1, true}}},
        SpaceCase{"OnlyIoItemsMatchingNothingPass", {0, 0, 0, 0, 0, 0, 0},
                  {IoItem(0xD000, 16), IoItem(0xD100, 16)}, true, 0, {}},
        SpaceCase{"IoPortAboveFourGiBNeverMatches", {0x0000D001, 0, 0, 0, 0, 0, 0},
                  {IoItem(0x10000D000ull, 16)}, true, 0, {}},
        SpaceCase{"NoItemsPass", {kTqBars[0], 0, 0, 0, 0, 0, 0}, {}, true, 0, {}},
        SpaceCase{"TwoInterruptItems", {kTqBars[0], 0, 0, 0, 0, 0, 0},
                  {IrqItem(5, 0x11), MemItem(0xF0000000, 256), IrqItem(5, 0x12)}, false, kPlxErrorInterrupt, {}},
        SpaceCase{"MemoryItemsButNothingActive", {kTqBars[0], kTqBars[1], 0, 0, 0, 0, 0},
                  {IoItem(0xD800, 256), MemItem(0xF7000000, 256)}, false, kPlxErrorAddressSpace, {}},
        SpaceCase{"UnmatchedMemoryPassesWhenAnIoSpaceIsActive", {kTqBars[0], kTqBars[1], 0, 0, 0, 0, 0},
                  {IoItem(0xD000, 256), MemItem(0xF7000000, 256)}, true, 0, {{1, 0, false}}}),
    [](const testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

// A lone interrupt item passes, and its second value, 0x44, becomes handle.interruptHandle.
TEST(AddressSpaceInterrupt, KeepsTheInterruptHandle) {
  FakeWinDriver driver;
  FakeDevice& device = driver.Add(0, 1, 0);
  PlxCardHandle handle = {};
  handle.device = driver.OpenDevice();
  handle.location = device.location;
  handle.registration.card.itemCount = 1;
  handle.registration.card.items[0] = IrqItem(9, 0x44);
  int error = -1;
  EXPECT_TRUE(P9080_FindAddressSpaces(&handle, &error));
  EXPECT_EQ(0x44u, handle.interruptHandle);
  CloseWinDriverDevice(handle.device);
}

// ---- Card record -------------------------------------------------------------

TEST(FillCardRecord, NineMemoryItemsFillEightAndLaterItemsAreIgnored) {
  // The items are one I/O item, nine memory items, an interrupt and a second I/O item, so the
  // ninth memory item and everything after it lie past the eight-range limit.
  PlxCardHandle handle = {};
  handle.location = PciLocation{3, 7, 1};
  CardDescription& card = handle.registration.card;
  int n = 0;
  card.items[n++] = IoItem(0xC000, 64);
  for (uint32_t i = 0; i < 9; ++i) {
    // Memory item i has physical base 0xF0000000 + i*0x1000, length 0x100 + i and transfer address
    // 0x100000000 + i; for i = 7 these are 0xF0007000, 0x107 and 0x100000007.
    ResourceItem item = MemItem(0xF0000000 + i * 0x1000, 0x100 + i, 0x100000000ull + i);
    item.memory.userDirectAddress = 0x20000000ull + i;
    card.items[n++] = item;
  }
  card.items[n++] = IrqItem(11);
  card.items[n++] = IoItem(0xC100, 32);
  card.itemCount = static_cast<uint32_t>(n);

  PlxCardRecord record;
  // Filling the record with 0xAB shows that the count, the interrupt and the ranges come from the
  // fill, not from what the record held before.
  std::memset(&record, 0xAB, sizeof(record));
  record.ioAddress = 0;
  record.ioLength = 0;
  P9080_FillCardRecord(&handle, &record);
  EXPECT_EQ(3u, record.bus);
  EXPECT_EQ(7u, record.slot);
  EXPECT_EQ(1u, record.function);
  EXPECT_EQ(8u, record.memRangeCount);
  EXPECT_EQ(kPlxNoInterrupt, record.interrupt);  // the interrupt follows the 8th memory item
  EXPECT_EQ(0xC000u, record.ioAddress);          // and so does the second I/O item
  EXPECT_EQ(64u, record.ioLength);
  // Only ranges 0 to 7 are checked; the ninth item's values have no slot.
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(0x100 + i, record.memLength[i]);
    EXPECT_EQ(0x100000000ull + i, record.memTransferAddress[i]);
    EXPECT_EQ(0x20000000ull + i, record.memUserDirectAddress[i]);
    EXPECT_EQ(0xF0000000ull + i * 0x1000, record.memPhysicalAddress[i]);
  }
}

// An interrupt is taken wherever it stands, a type-0 item counts for nothing, and each I/O item
// overwrites the one before, so 0xC100 with length 32 ends up in the record.
TEST(FillCardRecord, InterruptAnywhereAndLaterIoItemReplacesEarlier) {
  PlxCardHandle handle = {};
  CardDescription& card = handle.registration.card;
  card.items[0] = IrqItem(10);
  card.items[1] = IoItem(0xC000, 64);
  card.items[2] = ResourceItem{};  // type 0: ignored
  card.items[3] = MemItem(0xF0000000, 256);
  card.items[4] = IoItem(0xC100, 32);
  card.itemCount = 5;
  PlxCardRecord record = {};
  P9080_FillCardRecord(&handle, &record);
  EXPECT_EQ(10u, record.interrupt);
  EXPECT_EQ(1u, record.memRangeCount);
  EXPECT_EQ(0xC100u, record.ioAddress);
  EXPECT_EQ(32u, record.ioLength);

  // With no items the fill resets the interrupt to kPlxNoInterrupt and the count to 0, although
  // the record still holds the values from the first fill.
  card.itemCount = 0;
  P9080_FillCardRecord(&handle, &record);
  EXPECT_EQ(kPlxNoInterrupt, record.interrupt);
  EXPECT_EQ(0u, record.memRangeCount);
}

TEST(FillCardRecord, ItemCountAboveTheArrayIsCut) {
  PlxCardHandle handle = {};
  // itemCount 1000 is larger than the items array, so the scan stops at the array's end; because
  // every item is interrupt 4, the record gets 4.
  handle.registration.card.itemCount = 1000;
  for (auto& item : handle.registration.card.items) item = IrqItem(4);
  PlxCardRecord record = {};
  P9080_FillCardRecord(&handle, &record);
  EXPECT_EQ(4u, record.interrupt);
}

// ---- Usability check ---------------------------------------------------------

struct UsableCase {
  const char* name;
  // Status the fake returns for the card-register request; 0 lets registration succeed.
  uint32_t registerStatus;
  // Makes the fake report the device as locked.
  bool locked;
  std::vector<ResourceItem> items;
  bool usable;
  int code;
  const char* text;
  // Whether a card-release request is expected.
  bool released;
};

class CardIsUsable : public testing::TestWithParam<UsableCase> {};

// In every case exactly one register request goes out. The card is released whenever registration
// succeeded and the device was not locked, even when the card turns out usable, and the release
// names the card handle that the registration stored.
TEST_P(CardIsUsable, RegistersChecksAndReleases) {
  const UsableCase& c = GetParam();
  FakeWinDriver driver;
  FakeDevice& device = driver.Add(0, 4, 0);
  device.SetConfig32(0x10, 0xF0000000);
  device.registerStatus = c.registerStatus;
  device.locked = c.locked;
  device.items = c.items;
  PlxCardHandle handle = {};
  handle.device = driver.OpenDevice();
  handle.location = device.location;
  handle.registration.card.itemCount = static_cast<uint32_t>(c.items.size());
  for (size_t i = 0; i < c.items.size(); ++i) handle.registration.card.items[i] = c.items[i];
  // The text is cleared first so the usable case can expect an empty text.
  PlxLastErrorText[0] = '\0';

  EXPECT_EQ(c.usable, P9080_CardIsUsable(&handle));
  EXPECT_EQ(c.code, P9080_GetLastErrorCode());
  EXPECT_STREQ(c.text, PlxLastErrorText);
  EXPECT_EQ(1, driver.Count(kRequestCardRegister));
  EXPECT_EQ(c.released ? 1 : 0, driver.Count(kRequestCardRelease));
  if (c.released) {
    ASSERT_EQ(1u, driver.releases.size());
    EXPECT_EQ(handle.registration.cardHandle, driver.releases[0].cardHandle);
  }
  CloseWinDriverDevice(handle.device);
}

// Register status 7 and a locked device both fail before any release. Two interrupts fail after
// the card was released, and so does a memory item at 0xF8000000 that matches no register; each
// failure has its own code and text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardIsUsable,
    testing::Values(
        UsableCase{"Usable", 0, false, {MemItem(0xF0000000, 256)}, true, 0, "", true},
        UsableCase{"RegistrationFails", 7, false, {MemItem(0xF0000000, 256)}, false, kPlxErrorRegister,
                   "P9080_CardIsUsable->Failed Card Register.\n", false},
        UsableCase{"Locked", 0, true, {MemItem(0xF0000000, 256)}, false, kPlxErrorLockFailed,
                   "P9080_CardIsUsable->Failed locking device.\n", false},
        UsableCase{"TwoInterrupts", 0, false, {MemItem(0xF0000000, 256), IrqItem(5, 1), IrqItem(5, 2)}, false,
                   kPlxErrorInterrupt,
                   "P9080_CardIsUsable->Card does not have all items (Interrupt) expected for the card\n", true},
        UsableCase{"NoActiveSpace", 0, false, {MemItem(0xF8000000, 256)}, false, kPlxErrorAddressSpace,
                   "P9080_CardIsUsable->Card does not have all items (Addr Space) expected for the card\n", true}),
    [](const testing::TestParamInfo<UsableCase>& info) { return std::string(info.param.name); });

}  // namespace
