// What the kit and a kernel plug-in know of each other: the records the kit
// hands to the plug-in's callbacks, the callback types, and the services the
// plug-in may call. Plain C types only: the plug-in's logic is also built
// into user-mode tests, where a fake kit provides the services.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef int32_t KpBool;  // TRUE/FALSE of the kit's callbacks
enum { KP_FALSE = 0, KP_TRUE = 1 };

struct KpCallRecord;
struct KpOpenRecord;

typedef void (*KpCloseFn)(void* driverContext);
typedef void (*KpCallFn)(void* driverContext, KpCallRecord* call, KpBool isKernelMode);
typedef KpBool (*KpIntEnableFn)(void* driverContext, KpCallRecord* call, void** interruptContext);
typedef void (*KpIntDisableFn)(void* interruptContext);
typedef KpBool (*KpIntAtIrqlFn)(void* interruptContext, KpBool* isMyInterrupt);
typedef uint32_t (*KpIntAtDpcFn)(void* interruptContext, uint32_t count);
typedef KpBool (*KpOpenFn)(KpOpenRecord* open, void* winDriverHandle, void* openData,
                           void** driverContext);

// Filled by the plug-in's init callback at driver load.
struct KpInitRecord {
  uint32_t KitVersion;    // set by the kit before the call
  char PluginName[12];    // zero-terminated; the device and link names
  KpOpenFn Open;          // open from a user program
  KpOpenFn OpenKernel;    // open from another driver
  uint8_t Reserved[40];
};
static_assert(sizeof(KpInitRecord) == 72, "init record is 72 bytes");
static_assert(offsetof(KpInitRecord, PluginName) == 4, "init record layout");

// Filled by the plug-in's open callback, in the kit's calling order.
struct KpOpenRecord {
  KpCloseFn Close;
  KpCallFn Call;
  KpIntEnableFn IntEnable;
  KpIntDisableFn IntDisable;
  KpIntAtIrqlFn IntAtIrql;
  KpIntAtDpcFn IntAtDpc;
};

// One message from a user program. Data points at DataSize bytes of kernel
// memory that the plug-in may read and write.
struct KpCallRecord {
  uint32_t DataSize;
  uint32_t Message;
  void* Data;
  uint32_t Result;
  uint32_t Reserved;
};
static_assert(sizeof(void*) == 8, "the kit and its plug-ins are 64-bit only");
static_assert(sizeof(KpCallRecord) == 24, "call record is 24 bytes");
static_assert(offsetof(KpCallRecord, Message) == 4, "message at 4");
static_assert(offsetof(KpCallRecord, Data) == 8, "data pointer at 8");
static_assert(offsetof(KpCallRecord, Result) == 16, "result at 16");

#ifdef __cplusplus
extern "C" {
#endif

// The WinDriver request call-through (the transfer request only); returns
// the request's status, 0 for success.
uint32_t KpKitWinDriverCall(void* winDriverHandle, uint32_t requestCode, void* record,
                            uint32_t recordSize);
// Non-paged memory, usable at interrupt level; null when none is left.
void* KpKitAllocNonPaged(uint32_t size);
void KpKitFreeNonPaged(void* memory);
// Runs work(context) so that it never overlaps the plug-in's interrupt path
// nor another synchronised call.
void KpKitSynchronize(void (*work)(void* context), void* context);

// Supplied by the plug-in.
KpBool KpPluginInit(KpInitRecord* init);

#ifdef __cplusplus
}
#endif
