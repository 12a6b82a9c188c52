#pragma once
// Finding a card library's cards at load: PCI 9080 cards first, then PCI 9056
// cards for the places left.
#include <cstdint>

#include "CardTable.h"

// Which cards a library looks for.
struct CardKind {
  const char* name;         // card name in the log: "TQ27", "TQ31"
  uint32_t subsystem;       // subsystem dword at configuration 0x2C
  const char* fakeMarker;   // with this file in the current folder a TQ38 stands in
  const char* fakeWarning;  // the line that says so
};

constexpr uint32_t kTq38Subsystem = 0x0380B00B;

// Counts up to eight cards into records and is9056 and returns their number.
// The 9056 pass runs even when the 9080 pass filled every place: with a limit
// of 0 it still scans and logs what it finds. With the marker file, TQ38
// cards are counted instead, announced by three tunes and a framed warning.
int FindCards(const CardKind& kind, PlxCardRecord records[kMaxCards], uint8_t is9056[kMaxCards]);
