// Special status replies, the configuration layouts, the lock status, the
// special command file and FSP.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BitsyncBench.h"
#include "Tq27Card.h"
#include "LogStart.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every special status command back on, as at load.
struct SpecialFlagsReset {
  // Tests that switch special commands off end with every flag switched back on, so later tests
  // see the load-time state.
  ~SpecialFlagsReset() {
    for (bool& flag : SpecialCommands.enabled) flag = true;
  }
};

TEST(Configuration, OldAndNewLayouts) {
  struct Case {
    Bytes config;
    bool newFormat;
    int32_t version, dateCode;
    bool bMode;
  } cases[] = {
      {{0x00, 0x00, 0x31, 0x4E, 0x78, 0x92}, false, 0x784E, 0x00080E, false},
      {{0x00, 0x00, 0x40, 0x07, 0x07, 0x0E}, true, 0x0707, 460558, true},
      {{0x00, 0x00, 0x40, 0x07, 0x07, 0x0D}, true, 0x0707, 460557, false},
      {{0x00, 0x00, 0x32, 0xEE, 0x97, 0x00}, false, 0x97EE, 460558, true},  // year 9 + 7 - 9 = 7
      // year 1 + 0 - 9 = -8: taken as 0, so old firmware is not b mode.
      {{0x00, 0x00, 0x31, 0x0E, 0x18, 0x00}, false, 0x180E, 0x00080E, false},
  };
  for (const Case& c : cases) {
    // Each output starts opposite to or away from its expected value, so a parser that never
    // writes it fails the check.
    bool newFormat = !c.newFormat;
    int32_t dateCode = -1;
    EXPECT_EQ(ParseFirmwareDate(c.config.data(), &newFormat, &dateCode), c.version);
    EXPECT_EQ(newFormat, c.newFormat);
    EXPECT_EQ(dateCode, c.dateCode) << std::hex << dateCode;
    // B mode is decided by comparing the date code, taken as unsigned, with kBModeDateCode: 460558
    // passes and 460557 does not.
    EXPECT_EQ(static_cast<uint32_t>(dateCode) >= kBModeDateCode, c.bMode);
  }
}

TEST(Configuration, ReadThroughTheCardSetsTheObject) {
  struct Case {
    Bytes config;
    bool option20, newFormat, bMode;
    int32_t version, revision;
  } cases[] = {
      {{0x00, 0x00, 0x31, 0x4E, 0x78, 0x92}, false, false, false, 0x784E, 146},
      {{0x00, 0x00, 0x40, 0x07, 0x07, 0x0E}, true, true, true, 0x0707, 14},
  };
  for (const Case& c : cases) {
    Tq27ModelOptions options;
    std::memcpy(options.config, c.config.data(), 6);
    ModelBench bench(options);
    OpenedBitsync open(bench);
    // option20 starts inverted and bert starts false, so both must be written by the read.
    bool option20 = !c.option20, bert = false;
    int32_t version = 0, revision = 0;
    ASSERT_TRUE(open.b.GetBitsyncConfiguration(&option20, &bert, &version, &revision));
    EXPECT_EQ(option20, c.option20);
    EXPECT_TRUE(bert);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(revision, c.revision);
    EXPECT_EQ(open.b.firmwareRevision, c.revision);
    EXPECT_EQ(open.b.newFormat, c.newFormat);
    EXPECT_EQ(open.b.bMode, c.bMode);
    EXPECT_TRUE(open.b.specialCommands);
    // The b mode log line must appear exactly when the revision turns b mode on.
    EXPECT_EQ(bench.Logged("Bitsync (b mode) in use"), c.bMode);
  }
}

TEST(Configuration, FiveFailedReadsGiveTheDefaultsAndSwitchSpecialCommandsOff) {
  Tq27ModelOptions silent;
  silent.peNeverRises = true;
  ModelBench bench(silent);
  OpenedBitsync open(bench);
  bool option20 = false, bert = true;
  int32_t version = 7, revision = 7;
  // PE never rises, so every read attempt fails. The outputs then get fixed defaults: option20
  // true, bert false, version and revision 0.
  EXPECT_FALSE(open.b.GetBitsyncConfiguration(&option20, &bert, &version, &revision));
  EXPECT_TRUE(option20);
  EXPECT_FALSE(bert);
  EXPECT_EQ(version, 0);
  EXPECT_EQ(revision, 0);
  EXPECT_FALSE(open.b.specialCommands);
  EXPECT_EQ(bench.CountLogged("RequestSpecialStatus() failed"), 6);  // five tries and the summary
  EXPECT_TRUE(bench.Logged("RequestSpecialStatus() failed 5 times"));
  uint8_t reply[3];
  // Once special commands are off, any later special status request is refused and logged without
  // reaching the card.
  EXPECT_FALSE(open.b.RequestSpecialStatus(0xE0, 3, reply));
  EXPECT_TRUE(bench.Logged("RequestSpecialStatus Special Status card cannot handle special commands"));
}

TEST(Readings, EveryReadingAgainstTheCardAfterASetup) {
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  Tq27BitsyncSetup s{};
  s.BitRate = 1024000;
  s.LoopBandwidth = 5;
  s.InputCode = 17;
  s.OutputCode = 16;
  ASSERT_TRUE(open.b.SendCompleteBitsyncSetup(&s, false));

  int32_t rate = 0, in = 0, out = 0, bits = 0, errors = 0;
  uint8_t loop = 0;
  ASSERT_TRUE(open.b.GetBitsyncProgrammedBitRate(&rate));
  EXPECT_EQ(rate, 1024000);
  ASSERT_TRUE(open.b.GetBitsyncProgrammedInputCode(&in));
  EXPECT_EQ(in, 17);
  ASSERT_TRUE(open.b.GetBitsyncProgrammedOutputCode(&out));
  EXPECT_EQ(out, 16);
  ASSERT_TRUE(open.b.GetBitsyncProgrammedLoopBw(&loop));
  EXPECT_EQ(loop, 5);
  ASSERT_TRUE(open.b.GetLinkAnalysisBitCount(&bits));
  EXPECT_EQ(bits, 1000000);
  ASSERT_TRUE(open.b.GetLinkAnalysisErrorCount(&errors));
  EXPECT_EQ(errors, 12);

  bool f[8] = {};
  ASSERT_TRUE(open.b.GetBitSyncOperationalStatus(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]));
  // The model's operational byte 0x32 has bits 1, 4 and 5 set. Flag i follows bit i.
  const bool expected[8] = {false, true, false, false, true, true, false, false};  // 0x32
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f[i], expected[i]) << "flag " << i;
  bool la[3] = {};
  ASSERT_TRUE(open.b.GetLinkAnalysisOperationalStatus(&la[0], &la[1], &la[2]));
  EXPECT_TRUE(la[0]);
  EXPECT_FALSE(la[1]);
  EXPECT_TRUE(la[2]);
  uint8_t bit[5] = {9, 9, 9, 9, 9};
  ASSERT_TRUE(open.b.GetBIT(&bit[0], &bit[1], &bit[2], &bit[3], &bit[4]));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bit[i], i);

  AnsiString text;
  ASSERT_TRUE(open.b.GetOffsetFrequency(&text));
  EXPECT_EQ(text, " -0.125");
  ASSERT_TRUE(open.b.GetSignalVoltage(&text));
  EXPECT_EQ(text, "  1.250");
  int16_t count = -1;
  ASSERT_TRUE(open.b.GetEstimatedEsNo(&text, true, &count));
  EXPECT_EQ(text, "  12.50");
  // 258 is 0x0102: the two extra bytes of the new format are read high byte first.
  EXPECT_EQ(count, 258) << "new format: two more bytes, high first";
  ASSERT_TRUE(open.b.GetEstimatedEsNo(&text, false, &count));
  // Without the new format, no extra bytes are read and the count is set to 0.
  EXPECT_EQ(count, 0);
  // After each reading the bitsync is released again.
  EXPECT_FALSE(open.b.inUse);
}

TEST(Readings, EveryCodeAndBandwidthReadsBackWhatTheCardDecoded) {
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());  // revision 146: codes 30, 31 and 18 are sent as pairs
  for (int code = 0; code <= 31; ++code) {
    Tq27BitsyncSetup s{};
    s.BitRate = 1000000 + code;
    s.LoopBandwidth = code % 8;
    s.InputCode = code;
    // Output codes above 18 are sent as 0 here, and only codes up to 17 read back.
    s.OutputCode = code <= 18 ? code : 0;
    ASSERT_TRUE(open.b.SendCompleteBitsyncSetup(&s, false)) << code;
    EXPECT_EQ(bench.model.programmed.inputCode, code);
    int32_t in = -1, out = -1, rate = -1;
    uint8_t loop = 0xEE;
    ASSERT_TRUE(open.b.GetBitsyncProgrammedBitRate(&rate));
    EXPECT_EQ(rate, 1000000 + code);
    ASSERT_TRUE(open.b.GetBitsyncProgrammedLoopBw(&loop));
    EXPECT_EQ(loop, code % 8);
    // The read-back has no byte for the RNRZ-9 codes: the card offers the
    // 0x07 of their pair, which is no code, and the reading says so.
    EXPECT_EQ(open.b.GetBitsyncProgrammedInputCode(&in), code <= 29) << code;
    // A failed input code reading still returns the byte the card offered, 0x07 for codes 30 and
    // 31.
    EXPECT_EQ(in, code <= 29 ? code : 0x07) << code;
    if (code <= 18) {
      EXPECT_EQ(open.b.GetBitsyncProgrammedOutputCode(&out), code <= 17) << code;
      if (code <= 17) {
        EXPECT_EQ(out, code);
      }
    }
  }
}

TEST(CardModel, ACommandStrobedWhileBusyIsLostAndNoted) {
  Tq27ModelOptions options;
  options.busyReads = 3;
  Tq27CardModel card(options, SimIrigOptions{});
  auto strobe = [&](uint8_t byte) {
    // A strobe writes the command byte to register 14 and then pulses register 15 from 0x00 to
    // 0x04.
    card.WriteRegister(3, 14, byte);
    card.WriteRegister(3, 15, 0x00);
    card.WriteRegister(3, 15, 0x04);
  };
  strobe(0x04);
  strobe(0x0A);  // no status read between: the card is still busy
  EXPECT_EQ(card.ignoredStrobes, Bytes({0x0A}));
  // Polling register 15 counts down the model's busy reads until bit 0x04 clears, which lets the
  // next strobe be taken.
  while (card.ReadRegister(3, 15) & 0x04) {
  }
  strobe(0x0A);
  ASSERT_EQ(card.streams.size(), 1u);
  // The lost 0x0A is not part of the stream. Only the strobes taken while not busy are kept.
  EXPECT_EQ(card.streams[0], Bytes({0x04, 0x0A}));
  EXPECT_EQ(card.ignoredStrobes.size(), 1u);
}

TEST(Readings, ReplyDecodingTables) {
  struct Case {
    uint8_t command;
    Bytes data;  // reply bytes from 2 on
    bool ok;
    int32_t value;
  } cases[] = {
      {0xE9, {0x30, 0x31, 0x30, 0x32, 0x34, 0x30, 0x30, 0x30}, true, 1024000},
      {0xE9, {0xF9, 0x39, 0x39, 0x39, 0x39, 0x39, 0x39, 0x39}, true, 99999999},
      {0xEA, {0xD1}, true, 17},
      {0xEA, {0xAF}, true, 15},
      {0xEA, {0x55}, false, 0x55},  // the byte itself comes back
      {0xEB, {0xB3}, true, 3},
      {0xEB, {0xDF}, true, 17},
      {0xEB, {0xD1}, false, -7},
      {0xEC, {0x8D}, true, 7},
      {0xEC, {0xFB}, true, 0},  // only bits 7 and 0-3 count
      {0xEC, {0x0D}, true, 7},  // without the flag bit: no index, so the last
      {0xEC, {0x0B}, true, 7},  // only 0x8B gives 0
      {0xE2, {0xFF, 0xFF, 0xFF, 0xFF}, true, 0x3FFFFFFF},
      {0xE3, {0x01, 0x02, 0x03}, true, 0x030201},
  };
  for (const Case& c : cases) {
    ModelBench bench;
    OpenedBitsync open(bench);
    ASSERT_TRUE(open.Configure());
    // Every output starts at -7 or 0xEE, so a failed reading that leaves its output shows that
    // value in the check.
    int32_t value = -7;
    uint8_t loop = 0xEE;
    bool ok = false;
    // The card's reply data replaced by the bytes under test.
    bench.model.replyData[c.command] = c.data;
    // The first 0xE9 row reads the ASCII digits "01024000" as 1024000. The second shows a first
    // byte of 0xF9 still taken as digit 9.
    if (c.command == 0xE9) {
      ok = open.b.GetBitsyncProgrammedBitRate(&value);
      EXPECT_EQ(value, c.value);
    } else if (c.command == 0xEA) {
      ok = open.b.GetBitsyncProgrammedInputCode(&value);
      EXPECT_EQ(value, c.value);
    } else if (c.command == 0xEB) {
      ok = open.b.GetBitsyncProgrammedOutputCode(&value);
      EXPECT_EQ(value, c.value);
    } else if (c.command == 0xEC) {
      ok = open.b.GetBitsyncProgrammedLoopBw(&loop);
      EXPECT_EQ(loop, c.ok ? c.value : 0xEE) << "a failed reading leaves the output";
    } else if (c.command == 0xE2) {
      std::copy(c.data.begin(), c.data.end(), bench.model.bitCountBytes);
      ok = open.b.GetLinkAnalysisBitCount(&value);
      EXPECT_EQ(value, c.value);
    } else {
      std::copy(c.data.begin(), c.data.end(), bench.model.errorCountBytes);
      ok = open.b.GetLinkAnalysisErrorCount(&value);
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(ok, c.ok) << std::hex << int(c.command) << " " << int(c.data[0]);
  }
}

TEST(Readings, ShortRepliesFailAndLeaveTheOutputs) {
  Tq27ModelOptions options;
  options.shortReply = 1;
  ModelBench bench(options);
  OpenedBitsync open(bench);
  // Short replies are switched off only while Configure runs, so the configuration read succeeds
  // and only the readings below meet the short reply.
  bench.model.options.shortReply = 0;
  ASSERT_TRUE(open.Configure());
  bench.model.options.shortReply = 1;
  int32_t rate = -1, count = -1;
  uint8_t loop = 0xEE;
  AnsiString text = "old";
  EXPECT_FALSE(open.b.GetBitsyncProgrammedBitRate(&rate));
  EXPECT_FALSE(open.b.GetLinkAnalysisBitCount(&count));
  EXPECT_FALSE(open.b.GetBitsyncProgrammedLoopBw(&loop));
  EXPECT_FALSE(open.b.GetSignalVoltage(&text));
  EXPECT_EQ(rate, -1);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(loop, 0xEE);
  EXPECT_EQ(text, "old");
  EXPECT_TRUE(bench.Logged("short reply"));
  EXPECT_FALSE(open.b.inUse);
  EXPECT_TRUE(open.b.valid) << "a short reply is no reason to give the bitsync up";
}

TEST(Readings, LongRepliesAreReadAndAcknowledgedButOnlyCountBytesKept) {
  Tq27ModelOptions options;
  options.longReply = 3;
  ModelBench bench(options);
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  const int before = bench.model.acknowledges;
  uint8_t reply[6] = {};
  ASSERT_TRUE(open.b.RequestSpecialStatus(0xE2, 6, reply));
  // Six requested bytes and three extra bytes are all acknowledged. The extra bytes are drained
  // from the card but not stored.
  EXPECT_EQ(bench.model.acknowledges - before, 6 + 3);
  EXPECT_EQ(Bytes(reply, reply + 6), bench.model.ReplyFor(0xE2));
  // After the drain PE is low, so the next command starts clean.
  EXPECT_FALSE(open.b.TestPeBit()) << "nothing is left offered";
}

TEST(Readings, NoDataOfferedAfterTheCommand) {
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  // Set after Configure, so only the bit rate reading meets the missing data.
  bench.model.options.peNeverRises = true;
  bench.ClearLog();
  const unsigned long long sleptBefore = bench.sleptMs;
  int32_t rate = 5;
  EXPECT_FALSE(open.b.GetBitsyncProgrammedBitRate(&rate));
  EXPECT_EQ(rate, 5);
  EXPECT_TRUE(bench.Logged("Bitsync Not Ready To Receive Data. ERROR, disabled the special commands set."));
  // Six PE tests with a 28 ms pause between each pair add at least 140 ms to sleptMs.
  EXPECT_GE(bench.sleptMs - sleptBefore, 5 * 28u) << "five 28 ms pauses between the six tests";
  EXPECT_FALSE(open.b.inUse);
}

TEST(Readings, ReplyOfferedLateIsStillRead) {
  Tq27ModelOptions options;
  // The reply is offered only after four status reads, which the reading must wait out.
  options.replyDelayReads = 4;
  ModelBench bench(options);
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  int32_t errors = 0;
  EXPECT_TRUE(open.b.GetLinkAnalysisErrorCount(&errors));
  EXPECT_EQ(errors, 12);
}

TEST(Readings, StuckPeAndStuckBusyEndTheTransaction) {
  {
    ModelBench bench;
    OpenedBitsync open(bench);
    ASSERT_TRUE(open.Configure());
    // PE that never falls means the reply never ends. The transaction is abandoned and the bitsync
    // released.
    bench.model.options.stuckPe = true;
    uint8_t reply[3] = {};
    EXPECT_FALSE(open.b.RequestSpecialStatus(0xEA, 3, reply));
    EXPECT_TRUE(bench.Logged("reply does not end"));
    EXPECT_FALSE(open.b.inUse);
  }
  {
    // Busy rises once the command is in and never clears.
    ModelBench bench;
    OpenedBitsync open(bench);
    ASSERT_TRUE(open.Configure());
    // A busy count this large stands for a busy flag that never clears within any wait the reading
    // makes.
    bench.model.options.busyReads = 1000000;
    uint8_t reply[3] = {};
    EXPECT_FALSE(open.b.RequestSpecialStatus(0xEA, 3, reply));
    EXPECT_FALSE(open.b.inUse);
  }
}

TEST(LockStatus, RegisterBitsOutsideBMode) {
  struct Case {
    uint8_t lockBits;
    bool stuckBusy, noBitsync;
    int32_t expected;
  } cases[] = {
      {0x03, false, false, 2}, {0x01, false, false, 1}, {0x00, false, false, 0},
      {0x02, false, false, 0}, {0x03, true, false, 4},  {0x03, false, true, 5},
  };
  // Without Configure the bitsync is not in b mode, so the status comes from the lock register:
  // 0x03 gives 2, 0x01 gives 1 and anything else 0. Stuck busy gives 4 and a missing bitsync gives
  // 5.
  for (const Case& c : cases) {
    ModelBench bench;
    OpenedBitsync open(bench);
    bench.model.options.lockBits = c.lockBits;
    bench.model.options.stuckBusy = c.stuckBusy;
    bench.model.options.noBitsync = c.noBitsync;
    int32_t status = -1;
    EXPECT_TRUE(open.b.GetBitsyncStatus(&status));
    EXPECT_EQ(status, c.expected) << int(c.lockBits) << c.stuckBusy << c.noBitsync;
  }
  ModelBench bench;
  OpenedBitsync open(bench);
  int32_t status = -1;
  // A bitsync already in use reports 3 and succeeds. An invalid one fails and reports 5.
  open.b.inUse = true;
  EXPECT_TRUE(open.b.GetBitsyncStatus(&status));
  EXPECT_EQ(status, 3);
  open.b.inUse = false;
  open.b.valid = false;
  EXPECT_FALSE(open.b.GetBitsyncStatus(&status));
  EXPECT_EQ(status, 5);
}

TEST(LockStatus, BModeSetsTheStatusOnEveryFourthCallFromTheOperationalFlags) {
  struct Case {
    uint8_t operational;
    int32_t expected;
  } cases[] = {{0x32, 2}, {0x12, 1}, {0x02, 2}, {0x00, 1}, {0x30, 1}};
  for (const Case& c : cases) {
    ModelBench bench;  // default configuration: new layout, b mode
    OpenedBitsync open(bench);
    ASSERT_TRUE(open.Configure());
    ASSERT_TRUE(open.b.bMode);
    bench.model.options.operationalStatus = c.operational;
    // The lock register is set to say no signal, so a result of 1 or 2 can only come from the
    // operational flags.
    bench.model.options.lockBits = 0;  // the register would say no signal
    int32_t status = 77;
    // Calls 1 to 3 of every four succeed without touching the status.
    for (int call = 1; call <= 3; ++call) {
      EXPECT_TRUE(open.b.GetBitsyncStatus(&status));
      EXPECT_EQ(status, 77) << "call " << call << " leaves the status";
    }
    EXPECT_TRUE(open.b.GetBitsyncStatus(&status));
    EXPECT_EQ(status, c.expected) << std::hex << int(c.operational);
  }
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  bench.model.options.peNeverRises = true;
  int32_t status = 77;
  // The first three calls of the cycle send nothing, so the failure shows only on the fourth, as
  // status 4.
  for (int call = 0; call < 3; ++call) open.b.GetBitsyncStatus(&status);
  EXPECT_FALSE(open.b.GetBitsyncStatus(&status));
  EXPECT_EQ(status, 4) << "operational status not read";
}

TEST(SpecialCommandFile, KeysSwitchSingleReadingsOff) {
  SpecialFlagsReset reset;
  char saved[260];
  // StartDirectory is pointed at the current directory just long enough for the constructor to
  // read the file, and is then restored.
  std::memcpy(saved, StartDirectory, sizeof saved);
  GetCurrentDirectoryA(sizeof StartDirectory, StartDirectory);
  const std::string path = std::string(StartDirectory) + "\\TQ26DOSPECIAL.CFG";
  {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("[SPECIAL STATUS COMMANDS]\nDoEA=NO\nDoEB=YES\nDoE5=NO\n", f);
    std::fclose(f);
  }
  ModelBench bench;
  OpenedBitsync open(bench);  // the constructor reads the file
  std::remove(path.c_str());
  std::memcpy(StartDirectory, saved, sizeof saved);
  EXPECT_FALSE(IsSpecialCommandEnabled(0xEA));
  EXPECT_TRUE(IsSpecialCommandEnabled(0xEB));
  // Keys missing from the file, like 0xEC, stay switched on.
  EXPECT_TRUE(IsSpecialCommandEnabled(0xEC));
  EXPECT_FALSE(IsSpecialCommandEnabled(0xE5));
  ASSERT_TRUE(open.Configure());
  const size_t streams = bench.model.streams.size();
  int32_t code = -3;
  EXPECT_TRUE(open.b.GetBitsyncProgrammedInputCode(&code));
  // A reading that is switched off still returns true but leaves its output and sends nothing to
  // the card.
  EXPECT_EQ(code, -3);
  AnsiString text = "";
  int16_t count = 0;
  EXPECT_TRUE(open.b.GetEstimatedEsNo(&text, false, &count));
  EXPECT_EQ(text, "");
  EXPECT_EQ(bench.model.streams.size(), streams) << "nothing went to the card";
  EXPECT_TRUE(open.b.GetBitsyncProgrammedOutputCode(&code));
  // Output code stays switched on and reads the model's default code, 0.
  EXPECT_EQ(code, 0);
}

TEST(SpecialCommandFile, AReadingSwitchedOffLeavesTheCallersFlagBytes) {
  SpecialFlagsReset reset;
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  // A card object around the opened bit synchronizer; its own PCI card
  // does not open here, which leaves the bit synchronizer to the test.
  tq27cardclass card(0, 6, 0);
  ASSERT_EQ(card.handle, nullptr);
  // The card borrows the test's opened bitsync and is marked as a newer card. The bitsync is
  // detached again at the end, before the card leaves scope.
  card.bitsync = &open.b;
  card.newerCard = 1;
  // Flags are indexed by command minus 0xE0, so this switches off 0xE0 and 0xE4.
  SpecialCommands.enabled[0xE0 - 0xE0] = false;
  SpecialCommands.enabled[0xE4 - 0xE0] = false;
  const size_t streams = bench.model.streams.size();
  char s[8] = {5, 5, 5, 5, 5, 5, 5, 5};
  EXPECT_TRUE(card.GetOperationalStatus(s, s + 1, s + 2, s + 3, s + 4, s + 5, s + 6, s + 7));
  EXPECT_EQ(std::string(s, 8), std::string(8, '\x05'));
  char la[3] = {9, 9, 9};
  EXPECT_TRUE(card.GetLinkAnalysisOperationalStatus(la, la + 1, la + 2));
  EXPECT_EQ(std::string(la, 3), std::string(3, '\x09'));
  EXPECT_EQ(bench.model.streams.size(), streams) << "nothing went to the card";

  // Switched on, the reading writes 0 or 1 into every byte.
  SpecialCommands.enabled[0] = true;
  EXPECT_TRUE(card.GetOperationalStatus(s, s + 1, s + 2, s + 3, s + 4, s + 5, s + 6, s + 7));
  for (char flag : s) EXPECT_TRUE(flag == 0 || flag == 1);
  card.bitsync = nullptr;
}

TEST(Fsp, ArgumentChecksAndOldLayout) {
  ModelBench bench;
  OpenedBitsync open(bench);
  // FSP is refused before the configuration read has set the layout, and the option read reports
  // false.
  EXPECT_FALSE(open.b.EnableBsFspSigQualMode(10, 5, 3, 1, 1)) << "before the configuration read";
  bool option = true;
  EXPECT_FALSE(open.b.GetBsEnableFspOption(&option));
  EXPECT_FALSE(option);
  ASSERT_TRUE(open.Configure());
  ASSERT_TRUE(open.b.newFormat);
  EXPECT_TRUE(open.b.GetBsEnableFspOption(&option));
  EXPECT_TRUE(option);
  const size_t streams = bench.model.streams.size();
  struct Args {
    int a, b, c;
  } refused[] = {{10, 0, 3}, {100, 65, 3}, {10, 5, 15}, {10, 5, -1}, {4, 5, 3}, {65536, 5, 3}};
  for (const Args& r : refused) EXPECT_FALSE(open.b.EnableBsFspSigQualMode(r.a, r.b, r.c, 1, 0));
  EXPECT_EQ(bench.model.streams.size(), streams);
  int16_t count = 0;
  // GetBsFspCount fails even though a configuration read has succeeded.
  EXPECT_FALSE(open.b.GetBsFspCount(&count));
}

TEST(Fsp, PatternIsAlignedAsOne64BitValueAndReachesTheCardWhole) {
  struct Case {
    uint32_t d, e, hi, lo;
  } cases[] = {
      {0, 0x123, 0x91800000, 0},
      {1, 0x80000000, 0xC0000000, 0},  // a low-word bit moves up
      {0x8000000A, 0x0A0A0A0A, 0x8000000A, 0x0A0A0A0A},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t hi = c.d, lo = c.e;
    AlignFspPattern(&hi, &lo);
    EXPECT_EQ(hi, c.hi);
    EXPECT_EQ(lo, c.lo);
  }
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  ASSERT_TRUE(open.b.EnableBsFspSigQualMode(0x1234, 64, 14, 0x8000000A, 0x0A0A0A0A));
  // The command byte 0x05 comes first, then the high word and the low word as big-endian bytes,
  // then 64 and 14, then 0x1234 high byte first, then the closing 0x0A.
  const Bytes expected = {0x05, 0x80, 0x00, 0x00, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 64, 14, 0x12, 0x34, 0x0A};
  EXPECT_EQ(bench.model.streams.back(), expected);
  // The card took the pattern's 0x0A bytes as data: the next command parses.
  int32_t errors = 0;
  EXPECT_TRUE(open.b.GetLinkAnalysisErrorCount(&errors));
  EXPECT_EQ(errors, 12);
  ASSERT_TRUE(open.b.DisableBsFspSigQualMode());
  // Disabling sends the two-byte stream 0x06 0x0A and releases the bitsync.
  EXPECT_EQ(bench.model.streams.back(), Bytes({0x06, 0x0A}));
  EXPECT_FALSE(open.b.inUse);
}

TEST(DaughterEeprom, WordFourFromTheReply) {
  ModelBench bench;
  OpenedBitsync open(bench);
  ASSERT_TRUE(open.Configure());
  uint16_t words[64];
  for (uint16_t& w : words) w = 0xFFFF;
  ASSERT_TRUE(open.b.ReadDaughterEepromWord(0, words));
  // Only word 4 is checked: the request is 0xEF 0x00 0x04 0x0A, and word 4 takes the value the
  // reply gives, 0x0001.
  EXPECT_EQ(words[4], 0x0001);
  EXPECT_EQ(bench.model.streams.back(), Bytes({0xEF, 0x00, 0x04, 0x0A}));
}

}  // namespace
