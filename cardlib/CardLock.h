#pragma once
// A card's named mutex, held for the length of one call. The mutexes are
// named ("TQ27_CARD_0_IO_MUTEX", ...) so that every process that loads a card
// library shares one lock per card.
#include <windows.h>

#include <cstdint>

// Creates the card's mutex, not owned, or opens it when another process made
// it. Null when neither works.
HANDLE CreateCardMutex(const char* prefix, int card);

class CardLock {
 public:
  // Waits up to waitMs for the mutex; a null mutex fails at once. A mutex
  // that its owner abandoned is handed back at once and counts as not had:
  // the call it guards is refused, the next one gets the lock. When
  // failureCount is given, each failure counts there and the first ten are
  // logged with code 2700 + card.
  CardLock(HANDLE mutex, DWORD waitMs, int card, int32_t* failureCount);
  ~CardLock();
  CardLock(const CardLock&) = delete;
  CardLock& operator=(const CardLock&) = delete;

  bool Held() const { return held_ != nullptr; }

 private:
  HANDLE held_ = nullptr;
};
