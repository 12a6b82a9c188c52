#pragma once
// What one link-analysis pass of a TQ27 card window's worker reads, free of
// windows and of the card library, so that the alternation can be tested.
#include <functional>

// The reads of a pass, in the order a pass makes them.
enum class LinkAnalysisRead {
  OperationalStatus,
  SignalVoltage,
  OffsetFrequency,
  EsNo,
  BitCount,
  ErrorCount,
  LinkStatus,
  ComputeBer,
  Bit,
  ProgrammedBitRate,
};

struct LinkAnalysisPassState {
  int bitsyncStatus;    // the status last read; 5 is "DOES NOT EXIST"
  bool extendedInputs;  // the card's bit synchronizer has link analysis
  bool optionBert;      // the BERT option byte is not 0
  bool berTesting;      // the set-up's BerTestingEnabled
  bool simulated;       // the binding simulates
};

// Whether a card gets link-analysis reads at all.
bool LinkAnalysisReadable(const LinkAnalysisPassState& state);

// One pass: when readable, one of the two groups of reads, alternating
// through alternation (the card's LinkAnalysisAlternationCounter), starting
// with the built-in test bytes and the programmed bit rate. Returns false
// when the program began to close during the pass (no panel refresh then);
// ShuttingDown is tested after every read.
bool RunLinkAnalysisPass(const LinkAnalysisPassState& state, int& alternation,
                         const std::function<void(LinkAnalysisRead)>& read);
