// Finding, opening and closing the cards at load and unload.
#include "Tq27Library.h"

#include "CardLock.h"
#include "CardSearch.h"
#include "Tq27Card.h"

CardTable<tq27cardclass> Tq27Table;

namespace {

const CardKind kTq27Kind = {"TQ27", 0x0270B00B, "38as27.txt",
                            "HAVE FAKE 27 USING AN TQ38..REMOVE THE FILE 38AS27.TXT FOR SHIPPING"};

}  // namespace

bool CheckAndLockCard(int32_t card, int32_t* code, std::unique_ptr<CardLock>* lock) {
  *code = TQ27ER_NONE;
  if (!Tq27ApiOpened) {
    *code = TQ27ER_NOTOPENED;
    return false;
  }
  if (!Tq27Table.Has(card)) {
    *code = TQ27ER_CARDINDEX;
    return false;
  }
  *lock = std::make_unique<CardLock>(Tq27CardMutexes[card], kTq27CardLockWaitMs, card, &LockFailureCount);
  if ((*lock)->Held()) return true;
  *code = TQ27ER_CARDLOCKED;
  return false;
}

void StartTq27Cards() {
  for (int i = 0; i < kMaxCards; ++i) {
    Tq27Cards[i] = nullptr;
    Tq27CardMutexes[i] = nullptr;
  }
  Tq27CardCount = FindCards(kTq27Kind, Tq27CardRecords, Tq27Table.is9056);

  // The mutexes come first and each card is opened under its own when it can
  // be had, so that a second process loading the library does not strobe a
  // card that the first one is talking to. A card whose lock stays taken is
  // opened all the same: losing it for the life of the library would be worse.
  for (int i = 0; i < Tq27CardCount; ++i) Tq27CardMutexes[i] = CreateCardMutex("TQ27_CARD_", i);
  for (int i = 0; i < Tq27CardCount; ++i) {
    CardLock lock(Tq27CardMutexes[i], kTq27CardLockWaitMs, i, &LockFailureCount);
    Tq27Cards[i] = new tq27cardclass(i, static_cast<int>(Tq27CardRecords[i].slot), Tq27Table.is9056[i]);
  }
}

void StopTq27Cards() {
  Sleep(150);
  for (int i = 0; i < Tq27CardCount; ++i) {
    {
      // A call of another thread of this process may still be on the card.
      CardLock lock(Tq27CardMutexes[i], kTq27CardLockWaitMs, i, nullptr);
      delete Tq27Cards[i];
      Tq27Cards[i] = nullptr;
    }
    if (Tq27CardMutexes[i]) CloseHandle(Tq27CardMutexes[i]);
    Tq27CardMutexes[i] = nullptr;
  }
}
