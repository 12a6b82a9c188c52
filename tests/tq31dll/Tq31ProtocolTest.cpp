// The daughter card's framed protocol as the channel object speaks it, against
// the simulated TQ31 card: frame bytes, bring-up with every fault knob, the two
// wait modes and the recovery from late replies and half-sent frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Tq31BitsyncClass.h"
#include "Tq31ModelBench.h"
#include "Tq31Packing.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A channel-0 object brought up on the bench's model.
struct Channel {
  // Bring-up happens in the constructor, so every test starts after the bring-up frames. Tests
  // that count only their own frames clear the journal first.
  explicit Channel(const Tq31ModelOptions& options = Tq31ModelOptions()) : bench(options) {
    up = bitsync.SetupIoClass(3, 0, bench.Handle(), &error);
  }
  Tq31ModelBench bench;
  tq31bitsyncclass bitsync;
  AnsiString error;
  // Holds the result of SetupIoClass; tests assert it before using the channel.
  bool up = false;
};

TEST(Tq31Protocol, EveryOperationSendsItsFrame) {
  Channel c;
  ASSERT_TRUE(c.up);
  // Drops the ping and feature queries of bring-up, leaving only the frames sent below.
  c.bench.model.journal.clear();

  Tq31ChannelSetup setup = {};
  setup.Bitrate = 10000000;
  setup.BitDm = 1;
  Tq31GpioSetup gpio = {};
  gpio.Selects[1] = 6;
  gpio.RelayBits[7] = 1;
  Tq31LaFspEsnoStatus la;
  Tq31VoltsStatus volts;
  Tq31CurrentSetupStatus current;
  Tq31RxBertStatus bert;
  Tq31ExtendedStatus extended;
  Tq31GpioSetup gpioRead;
  EXPECT_TRUE(c.bitsync.ReadTq31LaFspEsnoStatus(&la));
  EXPECT_TRUE(c.bitsync.ReadTq31VoltsStatus(&volts));
  EXPECT_TRUE(c.bitsync.ReadTq31CurrentSetupStatus(1, &current));
  EXPECT_TRUE(c.bitsync.ReadTq31RxBertStatus(1, &bert));
  EXPECT_TRUE(c.bitsync.ReadTq31ExtendedStatus(0, &extended));
  EXPECT_TRUE(c.bitsync.ReadTq31GpioStatus(&gpioRead));
  EXPECT_TRUE(c.bitsync.SetTq31GpioSetup(&gpio));
  EXPECT_TRUE(c.bitsync.SetTq31Setup(1, &setup));

  // Reads that take a channel send it as one data byte, and the other reads send no data. The GPIO
  // frame is the 10-byte packed block: select 6 in bits 6-4 of byte 0 and relay bit 7 as 0x80 in
  // byte 9. The set-up frame is the 20-byte packed record, whose 0x41 is BitDm 1 plus channel 1.
  const struct {
    uint16_t opcode;
    Bytes data;
  } expected[] = {
      {0x2000, {}},
      {0x2001, {}},
      {0x2002, {1}},
      {0x2003, {1}},
      {0x2005, {0}},
      {0x2006, {}},
      {0x1006, {0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {0x1000, {0x41, 0x00, 0x98, 0x96, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  const auto& journal = c.bench.model.journal;
  // The journal holds one entry for each complete frame the model received, in the order they were
  // sent.
  ASSERT_EQ(journal.size(), std::size(expected));
  for (size_t i = 0; i < journal.size(); ++i) {
    EXPECT_EQ(journal[i].opcode, expected[i].opcode) << i;
    EXPECT_EQ(journal[i].data, expected[i].data) << i;
  }
}

TEST(Tq31Protocol, RepliesAreDecodedIntoTheRecords) {
  Channel c;
  ASSERT_TRUE(c.up);
  Tq31VoltsStatus volts;
  ASSERT_TRUE(c.bitsync.ReadTq31VoltsStatus(&volts));
  // These values come from the model's canned replies, as byte 0 of the volts reply and so on.
  EXPECT_EQ(volts.Readings[0], 0x80);
  EXPECT_EQ(volts.Readings[8], 0);
  EXPECT_EQ(volts.AnyReadingZero, 0);

  Tq31ExtendedStatus extended;
  ASSERT_TRUE(c.bitsync.ReadTq31ExtendedStatus(1, &extended));
  EXPECT_DOUBLE_EQ(extended.EsNo, 16.5);
  EXPECT_EQ(extended.Levels[8], 18);
  EXPECT_DOUBLE_EQ(extended.Vpp, 2.5);

  // The current set-up is what the card decoded from the set-up, codes as sent.
  Tq31ChannelSetup setup = {};
  setup.Bitrate = 2500000;
  setup.PcmInputCode = 16 + 48;
  setup.LoopBw = 5;
  setup.BertEnable = 1;
  ASSERT_TRUE(c.bitsync.SetTq31Setup(1, &setup));
  Tq31CurrentSetupStatus current;
  ASSERT_TRUE(c.bitsync.ReadTq31CurrentSetupStatus(1, &current));
  EXPECT_EQ(current.Bitrate, 2500000);
  // 0x40 = 64: the code with its added 48 reaches the card and comes back unchanged.
  EXPECT_EQ(current.PcmInputCode, 64);
  EXPECT_EQ(current.LoopBw, 5);
  EXPECT_EQ(current.BertEnable, 1);
  ASSERT_TRUE(c.bitsync.ReadTq31CurrentSetupStatus(0, &current));
  EXPECT_EQ(current.Bitrate, 1000000);  // channel 0 untouched
}

TEST(Tq31Protocol, EveryFieldOfASetupAndGpioBlockComesBackThroughTheCardsDecoder) {
  Channel c;
  ASSERT_TRUE(c.up);
  Tq31ChannelSetup s = {};
  s.BitDm = 1;
  s.InputImpedence = 2;
  s.InputSelect = 3;
  // All four bytes of the bit rate differ, so swapping any two of them changes the value.
  s.Bitrate = 0x01ABCDEF;
  s.PcmInputCode = 0x41;
  s.PcmOutputCode = 0x0E;
  s.PcmTapeOutput = 0x3F;
  s.LoopBw = 7;
  s.DisableOutputOnPllUnlock = 1;
  s.DisableOnTapeOutOn = 1;
  s.RrcFilterBeta = 70;
  s.BertPatternSelect = 19;
  s.BertInvert = 1;
  s.BertEnable = 1;
  s.BertUserPatLengthMinus1 = 31;
  s.CombinerEnabled = 1;
  s.RrcFilterBeta_0 = 0xDE;
  s.RrcFilterBeta_3 = 0x42;
  s.PcmOutClockPhase = 2;
  s.TapeOutClockPhase = 3;
  s.ModInputSelectM1 = 5;
  s.IntPrnSrcM1 = 1;
  s.PcmOutM1 = 1;
  ASSERT_TRUE(c.bitsync.SetTq31Setup(1, &s));
  // The model's decoded copy is checked before the read-back, so a mismatch shows whether the
  // sending side or the reply side is at fault.
  const Tq31ModelSetup& kept = c.bench.model.setups[1];
  EXPECT_EQ(kept.inputSelect, 3);
  EXPECT_EQ(kept.bitRate, 0x01ABCDEFu);
  EXPECT_EQ(kept.bertPattern, 19);
  EXPECT_EQ(kept.modInputSelect, 5);
  EXPECT_TRUE(kept.pcmOut);
  // DiffSelectedM1 was left 0, so its flag must stay clear even with the bits around it set.
  EXPECT_FALSE(kept.diffSelected);
  Tq31CurrentSetupStatus r;
  // The 0x77 fill makes any record field the read skips differ from the set-up.
  std::memset(&r, 0x77, sizeof r);
  ASSERT_TRUE(c.bitsync.ReadTq31CurrentSetupStatus(1, &r));
  // Every field the record shares with the set-up.
  EXPECT_EQ(r.BitDm, s.BitDm);
  EXPECT_EQ(r.InputImpedence, s.InputImpedence);
  EXPECT_EQ(r.InputSelect, s.InputSelect);
  EXPECT_EQ(r.Bitrate, s.Bitrate);
  EXPECT_EQ(r.PcmInputCode, s.PcmInputCode);
  EXPECT_EQ(r.PcmOutputCode, s.PcmOutputCode);
  EXPECT_EQ(r.PcmTapeOutput, s.PcmTapeOutput);
  EXPECT_EQ(r.LoopBw, s.LoopBw);
  EXPECT_EQ(r.DisableOutputOnPllUnlock, s.DisableOutputOnPllUnlock);
  EXPECT_EQ(r.DisableOutputAnEsno5, s.DisableOutputAnEsno5);
  EXPECT_EQ(r.DisableOnTapeOutOn, s.DisableOnTapeOutOn);
  EXPECT_EQ(r.EnhancedAcqMode, s.EnhancedAcqMode);
  EXPECT_EQ(r.RrcFilterBeta, s.RrcFilterBeta);
  EXPECT_EQ(r.BertPatternSelect, s.BertPatternSelect);
  EXPECT_EQ(r.BertForceError, s.BertForceError);
  EXPECT_EQ(r.BertInvert, s.BertInvert);
  EXPECT_EQ(r.BertEnable, s.BertEnable);
  EXPECT_EQ(r.BertUserPatLengthMinus1, s.BertUserPatLengthMinus1);
  EXPECT_EQ(r.CombinerEnabled, s.CombinerEnabled);
  EXPECT_EQ(r.RrcFilterBeta_0, s.RrcFilterBeta_0);
  EXPECT_EQ(r.RrcFilterBeta_1, s.RrcFilterBeta_1);
  EXPECT_EQ(r.RrcFilterBeta_2, s.RrcFilterBeta_2);
  EXPECT_EQ(r.RrcFilterBeta_3, s.RrcFilterBeta_3);
  EXPECT_EQ(r.PcmOutClockPhase, s.PcmOutClockPhase);
  EXPECT_EQ(r.TapeOutClockPhase, s.TapeOutClockPhase);

  Tq31GpioSetup g = {};
  // Selects run from 7 down to 0, so each 3-bit slot holds a different value.
  for (int i = 0; i < 8; ++i) g.Selects[i] = 7 - i;
  g.Byte4Flags[0] = g.Byte4Flags[2] = 1;
  g.GpioValues[0] = 0x12;
  g.GpioValues[2] = 0xFE;
  g.Byte8Flags[1] = g.Byte8Flags[3] = 1;
  g.RelayBits[0] = g.RelayBits[6] = 1;
  ASSERT_TRUE(c.bitsync.SetTq31GpioSetup(&g));
  // Selects[1] = 7 - 1 = 6.
  EXPECT_EQ(c.bench.model.gpio.selects[1], 6);
  EXPECT_TRUE(c.bench.model.gpio.byte8Flags[3]);
  Tq31GpioSetup back;
  std::memset(&back, 0x77, sizeof back);
  ASSERT_TRUE(c.bitsync.ReadTq31GpioStatus(&back));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(back.Selects[i], g.Selects[i]) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.Byte4Flags[i], g.Byte4Flags[i]) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.GpioValues[i], g.GpioValues[i]) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back.Byte8Flags[i], g.Byte8Flags[i]) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(back.RelayBits[i], g.RelayBits[i]) << i;
}

TEST(Tq31Protocol, VoltsForChannelOneSendExactlyWhatChannelZeroSends) {
  // The export's channel never reaches the frame of the volts read; the
  // channel-0 object runs it either way.
  Channel c;
  ASSERT_TRUE(c.up);
  c.bench.model.journal.clear();
  Tq31VoltsStatus volts;
  ASSERT_TRUE(c.bitsync.ReadTq31VoltsStatus(&volts));
  ASSERT_TRUE(c.bitsync.ReadTq31VoltsStatus(&volts));
  ASSERT_EQ(c.bench.model.journal.size(), 2u);
  // Two reads on the same object must send identical data.
  EXPECT_EQ(c.bench.model.journal[0].data, c.bench.model.journal[1].data);
}

TEST(Tq31Protocol, BringUpProbesPingsAndQueriesTheFeatures) {
  Channel c;
  ASSERT_TRUE(c.up);
  EXPECT_TRUE(c.bitsync.present);
  EXPECT_EQ(c.error, "");
  // The model keeps the last value written to its baud rate register and a count of those writes.
  EXPECT_EQ(c.bench.model.baudRate, 0xFE);
  EXPECT_EQ(c.bench.model.commPort, 2);
  EXPECT_EQ(c.bench.model.baudRateWrites, 2);  // probe, then bring-up
  const auto& journal = c.bench.model.journal;
  ASSERT_EQ(journal.size(), 7u);
  EXPECT_EQ(journal[0].opcode, 0x2000);  // the ping
  EXPECT_TRUE(journal[0].data.empty());
  // Each query is six bytes with only the first two nonzero. They go out in this fixed order, and
  // a failed query stops the rest, as the later test shows with four frames after the third fails.
  const Bytes queries[6] = {{0x1A, 0, 0, 0, 0, 0}, {0x1A, 1, 0, 0, 0, 0}, {0x1A, 4, 0, 0, 0, 0},
                            {2, 0, 0, 0, 0, 0},    {3, 0, 0, 0, 0, 0},    {4, 0, 0, 0, 0, 0}};
  for (int q = 0; q < 6; ++q) {
    EXPECT_EQ(journal[1 + q].opcode, 0x1001);
    EXPECT_EQ(journal[1 + q].data, queries[q]) << q;
  }
  const Tq31FeatureBlock& f = c.bitsync.features;
  EXPECT_EQ(f.EnabledChannels, 2);
  EXPECT_EQ(f.MaxBitRate, 20000000);
  EXPECT_EQ(f.SerialNumber, 0x0311u);
  EXPECT_STREQ(f.DspDate, "2026 1217");
  EXPECT_EQ(f.FpgaVersion, 0x0105);
  EXPECT_EQ(c.bench.model.QueuedReplyBytes(), 0u);  // the ping's status bytes were flushed
}

TEST(Tq31Protocol, BringUpWithEachFaultKnob) {
  // failFeatureQuery counts queries from 1. Failing the first leaves both counts at 0, yet
  // bring-up still succeeds. Failing the third keeps the channel count but not the bit rate, and
  // failing the sixth keeps both. Late or slow replies pass within one second and fail beyond it.
  struct Case {
    const char* name;
    void (*knob)(Tq31ModelOptions&);
    bool up;
    const char* error;
    int enabledChannels;
    int32_t maxBitRate;
  } cases[] = {
      {"healthy", [](Tq31ModelOptions&) {}, true, "", 2, 20000000},
      {"single channel", [](Tq31ModelOptions& o) { o.singleChannel = true; }, true, "", 1, 20000000},
      {"no daughter card", [](Tq31ModelOptions& o) { o.noDaughterCard = true; }, false,
       "Status Indicates NO Daughter Card PRESENT", 0, 0},
      {"silent daughter card", [](Tq31ModelOptions& o) { o.silentDaughterCard = true; }, false,
       "Status Indicates NO TQ31 BITSYNC PRESENT", 0, 0},
      {"no room to send", [](Tq31ModelOptions& o) { o.txRoomBytes = 0; }, false,
       "Status Indicates NO TQ31 BITSYNC PRESENT", 0, 0},
      {"first feature query fails", [](Tq31ModelOptions& o) { o.failFeatureQuery = 1; }, true, "", 0, 0},
      {"bit rate query fails", [](Tq31ModelOptions& o) { o.failFeatureQuery = 3; }, true, "", 2, 0},
      {"FPGA query fails", [](Tq31ModelOptions& o) { o.failFeatureQuery = 6; }, true, "", 2, 20000000},
      {"late replies within the second", [](Tq31ModelOptions& o) { o.lateReplyPolls = 60; }, true, "", 2,
       20000000},
      {"ping reply slower than a second", [](Tq31ModelOptions& o) { o.slowReplyBytePolls = 120; }, false,
       "Status Indicates NO TQ31 BITSYNC PRESENT", 0, 0},
  };
  // Each case builds its own bench and channel, so no option carries over between cases, and
  // SCOPED_TRACE names the case that fails.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Tq31ModelOptions options;
    k.knob(options);
    Channel c(options);
    EXPECT_EQ(c.up, k.up);
    EXPECT_EQ(c.bitsync.present, k.up);
    EXPECT_EQ(c.error, k.error);
    EXPECT_EQ(c.bitsync.features.EnabledChannels, k.enabledChannels);
    EXPECT_EQ(c.bitsync.features.MaxBitRate, k.maxBitRate);
  }
}

TEST(Tq31Protocol, AFailedFeatureQueryLeavesTheLaterFieldsCleared) {
  Tq31ModelOptions options;
  options.failFeatureQuery = 3;
  Channel c(options);
  ASSERT_TRUE(c.up);
  EXPECT_EQ(c.bitsync.features.SerialNumber, 0u);
  EXPECT_STREQ(c.bitsync.features.DspDate, "");
  EXPECT_EQ(c.bitsync.features.FpgaVersion, 0);
  EXPECT_EQ(c.bench.model.journal.size(), 4u);  // ping and three queries, the rest skipped
}

TEST(Tq31Protocol, ChannelOneBringUpNeverTouchesTheFifo) {
  Tq31ModelBench bench;
  tq31bitsyncclass one;
  AnsiString error;
  // The channel-1 object leaves the FIFO alone: its bring-up sends no frame and writes no baud
  // rate.
  EXPECT_TRUE(one.SetupIoClass(0, 1, bench.Handle(), &error));
  EXPECT_TRUE(bench.model.journal.empty());
  EXPECT_EQ(bench.model.baudRateWrites, 0);

  // Daughter-card presence is still checked for a channel-1 object.
  bench.model.options.noDaughterCard = true;
  tq31bitsyncclass absent;
  EXPECT_FALSE(absent.SetupIoClass(0, 1, bench.Handle(), &error));
  EXPECT_EQ(error, "Status Indicates NO Daughter Card PRESENT");

  tq31bitsyncclass noCard;
  // A null handle fails bring-up, and a register read through that object then returns 255.
  EXPECT_FALSE(noCard.SetupIoClass(0, 0, nullptr, &error));
  EXPECT_EQ(error, "Invalid card driver");
  EXPECT_EQ(noCard.ReadTq31Reg(kTq31FifoStatusReg), 255);
}

// ---- Untimed mode: the status reads and set-ups ------------------------------

TEST(Tq31Protocol, ASilentCardFailsAReadAndLeavesTheRecordAlone) {
  Channel c;
  ASSERT_TRUE(c.up);
  // Turning the model silent after bring-up affects only the exchanges that follow.
  c.bench.model.options.silentDaughterCard = true;
  Tq31VoltsStatus volts;
  std::memset(&volts, 0x5A, sizeof volts);
  EXPECT_FALSE(c.bitsync.ReadTq31VoltsStatus(&volts));
  // 0x5A5A5A5A is the fill itself, which shows the failed read wrote nothing.
  EXPECT_EQ(volts.Readings[0], 0x5A5A5A5A);
  EXPECT_EQ(volts.AnyReadingZero, 0x5A);
}

TEST(Tq31Protocol, ALateReplyFailsItsOwnReadAndDoesNotShiftTheNext) {
  Channel c;
  ASSERT_TRUE(c.up);
  c.bench.model.options.lateReplyPolls = 45;  // beyond the 40 polls for the first byte
  c.bench.model.options.lateReplyOpcode = 0x2005;
  Tq31ExtendedStatus extended;
  std::memset(&extended, 0, sizeof extended);
  EXPECT_FALSE(c.bitsync.ReadTq31ExtendedStatus(0, &extended));
  // The record was zeroed, so an EsNo still at 0.0 shows the failed read decoded nothing.
  EXPECT_EQ(extended.EsNo, 0.0);

  // The late bytes arrive meanwhile; the next exchange must not take them.
  Tq31VoltsStatus volts;
  // This read runs while the late 0x2005 bytes arrive. Getting the volts values 0x80 + i shows
  // those bytes were not taken as its reply.
  ASSERT_TRUE(c.bitsync.ReadTq31VoltsStatus(&volts));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(volts.Readings[i], 0x80 + i) << i;
  Tq31GpioSetup gpio;
  ASSERT_TRUE(c.bitsync.ReadTq31GpioStatus(&gpio));
  // Nothing is left queued: the late bytes were read away rather than left for a later exchange.
  EXPECT_EQ(c.bench.model.QueuedReplyBytes(), 0u);
}

TEST(Tq31Protocol, ARepliesThatTrickleInWithinThePollLimitAreRead) {
  Channel c;
  ASSERT_TRUE(c.up);
  // One status poll comes before each byte after the first, well inside the per-reply limit.
  c.bench.model.options.slowReplyBytePolls = 1;
  Tq31RxBertStatus bert;
  ASSERT_TRUE(c.bitsync.ReadTq31RxBertStatus(1, &bert));
  EXPECT_EQ(bert.Counters[0], 1u);
  EXPECT_EQ(bert.Counters[1], 0x12345678u);
  EXPECT_DOUBLE_EQ(bert.ErrorCount, 4294967296.0);
}

TEST(Tq31Protocol, AReplyThatTricklesTooSlowlyIsGivenUpWithinABoundAndItsTailDiscarded) {
  Channel c;
  ASSERT_TRUE(c.up);
  // 30 status polls before each further byte: read byte by byte under the
  // old 40 polls per byte, the 42 bytes would hold the caller for seconds.
  c.bench.model.options.slowReplyBytePolls = 30;
  Tq31CurrentSetupStatus current;
  std::memset(&current, 0x5A, sizeof current);
  // NowMs is the bench's fake clock, so this bound counts the sleeps the exchange made, not wall
  // time.
  const double start = c.bench.NowMs();
  EXPECT_FALSE(c.bitsync.ReadTq31CurrentSetupStatus(0, &current));
  EXPECT_LT(c.bench.NowMs() - start, 400.0) << "80 empty polls of 3 ms and the bytes that came";
  EXPECT_EQ(current.Bitrate, 0x5A5A5A5A) << "the record is left alone";
  // Logged searches every captured log line for the text.
  EXPECT_TRUE(Tq31ModelBench::Logged("No complete reply to opcode 0x2002"));

  // The rest of that reply is on its way; the next exchange reads it away.
  c.bench.model.options.slowReplyBytePolls = 0;
  Tq31VoltsStatus volts;
  // Reads may fail up to three times while the rest of the 0x2002 reply is drained. The loop stops
  // at the first success, and one more read must then succeed.
  for (int tries = 0; tries < 3 && !c.bitsync.ReadTq31VoltsStatus(&volts); ++tries) {
  }
  ASSERT_TRUE(c.bitsync.ReadTq31VoltsStatus(&volts));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(volts.Readings[i], 0x80 + i) << i;
  EXPECT_EQ(c.bench.model.QueuedReplyBytes(), 0u);
}

TEST(Tq31Protocol, ALateReplyIsNeverTakenForTheNextRequestOfTheSameOpcode) {
  Channel c;
  ASSERT_TRUE(c.up);
  Tq31ChannelSetup setup = {};
  setup.Bitrate = 1111111;
  ASSERT_TRUE(c.bitsync.SetTq31Setup(0, &setup));
  setup.Bitrate = 2222222;
  ASSERT_TRUE(c.bitsync.SetTq31Setup(1, &setup));
  // Every current set-up reply comes later than its own exchange waits.
  c.bench.model.options.lateReplyPolls = 200;
  c.bench.model.options.lateReplyOpcode = 0x2002;
  int answered = 0;
  // There are 24 reads alternating between channels 0 and 1. Both use opcode 0x2002, and the bit
  // rates 1111111 and 2222222 tell the channels' replies apart, so a late reply decoded as the
  // next read's answer would fail the check.
  for (int i = 0; i < 24; ++i) {
    const int channel = i % 2;
    Tq31CurrentSetupStatus current;
    std::memset(&current, 0, sizeof current);
    if (!c.bitsync.ReadTq31CurrentSetupStatus(channel, &current)) continue;
    ++answered;
    EXPECT_EQ(current.Bitrate, channel ? 2222222 : 1111111) << "read " << i << " of channel " << channel;
  }
  EXPECT_GT(answered, 0) << "the channel recovers by itself";
  EXPECT_TRUE(Tq31ModelBench::Logged("Discarded a late reply to opcode 0x2002"));
}

TEST(Tq31Protocol, AReplyToAnotherOpcodeIsDiscardedNotDecoded) {
  Channel c;
  ASSERT_TRUE(c.up);
  c.bench.model.options.lateReplyPolls = 60;  // beyond the first-byte polls, inside the next exchange
  c.bench.model.options.lateReplyOpcode = 0x2001;
  Tq31VoltsStatus volts;
  // Its reply arrives during the next exchange, the LaFspEsno read.
  EXPECT_FALSE(c.bitsync.ReadTq31VoltsStatus(&volts));
  c.bench.model.options.lateReplyPolls = 0;
  Tq31LaFspEsnoStatus la;
  std::memset(&la, 0, sizeof la);
  ASSERT_TRUE(c.bitsync.ReadTq31LaFspEsnoStatus(&la));
  EXPECT_DOUBLE_EQ(la.Items[0].Value, 12.34) << "its own reply, not the volts bytes";
  EXPECT_DOUBLE_EQ(la.Items[1].Value, -0.04);
  EXPECT_TRUE(Tq31ModelBench::Logged("Discarded a late reply to opcode 0x2001"));
}

TEST(Tq31Protocol, ASetupWhoseFrameWentOutIsSentEvenWhenItsReplyIsMissing) {
  Channel c;
  ASSERT_TRUE(c.up);
  // Silent after bring-up: the model still takes frames but never replies.
  c.bench.model.options.silentDaughterCard = true;
  Tq31ChannelSetup setup = {};
  setup.Bitrate = 3000000;
  Tq31GpioSetup gpio = {};
  // A set-up reports success once its frame has gone out, even without a reply.
  EXPECT_TRUE(c.bitsync.SetTq31Setup(0, &setup));
  EXPECT_TRUE(c.bitsync.SetTq31GpioSetup(&gpio));
  EXPECT_EQ(c.bench.model.setups[0].bitRate, 3000000u) << "the card took it";
  EXPECT_TRUE(Tq31ModelBench::Logged("No complete reply to opcode 0x1000"));
  EXPECT_FALSE(Tq31ModelBench::Logged("FAILED opcode 0x1000 send")) << "the frame was sent";
  Tq31VoltsStatus volts;
  EXPECT_FALSE(c.bitsync.ReadTq31VoltsStatus(&volts)) << "a read without its reply still fails";
}

TEST(Tq31Protocol, AFrameThatStoppedHalfWayIsFinishedBeforeTheNext) {
  Channel c;
  ASSERT_TRUE(c.up);
  c.bench.model.journal.clear();
  Tq31ChannelSetup setup = {};
  setup.Bitrate = 5000000;
  c.bench.model.options.txRoomBytes = 10;  // the transmit side fills after 10 of 26 bytes
  // The frame fits only 10 bytes of transmit room, so the call fails and the model journals
  // nothing, since it records whole frames only.
  EXPECT_FALSE(c.bitsync.SetTq31Setup(0, &setup));
  EXPECT_TRUE(c.bench.model.journal.empty());

  EXPECT_TRUE(Tq31ModelBench::Logged("FAILED opcode 0x1000 send"));
  c.bench.model.options.txRoomBytes = -1;  // room again
  Tq31VoltsStatus volts;
  // Before its own frame, this exchange sends the remaining 16 bytes of the broken one, so the
  // card applies the 5000000 set-up.
  ASSERT_TRUE(c.bitsync.ReadTq31VoltsStatus(&volts));
  EXPECT_EQ(volts.Readings[1], 0x81);
  EXPECT_TRUE(Tq31ModelBench::Logged("Completed the half-sent frame of opcode 0x1000"))
      << "the set-up reported as failed is applied now, and the log says so";
  EXPECT_EQ(c.bench.model.setups[0].bitRate, 5000000u);
  const auto& journal = c.bench.model.journal;
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].opcode, 0x1000);  // the broken frame, completed with its own bytes
  EXPECT_EQ(journal[0].data.size(), 20u);
  EXPECT_EQ(journal[1].opcode, 0x2001);
  EXPECT_EQ(c.bench.model.QueuedReplyBytes(), 0u);
}

TEST(Tq31Protocol, NoRoomAtAllFailsWithoutSendingAByte) {
  Channel c;
  ASSERT_TRUE(c.up);
  // With no room, not a single byte goes out, so there is no half frame to finish: the next call's
  // journal holds only its own 0x1006 frame.
  c.bench.model.options.txRoomBytes = 0;
  Tq31GpioSetup gpio = {};
  EXPECT_FALSE(c.bitsync.SetTq31GpioSetup(&gpio));
  c.bench.model.options.txRoomBytes = -1;
  c.bench.model.journal.clear();
  EXPECT_TRUE(c.bitsync.SetTq31GpioSetup(&gpio));
  ASSERT_EQ(c.bench.model.journal.size(), 1u);
  EXPECT_EQ(c.bench.model.journal[0].opcode, 0x1006);
}

// ---- Timed mode: the ping and the feature queries ---------------------------

TEST(Tq31Protocol, TimedModeAcceptsAReplyThatCompletesJustAfterOneSecond) {
  Channel c;
  ASSERT_TRUE(c.up);
  // Each byte after the first waits 36 status polls: the ten bytes of a
  // feature reply complete a little after 1.0 s.
  c.bench.model.options.slowReplyBytePolls = 36;
  uint8_t reply[4] = {};
  const uint8_t request[6] = {0x1A, 4, 0, 0, 0, 0};
  const double start = c.bench.NowMs();
  // Timed mode is the wait used for the ping and the feature queries. At 36 polls per byte the
  // ten-byte reply ends past 1000 ms, and the call still succeeds.
  EXPECT_TRUE(c.bitsync.SendTq31Command(kOpFeature, request, 6, reply, 4, kWaitTimed));
  const double elapsedMs = c.bench.NowMs() - start;
  EXPECT_GT(elapsedMs, 1000.0);  // the case this test is about
  EXPECT_EQ(reply[1], 0x31);     // 20000000 = 0x01312D00
  EXPECT_EQ(reply[3], 0x00);
}

TEST(Tq31Protocol, TimedModeGivesUpAfterOneSecondAndKeepsWhatArrived) {
  Channel c;
  ASSERT_TRUE(c.up);
  c.bench.model.options.lateReplyPolls = 500;  // about 1.5 s before the first byte
  uint8_t reply[4] = {9, 9, 9, 9};
  const uint8_t request[6] = {2, 0, 0, 0, 0, 0};
  const double start = c.bench.NowMs();
  // No byte arrives within the second, so the call fails.
  EXPECT_FALSE(c.bitsync.SendTq31Command(kOpFeature, request, 6, reply, 4, kWaitTimed));
  const double elapsedMs = c.bench.NowMs() - start;
  EXPECT_GE(elapsedMs, 1000.0);
  EXPECT_LT(elapsedMs, 1300.0);  // one poll round beyond the second at most
  for (uint8_t b : reply) EXPECT_EQ(b, 0);  // nothing arrived: zeros
}

// ---- The card model's other registers ------------------------------------------

TEST(Tq31CardModel, ChannelEepromsAnswerAfterABusySpellOrStayBusy) {
  const struct {
    uint32_t command;
    uint16_t base;
  } channels[] = {{0x24, 0xA000}, {0x64, 0xB000}};
  for (const auto& ch : channels) {
    // A fresh card with default options for each channel.
    Tq31CardModel card{Tq31ModelOptions()};
    // The low address byte goes to command + 1, then writing 0x41 to the command register starts
    // the read. The register reads nonzero while busy and 0 when done.
    card.WriteRegister(3, ch.command + 1, 0x23);  // address low
    card.WriteRegister(3, ch.command, 0x41);      // read, address high 1
    int busyReads = 0;
    while (card.ReadRegister(3, ch.command) != 0 && busyReads < 100) ++busyReads;
    EXPECT_GT(busyReads, 0);
    EXPECT_LT(busyReads, 100);
    // The data word is little-endian, with the low byte in command + 2 and the high byte in
    // command + 3. Address 0x123 yields base + 0x123.
    const uint16_t word = uint16_t(card.ReadRegister(3, ch.command + 3) << 8 | card.ReadRegister(3, ch.command + 2));
    EXPECT_EQ(word, ch.base + 0x123);

    Tq31ModelOptions stuck;
    // eepromStuckBusy keeps the command register nonzero, so 1000 reads never see it clear.
    stuck.eepromStuckBusy = true;
    Tq31CardModel busy(stuck);
    busy.WriteRegister(3, ch.command, 0x40);
    for (int i = 0; i < 1000; ++i) ASSERT_NE(busy.ReadRegister(3, ch.command), 0);
  }
}

TEST(Tq31CardModel, StatusNumberAndIrigRegisters) {
  Tq31ModelOptions options;
  Tq31CardModel card(options);
  // Bit 0x10 of register 0x0F is clear while a daughter card is present and set under
  // noDaughterCard.
  EXPECT_EQ(card.ReadRegister(3, 0x0F) & 0x10, 0);
  card.WriteRegister(3, 0x20, 3);
  // Register 0x20 reads back the value written to it.
  EXPECT_EQ(card.ReadRegister(3, 0x20), 3);
  card.WriteRegister(3, 24, 0x05);  // IRIG control: IRIG B with flywheel
  EXPECT_EQ(card.irig.control, 0x05);

  options.noDaughterCard = true;
  Tq31CardModel bare(options);
  EXPECT_EQ(bare.ReadRegister(3, 0x0F) & 0x10, 0x10);
}

}  // namespace
