// A user-mode stand-in for the kit's services: records every transfer the
// plug-in sends, answers status reads from a table of card bytes, and tracks
// its non-paged allocations and synchronised sections.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "KpPlugin.h"

struct FakeTransfer {
  void* Handle;
  uint32_t Code;
  uint32_t Size;
  TransferRequest Sent;  // the record as the plug-in filled it
  uint8_t BufferByte;    // memory commands: the byte at Data (after a read)
};

struct FakeKit {
  std::vector<FakeTransfer> Transfers;
  std::map<uint64_t, uint8_t> StatusBytes;  // address -> byte a read returns
  bool FailTransfers = false;               // status 0xC0000001, nothing moved
  bool FailAllocation = false;
  std::set<void*> LiveAllocations;
  int BadFrees = 0;  // frees of memory the kit never gave out
  int SynchronizedSections = 0;
  bool InSection = false;
  bool NestedSection = false;  // a synchronised section entered another
};

// The fake of the current test; reset by each test's fixture.
FakeKit& Fake();
void ResetFake();
// The variant that KpBuiltVariant() reports.
void SetBuiltVariant(KpVariantIndex variant);
