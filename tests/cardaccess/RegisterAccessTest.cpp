// Configuration reads, transfers and byte registers.
#include <gtest/gtest.h>

#include <cstring>

#include "FakeWinDriver.h"
#include "PlxCard.h"

namespace {

// Uses bus 2, slot 5, function 1, with configuration byte i set to 0x10 + i, so a read's value
// shows which offsets it covered. The memory item's transfer address and the I/O port sit just
// below a 33-bit and a 32-bit boundary, so address sums must carry, and memory-space bytes map to
// memoryBytes.
class RegisterAccess : public testing::Test {
 protected:
  void SetUp() override {
    FakeDevice& device = driver.Add(2, 5, 1);
    for (int i = 0; i < 256; ++i) device.config[i] = static_cast<uint8_t>(0x10 + i);
    handle.device = driver.OpenDevice();
    handle.location = device.location;
    // Space 0: memory, space 3: I/O, the rest inactive.
    ResourceItem memory = MemItem(0xF0000000, 4096, 0x1FFFFFFF0ull);
    memory.memory.userDirectAddress = reinterpret_cast<uintptr_t>(memoryBytes);
    handle.registration.card.items[0] = memory;
    handle.registration.card.items[1] = IoItem(0xFFFFFFF8ull, 256);
    handle.registration.card.itemCount = 2;
    handle.spaces[0] = PlxAddressSpace{true, 0, true};
    handle.spaces[3] = PlxAddressSpace{true, 1, false};
  }
  void TearDown() override { CloseWinDriverDevice(handle.device); }

  FakeWinDriver driver;
  PlxCardHandle handle = {};
  uint8_t memoryBytes[256] = {};
};

// Each expected value is built from sentOffset. Offset 9 reads 0x19, 0x1A and 0x1B, giving
// 0x1B1A19, while offsets such as 10, 1 or 64 fall back to a 2-byte read at offset 0, giving
// 0x1110.
TEST_F(RegisterAccess, ConfigWidthFollowsTheOffset) {
  const struct {
    uint32_t offset, sentOffset, count;
  } kWidths[] = {
      {0, 0, 4},   {2, 2, 2},   {4, 4, 2},   {6, 6, 2},   {8, 8, 1},   {9, 9, 3},   {12, 12, 1},
      {15, 15, 1}, {16, 16, 4}, {36, 36, 4}, {44, 44, 4}, {46, 46, 2}, {48, 48, 4}, {60, 60, 1},
      {62, 62, 1}, {63, 63, 2}, {10, 0, 2},  {1, 0, 2},   {17, 0, 2},  {64, 0, 2},  {200, 0, 2},
  };
  for (const auto& row : kWidths) {
    driver.configs.clear();
    uint32_t expected = 0;
    for (uint32_t i = 0; i < row.count; ++i) expected |= static_cast<uint32_t>(0x10 + row.sentOffset + i) << (8 * i);
    EXPECT_EQ(expected, P9080_ReadConfig(&handle, row.offset)) << "offset " << row.offset;
    ASSERT_EQ(1u, driver.configs.size());
    const PciConfigRequest& sent = driver.configs[0];
    EXPECT_EQ(row.sentOffset, sent.offset) << "offset " << row.offset;
    EXPECT_EQ(row.count, sent.byteCount) << "offset " << row.offset;
    EXPECT_EQ(1u, sent.readFlag);
    EXPECT_EQ(2u, sent.location.bus);
    EXPECT_EQ(5u, sent.location.slot);
    EXPECT_EQ(1u, sent.location.function);
  }
}

// The fake always fills four bytes, so only the mask keeps the extra bytes out: a count of 3
// leaves 0x121110, and a count above 4, such as 7, keeps all four.
TEST_F(RegisterAccess, ConfigResultIsMaskedToTheCountTheDriverLeaves) {
  const struct {
    uint32_t countAfter, expected;
  } kMasks[] = {{1, 0x10}, {2, 0x1110}, {3, 0x121110}, {4, 0x13121110}, {7, 0x13121110}};
  for (const auto& row : kMasks) {
    driver.configCountAfter = row.countAfter;
    EXPECT_EQ(row.expected, P9080_ReadConfig(&handle, 0)) << row.countAfter;
  }
}

// Memory-space commands run from 40 to 45 and I/O-space commands from 20 to 25, reads before
// writes and ordered by width 0 to 2. A width outside 0 to 2 still sends a request, with command
// 0, and still returns the driver's status 0x55.
TEST_F(RegisterAccess, TransferCommandByKindDirectionAndWidth) {
  const struct {
    int space;
    bool isRead;
    int width;
    uint32_t command;
  } kCommands[] = {
      {0, true, 0, 40},  {0, true, 1, 41},  {0, true, 2, 42},  {0, false, 0, 43}, {0, false, 1, 44},
      {0, false, 2, 45}, {3, true, 0, 20},  {3, true, 1, 21},  {3, true, 2, 22},  {3, false, 0, 23},
      {3, false, 1, 24}, {3, false, 2, 25}, {0, true, 3, 0},   {3, false, 3, 0},  {3, true, -1, 0},
  };
  uint8_t data[8] = {};
  driver.transferStatus = 0x55;
  for (const auto& row : kCommands) {
    driver.transfers.clear();
    EXPECT_EQ(0x55u, P9080_Transfer(&handle, row.space, 0x10, row.isRead, data, 4, row.width));
    ASSERT_EQ(1u, driver.transfers.size());
    const TransferRequest& sent = driver.transfers[0];
    EXPECT_EQ(row.command, sent.command) << row.space << " " << row.isRead << " " << row.width;
    EXPECT_EQ(4u, sent.byteCount);
    EXPECT_EQ(1u, sent.autoIncrement);
    EXPECT_EQ(0u, sent.options);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data), sent.dataAddress);
  }
}

// 0x1FFFFFFF0 + 0x20 = 0x200000010 and 0xFFFFFFF8 + 0x10 = 0x100000008 both carry past 32 bits, so
// only a 64-bit sum gives these addresses.
TEST_F(RegisterAccess, TransferAddressIsA64BitSum) {
  uint8_t data = 0;
  P9080_Transfer(&handle, 0, 0x20, true, &data, 1, kWidthBytes);
  P9080_Transfer(&handle, 3, 0x10, true, &data, 1, kWidthBytes);
  ASSERT_EQ(2u, driver.transfers.size());
  EXPECT_EQ(0x200000010ull, driver.transfers[0].address);  // transfer address + offset
  EXPECT_EQ(0x100000008ull, driver.transfers[1].address);  // port address + offset
}

TEST_F(RegisterAccess, InactiveSpaceSendsNothing) {
  uint8_t data = 0x77;
  // Spaces 1, 2 and 4 to 7 are left unset in the handle, and -1 is listed too; none of them may
  // send a request, touch data or return anything but 0.
  for (int space : {1, 2, 4, 5, 6, 7, -1}) {
    EXPECT_FALSE(P9080_IsAddrSpaceActive(&handle, space));
    EXPECT_EQ(0u, P9080_Transfer(&handle, space, 0, true, &data, 1, kWidthBytes));
    EXPECT_EQ(0, P9080_ReadByte(&handle, space, 0));
    P9080_WriteByte(&handle, space, 0, 0x12);
  }
  EXPECT_TRUE(driver.codes.empty());
  EXPECT_EQ(0x77, data);
  EXPECT_TRUE(P9080_IsAddrSpaceActive(&handle, 0));
  EXPECT_TRUE(P9080_IsAddrSpaceActive(&handle, 3));
}

// Memory-space bytes go through the userDirectAddress mapping directly, with no driver request.
TEST_F(RegisterAccess, MemorySpaceBytesGoStraightToTheMapping) {
  memoryBytes[0x31] = 0xA5;
  EXPECT_EQ(0xA5, P9080_ReadByte(&handle, 0, 0x31));
  P9080_WriteByte(&handle, 0, 0x32, 0x5A);
  EXPECT_EQ(0x5A, memoryBytes[0x32]);
  EXPECT_TRUE(driver.codes.empty());
}

TEST_F(RegisterAccess, MemorySpaceWithoutMappingReadsZeroAndWritesNothing) {
  // With a zero mapping, memory-space reads give 0 and writes do nothing, still without a driver
  // transfer.
  handle.registration.card.items[0].memory.userDirectAddress = 0;
  EXPECT_EQ(0, P9080_ReadByte(&handle, 0, 0x31));
  P9080_WriteByte(&handle, 0, 0x31, 1);
  EXPECT_TRUE(driver.codes.empty());
}

// Each I/O byte is one transfer of one byte at the port address plus the offset, here 0xFFFFFFF8 +
// 0x24.
TEST_F(RegisterAccess, IoSpaceBytesGoThroughOneTransferEach) {
  driver.ports[0xFFFFFFF8ull + 0x24] = 0x3C;
  EXPECT_EQ(0x3C, P9080_ReadByte(&handle, 3, 0x24));
  P9080_WriteByte(&handle, 3, 0x25, 0x81);
  ASSERT_EQ(2u, driver.transfers.size());
  EXPECT_EQ(static_cast<uint32_t>(kReadIoBytes), driver.transfers[0].command);
  EXPECT_EQ(1u, driver.transfers[0].byteCount);
  EXPECT_EQ(static_cast<uint32_t>(kWriteIoBytes), driver.transfers[1].command);
  EXPECT_EQ(0x81, driver.ports[0xFFFFFFF8ull + 0x25]);
}

TEST_F(RegisterAccess, IoByteReadIgnoresTheStatusAndStartsAtZero) {
  driver.transferStatus = 9;
  // The buffer is left untouched and the status is 9, so a 0 result shows the byte starts at zero
  // and the status is not returned in its place.
  driver.transferMovesNothing = true;
  EXPECT_EQ(0, P9080_ReadByte(&handle, 3, 1));
  driver.transferMovesNothing = false;
  driver.ports[0xFFFFFFF8ull + 1] = 0x42;
  EXPECT_EQ(0x42, P9080_ReadByte(&handle, 3, 1));
}

}  // namespace
