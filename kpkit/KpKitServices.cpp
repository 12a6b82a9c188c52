// The services a plug-in calls: the transfer request, non-paged memory and
// synchronisation with its interrupt path.
#include "KpKitKernel.h"
#include "KpKitPlugin.h"

namespace {

// Transfer request of the WinDriver interface, as the plug-ins send it.
constexpr uint32_t TransferCode = 0x95383633;
struct TransferRecord {
  uint64_t Address;
  uint32_t Command;
  uint32_t Count;
  uint32_t AutoIncrement;
  uint32_t Options;
  uint64_t Data;
};
static_assert(sizeof(TransferRecord) == 32, "transfer record is 32 bytes");

KSPIN_LOCK PluginLock;  // zero is the released state
char HandleToken;

}  // namespace

extern "C" void* const KpKitWinDriverHandle = &HandleToken;

// The kit stands in for the WinDriver kernel driver on this path and moves
// the one byte itself: the four single-byte commands of the plug-ins' status
// path and nothing else.
extern "C" uint32_t KpKitWinDriverCall(void* winDriverHandle, uint32_t requestCode, void* record,
                                       uint32_t recordSize) {
  if (winDriverHandle != KpKitWinDriverHandle || requestCode != TransferCode || !record ||
      recordSize < sizeof(TransferRecord)) {
    return static_cast<uint32_t>(STATUS_INVALID_PARAMETER);
  }
  TransferRecord* transfer = static_cast<TransferRecord*>(record);
  switch (transfer->Command) {
    case 10:  // read one byte from an I/O port; the byte comes back in Data
    case 13:  // write Data's low byte to an I/O port
      if (transfer->Address > 0xFFFF) return static_cast<uint32_t>(STATUS_INVALID_PARAMETER);
      if (transfer->Command == 10) {
        transfer->Data = READ_PORT_UCHAR(reinterpret_cast<PUCHAR>(transfer->Address));
      } else {
        WRITE_PORT_UCHAR(reinterpret_cast<PUCHAR>(transfer->Address),
                         static_cast<UCHAR>(transfer->Data));
      }
      return 0;
    case 40:  // one byte of card memory into the buffer at Data
    case 43:  // one byte from the buffer at Data into card memory
      if (transfer->Count != 1 || !transfer->Data || !transfer->Address) {
        return static_cast<uint32_t>(STATUS_INVALID_PARAMETER);
      }
      if (transfer->Command == 40) {
        *reinterpret_cast<PUCHAR>(transfer->Data) =
            READ_REGISTER_UCHAR(reinterpret_cast<PUCHAR>(transfer->Address));
      } else {
        WRITE_REGISTER_UCHAR(reinterpret_cast<PUCHAR>(transfer->Address),
                             *reinterpret_cast<PUCHAR>(transfer->Data));
      }
      return 0;
    default:
      return static_cast<uint32_t>(STATUS_NOT_SUPPORTED);
  }
}

extern "C" void* KpKitAllocNonPaged(uint32_t size) {
  // Windows 8 and later refuse executable pool under verification.
  const POOL_TYPE type = IoIsWdmVersionAvailable(6, 2) ? NonPagedPoolNx : NonPagedPool;
  return ExAllocatePoolWithTag(type, size, KpKitPoolTag);
}

extern "C" void KpKitFreeNonPaged(void* memory) {
  if (memory) ExFreePoolWithTag(memory, KpKitPoolTag);
}

// Every update of the plug-in's state runs under one spin lock. The kit
// connects no interrupt of its own (no WinDriver kernel driver delivers card
// interrupts to it), so nothing runs above dispatch level; a kit that does
// connect one would run this work through KeSynchronizeExecution on it.
extern "C" void KpKitSynchronize(void (*work)(void* context), void* context) {
  KIRQL previous;
  KeAcquireSpinLock(&PluginLock, &previous);
  work(context);
  KeReleaseSpinLock(&PluginLock, previous);
}
