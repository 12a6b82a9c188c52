#pragma once
// The library's cards, found and opened when a process loads it and freed
// when the process unloads it.
#include <windows.h>

#include "CardTable.h"

class tq31cardclass;

constexpr uint32_t kTq31Subsystem = 0x0310B00B;

// The IRIG exports wait 500 ms for the card's mutex; the bit synchronizer
// exports longer, since another caller's exchange may run that long.
constexpr DWORD kIrigLockWaitMs = 500;
constexpr DWORD kBitsyncLockWaitMs = 2000;

extern CardTable<tq31cardclass> Tq31Library;

void StartTq31Cards();
void StopTq31Cards();
void LogTq31CardsFound();
