#pragma once
// The poll scheduler of Tq31P: from the poll clock's reading it decides which
// of the three steps are due. Every 1.0 s voltages and receive BERT status,
// every 0.5 s the link-analysis FSP/Es/No block and the extended status
// (each of these two takes one channel of every card in turn), every 0.1 s
// the card windows' IRIG poll and redraw. Runs on the user-interface thread.
#include <functional>

class Tq31PollScheduler {
 public:
  // All three last-run times to now; the first run of each step serves channel 0.
  void Start(double now);
  // The due steps at now; nothing while any channel is busy, and the busy
  // flags are checked again between the steps.
  void Run(double now);

  static bool IsAnyChannelBusy();
  // The time at which the next step falls due.
  double NextDue() const;
  void PollVoltsAndBert(double now);
  void PollLinkAnalysisAndExtended(double now);
  void PollIrigAndRefresh(double now);

  // The card windows' part of the fast step (the main window sets it).
  std::function<void()> ServeCardWindows;

  double lastSlowRun = 0;
  double lastMediumRun = 0;
  double lastFastRun = 0;
  bool slowChannelFlag = false;
  bool mediumChannelFlag = false;
};
