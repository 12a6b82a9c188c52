// The wire form of the TQ31 records, against hand-made byte strings.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Tq31Packing.h"

namespace {

std::vector<uint8_t> PackSetup(int channel, const Tq31ChannelSetup& s) {
  // The 0xEE fill makes any byte the packer skips show up in the comparison, so even the two
  // trailing zeros must be written.
  std::vector<uint8_t> out(kTq31SetupRequestBytes, 0xEE);
  PackTq31ChannelSetup(channel, &s, out.data());
  return out;
}

// Sets every field, most of them nonzero, so the expected bytes below exercise each field's bits.
Tq31ChannelSetup FullSetup() {
  Tq31ChannelSetup s = {};
  s.BitDm = 1;
  s.InputImpedence = 2;
  s.InputSelect = 3;
  s.Bitrate = 10000000;
  s.PcmInputCode = 15 + 48;  // the program raises codes above 14 by 48
  s.PcmOutputCode = 3;
  s.PcmTapeOutput = 20 + 48;
  s.LoopBw = 7;
  s.DisableOutputOnPllUnlock = 1;
  s.DisableOutputAnEsno5 = 0;
  s.DisableOnTapeOutOn = 1;
  s.EnhancedAcqMode = 1;
  s.RrcFilterBeta = 70;
  s.BertPatternSelect = 19;
  s.BertForceError = 1;
  s.BertInvert = 0;
  s.BertEnable = 1;
  s.BertUserPatLengthMinus1 = 31;
  s.CombinerEnabled = 1;
  s.RrcFilterBeta_0 = 0xDE;
  s.RrcFilterBeta_1 = 0xAD;
  s.RrcFilterBeta_2 = 0xBE;
  s.RrcFilterBeta_3 = 0xEF;
  s.PcmOutClockPhase = 2;
  s.TapeOutClockPhase = 3;
  s.ModInputSelectM1 = 5;
  s.DiffSelectedM1 = 1;
  s.IntPrnSrcM1 = 1;
  s.PcmOutM1 = 1;
  s.Tq38PcmSimLoopback = 1;
  return s;
}

TEST(Tq31SetupPacking, EveryFieldLandsInItsBits) {
  // Byte 0 traces as 0x40 (BitDm 1) + 0x20 (impedance 2 in bits 5-4) + 0x0C (select 3 in bits 3-2)
  // + 0x01 (channel 1). Byte 8 is 0x07 + 0x10 + 0x40 + 0x80. Byte 10 is 19 (0x13) + 0xA0, and byte
  // 17 is 5 + 0x98.
  const std::vector<uint8_t> expected = {
      0x6D,                    // BitDm 1, impedance 2, select 3, channel 1
      0x00, 0x98, 0x96, 0x80,  // 10000000 big-endian
      63,   3,    68,          // the three code numbers as the record holds them
      0xD7,                    // loop bandwidth 7, flags of bits 4, 6, 7
      70,                      // roll-off
      0xB3,                    // pattern 19, force error and enable
      0x9F,                    // length 31 and combiner
      0xDE, 0xAD, 0xBE, 0xEF,  // user pattern
      0x0E,                    // clock phases 2 and 3
      0x9D,                    // selector 5, diff, PRN source, PCM out
      0x00, 0x00};
  EXPECT_EQ(PackSetup(1, FullSetup()), expected);
}

TEST(Tq31SetupPacking, ChannelChangesOnlyTheLowBitsOfByteZero) {
  std::vector<uint8_t> zero = PackSetup(0, FullSetup()), one = PackSetup(1, FullSetup());
  // Channel 0 leaves bit 0 clear. Setting that bit must give the channel-1 record exactly, which
  // shows the channel reaches no other bit.
  EXPECT_EQ(zero[0], 0x6C);
  zero[0] |= 1;
  EXPECT_EQ(zero, one);
}

TEST(Tq31SetupPacking, OutOfRangeFieldsStayInTheirOwnBits) {
  Tq31ChannelSetup s = {};
  s.BitDm = 4;             // one bit too wide: would carry out of byte 0
  s.InputImpedence = 7;    // would spill into BitDm
  s.InputSelect = 0x13;    // would spill into the impedance
  s.LoopBw = 0x1F;         // would set the PLL-unlock flag
  s.BertPatternSelect = 0x3F;
  s.BertUserPatLengthMinus1 = 0xFF;
  s.PcmOutClockPhase = 7;  // would spill into the tape phase
  s.TapeOutClockPhase = 0x1F;
  s.ModInputSelectM1 = 0xF;
  s.PcmInputCode = 0x1FF;
  const std::vector<uint8_t> out = PackSetup(0, s);
  // Each field is masked before it is shifted. The value 4 keeps none of its bits, while 7 and
  // 0x13 each keep 3, giving 0x30 + 0x0C.
  EXPECT_EQ(out[0], 0x3C);   // 0 | 3 | 3 | channel 0
  EXPECT_EQ(out[5], 0xFF);   // low 8 bits
  // 0x1F is cut to the 4-bit bandwidth 0x0F, and bits 7-4 stay clear because all four flags are
  // zero.
  EXPECT_EQ(out[8], 0x0F);   // no flag bits
  // 0x3F is cut to the 5-bit pattern field, 0x1F.
  EXPECT_EQ(out[10], 0x1F);  // no BERT flags
  EXPECT_EQ(out[11], 0x1F);  // bits 6-5 stay 0, no combiner
  // Both phases are cut to 2 bits: 3 in bits 1-0 and 3 in bits 3-2.
  EXPECT_EQ(out[16], 0x0F);
  // The selector 0xF is cut to 3 bits.
  EXPECT_EQ(out[17], 0x07);  // selector alone, no diff flag
}

TEST(Tq31SetupPacking, ClockPhaseDoesNotChangeTheSelectorByte) {
  Tq31ChannelSetup s = {};
  s.ModInputSelectM1 = 7;
  s.PcmOutClockPhase = 3;
  // The selector and the PCM clock phase go to separate bytes: byte 17 holds only the selector and
  // byte 16 only the phase.
  EXPECT_EQ(PackSetup(0, s)[17], 0x07);
  EXPECT_EQ(PackSetup(0, s)[16], 0x03);
}

TEST(Tq31SetupPacking, CurrentSetupReadsBackWhatWasPacked) {
  uint8_t reply[kTq31CurrentSetupReplyBytes];
  std::memset(reply, 0x5A, sizeof reply);  // bytes 17..35 are not decoded
  const std::vector<uint8_t> packed = PackSetup(1, FullSetup());
  // Only the first 17 bytes carry the packed set-up, from byte 0 through the clock-phase byte 16.
  std::memcpy(reply, packed.data(), 17);
  Tq31CurrentSetupStatus status;
  // The 0xCC fill makes any field the unpacker skips fail its check instead of passing on a
  // leftover zero.
  std::memset(&status, 0xCC, sizeof status);
  UnpackTq31CurrentSetupStatus(&status, reply);
  const Tq31ChannelSetup s = FullSetup();
  EXPECT_EQ(status.BitDm, 1);
  EXPECT_EQ(status.InputImpedence, 2);
  EXPECT_EQ(status.InputSelect, 3);
  EXPECT_EQ(status.Bitrate, 10000000);
  // The codes come back as the record holds them, with the 48 still added: 63 and 68.
  EXPECT_EQ(status.PcmInputCode, 63);
  EXPECT_EQ(status.PcmOutputCode, 3);
  EXPECT_EQ(status.PcmTapeOutput, 68);
  EXPECT_EQ(status.LoopBw, 7);
  EXPECT_EQ(status.DisableOutputOnPllUnlock, 1);
  EXPECT_EQ(status.DisableOutputAnEsno5, 0);
  EXPECT_EQ(status.DisableOnTapeOutOn, 1);
  EXPECT_EQ(status.EnhancedAcqMode, 1);
  EXPECT_EQ(status.RrcFilterBeta, 70);
  EXPECT_EQ(status.BertPatternSelect, 19);
  EXPECT_EQ(status.BertForceError, 1);
  EXPECT_EQ(status.BertInvert, 0);
  EXPECT_EQ(status.BertEnable, 1);
  EXPECT_EQ(status.BertUserPatLengthMinus1, 31);
  EXPECT_EQ(status.CombinerEnabled, 1);
  EXPECT_EQ(status.RrcFilterBeta_0, s.RrcFilterBeta_0);
  EXPECT_EQ(status.RrcFilterBeta_3, s.RrcFilterBeta_3);
  EXPECT_EQ(status.PcmOutClockPhase, 2);
  EXPECT_EQ(status.TapeOutClockPhase, 3);
}

TEST(Tq31SetupPacking, CurrentSetupKeepsABitRateWithItsTopBitSet) {
  // Bytes 1-4 hold the big-endian bit rate 0xFFFFFFFE, and every later byte is zero.
  uint8_t reply[kTq31CurrentSetupReplyBytes] = {0, 0xFF, 0xFF, 0xFF, 0xFE};
  Tq31CurrentSetupStatus status = {};
  UnpackTq31CurrentSetupStatus(&status, reply);
  EXPECT_EQ(status.Bitrate, -2);  // the record's int32 holds the same 32 bits
}

TEST(Tq31GpioPacking, PacksAndReadsEveryField) {
  Tq31GpioSetup g = {};
  const int selects[8] = {5, 6, 5, 6, 1, 2, 7, 0};
  std::memcpy(g.Selects, selects, sizeof selects);
  g.Byte4Flags[0] = 1;
  g.Byte4Flags[2] = 1;
  g.GpioValues[0] = 0x12;
  g.GpioValues[1] = 0x1FF;  // kept to 8 bits
  g.GpioValues[2] = 0;
  g.Byte8Flags[0] = g.Byte8Flags[1] = g.Byte8Flags[2] = g.Byte8Flags[3] = 1;
  for (int k : {2, 3, 6, 7}) g.RelayBits[k] = 1;  // 204
  uint8_t wire[kTq31GpioBytes];
  PackTq31GpioSetup(&g, wire);
  // Selects pack two to a byte, the first in bits 2-0 and the second in bits 6-4: 5 | 6 << 4 =
  // 0x65, 1 | 2 << 4 = 0x21. Byte 4 holds flags 0 and 2 as 0x05. Bytes 5-7 hold the values, with
  // 0x1FF cut to 0xFF. Byte 8 holds the four flags as 0x0F, and byte 9 the relay bits 4 + 8 + 64 +
  // 128 = 0xCC.
  const uint8_t expected[kTq31GpioBytes] = {0x65, 0x65, 0x21, 0x07, 0x05, 0x12, 0xFF, 0x00, 0x0F, 0xCC};
  EXPECT_EQ(0, std::memcmp(wire, expected, sizeof wire));

  Tq31GpioSetup back;
  // The 0xCC fill makes a field the unpacker leaves unwritten fail its check.
  std::memset(&back, 0xCC, sizeof back);
  UnpackTq31GpioSetup(&back, wire);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(back.Selects[i], selects[i]) << i;
  EXPECT_EQ(back.Byte4Flags[0], 1);
  EXPECT_EQ(back.Byte4Flags[1], 0);
  EXPECT_EQ(back.Byte4Flags[2], 1);
  EXPECT_EQ(back.GpioValues[1], 0xFF);
  EXPECT_EQ(back.Byte8Flags[3], 1);
  EXPECT_EQ(back.RelayBits[2], 1);
  EXPECT_EQ(back.RelayBits[1], 0);
}

TEST(Tq31GpioPacking, OutOfRangeSelectorsAndFlagsStayInTheirBits) {
  Tq31GpioSetup g = {};
  g.Selects[0] = 0xF;  // bit 3 must stay 0
  g.Selects[1] = 0xF;  // bit 7 must stay 0
  // Any nonzero flag counts as set, so 0x80 in flag 1 becomes bit 1 alone, 0x02.
  g.Byte4Flags[1] = 0x80;
  uint8_t wire[kTq31GpioBytes];
  PackTq31GpioSetup(&g, wire);
  EXPECT_EQ(wire[0], 0x77);
  EXPECT_EQ(wire[4], 0x02);
}

TEST(Tq31GpioPacking, ReadingIgnoresTheAlwaysZeroBitsAndRoundTrips) {
  // Bits the packer never sets are fed in as set: bits 3 and 7 of the select bytes, bits 7-3 of
  // byte 4 and bits 7-4 of byte 8.
  const uint8_t wire[kTq31GpioBytes] = {0xFF, 0x88, 0x00, 0x7F, 0xFF, 1, 2, 3, 0xF5, 0xA5};
  Tq31GpioSetup g;
  UnpackTq31GpioSetup(&g, wire);
  EXPECT_EQ(g.Selects[0], 7);
  EXPECT_EQ(g.Selects[1], 7);
  // 0x88 holds only ignored bits, so selects 2 and 3 read 0.
  EXPECT_EQ(g.Selects[2], 0);
  EXPECT_EQ(g.Selects[3], 0);
  uint8_t again[kTq31GpioBytes];
  PackTq31GpioSetup(&g, again);
  // Repacking keeps only the meaningful bits. Both 0xFF and 0x7F give selects 7 and 7 (0x77), 0xFF
  // in byte 4 gives 0x07, and 0xF5 in byte 8 gives 0x05. The relay byte 0xA5 passes through whole.
  const uint8_t expected[kTq31GpioBytes] = {0x77, 0x00, 0x00, 0x77, 0x07, 1, 2, 3, 0x05, 0xA5};
  EXPECT_EQ(0, std::memcmp(again, expected, sizeof again));
}

TEST(Tq31StatusUnpacking, LaFspEsnoItems) {
  // Three items of three bytes each. The first byte is the flags, read most significant bit first
  // into Flags[0..7]. It is followed by a big-endian signed 16-bit value in hundredths.
  const uint8_t wire[kTq31LaFspEsnoReplyBytes] = {0x80, 0x04, 0xD2, 0x07, 0xFF, 0xFC, 0x01, 0x80, 0x00};
  Tq31LaFspEsnoStatus s;
  UnpackTq31LaFspEsnoStatus(&s, wire);
  EXPECT_EQ(s.Items[0].Flags[0], 1);
  for (int j = 1; j < 8; ++j) EXPECT_EQ(s.Items[0].Flags[j], 0) << j;
  // 0x04D2 = 1234, so the value is 12.34.
  EXPECT_DOUBLE_EQ(s.Items[0].Value, 12.34);
  EXPECT_EQ(s.Items[1].Flags[5], 1);
  EXPECT_EQ(s.Items[1].Flags[6], 1);
  EXPECT_EQ(s.Items[1].Flags[7], 1);
  EXPECT_EQ(s.Items[1].Flags[4], 0);
  // 0x07 sets the low three bits, which are Flags[5..7]; 0xFFFC is -4, so the value is -0.04.
  EXPECT_DOUBLE_EQ(s.Items[1].Value, -0.04);
  EXPECT_EQ(s.Items[2].Flags[7], 1);
  // 0x8000 is read as -32768, giving -327.68.
  EXPECT_DOUBLE_EQ(s.Items[2].Value, -327.68);
}

TEST(Tq31StatusUnpacking, VoltsTestOnlyTheFirstEightReadings) {
  // All nine readings are copied, but AnyReadingZero looks only at the first eight. A zero ninth
  // reading leaves it 0, while a zero first or eighth reading sets it.
  struct Case {
    uint8_t wire[9];
    uint8_t anyZero;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 0}, 0},
      {{1, 2, 3, 4, 5, 6, 7, 0, 9}, 1},
      {{0, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
      {{255, 255, 255, 255, 255, 255, 255, 255, 255}, 0},
  };
  for (const Case& c : cases) {
    Tq31VoltsStatus s;
    std::memset(&s, 0xCC, sizeof s);
    UnpackTq31VoltsStatus(&s, c.wire);
    EXPECT_EQ(s.AnyReadingZero, c.anyZero);
    // 255 comes back as 255, so the readings are taken unsigned.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.Readings[i], c.wire[i]);
  }
}

TEST(Tq31StatusUnpacking, RxBertCountsAreUnsigned64BitHighWordFirst) {
  // Two flag bytes come first. Then come a 64-bit error count and a 64-bit bit count, each as a
  // big-endian high word then low word. Last are three 32-bit counters.
  const uint8_t wire[kTq31RxBertReplyBytes] = {
      0x40, 0xFF,                                      // Flags[1]; extra flag from bit 0
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,  // 2^32
      0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x01,  // low word with its top bit set
      0x00, 0x00, 0x00, 0x07, 0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  Tq31RxBertStatus s;
  UnpackTq31RxBertStatus(&s, wire);
  EXPECT_EQ(s.Flags[1], 1);
  EXPECT_EQ(s.Flags[0], 0);
  EXPECT_EQ(s.ExtraFlag, 1);
  // High word 1 and low word 0 give 1 * 2^32.
  EXPECT_DOUBLE_EQ(s.ErrorCount, 4294967296.0);
  // 0x80000001 = 2147483649, so the low word is taken unsigned rather than as a negative int32.
  EXPECT_DOUBLE_EQ(s.BitCount, 2147483649.0);
  EXPECT_EQ(s.Counters[0], 7u);
  EXPECT_EQ(s.Counters[1], 0x80000000u);
  EXPECT_EQ(s.Counters[2], 0xFFFFFFFFu);
}

TEST(Tq31StatusUnpacking, ExtendedStatus) {
  // A flag byte comes first, then EsNo as signed 16-bit hundredths (0xFF9C = -100, so -1.0). Nine
  // level bytes follow, then Vpp in tenths (33 gives 3.3).
  const uint8_t wire[kTq31ExtendedReplyBytes] = {0x01, 0xFF, 0x9C, 0, 1, 2, 3, 4, 5, 6, 7, 255, 33};
  Tq31ExtendedStatus s;
  UnpackTq31ExtendedStatus(&s, wire);
  EXPECT_EQ(s.Flags[7], 1);
  EXPECT_EQ(s.Flags[0], 0);
  EXPECT_DOUBLE_EQ(s.EsNo, -1.0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.Levels[i], i);
  EXPECT_EQ(s.Levels[8], 255);
  EXPECT_DOUBLE_EQ(s.Vpp, 3.3);
}

// An unpacker writes its fields and leaves the bytes beyond its record alone.
TEST(Tq31StatusUnpacking, UnpackersWriteNothingBeyondTheirRecord) {
  struct Guarded {
    Tq31CurrentSetupStatus status;
    uint8_t after[48];
  } g;
  // The 0xCC fill after the status shows any write past the record's end.
  std::memset(&g, 0xCC, sizeof g);
  const uint8_t wire[kTq31CurrentSetupReplyBytes] = {};
  UnpackTq31CurrentSetupStatus(&g.status, wire);
  for (uint8_t b : g.after) EXPECT_EQ(b, 0xCC);
  // This field is written from the all-zero reply, so the unpacker did reach it.
  EXPECT_EQ(g.status.TapeOutClockPhase, 0);
}

}  // namespace
