// Finding, opening and closing the cards at load and unload, and the card
// lock that every guarded export takes.
#include "Tq27Library.h"

#include <string>

#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "PlxCard.h"
#include "Speaker.h"
#include "Tq27Card.h"

int32_t Tq27CardCount = 0;
tq27cardclass* Tq27Cards[Tq27MaxCards] = {};
UniqueHandle Tq27CardMutexes[Tq27MaxCards];
volatile uint8_t Tq27ApiOpened = 0;
int32_t LockFailureCount = 0;

namespace {

constexpr DWORD kCardLockWaitMs = 1000;
constexpr uint32_t kTq27Subsystem = 0x0270B00B;
constexpr uint32_t kTq38Subsystem = 0x0380B00B;

void LogLockFailure(int32_t card, const char* text) {
  const int32_t previous = LockFailureCount++;
  if (previous < 10) LogInfoText(text, 2700 + card, false);
}

// Waits for the card's mutex; an abandoned mutex is ours now and counts as
// obtained, since its previous owner can no longer be talking to the card.
bool TakeCardMutex(int card, DWORD waitMs) {
  HANDLE mutex = Tq27CardMutexes[card].Get();
  if (!mutex) return false;
  const DWORD result = WaitForSingleObject(mutex, waitMs);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

}  // namespace

bool CheckAndLockCard(int32_t card, int32_t* code) {
  *code = TQ27ER_NONE;
  if (!Tq27ApiOpened) {
    *code = TQ27ER_NOTOPENED;
    return false;
  }
  if (card < 0 || card >= Tq27CardCount) {
    *code = TQ27ER_CARDINDEX;
    return false;
  }
  HANDLE mutex = Tq27CardMutexes[card].Get();
  const DWORD result = mutex ? WaitForSingleObject(mutex, kCardLockWaitMs) : WAIT_FAILED;
  if (result == WAIT_OBJECT_0) return true;
  *code = TQ27ER_CARDLOCKED;
  if (result == WAIT_ABANDONED) {
    // The wait made us the owner: give the lock back so that the card is
    // not locked for good, and report the call as not done.
    ReleaseMutex(mutex);
    LogLockFailure(card, "Tq26 Mutex was abandoned by its owner.");
    return false;
  }
  LogLockFailure(card, "Tq26 Mutex is locked.");
  return false;
}

void UnlockCard(int32_t card) {
  if (card >= 0 && card < Tq27MaxCards && Tq27CardMutexes[card]) ReleaseMutex(Tq27CardMutexes[card].Get());
}

void StartTq27Cards() {
  uint8_t is9056[Tq27MaxCards] = {};
  for (int i = 0; i < Tq27MaxCards; ++i) {
    Tq27Cards[i] = nullptr;
    Tq27CardMutexes[i].Reset();
  }
  const std::string equals(67, '=');
  const bool fake = DoesFileExist("38as27.txt");
  if (fake) {
    SpeakerTwoTone();
    SpeakerDoubleBuzz();
    SpeakerTwoTone();
    LogInfoText(equals.c_str(), 0, false);
    LogInfoText(equals.c_str(), 0, false);
    LogInfoText("HAVE FAKE 27 USING AN TQ38..REMOVE THE FILE 38AS27.TXT FOR SHIPPING", 0, false);
  }
  const uint32_t subsystem = fake ? kTq38Subsystem : kTq27Subsystem;
  bool interruptProblem = false;
  uint8_t flags[Tq27MaxCards] = {};
  int count9080 = CountInstalledCards("TQ27", false, 0x10B5, 0x9080, subsystem, &interruptProblem,
                                      flags, Tq27MaxCards, Tq27CardRecords);
  if (count9080 < 0) count9080 = 0;
  if (count9080 > Tq27MaxCards) count9080 = Tq27MaxCards;
  int count9056 = 0;
  if (count9080 < Tq27MaxCards) {
    count9056 = CountInstalledCards("TQ27", false, 0x10B5, 0x9056, subsystem, &interruptProblem,
                                    flags + count9080, Tq27MaxCards - count9080,
                                    Tq27CardRecords + count9080);
    if (count9056 < 0) count9056 = 0;
  }
  for (int i = count9080; i < count9080 + count9056 && i < Tq27MaxCards; ++i) is9056[i] = 1;
  if (fake) {
    LogInfoText(equals.c_str(), 0, false);
    LogInfoText(equals.c_str(), 0, false);
  }
  Tq27CardCount = count9080 + count9056;
  if (Tq27CardCount > Tq27MaxCards) Tq27CardCount = Tq27MaxCards;

  // The mutexes come first and each card is opened under its own, so that a
  // second process loading the library does not strobe a card that the
  // first one is talking to.
  for (int i = 0; i < Tq27CardCount; ++i) {
    const std::string name = "TQ27_CARD_" + std::to_string(i) + "_IO_MUTEX";
    Tq27CardMutexes[i].Reset(CreateMutexA(nullptr, FALSE, name.c_str()));
  }
  for (int i = 0; i < Tq27CardCount; ++i) {
    if (!TakeCardMutex(i, kCardLockWaitMs)) {
      LogLockFailure(i, "Tq26 Mutex is locked.");
      continue;
    }
    Tq27Cards[i] = new tq27cardclass(i, static_cast<int>(Tq27CardRecords[i].slot), is9056[i]);
    UnlockCard(i);
  }
}

void StopTq27Cards() {
  Sleep(150);
  for (int i = 0; i < Tq27CardCount; ++i) {
    const bool held = TakeCardMutex(i, kCardLockWaitMs);
    delete Tq27Cards[i];
    Tq27Cards[i] = nullptr;
    if (held) UnlockCard(i);
    Tq27CardMutexes[i].Reset();
  }
}
