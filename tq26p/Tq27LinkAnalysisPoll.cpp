#include "Tq27LinkAnalysisPoll.h"

#include "LogStart.h"

bool LinkAnalysisReadable(const LinkAnalysisPassState& state) {
  // In simulation no card reports its input sources, so the extended-input
  // test would keep the simulated values from ever being read.
  return state.bitsyncStatus != 5 && (state.extendedInputs || state.simulated) && state.optionBert;
}

bool RunLinkAnalysisPass(const LinkAnalysisPassState& state, int& alternation,
                         const std::function<void(LinkAnalysisRead)>& read) {
  if (!LinkAnalysisReadable(state)) return !ShuttingDown;
  auto step = [&read](LinkAnalysisRead what) {
    read(what);
    return !ShuttingDown;
  };
  bool going = true;
  if (alternation > 0) {
    going = step(LinkAnalysisRead::OperationalStatus) && step(LinkAnalysisRead::SignalVoltage) &&
            step(LinkAnalysisRead::OffsetFrequency) && step(LinkAnalysisRead::EsNo) &&
            step(LinkAnalysisRead::BitCount);
    if (going && state.berTesting)
      going = step(LinkAnalysisRead::ErrorCount) && step(LinkAnalysisRead::LinkStatus) &&
              step(LinkAnalysisRead::ComputeBer);
  } else {
    going = step(LinkAnalysisRead::Bit) && step(LinkAnalysisRead::ProgrammedBitRate);
  }
  // A pass cut short by the shut-down leaves the alternation alone; the
  // program is closing anyway.
  if (!going) return false;
  ++alternation;
  if (alternation > 1) alternation = 0;
  return true;
}
