#pragma once
// The five-tick cycle of the 200 ms poll timer, per card: four ticks read the
// bit synchronizer status on the user-interface thread, the fifth wakes the
// card window's worker for one link-analysis pass.

enum class BitsyncTickAction { Skip, ReadStatus, WakeWorker };

// What the card's window does on this tick, advancing the card's
// BitsyncPollCounter. A window whose worker is still in a pass, or that is
// not visible, is skipped and the counter stays.
BitsyncTickAction NextBitsyncTick(int card, bool workerBusy, bool windowVisible);
