// The real device path: how the device is opened and how a request is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PlxCard.h"

namespace {

// Records what the fake system calls saw, plus the status FakeDeviceIoControl writes and whether
// it writes one at all; SetUp resets it for each test.
struct Seen {
  std::string name;
  DWORD access = 0, share = 0, disposition = 0, flags = 0;
  int opens = 0, closes = 0, controls = 0;
  DWORD code = 0, inSize = 0, outSize = 0;
  const void* in = nullptr;
  bool overlapped = false;
  uint32_t statusToWrite = 0;
  bool writeStatus = true;
};
Seen g_seen;
HANDLE const kDevice = reinterpret_cast<HANDLE>(uintptr_t{0x7770});

HANDLE WINAPI FakeCreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                             DWORD flags, HANDLE) {
  ++g_seen.opens;
  g_seen.name = name;
  g_seen.access = access;
  g_seen.share = share;
  g_seen.disposition = disposition;
  g_seen.flags = flags;
  return kDevice;
}

BOOL WINAPI FakeDeviceIoControl(HANDLE, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD,
                                LPOVERLAPPED overlapped) {
  ++g_seen.controls;
  g_seen.code = code;
  g_seen.in = in;
  g_seen.inSize = inSize;
  g_seen.outSize = outSize;
  g_seen.overlapped = overlapped != nullptr;
  if (g_seen.writeStatus) std::memcpy(out, &g_seen.statusToWrite, 4);
  return FALSE;  // not examined
}

BOOL WINAPI FakeCloseHandle(HANDLE) {
  ++g_seen.closes;
  return TRUE;
}

class RealDevice : public testing::Test {
 protected:
  void SetUp() override {
    g_seen = Seen();
    // Clearing the transport and the TQ_SIMULATED_BUS variable leaves the real device path in use,
    // and the fakes below answer its system calls.
    SetWinDriverTransport(nullptr);
    SetEnvironmentVariableA("TQ_SIMULATED_BUS", nullptr);
    // The table is static so it outlives SetUp while its pointer stays installed until TearDown.
    static const WinDriverSystemCalls calls = {FakeCreateFile, FakeDeviceIoControl, FakeCloseHandle};
    SetWinDriverSystemCalls(&calls);
  }
  void TearDown() override { SetWinDriverSystemCalls(nullptr); }
};

TEST_F(RealDevice, OpensForReadingSharedAndWithoutOverlappedIo) {
  // FakeCreateFile returns kDevice for any name, so the name and flags it records are what the
  // open path sent.
  HANDLE device = OpenWinDriverDevice();
  EXPECT_EQ(kDevice, device);
  EXPECT_EQ("\\\\.\\WINDRVR6", g_seen.name);
  EXPECT_EQ(static_cast<DWORD>(GENERIC_READ), g_seen.access);
  EXPECT_EQ(static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE), g_seen.share);
  EXPECT_EQ(static_cast<DWORD>(OPEN_EXISTING), g_seen.disposition);
  // Requests go without an OVERLAPPED structure, so the device must not be
  // overlapped: a pended request then completes before the call returns.
  EXPECT_EQ(0u, g_seen.flags & FILE_FLAG_OVERLAPPED);
  CloseWinDriverDevice(device);
  EXPECT_EQ(1, g_seen.closes);
}

TEST_F(RealDevice, RequestCarriesTheRecordAndAFourByteStatus) {
  HANDLE device = OpenWinDriverDevice();
  TransferRequest request = {};
  g_seen.statusToWrite = 0x1234;
  // The status comes from the four bytes written into the output buffer; the FALSE returned by
  // DeviceIoControl does not change it.
  EXPECT_EQ(0x1234u, CallWinDriver(kRequestTransfer, device, &request, sizeof(request)));
  EXPECT_EQ(kRequestTransfer, g_seen.code);
  // The request record goes in by its own address and size.
  EXPECT_EQ(&request, g_seen.in);
  EXPECT_EQ(sizeof(request), g_seen.inSize);
  EXPECT_EQ(4u, g_seen.outSize);
  EXPECT_FALSE(g_seen.overlapped);

  g_seen.writeStatus = false;  // a driver that writes nothing leaves the start value
  EXPECT_EQ(0xFFFFFFFFu, CallWinDriver(kRequestTransfer, device, &request, sizeof(request)));
  CloseWinDriverDevice(device);
}

}  // namespace
