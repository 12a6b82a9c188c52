#pragma once
// The rules of the TQ27 card window that need no window: its caption, the
// loop bandwidth it sends and the simulated IRIG status.
#include "AnsiString.h"
#include "irig/IrigSetupRecord.h"

// "TQ26P Card " + (card + 1); "*" in front while changed; " SIMULATED"
// appended while the binding simulates.
AnsiString CardWindowCaption(int card, bool changed, bool simulated);

// The loop bandwidth that goes to the card for a stored one. Without the
// extended-bandwidth marker the stored value goes unchanged. With it the
// panel stores one above the card's index (-1 for "5.0"): -1 goes as 0 and
// stays stored; a stored 0 becomes 1 and goes as 0; any other b goes as
// b - 1.
int LoopBandwidthToSend(int& stored, bool extendedBandwidth);

// The IRIG status shown in simulation: 1 (OK) on the internal clock, else 3
// (FLYWHEEL) with the flywheel on, else 2 (BUSY).
int SimulatedIrigStatus(const IrigSetupRecord& setup);
