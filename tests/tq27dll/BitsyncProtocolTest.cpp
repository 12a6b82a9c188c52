// Register protocol: opening, the strobe handshake, the acknowledge, the
// input-source write, complete sends and giving up a card that stays busy.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BitsyncBench.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps only the register writes ('W') of the model's access trace, in the order they happened.
std::vector<Tq27RegisterAccess> Writes(const ModelBench& bench) {
  std::vector<Tq27RegisterAccess> writes;
  for (const auto& a : bench.model.trace)
    if (a.kind == 'W') writes.push_back(a);
  return writes;
}

// Distinct values for each field, so each one can be found again in what the model was programmed
// with.
Tq27BitsyncSetup RateSetup(int32_t rate) {
  Tq27BitsyncSetup s{};
  s.BitRate = rate;
  s.LoopBandwidth = 5;
  s.InputCode = 17;
  s.OutputCode = 16;
  s.InputSource = 2;
  return s;
}

// Four cases: a newer card, an older card, a card without a bit synchronizer and a null handle.
// The third still runs the newer-card check before failing with the status message.
TEST(BitsyncOpen, NewerOlderAndMissingBitsynchronizers) {
  {
    ModelBench bench;
    OpenedBitsync open(bench);
    EXPECT_TRUE(open.opened);
    EXPECT_TRUE(open.b.newerCard);
    EXPECT_TRUE(bench.Logged("   Is Newer Decom Card is YES"));
    EXPECT_TRUE(bench.Logged("   Writing 0A To Command Reg "));
  }
  {
    Tq27ModelOptions older;
    older.olderCard = true;
    ModelBench bench(older);
    OpenedBitsync open(bench);
    EXPECT_TRUE(open.opened);
    EXPECT_FALSE(open.b.newerCard);
    EXPECT_TRUE(bench.Logged("   Is Newer Decom Card is NO"));
  }
  {
    Tq27ModelOptions none;
    none.noBitsync = true;
    ModelBench bench(none);
    OpenedBitsync open(bench);
    EXPECT_FALSE(open.opened);
    EXPECT_EQ(open.error, "Status Indicates NO TQ26RM BITSYNC PRESENT");
    EXPECT_TRUE(bench.Logged("...Done Checking for old/new decom type card for bitsync..."))
        << "the newer-card test still runs";
  }
  {
    // With no card driver the open fails at once, and a register read then returns 255.
    tq27bitsyncclass b;
    AnsiString error;
    EXPECT_FALSE(b.OpenBitsync(0, nullptr, &error));
    EXPECT_EQ(error, "Invalid card driver");
    EXPECT_EQ(b.ReadBitsyncReg(15), 255);
  }
}

// stuckPe keeps the PE bit set at open, and the open clears it exactly 32 times: each time it
// writes 0x00 to register 15, acknowledges and logs. The saved command register 14 is written back
// last.
TEST(BitsyncOpen, StuckPeIsClearedExactly32TimesAndTheCommandRegisterRestored) {
  Tq27ModelOptions stuck;
  stuck.stuckPe = true;
  ModelBench bench(stuck);
  OpenedBitsync open(bench);
  int lowWrites = 0;
  for (const auto& w : Writes(bench))
    if (w.reg == 15 && w.value == 0x00) ++lowWrites;
  EXPECT_EQ(lowWrites, 32);
  EXPECT_EQ(bench.model.acknowledges, 32);
  EXPECT_EQ(bench.CountLogged("pebit is set at init bitsync"), 32);
  const auto writes = Writes(bench);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back().reg, 14u) << "the saved command byte goes back last";
}

// A strobe reads status first to test busy, writes the byte to register 14, then writes register
// 15 twice, bit 0x04 low and then high; the model counts this as one command.
TEST(BitsyncStrobe, CommandIsWrittenThenPulsedLowHigh) {
  ModelBench bench;
  OpenedBitsync open(bench);
  bench.model.trace.clear();
  ASSERT_TRUE(open.b.StrobeBitsyncCommand(0x5A));
  const auto writes = Writes(bench);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].reg, 14u);
  EXPECT_EQ(writes[0].value, 0x5A);
  EXPECT_EQ(writes[1].reg, 15u);
  EXPECT_EQ(writes[1].value & 0x04, 0);
  EXPECT_EQ(writes[2].reg, 15u);
  EXPECT_EQ(writes[2].value & 0x04, 0x04);
  EXPECT_EQ(bench.model.trace.front().kind, 'R') << "busy is tested before the write";
  EXPECT_EQ(bench.model.commands, 1);

  bench.model.trace.clear();
  bench.ClearLog();
  // With valid cleared, the strobe fails before touching any register and logs nothing.
  open.b.valid = false;
  EXPECT_FALSE(open.b.StrobeBitsyncCommand(0x5A));
  EXPECT_TRUE(bench.model.trace.empty());
  EXPECT_TRUE(CollectedLogLines().empty());
}

// After 0xE0 and 0x0A, PE is set and the model holds the reply to 0xE0. Each data-byte read pulses
// the strobe, and because a reply is waiting the model counts that pulse as an acknowledge, one
// per reply byte.
TEST(BitsyncStrobe, PulseWhileAReplyWaitsIsAnAcknowledge) {
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.b.StrobeBitsyncCommand(0xE0));
  ASSERT_TRUE(open.b.StrobeBitsyncCommand(0x0A));
  ASSERT_TRUE(open.b.TestPeBit());
  const Bytes reply = bench.model.ReplyFor(0xE0);
  for (uint8_t expected : reply) EXPECT_EQ(open.b.ReadBitsyncDataByte(), expected);
  EXPECT_EQ(bench.model.acknowledges, static_cast<int>(reply.size()));
  // Once the reply is used up, a read returns 0 and writes no register.
  bench.model.trace.clear();
  EXPECT_EQ(open.b.ReadBitsyncDataByte(), 0) << "no data offered";
  EXPECT_TRUE(Writes(bench).empty());
}

// Sweeps -1 to 13 on both kinds of card. Sources 1 to 11 pass unchanged and any other value
// becomes 0; an older card also caps everything above 3 at 3, so 7 and 12 both give 3 while -1
// gives 0. Each write leaves bits 0x0C set in the shadow of register 15.
TEST(BitsyncInputSource, SourceFieldsOnNewerAndOlderCards) {
  for (bool older : {false, true}) {
    Tq27ModelOptions options;
    options.olderCard = older;
    ModelBench bench(options);
    OpenedBitsync open(bench);
    for (int source = -1; source <= 13; ++source) {
      Tq27BitsyncSetup s{};
      s.InputSource = source;
      ASSERT_TRUE(open.b.SetBitsyncInputSource(&s));
      int expected = source >= 1 && source <= 11 ? source : 0;
      if (older && source > 3) expected = 3;
      EXPECT_EQ(bench.model.inputSource, expected) << "source " << source << " older " << older;
      EXPECT_EQ(open.b.writeShadow[15] & 0x0C, 0x0C);
    }
  }
  // The object is set up by hand, so no open runs against a card whose busy bit never clears; the
  // source write then fails.
  Tq27ModelOptions stuck;
  stuck.stuckBusy = true;
  ModelBench bench(stuck);
  tq27bitsyncclass b;
  b.valid = true;
  b.cardHandle = bench.Handle();
  Tq27BitsyncSetup s{};
  EXPECT_FALSE(b.SetBitsyncInputSource(&s));
}

// The model receives exactly the bytes filled into commandAry and ends up programmed with every
// RateSetup field plus quick-react. An empty ignoredStrobes shows that no byte was strobed while
// the card was busy.
TEST(BitsyncSend, CompleteSetupReachesTheCardByteForByte) {
  ModelBench bench;
  OpenedBitsync open(bench);
  const Tq27BitsyncSetup s = RateSetup(2500000);
  ASSERT_TRUE(open.b.SendCompleteBitsyncSetup(&s, true));
  ASSERT_FALSE(bench.model.streams.empty());
  EXPECT_EQ(bench.model.streams.back(), Bytes(open.b.commandAry, open.b.commandAry + open.b.commandCount));
  EXPECT_EQ(bench.model.inputSource, 2);
  EXPECT_EQ(bench.model.programmed.loopBandwidth, 5);
  EXPECT_EQ(bench.model.programmed.bitRate, 2500000u);
  EXPECT_EQ(bench.model.programmed.inputCode, 17);
  EXPECT_EQ(bench.model.programmed.outputCode, 16);
  EXPECT_TRUE(bench.model.programmed.quickReact);
  EXPECT_TRUE(bench.model.ignoredStrobes.empty()) << "every byte waited for the card";
  EXPECT_FALSE(open.b.inUse);
}

TEST(BitsyncSend, RatesTheCardCannotTakeAreRefusedBeforeAnythingIsSent) {
  // 160000000 lies one past 159999999, the largest rate in the stream tests; -1 and INT32_MIN are
  // negative.
  const int32_t rates[] = {160000000, -1, static_cast<int32_t>(0x80000000u)};
  for (int32_t rate : rates) {
    ModelBench bench;
    OpenedBitsync open(bench);
    bench.model.trace.clear();
    Tq27BitsyncSetup s = RateSetup(rate);
    AnsiString error;
    // Each rate is refused with an "out of range" message before any register write, and valid
    // stays true.
    EXPECT_FALSE(open.b.SendCompleteBitsyncSetup(&s, false, &error)) << rate;
    EXPECT_TRUE(Writes(bench).empty());
    EXPECT_NE(error.Pos("out of range"), 0) << error.c_str();
    EXPECT_TRUE(open.b.valid) << "a refused set-up does not condemn the bit synchronizer";
  }
}

// A code missing from its table drops only its own byte, and the send still succeeds.
TEST(BitsyncSend, CodesWithoutACommandByteAreLeftOutNotRefused) {
  struct Case {
    int32_t input, output;
  } cases[] = {{32, 0}, {-1, 0}, {0, 19}, {0, -5}};
  for (const Case& c : cases) {
    ModelBench bench;
    OpenedBitsync open(bench);
    Tq27BitsyncSetup s = RateSetup(1000000);
    s.InputCode = c.input;
    s.OutputCode = c.output;
    ASSERT_TRUE(open.b.SendCompleteBitsyncSetup(&s, false)) << c.input << " " << c.output;
    ASSERT_FALSE(bench.model.streams.empty());
    const Bytes& stream = bench.model.streams.back();
    // The codes stand right after the loop bandwidth byte (index 9).
    const uint8_t after = stream[10];
    // With input 32 or -1, index 10 already holds 0xB0, the byte for output 0; with output 19 or
    // -5, 0xA0 is followed directly by 0x04.
    if (c.input != 0) {
      EXPECT_EQ(after, 0xB0) << "no input code byte, the output code follows";
    } else {
      EXPECT_EQ(after, 0xA0);
      EXPECT_EQ(stream[11], 0x04) << "no output code byte, the quick-react byte follows";
    }
  }
}

// inUse is set by hand as if another caller owned the object. Both sends wait, then give up
// without touching a register, and together they sleep at least 2*60*5 = 600 ms.
TEST(BitsyncSend, OwnerStillBusyReportsFailureAndSendsNothing) {
  ModelBench bench;
  OpenedBitsync open(bench);
  bench.model.trace.clear();
  open.b.inUse = true;
  const Tq27BitsyncSetup s = RateSetup(1000000);
  EXPECT_FALSE(open.b.SendCompleteBitsyncSetup(&s, false));
  EXPECT_FALSE(open.b.SendBitsyncSetupQuickReactMode(true));
  EXPECT_TRUE(bench.model.trace.empty());
  EXPECT_GE(bench.sleptMs, 2 * 60 * 5u);
}

// Busy sticks only after the open, so the input-source write fails inside the send. That failure
// marks the object invalid and still releases inUse.
TEST(BitsyncSend, InputSourceRefusedMarksTheBitsyncInvalid) {
  ModelBench bench;
  OpenedBitsync open(bench);
  bench.model.options.stuckBusy = true;
  const Tq27BitsyncSetup s = RateSetup(1000000);
  EXPECT_FALSE(open.b.SendCompleteBitsyncSetup(&s, false));
  EXPECT_TRUE(bench.Logged("Bitsync for card 1 Invalid bitsync source command."));
  EXPECT_TRUE(bench.Logged("Bitsync for card 1 No communication with the bitsync, setting the bitsync invalid"));
  EXPECT_FALSE(open.b.valid);
  EXPECT_FALSE(open.b.inUse);
}

// One busy wait is 1000 status reads (about 27 s on a card).
constexpr int kOneBusyWait = 1000;

// Counts reads of register 15, the status register that the strobe polls for busy before each
// write.
int StatusReads(const ModelBench& bench) {
  int reads = 0;
  for (const auto& a : bench.model.trace)
    if (a.kind == 'R' && a.reg == 15) ++reads;
  return reads;
}

// Every transaction that strobes command bytes, as the exports start them:
// the configuration read (a card window's first call), a special status
// reading and the quick-react set-up.
struct Transaction {
  const char* name;
  // Returns the transaction's success on a card that the bench has already opened.
  bool (*run)(OpenedBitsync& open);
};
const Transaction kTransactions[] = {
    {"configuration read", [](OpenedBitsync& open) { return open.Configure(); }},
    {"special status", [](OpenedBitsync& open) {
       uint8_t reply[3] = {};
       return open.b.RequestSpecialStatus(0xE0, 3, reply);
     }},
    {"quick-react set-up", [](OpenedBitsync& open) { return open.b.SendBitsyncSetupQuickReactMode(true); }},
};

// For each transaction, a busy bit that never clears costs exactly one busy wait of status reads.
// It gives one strobe failure, the no-more-resends line and no resend, then marks the object
// invalid and releases it.
TEST(BitsyncGiveUp, AByteNotTakenWithinOneBusyWaitEndsTheTransactionWithoutResends) {
  for (const Transaction& t : kTransactions) {
    ModelBench bench;
    OpenedBitsync open(bench);
    ASSERT_TRUE(open.Configure()) << t.name;
    bench.model.options.stuckBusy = true;
    bench.model.trace.clear();
    bench.ClearLog();
    EXPECT_FALSE(t.run(open)) << t.name;
    EXPECT_EQ(StatusReads(bench), kOneBusyWait) << t.name << ": one busy wait, no resend";
    EXPECT_EQ(bench.CountLogged("Bitsync for card 1 StrobeBitsyncCommand Failed"), 1) << t.name;
    EXPECT_EQ(bench.CountLogged("resending"), 0) << t.name;
    EXPECT_EQ(bench.CountLogged("Invalid bitsync strobe command..NO MORE RESENDS"), 1) << t.name;
    EXPECT_TRUE(bench.Logged("No communication with the bitsync, setting the bitsync invalid")) << t.name;
    EXPECT_FALSE(open.b.valid) << t.name;
    EXPECT_FALSE(open.b.inUse) << t.name;

    // Nothing sets it valid again: later calls fail at once, without a wait.
    bench.model.options.stuckBusy = false;
    // The model now answers, but the object stays invalid: both calls fail and touch no register.
    bench.model.trace.clear();
    const Tq27BitsyncSetup s = RateSetup(1000000);
    EXPECT_FALSE(open.b.SendCompleteBitsyncSetup(&s, false)) << t.name;
    uint8_t reply[3] = {};
    EXPECT_FALSE(open.b.RequestSpecialStatus(0xE0, 3, reply)) << t.name;
    EXPECT_TRUE(bench.Logged("RequestSpecialStatus Special Status card invalid")) << t.name;
    EXPECT_TRUE(bench.model.trace.empty()) << t.name;
  }
}

// The lines with text and code (the line head starts with the code).
int CountLoggedWithCode(const std::string& text, int code) {
  // Eight characters plus the terminator: the zero-padded six-digit code and two spaces, so 255
  // gives "000255  ".
  char head[9];
  std::snprintf(head, sizeof head, "%06d  ", code);
  int n = 0;
  for (const std::string& line : CollectedLogLines())
    if (line.rfind(head, 0) == 0 && line.find(text) != std::string::npos) ++n;
  return n;
}

// What an operator program's link-analysis poll and a set-up panel ask.
struct Reading {
  const char* name;
  bool (*run)(tq27bitsyncclass& b);
};
// Thirteen readings, run in turn against each invalid card at every poll.
const Reading kReadings[] = {
    {"special status", [](tq27bitsyncclass& b) {
       uint8_t reply[3] = {};
       return b.RequestSpecialStatus(0xE0, 3, reply);
     }},
    {"bit rate", [](tq27bitsyncclass& b) {
       int32_t v = 0;
       return b.GetBitsyncProgrammedBitRate(&v);
     }},
    {"input code", [](tq27bitsyncclass& b) {
       int32_t v = 0;
       return b.GetBitsyncProgrammedInputCode(&v);
     }},
    {"output code", [](tq27bitsyncclass& b) {
       int32_t v = 0;
       return b.GetBitsyncProgrammedOutputCode(&v);
     }},
    {"loop bandwidth", [](tq27bitsyncclass& b) {
       uint8_t v = 0;
       return b.GetBitsyncProgrammedLoopBw(&v);
     }},
    {"operational status", [](tq27bitsyncclass& b) {
       bool f[8] = {};
       return b.GetBitSyncOperationalStatus(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]);
     }},
    {"link status", [](tq27bitsyncclass& b) {
       bool f[3] = {};
       return b.GetLinkAnalysisOperationalStatus(&f[0], &f[1], &f[2]);
     }},
    {"BIT", [](tq27bitsyncclass& b) {
       uint8_t v[5] = {};
       return b.GetBIT(&v[0], &v[1], &v[2], &v[3], &v[4]);
     }},
    {"bit count", [](tq27bitsyncclass& b) {
       int32_t v = 0;
       return b.GetLinkAnalysisBitCount(&v);
     }},
    {"error count", [](tq27bitsyncclass& b) {
       int32_t v = 0;
       return b.GetLinkAnalysisErrorCount(&v);
     }},
    {"offset frequency", [](tq27bitsyncclass& b) {
       AnsiString t;
       return b.GetOffsetFrequency(&t);
     }},
    {"signal voltage", [](tq27bitsyncclass& b) {
       AnsiString t;
       return b.GetSignalVoltage(&t);
     }},
    {"Es/No", [](tq27bitsyncclass& b) {
       AnsiString t;
       int16_t count = 0;
       return b.GetEstimatedEsNo(&t, false, &count);
     }},
};

// A given-up bit synchronizer refuses each of a poll's readings at every
// call; each card writes its refusal lines once, in their own words and
// codes, and every call still fails.
TEST(BitsyncGiveUp, EachCardLogsItsRefusalsOnceAndEveryCallStillFails) {
  ModelBench bench;
  // Both objects first open index 0; the second is then reopened as index 1, so the two cards log
  // under different card numbers.
  OpenedBitsync cards[2] = {OpenedBitsync(bench), OpenedBitsync(bench)};
  AnsiString error;
  ASSERT_TRUE(cards[1].b.OpenBitsync(1, bench.Handle(), &error));
  for (OpenedBitsync& card : cards) ASSERT_TRUE(card.Configure());
  bench.model.options.stuckBusy = true;
  for (OpenedBitsync& card : cards) {
    // One special-status reading under a stuck busy bit invalidates each card before the log is
    // cleared.
    EXPECT_FALSE(kReadings[0].run(card.b));
    ASSERT_FALSE(card.b.valid);
  }
  bench.ClearLog();
  // Thirty polls of all thirteen readings on both cards: every call fails, yet the log gains only
  // four lines. Each card writes the special-status refusal and the input-code refusal once, both
  // with code 255.
  for (int poll = 0; poll < 30; ++poll)
    for (OpenedBitsync& card : cards)
      for (const Reading& r : kReadings) EXPECT_FALSE(r.run(card.b)) << r.name << ", poll " << poll;
  EXPECT_EQ(CountLoggedWithCode("RequestSpecialStatus Special Status card invalid", 255), 2);
  EXPECT_EQ(CountLoggedWithCode("getbitsyncprogrammedinputcodestatus failed at requestspecialstatus", 255), 2);
  EXPECT_EQ(CollectedLogLines().size(), 4u) << "no other line";
}

TEST(BitsyncGiveUp, ACardBusyForMostOfTheWaitStillTakesEveryByte) {
  for (const Transaction& t : kTransactions) {
    ModelBench bench;
    OpenedBitsync open(bench);
    ASSERT_TRUE(open.Configure()) << t.name;
    // The card stays busy for 900 reads, within the 1000-read wait, so every byte is still taken:
    // one stream, no ignored strobe and the object stays valid.
    bench.model.options.busyReads = kOneBusyWait - 100;
    bench.model.streams.clear();
    EXPECT_TRUE(t.run(open)) << t.name;
    EXPECT_EQ(bench.model.streams.size(), 1u) << t.name;
    EXPECT_TRUE(bench.model.ignoredStrobes.empty()) << t.name;
    EXPECT_TRUE(open.b.valid) << t.name;
    EXPECT_FALSE(bench.Logged("StrobeBitsyncCommand Failed")) << t.name;
  }
}

}  // namespace
