#pragma once
// The library's cards, found and opened when a process loads it and freed
// when the process unloads it.
#include <windows.h>

#include "PlxCard.h"
#include "UniqueHandle.h"

class tq31cardclass;

constexpr int kTq31MaxCards = 8;
constexpr uint32_t kTq31Subsystem = 0x0310B00B;
constexpr uint32_t kTq38Subsystem = 0x0380B00B;  // a TQ38 card standing in, with the marker file

struct Tq31LibraryState {
  int cardCount = 0;
  tq31cardclass* cards[kTq31MaxCards] = {};
  PlxCardRecord records[kTq31MaxCards] = {};
  UniqueHandle mutexes[kTq31MaxCards];
  bool opened = false;
  int lockLogCounter = 0;  // lock failures over the library's life, never reset
};

extern Tq31LibraryState Tq31Library;

void StartTq31Cards();
void StopTq31Cards();
void LogTq31CardsFound();
