/*
 * Picks each card's action on a tick: counter 0 wakes the worker and 1 to 4 read the status. After
 * 4 the counter wraps to 0.
 */
#include "Tq27PollCycle.h"

#include "Tq26PGlobals.h"

BitsyncTickAction NextBitsyncTick(int card, bool workerBusy, bool windowVisible) {
  if (card < 0 || card >= Tq26PMaxCards) return BitsyncTickAction::Skip;
  if (workerBusy || !windowVisible) return BitsyncTickAction::Skip;
  int32_t& counter = BitsyncPollCounter[card];
  const BitsyncTickAction action =
      counter <= 0 ? BitsyncTickAction::WakeWorker : BitsyncTickAction::ReadStatus;
  if (++counter > 4) counter = 0;
  return action;
}
