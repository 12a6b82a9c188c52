// The device-control interface of a kernel plug-in built on our kit, for the
// user programs that open one ("\\.\" + plug-in name, e.g. "\\.\TQ38V1").
//
// Only SYSTEM and the Administrators group may open the device. Every request
// is buffered (METHOD_BUFFERED) and needs a handle opened for reading and
// writing. A request whose buffers are too short fails with
// ERROR_INSUFFICIENT_BUFFER and changes nothing; a request that the handle's
// state does not allow fails with ERROR_BAD_COMMAND (STATUS_INVALID_DEVICE_STATE).
//
//   code                  input                output
//   KP_IOCTL_OPEN         KpKitOpenRequest     KpKitOpenRequest (Result)
//   KP_IOCTL_CALL         KpKitCallRequest     KpKitCallRequest (Result, Data)
//   KP_IOCTL_CLOSE        none                 none
//   KP_IOCTL_INT_ENABLE   none                 uint32 result (1 enabled, 0 refused)
//   KP_IOCTL_INT_DISABLE  none                 none
//
// OPEN opens the plug-in for this handle (at most once per handle); CALL and
// INT_ENABLE need an open handle; CLOSE closes it again. INT_ENABLE binds an
// interrupt context (one per handle) and INT_DISABLE releases it. Closing the
// handle disables and closes whatever it left open.
#pragma once

#include <stdint.h>

constexpr uint32_t KpKitControlCode(uint32_t function) {
  // CTL_CODE(FILE_DEVICE_UNKNOWN, function, METHOD_BUFFERED,
  //          FILE_READ_ACCESS | FILE_WRITE_ACCESS)
  return (0x22u << 16) | (3u << 14) | (function << 2) | 0u;
}

constexpr uint32_t KP_IOCTL_OPEN = KpKitControlCode(0x901);
constexpr uint32_t KP_IOCTL_CALL = KpKitControlCode(0x902);
constexpr uint32_t KP_IOCTL_CLOSE = KpKitControlCode(0x903);
constexpr uint32_t KP_IOCTL_INT_ENABLE = KpKitControlCode(0x904);
constexpr uint32_t KP_IOCTL_INT_DISABLE = KpKitControlCode(0x905);

// Largest message data a call carries (a plug-in's whole status block).
constexpr uint32_t KP_CALL_DATA_SIZE = 1416;

struct KpKitOpenRequest {
  uint64_t OpenData;  // in: handed to the plug-in's open callback
  uint32_t Result;    // out: 1 opened, 0 refused by the plug-in
  uint32_t Reserved;
};
static_assert(sizeof(KpKitOpenRequest) == 16, "open request is 16 bytes");

struct KpKitCallRequest {
  uint32_t Message;  // in
  uint32_t Result;   // out: the plug-in's result
  uint32_t Reserved[2];
  uint8_t Data[KP_CALL_DATA_SIZE];  // in and out: the message's data
};
static_assert(sizeof(KpKitCallRequest) == 1432, "call request is 1432 bytes");
static_assert(__builtin_offsetof(KpKitCallRequest, Data) == 16, "call data at 16");
