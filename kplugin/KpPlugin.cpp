/*
 * Keeps one plug-in's state in a single static record and serves the kit's callbacks on it.
 * KpPluginInit names the driver after the built variant and hands over the open callback; the
 * first open resets the status block, whose card records sit in pairs, mother at 2 * card and
 * daughter at 2 * card + 1, and each open counts an opener. Calls reach HandleMessage under
 * KpKitSynchronize, where the configure message fills one board's record. Interrupt enable binds
 * the card chosen by the set-card message into a pool context, and the interrupt callback reads
 * each checked board's status byte through the WinDriver transfer call and writes it back to
 * acknowledge. The last close resets everything.
 */
#include "KpPlugin.h"

#include <string.h>

// Each entry's name becomes the device and link name through KpPluginInit, and its version is
// copied into every reset status block.
const KpVariant KpVariants[KpVariantCount] = {
    {"TQ38V1", 14, false, false},
    {"TQ38V2", 9, true, false},
    {"TQ58V1", 12, false, true},
    {"TQ58V2", 8, false, false},
};

namespace {

// One plug-in per driver; zero at load (no constructors run in a driver).
struct KpPluginState {
  KpStatusBlock Block;
  int32_t PluginIsOpen;
  // Chosen by KpMsgSetInterruptCard and read by the next interrupt enable; 0 after load and after
  // the last close.
  int32_t NextInterruptCard;
  void* WinDriverHandle;
  // Staging copy of a configure message, filled only when the data holds a whole request.
  uint8_t Message30Buffer[sizeof(KpConfigureRequest)];
  int32_t OpenCount;  // openers still holding the plug-in open
  const KpVariant* Variant;
};
KpPluginState Plugin;

// Card 3's boards are records 6 (mother) and 7 (daughter).
KpCardRecord& MotherRecord(int card) { return Plugin.Block.Records[2 * card]; }
KpCardRecord& DaughterRecord(int card) { return Plugin.Block.Records[2 * card + 1]; }

// A card is served when one of its boards was configured. Counting only the
// mother records below NumCards would leave a lone card 2, or a card whose
// mother board is not configured, unacknowledged: a level-triggered
// interrupt then never stops.
bool CardIsConfigured(int card) {
  return MotherRecord(card).CardNum >= 0 || DaughterRecord(card).CardNum >= 0;
}

void ClearInterruptCounts() {
  Plugin.Block.TotalInts = 0;
  for (KpCardRecord& record : Plugin.Block.Records) record.IntCount = 0;
}

template <typename T>
bool ReadMessageData(const KpCallRecord& call, T* out) {
  // False, with *out untouched, when there is no data or it is shorter than T.
  if (!call.Data || call.DataSize < sizeof(T)) return false;
  memcpy(out, call.Data, sizeof(T));
  return true;
}

// Runs with the interrupt path held off (see KpKitSynchronize).
void HandleMessage(KpCallRecord& call) {
  call.Result = KpResultDone;
  switch (call.Message) {
    case KpMsgGetStatus:
      if (call.Data) {
        // Copies at most the status block; a smaller data area gets only its first DataSize bytes.
        uint32_t size = call.DataSize < sizeof(KpStatusBlock) ? call.DataSize
                                                               : sizeof(KpStatusBlock);
        memcpy(call.Data, &Plugin.Block, size);
      }
      break;
    case KpMsgConfigure:
      if (ReadMessageData(call, &Plugin.Message30Buffer)) {
        KpConfigureRequest request;
        memcpy(&request, Plugin.Message30Buffer, sizeof request);
        ConfigureBoard(request);
      }
      break;
    case KpMsgClearCounts:
      ClearInterruptCounts();
      break;
    case KpMsgClearGenerated:
      // Unconfigured cards are skipped, so their records keep what the last reset left.
      for (int card = 0; card < KpMaxCards; ++card) {
        if (!CardIsConfigured(card)) continue;
        MotherRecord(card).GeneratedInt = 0;
        DaughterRecord(card).GeneratedInt = 0;
      }
      break;
    case KpMsgClearBoard: {
      KpClearBoardRequest request;
      if (ReadMessageData(call, &request) && request.Card >= 0 && request.Card < KpMaxCards &&
          (request.Board == 0 || request.Board == 1)) {
        KpCardRecord& record = Plugin.Block.Records[2 * request.Card + request.Board];
        record.ByteRead = 0;
        record.GeneratedInt = 0;
      }
      break;
    }
    case KpMsgSetInterruptCard: {
      uint64_t value;
      if (ReadMessageData(call, &value)) {
        // Keeps the low 32 bits of the 8-byte value, so 0x100000002 selects card 2; the range is
        // checked only in the interrupt callback.
        Plugin.NextInterruptCard = static_cast<int32_t>(static_cast<uint32_t>(value));
      }
      break;
    }
    default:
      // Every recognised message reports done, including one whose data was too short.
      call.Result = KpResultUnknownMessage;
      break;
  }
}

struct OpenWork {
  void* WinDriverHandle;
};

}  // namespace

void ResetStatusBlock() {
  // Marks the plug-in open; the last close sets it back to 0 after calling this.
  Plugin.PluginIsOpen = 1;
  memset(&Plugin.Block, 0, sizeof Plugin.Block);
  Plugin.Block.Version = Plugin.Variant ? Plugin.Variant->Version : 0;
  for (int card = 0; card < KpMaxCards; ++card) {
    // CardNum -1 marks a board unconfigured; the IsDaughter flags are fixed by slot.
    MotherRecord(card).CardNum = -1;
    DaughterRecord(card).CardNum = -1;
    MotherRecord(card).IsDaughter = 0;
    DaughterRecord(card).IsDaughter = 1;
  }
}

void ConfigureBoard(const KpConfigureRequest& request) {
  // A card out of range is dropped without any change.
  if (request.CardNum < 0 || request.CardNum >= KpMaxCards) return;
  const bool daughter = request.BoardSelector != 0;
  KpCardRecord& record = daughter ? DaughterRecord(request.CardNum) : MotherRecord(request.CardNum);
  const KpCardConfig& in = request.Config;
  KpCardConfig& config = record.Config;

  record.CardNum = request.CardNum;
  config.BaseAddrIsMemSpace = in.BaseAddrIsMemSpace;
  config.BaseAddrSpaceIsActive = in.BaseAddrSpaceIsActive;
  config.BasePortAddr = in.BasePortAddr;
  config.PortOffset = in.PortOffset;
  // The derived port is base plus offset: base 0x300 with offset 4 reads at 0x304.
  config.PortNum = in.BasePortAddr + in.PortOffset;
  config.ClearValue = in.ClearValue;
  config.Irq = in.Irq;
  config.DriverHandle = in.DriverHandle;
  config.Is6604 = in.Is6604;
  // IsIsa is kept only on a 6604 board and forced to 0 otherwise.
  config.IsIsa = in.Is6604 ? in.IsIsa : 0;
  if (daughter) {
    config.DaughterAs38 = in.DaughterAs38;
    config.DaughterAs58 = in.DaughterAs58;
  } else {
    config.MotherAs38 = in.MotherAs38;
    config.MotherAs58 = in.MotherAs58;
  }

  record.IntCount = 0;
  // A board is checked on interrupt unless it is a daughter on a variant with the selector flag,
  // where the selector value itself decides.
  record.NeedsChecked =
      daughter && Plugin.Variant && Plugin.Variant->DaughterNeedsCheckedIsSelector
          ? request.BoardSelector
          : 1;
  record.ByteRead = 0;

  // NumCards counts configured mother records only; CardIsConfigured is what the interrupt path
  // uses.
  int configured = 0;
  for (int card = 0; card < KpMaxCards; ++card) {
    if (MotherRecord(card).CardNum >= 0) ++configured;
  }
  Plugin.Block.NumCards = configured;
}

uint8_t TransferStatusByte(bool write, const KpCardRecord& record, uint8_t value) {
  const KpCardConfig& config = record.Config;
  TransferRequest request;
  memset(&request, 0, sizeof request);
  // A failed read leaves 0, which no clear mask claims.
  uint8_t byte = write ? value : 0;
  // Memory-mapped status goes through a pointer to the local byte; port status carries the value
  // in dataAddress itself.
  if (config.BaseAddrSpaceIsActive) {
    request.address = config.BasePortAddr + config.PortOffset;
    request.command = write ? kWriteMemBytes : kReadMemBytes;
    request.byteCount = 1;
    request.autoIncrement = 1;
    request.dataAddress = reinterpret_cast<uintptr_t>(&byte);
  } else {
    request.address = config.PortNum;
    request.command = write ? kWritePortByteValue : kReadPortByteValue;
    request.dataAddress = write ? value : 0;
  }
  // The returned status is not checked; a failed read returns the 0 that byte or dataAddress
  // started with.
  KpKitWinDriverCall(Plugin.WinDriverHandle, kRequestTransfer, &request, sizeof request);
  return config.BaseAddrSpaceIsActive ? byte : static_cast<uint8_t>(request.dataAddress);
}

KpStatusBlock& KpPluginBlock() { return Plugin.Block; }

extern "C" KpBool KpPluginInit(KpInitRecord* init) {
  if (!init) return KP_FALSE;
  const KpVariant& variant = KpBuiltVariant();
  // The loaded state: block all zero, not open, card 0 for the next enable.
  memset(&Plugin, 0, sizeof Plugin);
  Plugin.Variant = &variant;
  init->Open = KpPluginOpen;
  init->OpenKernel = KpPluginOpen;
  memset(init->PluginName, 0, sizeof init->PluginName);
  // Copies at most 11 bytes and leaves the last one zero, the terminator that the kit's name check
  // requires.
  memcpy(init->PluginName, variant.Name, sizeof init->PluginName - 1);
  return KP_TRUE;
}

KpBool KpPluginOpen(KpOpenRecord* open, void* winDriverHandle, void* openData,
                    void** driverContext) {
  // A refused open changes nothing: no close will follow it.
  if (!open || !driverContext) return KP_FALSE;
  // Every open hands out the same callbacks and leaves *driverContext as the caller set it.
  open->Close = KpPluginClose;
  open->Call = KpPluginCall;
  open->IntEnable = KpPluginIntEnable;
  open->IntDisable = KpPluginIntDisable;
  open->IntAtIrql = KpPluginIntAtIrql;
  open->IntAtDpc = KpPluginIntAtDpc;
  OpenWork work{winDriverHandle};
  KpKitSynchronize(
      [](void* context) {
        Plugin.WinDriverHandle = static_cast<OpenWork*>(context)->WinDriverHandle;
        // Only the first opener resets the block; later ones keep the boards already configured
        // and only replace the handle.
        if (!Plugin.PluginIsOpen) ResetStatusBlock();
        ++Plugin.OpenCount;
      },
      &work);
  return KP_TRUE;
}

void KpPluginClose(void* driverContext) {
  // Only the last opener's close starts the plug-in afresh; an earlier one
  // would wipe the configuration that the others still use.
  KpKitSynchronize(
      [](void*) {
        // Never goes below zero, even if closes outnumber opens.
        if (Plugin.OpenCount > 0) --Plugin.OpenCount;
        if (Plugin.OpenCount > 0) return;
        ResetStatusBlock();
        // After ResetStatusBlock, which sets PluginIsOpen to 1, so this order leaves the plug-in
        // closed.
        Plugin.PluginIsOpen = 0;
        Plugin.NextInterruptCard = 0;
      },
      nullptr);
}

void KpPluginCall(void* driverContext, KpCallRecord* call, KpBool isKernelMode) {
  // A null call is dropped without a result; otherwise the message runs to completion under the
  // lock before returning.
  if (!call) return;
  KpKitSynchronize([](void* context) { HandleMessage(*static_cast<KpCallRecord*>(context)); },
                   call);
}

KpBool KpPluginIntEnable(void* driverContext, KpCallRecord* call, void** interruptContext) {
  if (!interruptContext) return KP_FALSE;
  int32_t card = 0;
  KpKitSynchronize(
      [](void* context) {
        // Counts are cleared and the card read in one locked step, so the bound card starts from
        // zero.
        ClearInterruptCounts();
        *static_cast<int32_t*>(context) = Plugin.NextInterruptCard;
      },
      &card);
  int32_t* boundCard = static_cast<int32_t*>(KpKitAllocNonPaged(sizeof(int32_t)));
  // When the pool is exhausted the enable is refused, but the counts are already cleared.
  if (!boundCard) return KP_FALSE;
  *boundCard = card;
  *interruptContext = boundCard;
  return KP_TRUE;
}

void KpPluginIntDisable(void* interruptContext) {
  // The context came from the enable callback; nothing else holds it now.
  if (interruptContext) KpKitFreeNonPaged(interruptContext);
}

KpBool KpPluginIntAtIrql(void* interruptContext, KpBool* isMyInterrupt) {
  if (isMyInterrupt) *isMyInterrupt = KP_FALSE;
  // Refuses before counting when the plug-in is closed, never had an opener's handle, or has no
  // bound card.
  if (!Plugin.PluginIsOpen || !Plugin.WinDriverHandle || !interruptContext) return KP_FALSE;
  const int32_t card = *static_cast<const int32_t*>(interruptContext);
  if (card < 0 || card >= KpMaxCards || !CardIsConfigured(card)) return KP_FALSE;

  uint16_t total = static_cast<uint16_t>(Plugin.Block.TotalInts + 1);
  // TotalInts wraps early: 0xFFFD + 1 = 0xFFFE, which is over 0xFFFD and so stored as 0.
  Plugin.Block.TotalInts = total > 0xFFFD ? 0 : total;

  bool claimed = false;
  KpCardRecord* const boards[] = {&MotherRecord(card), &DaughterRecord(card)};
  for (KpCardRecord* record : boards) {
    // NeedsChecked is 0 after a reset and set by ConfigureBoard, so only configured boards are
    // read.
    if (!record->NeedsChecked) continue;
    const uint8_t status = TransferStatusByte(false, *record, 0);
    record->ByteRead = status;
    if (!(status & record->Config.ClearValue)) continue;
    // Acknowledges by writing the same status byte back, only when it has a bit of the board's
    // clear mask.
    TransferStatusByte(true, *record, status);
    const uint32_t count = record->IntCount + 1;
    // Wraps the same way: a count reaching 0xFFFFFFFD is stored as 0.
    record->IntCount = count >= 0xFFFFFFFDu ? 0 : count;
    record->GeneratedInt = Plugin.Variant && Plugin.Variant->AcknowledgeClearsGeneratedInt ? 0 : 1;
    claimed = true;
  }
  if (claimed && isMyInterrupt) *isMyInterrupt = KP_TRUE;
  // Claimed when either board acknowledged; isMyInterrupt, if given, says the same.
  return claimed ? KP_TRUE : KP_FALSE;
}

// Always returns 1, whatever the context or count.
uint32_t KpPluginIntAtDpc(void* interruptContext, uint32_t count) { return 1; }
