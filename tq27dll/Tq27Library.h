#pragma once
// Library-wide state of TQ27DLL: the cards found at load, their named
// mutexes, the opened flag, and the call guard of the exports.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "CardTable.h"
#include "Tq27Api.h"

class tq27cardclass;

extern CardTable<tq27cardclass> Tq27Table;

// The library's state by the names it goes by.
inline int32_t& Tq27CardCount = Tq27Table.count;
inline tq27cardclass* (&Tq27Cards)[kMaxCards] = Tq27Table.cards;
inline PlxCardRecord (&Tq27CardRecords)[kMaxCards] = Tq27Table.records;
inline HANDLE (&Tq27CardMutexes)[kMaxCards] = Tq27Table.mutexes;
inline volatile uint8_t& Tq27ApiOpened = Tq27Table.opened;
inline int32_t& LockFailureCount = Tq27Table.lockFailures;

static_assert(Tq27MaxCards == kMaxCards, "one card table size");

// Every export but Open and Close checks the opened flag and the card index,
// then takes the card's mutex (1000 ms).
constexpr DWORD kTq27CardLockWaitMs = 1000;

class CardLock;

// The call guard: true when the card may be used and lock now holds its
// mutex; otherwise code says why not (2, 3 or 27).
bool CheckAndLockCard(int32_t card, int32_t* code, std::unique_ptr<CardLock>* lock);

void StartTq27Cards();
void StopTq27Cards();
