// The TQ kernel plug-in: counts and acknowledges card interrupts for up to
// eight cards and keeps the status block that its call messages fetch and
// clear. Plain C++ without kernel calls; the kit's services are its only way
// out, so the same source runs in the drivers and in user-mode tests.
#pragma once

#include "KpKitPlugin.h"
#include "KpRecords.h"

// The four drivers differ only in these.
struct KpVariant {
  char Name[12];
  uint16_t Version;
  bool DaughterNeedsCheckedIsSelector;  // configure stores the board selector
  bool AcknowledgeClearsGeneratedInt;   // rather than setting it
};
enum KpVariantIndex { KpTq38V1, KpTq38V2, KpTq58V1, KpTq58V2, KpVariantCount };
extern const KpVariant KpVariants[KpVariantCount];

// The variant of this build: each driver links one definition.
const KpVariant& KpBuiltVariant();

// The callbacks the kit calls (KpPluginInit is declared by the kit).
KpBool KpPluginOpen(KpOpenRecord* open, void* winDriverHandle, void* openData,
                    void** driverContext);
void KpPluginClose(void* driverContext);
void KpPluginCall(void* driverContext, KpCallRecord* call, KpBool isKernelMode);
KpBool KpPluginIntEnable(void* driverContext, KpCallRecord* call, void** interruptContext);
void KpPluginIntDisable(void* interruptContext);
KpBool KpPluginIntAtIrql(void* interruptContext, KpBool* isMyInterrupt);
uint32_t KpPluginIntAtDpc(void* interruptContext, uint32_t count);

// The plug-in's own steps, also callable under test while synchronised.
void ResetStatusBlock();
void ConfigureBoard(const KpConfigureRequest& request);
uint8_t TransferStatusByte(bool write, const KpCardRecord& record, uint8_t value);
// The live block; tests use it to bring counters up to their wrap.
KpStatusBlock& KpPluginBlock();
