#pragma once
// Library-wide state of TQ27DLL: the cards found at load, their named
// mutexes, the opened flag, and the call guard of the exports.
#include <windows.h>

#include <cstdint>

#include "Tq27Api.h"
#include "UniqueHandle.h"

class tq27cardclass;

extern int32_t Tq27CardCount;
extern tq27cardclass* Tq27Cards[Tq27MaxCards];
extern UniqueHandle Tq27CardMutexes[Tq27MaxCards];
extern volatile uint8_t Tq27ApiOpened;
extern int32_t LockFailureCount;

// True when the caller now holds the card's mutex; code says why not.
bool CheckAndLockCard(int32_t card, int32_t* code);
void UnlockCard(int32_t card);

void StartTq27Cards();
void StopTq27Cards();
