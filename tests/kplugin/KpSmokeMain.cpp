// Talks to one loaded plug-in driver through its link "\\.\NAME". Run by
// kp_smoke.sh, which installs and starts the driver first:
//   kplugin_smoke.exe --device=TQ38V1 --version=14
// and, to keep Wine's driver host up between its steps:
//   kplugin_smoke.exe --hold=SECONDS
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KpKitIoctl.h"
#include "KpRecords.h"

namespace {

// Set from --device= and --version= in main. A negative version means none was given, and main
// then refuses to run.
std::string DeviceName;
int ExpectedVersion = -1;

// One open handle to the device; closes it when done.
class Device {
 public:
  // Each Device opens its own handle, so the driver sees separate openers. On failure handle_ is
  // INVALID_HANDLE_VALUE, which IsOpen checks.
  Device() {
    const std::string path = "\\\\.\\" + DeviceName;
    handle_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~Device() {
    if (IsOpen()) CloseHandle(handle_);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

  // The request's Win32 error, 0 when it succeeded.
  DWORD Control(uint32_t code, void* in, DWORD inSize, void* out, DWORD outSize,
                DWORD* returned = nullptr) {
    DWORD got = 0;
    // No OVERLAPPED is passed, so the request completes before the call returns. The byte count is
    // reported even when the request fails.
    const BOOL ok = DeviceIoControl(handle_, code, in, inSize, out, outSize, &got, nullptr);
    if (returned) *returned = got;
    return ok ? 0 : GetLastError();
  }

  // Result is preset so an untouched record shows up, and the plug-in's open is expected to answer
  // 1.
  uint32_t Open() {
    KpKitOpenRequest request = {};
    request.Result = 0xDEAD;
    EXPECT_EQ(0u, Control(KP_IOCTL_OPEN, &request, sizeof request, &request, sizeof request));
    return request.Result;
  }

  DWORD Close() { return Control(KP_IOCTL_CLOSE, nullptr, 0, nullptr, 0); }

  // Sends a message; returns the plug-in's result, data comes back in *data.
  uint32_t Call(uint32_t message, const void* data = nullptr, size_t size = 0,
                void* reply = nullptr, size_t replySize = 0) {
    KpKitCallRequest request = {};
    request.Message = message;
    request.Result = 0xDEAD;
    // size must not exceed request.Data, since the copy goes straight into it.
    if (data) std::memcpy(request.Data, data, size);
    DWORD returned = 0;
    EXPECT_EQ(0u, Control(KP_IOCTL_CALL, &request, sizeof request, &request, sizeof request,
                          &returned));
    // A full reply returns the whole request record.
    EXPECT_EQ(sizeof request, returned);
    if (reply) std::memcpy(reply, request.Data, replySize);
    return request.Result;
  }

  KpStatusBlock Status() {
    KpStatusBlock block;
    std::memset(&block, 0xCC, sizeof block);
    EXPECT_EQ(KpResultDone, Call(KpMsgGetStatus, nullptr, 0, &block, sizeof block));
    return block;
  }

 private:
  HANDLE handle_;
};

// Unlike Board, the base does not depend on the card: every port board has its status at 0xE000 +
// 0x10 = 0xE010.
KpConfigureRequest PortBoard(int card, int selector) {
  KpConfigureRequest request = {};
  request.CardNum = card;
  request.BoardSelector = selector;
  request.Config.BasePortAddr = 0xE000;
  request.Config.PortOffset = 0x10;
  request.Config.PortNum = 0x1234;  // ignored: the plug-in computes it
  request.Config.ClearValue = 0x01;
  return request;
}

// Card 0's mother board lands in record 0, while record 1 stays an empty daughter with CardNum -1.
TEST(KpSmoke, AnswersOpenConfigureStatusAndUnknownMessage) {
  Device device;
  ASSERT_TRUE(device.IsOpen()) << "open \\\\.\\" << DeviceName << ": " << GetLastError();
  ASSERT_EQ(1u, device.Open());

  const KpConfigureRequest board = PortBoard(0, 0);
  EXPECT_EQ(KpResultDone, device.Call(KpMsgConfigure, &board, sizeof board));
  const KpStatusBlock block = device.Status();
  EXPECT_EQ(ExpectedVersion, block.Version);
  EXPECT_EQ(1, block.NumCards);
  EXPECT_EQ(0, block.Records[0].CardNum);
  EXPECT_EQ(0xE010u, block.Records[0].Config.PortNum);
  EXPECT_EQ(-1, block.Records[1].CardNum);
  EXPECT_EQ(1, block.Records[1].IsDaughter);

  // 99 is not a message code.
  EXPECT_EQ(KpResultUnknownMessage, device.Call(99));
  EXPECT_EQ(0u, device.Close());
}

// Before open, calls, close and interrupt enable fail with ERROR_BAD_COMMAND. After open, a second
// open does too. Records cut short give ERROR_INSUFFICIENT_BUFFER, and an unknown control code
// gives ERROR_INVALID_FUNCTION.
TEST(KpSmoke, RefusesRequestsThatTheHandleStateOrBuffersDoNotAllow) {
  Device device;
  ASSERT_TRUE(device.IsOpen());
  KpKitCallRequest call = {};
  call.Message = KpMsgGetStatus;
  uint32_t result = 0;
  EXPECT_EQ(DWORD(ERROR_BAD_COMMAND),
            device.Control(KP_IOCTL_CALL, &call, sizeof call, &call, sizeof call))
      << "call before open";
  EXPECT_EQ(DWORD(ERROR_BAD_COMMAND), device.Close()) << "close before open";
  EXPECT_EQ(DWORD(ERROR_BAD_COMMAND),
            device.Control(KP_IOCTL_INT_ENABLE, nullptr, 0, &result, sizeof result))
      << "interrupt enable before open";

  ASSERT_EQ(1u, device.Open());
  KpKitOpenRequest open = {};
  EXPECT_EQ(DWORD(ERROR_BAD_COMMAND),
            device.Control(KP_IOCTL_OPEN, &open, sizeof open, &open, sizeof open))
      << "second open on one handle";
  EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER),
            device.Control(KP_IOCTL_CALL, &call, 16, &call, sizeof call))
      << "call record cut short";
  EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER),
            device.Control(KP_IOCTL_OPEN, &open, 4, &open, sizeof open));
  EXPECT_EQ(DWORD(ERROR_INVALID_FUNCTION), device.Control(0x222000, nullptr, 0, nullptr, 0))
      << "unknown control code";

  // A short reply buffer gets exactly what fits.
  DWORD returned = 0;
  KpKitCallRequest reply = {};
  // An 8-byte reply buffer receives 8 bytes, which here include Result.
  EXPECT_EQ(0u, device.Control(KP_IOCTL_CALL, &call, sizeof call, &reply, 8, &returned));
  EXPECT_EQ(8u, returned);
  EXPECT_EQ(KpResultDone, reply.Result);
}

// One handle holds at most one enabled interrupt: a second enable, or a disable with none enabled,
// gives ERROR_BAD_COMMAND.
TEST(KpSmoke, InterruptEnableAndDisablePairUp) {
  Device device;
  ASSERT_TRUE(device.IsOpen());
  ASSERT_EQ(1u, device.Open());
  uint32_t enabled = 0;
  EXPECT_EQ(0u, device.Control(KP_IOCTL_INT_ENABLE, nullptr, 0, &enabled, sizeof enabled));
  EXPECT_EQ(1u, enabled);
  EXPECT_EQ(DWORD(ERROR_BAD_COMMAND),
            device.Control(KP_IOCTL_INT_ENABLE, nullptr, 0, &enabled, sizeof enabled));
  EXPECT_EQ(0u, device.Control(KP_IOCTL_INT_DISABLE, nullptr, 0, nullptr, 0));
  EXPECT_EQ(DWORD(ERROR_BAD_COMMAND), device.Control(KP_IOCTL_INT_DISABLE, nullptr, 0, nullptr, 0));
  // Closing with an interrupt still enabled is allowed: the close disables it.
  EXPECT_EQ(0u, device.Control(KP_IOCTL_INT_ENABLE, nullptr, 0, &enabled, sizeof enabled));
  EXPECT_EQ(0u, device.Close());
}

TEST(KpSmoke, OnlyTheLastOpenerStartsThePluginAfresh) {
  Device first;
  ASSERT_TRUE(first.IsOpen());
  ASSERT_EQ(1u, first.Open());
  const KpConfigureRequest board = PortBoard(3, 0);
  first.Call(KpMsgConfigure, &board, sizeof board);
  {
    Device second;
    ASSERT_TRUE(second.IsOpen());
    ASSERT_EQ(1u, second.Open());
    EXPECT_EQ(1, second.Status().NumCards) << "a later open keeps the block";
    EXPECT_EQ(0u, second.Close());
  }
  EXPECT_EQ(1, first.Status().NumCards) << "another opener's close kept the block";
  EXPECT_EQ(3, first.Status().Records[6].CardNum);
  {
    // When this handle closes without a close request, its open is dropped without resetting the
    // block, because first is still open.
    Device dropped;  // closes its handle without a close request
    ASSERT_EQ(1u, dropped.Open());
  }
  EXPECT_EQ(1, first.Status().NumCards);
  // This is now the last open, so this close resets the block and card 3's record 6 returns to -1.
  EXPECT_EQ(0u, first.Close());

  Device again;
  ASSERT_EQ(1u, again.Open());
  EXPECT_EQ(0, again.Status().NumCards) << "the last close reset the block";
  EXPECT_EQ(-1, again.Status().Records[6].CardNum);
}

}  // namespace

int main(int argc, char** argv) {
  // gtest's own flags are taken out first, and each remaining argument is then matched by prefix.
  // --hold sleeps that many seconds and exits 0 without running tests. A missing device or version
  // exits with 2.
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--device=", 0) == 0) DeviceName = arg.substr(9);
    if (arg.rfind("--version=", 0) == 0) ExpectedVersion = std::atoi(arg.c_str() + 10);
    if (arg.rfind("--hold=", 0) == 0) {
      Sleep(static_cast<DWORD>(std::atoi(arg.c_str() + 7)) * 1000);
      return 0;
    }
  }
  if (DeviceName.empty() || ExpectedVersion < 0) {
    std::fprintf(stderr, "usage: kplugin_smoke --device=NAME --version=N | --hold=SECONDS\n");
    return 2;
  }
  return RUN_ALL_TESTS();
}
