// The worker's link-analysis pass: which reads it makes, how the two groups
// alternate, and where the shut-down cuts it short.
#include <gtest/gtest.h>

#include <vector>

#include "LogStart.h"
#include "Tq27LinkAnalysisPoll.h"

namespace {
using R = LinkAnalysisRead;
const std::vector<R> kFirstGroup = {R::Bit, R::ProgrammedBitRate};
const std::vector<R> kSecondGroup = {R::OperationalStatus, R::SignalVoltage, R::OffsetFrequency, R::EsNo,
                                     R::BitCount};
const std::vector<R> kSecondGroupWithBert = {R::OperationalStatus, R::SignalVoltage, R::OffsetFrequency, R::EsNo,
                                             R::BitCount, R::ErrorCount, R::LinkStatus, R::ComputeBer};

LinkAnalysisPassState Readable(bool bert = false) {
  return {2, true, true, bert, false};
}

std::vector<R> Pass(const LinkAnalysisPassState& state, int& alternation, bool* refresh = nullptr) {
  std::vector<R> reads;
  bool result = RunLinkAnalysisPass(state, alternation, [&reads](R what) { reads.push_back(what); });
  if (refresh) *refresh = result;
  return reads;
}

struct ShutDownGuard {
  ~ShutDownGuard() { ShuttingDown = 0; }
};
}  // namespace

TEST(LinkAnalysisPass, GroupsAlternateStartingWithBuiltInTestAndBitRate) {
  int alternation = 0;
  EXPECT_EQ(Pass(Readable(), alternation), kFirstGroup);
  EXPECT_EQ(alternation, 1);
  EXPECT_EQ(Pass(Readable(), alternation), kSecondGroup);
  EXPECT_EQ(alternation, 0);
  EXPECT_EQ(Pass(Readable(), alternation), kFirstGroup);
  // The bit error rate test adds its reads to the second group only.
  EXPECT_EQ(Pass(Readable(true), alternation), kSecondGroupWithBert);
  EXPECT_EQ(Pass(Readable(true), alternation), kFirstGroup);
}

TEST(LinkAnalysisPass, CardsWithoutLinkAnalysisAreNotReadButStillRefreshed) {
  struct Case {
    const char* what;
    LinkAnalysisPassState state;
  } cases[] = {
      {"status DOES NOT EXIST", {5, true, true, false, false}},
      {"no extended inputs on a live card", {2, false, true, false, false}},
      {"no BERT option", {2, true, false, false, false}},
      {"status DOES NOT EXIST in simulation", {5, false, true, false, true}},
  };
  for (const Case& c : cases) {
    int alternation = 1;
    bool refresh = false;
    EXPECT_TRUE(Pass(c.state, alternation, &refresh).empty()) << c.what;
    EXPECT_TRUE(refresh) << c.what;
    EXPECT_EQ(alternation, 1) << c.what << ": the alternation stays";
  }
}

TEST(LinkAnalysisPass, SimulationReadsWithoutExtendedInputs) {
  // No card reports its input sources in simulation; the simulated values
  // must still be read.
  int alternation = 1;
  EXPECT_EQ(Pass({1, false, true, true, true}, alternation), kSecondGroupWithBert);
}

TEST(LinkAnalysisPass, ShutDownDuringThePassStopsAfterTheCurrentRead) {
  ShutDownGuard guard;
  int alternation = 1;
  std::vector<R> reads;
  bool refresh = RunLinkAnalysisPass(Readable(true), alternation, [&reads](R what) {
    reads.push_back(what);
    if (reads.size() == 2) ShuttingDown = 1;
  });
  EXPECT_FALSE(refresh);
  EXPECT_EQ(reads, (std::vector<R>{R::OperationalStatus, R::SignalVoltage}));

  // Set before the pass: one read at most, no refresh.
  reads.clear();
  alternation = 0;
  EXPECT_FALSE(RunLinkAnalysisPass(Readable(), alternation, [&reads](R what) { reads.push_back(what); }));
  EXPECT_EQ(reads.size(), 1u);
}
