// Kernel headers for the kit's own sources, in the order the DDK needs.
#pragma once

#define POOL_TAGGING 1  // before the DDK headers, or allocations lose their tag
// In C++ the DDK's own bit-test helpers clash with the compiler's intrinsic
// header; keep the DDK's.
#define __INTRINSIC_DEFINED_InterlockedBitTestAndSet
#define __INTRINSIC_DEFINED_InterlockedBitTestAndReset
#include <ntifs.h>

// "KpKt" as it shows in pool dumps (the tag's bytes in memory order).
constexpr ULONG KpKitPoolTag = 0x744B704B;

// The kit's WinDriver handle, given to the plug-in at every open; the
// call-through accepts no other.
extern "C" void* const KpKitWinDriverHandle;
