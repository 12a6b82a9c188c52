/*
 * Schedules the card polls on the user-interface thread. Run compares the poll clock's now with
 * three last-run times and runs every step that is due. The slow step and the medium step each
 * flip their own flag, so they serve channel 0 and channel 1 of every card in turn. The fast step
 * hands off to ServeCardWindows.
 */
#include "Tq31PollScheduler.h"

#include <algorithm>

#include "LogStart.h"
#include "Prog31BitsyncClass.h"
#include "ProgTq31Class.h"
#include "Tq31Globals.h"

void Tq31PollScheduler::Start(double now) {
  lastSlowRun = lastMediumRun = lastFastRun = now;
  // Both flags start false, so the first flip of each gives true, which selects channel 0.
  slowChannelFlag = mediumChannelFlag = false;
}

double Tq31PollScheduler::NextDue() const {
  // For example, last runs of 10.0, 10.2 and 10.25 give min(11.0, 10.7, 10.35) = 10.35.
  return std::min(lastSlowRun + 1.0, std::min(lastMediumRun + 0.5, lastFastRun + 0.1));
}

bool Tq31PollScheduler::IsAnyChannelBusy() {
  // During shutdown every channel counts as busy, so Run does nothing.
  if (ShuttingDown) return true;
  for (const auto& card : ChannelBusy)
    for (bool busy : card)
      if (busy) return true;
  return false;
}

void Tq31PollScheduler::Run(double now) {
  if (IsAnyChannelBusy()) return;
  if (now - lastSlowRun >= 1.0) PollVoltsAndBert(now);
  if (IsAnyChannelBusy()) return;
  if (now - lastMediumRun >= 0.5) PollLinkAnalysisAndExtended(now);
  if (IsAnyChannelBusy()) return;
  if (now - lastFastRun >= 0.1) PollIrigAndRefresh(now);
}

void Tq31PollScheduler::PollVoltsAndBert(double now) {
  // The last run is set to now, not to the previous run plus the period, so a late tick moves the
  // whole schedule later.
  lastSlowRun = now;
  slowChannelFlag = !slowChannelFlag;
  int ch = slowChannelFlag ? 0 : 1;
  if (!CardBinding) return;
  for (int c = 0; c < CardBinding->CardCount() && c < Tq31MaxCards; ++c) {
    prog31bitsyncclass* x = CardBinding->Channel(c, ch);
    if (!x) continue;
    if (ch == 0) {
      x->ReadVoltsStatus();
    } else if (prog31bitsyncclass* first = CardBinding->Channel(c, 0)) {
      // Both channels share the card's voltage monitor: copied, not asked.
      x->voltages = first->voltages;
    }
    // Receive BERT status is read only for the channel whose link-analysis page is shown.
    if (LinkAnalysisVisible[c][ch]) x->ReadRxBertStatus();
  }
}

void Tq31PollScheduler::PollLinkAnalysisAndExtended(double now) {
  lastMediumRun = now;
  mediumChannelFlag = !mediumChannelFlag;
  int ch = mediumChannelFlag ? 0 : 1;
  if (!CardBinding) return;
  for (int c = 0; c < CardBinding->CardCount() && c < Tq31MaxCards; ++c) {
    prog31bitsyncclass* x = CardBinding->Channel(c, ch);
    if (!x) continue;
    if (ch == 0) {
      x->ReadLaFspEsnoStatus();
    } else if (prog31bitsyncclass* first = CardBinding->Channel(c, 0)) {
      // One read gives both channels' items; channel 1 takes its own.
      x->linkAnalysisBlock = first->linkAnalysisRecord.Items[1];
    }
    x->ReadExtendedStatus();
  }
}

void Tq31PollScheduler::PollIrigAndRefresh(double now) {
  lastFastRun = now;
  if (ServeCardWindows) ServeCardWindows();
}
