#pragma once
// The cards of a card library, found and opened when a process loads it and
// freed when the process unloads it, with their named mutexes and the flags
// that the exports test.
#include <windows.h>

#include <cstdint>

#include "PlxCard.h"

constexpr int kMaxCards = 8;

template <typename Card>
struct CardTable {
  int32_t count = 0;                   // cards found at load, 0..8
  Card* cards[kMaxCards] = {};         // index = card index; null beyond the count
  PlxCardRecord records[kMaxCards] = {};
  uint8_t is9056[kMaxCards] = {};      // the card's bridge is a PCI 9056
  HANDLE mutexes[kMaxCards] = {};      // one named mutex per card; null when not created
  volatile uint8_t opened = 0;         // set by the Open export, cleared by Close
  int32_t lockFailures = 0;            // card-lock failures so far; the first ten are logged

  bool Has(int card) const { return card >= 0 && card < count; }
};
