/*
 * Converts TQ31 records to and from the byte layouts the card exchanges. There is one pack
 * function per request and one unpack function per reply, and each works on a fixed-size byte
 * array whose length is a constant in the header. Packing masks every field to its width through
 * Field and Flag, and unpacking reads the same positions back with shifts and Bit. Callers must
 * pass arrays of at least the stated size.
 */
#include "Tq31Packing.h"

namespace {

// Every field is masked to its own bits, so a value out of range (from an
// edited set-up file, say) cannot spill into its neighbours.
uint8_t Field(int32_t value, int bits, int shift) {
  // The value is masked before it is shifted. Field(5, 2, 4) keeps 5 & 3 = 1 and returns 1 << 4 =
  // 0x10, so a channel of 5 packs as channel 1. The unsigned cast lets a negative value mask
  // cleanly, so Field(-1, 2, 0) gives 3.
  return static_cast<uint8_t>((static_cast<uint32_t>(value) & ((1u << bits) - 1u)) << shift);
}

// Any non-zero value sets the bit, so a flag of 2 packs the same as 1.
uint8_t Flag(uint8_t value, int bit) { return static_cast<uint8_t>(value ? (1u << bit) : 0u); }

uint8_t Bit(uint8_t byte, int bit) { return static_cast<uint8_t>((byte >> bit) & 1u); }

uint32_t BigEndian32(const uint8_t* in) {
  return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
         (static_cast<uint32_t>(in[2]) << 8) | in[3];
}

// The two bytes are joined and then read as two's complement: 0xFF, 0x9C gives 0xFF9C, which is
// -100.
double Signed16(uint8_t high, uint8_t low) {
  return static_cast<int16_t>(static_cast<uint16_t>((high << 8) | low));
}

// Flags[j] is bit 7-j: the first flag is the most significant bit.
void MsbFirstFlags(uint8_t byte, uint8_t flags[8]) {
  for (int j = 0; j < 8; ++j) flags[j] = Bit(byte, 7 - j);
}

}  // namespace

void PackTq31ChannelSetup(int channel, const Tq31ChannelSetup* s, uint8_t out[kTq31SetupRequestBytes]) {
  // The bitrate goes out big-endian in bytes 1 to 4, so 1000000 (0x000F4240) is sent as 00 0F 42
  // 40.
  const uint32_t bitrate = static_cast<uint32_t>(s->Bitrate);
  out[0] = Field(s->BitDm, 2, 6) | Field(s->InputImpedence, 2, 4) | Field(s->InputSelect, 2, 2) |
           Field(channel, 2, 0);
  out[1] = static_cast<uint8_t>(bitrate >> 24);
  out[2] = static_cast<uint8_t>(bitrate >> 16);
  out[3] = static_cast<uint8_t>(bitrate >> 8);
  out[4] = static_cast<uint8_t>(bitrate);
  out[5] = Field(s->PcmInputCode, 8, 0);
  out[6] = Field(s->PcmOutputCode, 8, 0);
  out[7] = Field(s->PcmTapeOutput, 8, 0);
  out[8] = Field(s->LoopBw, 4, 0) | Flag(s->DisableOutputOnPllUnlock, 4) | Flag(s->DisableOutputAnEsno5, 5) |
           Flag(s->DisableOnTapeOutOn, 6) | Flag(s->EnhancedAcqMode, 7);
  out[9] = Field(s->RrcFilterBeta, 8, 0);
  out[10] = Field(s->BertPatternSelect, 5, 0) | Flag(s->BertForceError, 5) | Flag(s->BertInvert, 6) |
            Flag(s->BertEnable, 7);
  out[11] = Field(s->BertUserPatLengthMinus1, 5, 0) | Flag(s->CombinerEnabled, 7);
  out[12] = s->RrcFilterBeta_0;
  out[13] = s->RrcFilterBeta_1;
  out[14] = s->RrcFilterBeta_2;
  out[15] = s->RrcFilterBeta_3;
  out[16] = Field(s->PcmOutClockPhase, 2, 0) | Field(s->TapeOutClockPhase, 2, 2);
  // The selector alone: the clock phase already has its field in byte 16.
  out[17] = Field(s->ModInputSelectM1, 3, 0) | Flag(s->DiffSelectedM1, 3) | Flag(s->IntPrnSrcM1, 4) |
            Flag(s->PcmOutM1, 7);
  // The last two bytes of the 20-byte request are always zero.
  out[18] = 0;
  out[19] = 0;
}

void PackTq31GpioSetup(const Tq31GpioSetup* s, uint8_t out[kTq31GpioBytes]) {
  // Each of bytes 0 to 3 carries two 3-bit selectors, Selects[2k] in bits 0-2 and Selects[2k+1] in
  // bits 4-6, so selects of 2 and 5 give 0x52.
  for (int k = 0; k < 4; ++k) out[k] = Field(s->Selects[2 * k], 3, 0) | Field(s->Selects[2 * k + 1], 3, 4);
  // These flags run from the high bit down: the first flag is bit 2 here and bit 3 in byte 8. The
  // relay bits in byte 9 run the other way, with RelayBits[k] at bit k.
  out[4] = Flag(s->Byte4Flags[0], 2) | Flag(s->Byte4Flags[1], 1) | Flag(s->Byte4Flags[2], 0);
  for (int i = 0; i < 3; ++i) out[5 + i] = Field(s->GpioValues[i], 8, 0);
  out[8] = Flag(s->Byte8Flags[0], 3) | Flag(s->Byte8Flags[1], 2) | Flag(s->Byte8Flags[2], 1) |
           Flag(s->Byte8Flags[3], 0);
  out[9] = 0;
  for (int k = 0; k < 8; ++k) out[9] |= Flag(s->RelayBits[k], k);
}

// Reads back the same positions PackTq31GpioSetup writes, so a pack followed by an unpack returns
// the masked values.
void UnpackTq31GpioSetup(Tq31GpioSetup* out, const uint8_t in[kTq31GpioBytes]) {
  for (int k = 0; k < 4; ++k) {
    out->Selects[2 * k] = in[k] & 7;
    out->Selects[2 * k + 1] = (in[k] >> 4) & 7;
  }
  out->Byte4Flags[0] = Bit(in[4], 2);
  out->Byte4Flags[1] = Bit(in[4], 1);
  out->Byte4Flags[2] = Bit(in[4], 0);
  for (int i = 0; i < 3; ++i) out->GpioValues[i] = in[5 + i];
  for (int k = 0; k < 4; ++k) out->Byte8Flags[k] = Bit(in[8], 3 - k);
  for (int k = 0; k < 8; ++k) out->RelayBits[k] = Bit(in[9], k);
}

void UnpackTq31LaFspEsnoStatus(Tq31LaFspEsnoStatus* out, const uint8_t in[kTq31LaFspEsnoReplyBytes]) {
  for (int i = 0; i < 3; ++i) {
    // Each of the three items is 3 bytes: a flags byte, then a signed big-endian value in
    // hundredths, so 0xFF 0x9C reads as -1.00.
    MsbFirstFlags(in[3 * i], out->Items[i].Flags);
    out->Items[i].Value = Signed16(in[3 * i + 1], in[3 * i + 2]) * 0.01;
  }
}

void UnpackTq31VoltsStatus(Tq31VoltsStatus* out, const uint8_t in[kTq31VoltsReplyBytes]) {
  out->AnyReadingZero = 0;
  for (int i = 0; i < 9; ++i) out->Readings[i] = in[i];
  for (int i = 0; i < 8; ++i)
    if (in[i] == 0) out->AnyReadingZero = 1;
}

void UnpackTq31CurrentSetupStatus(Tq31CurrentSetupStatus* out, const uint8_t in[kTq31CurrentSetupReplyBytes]) {
  // Bytes 0 to 16 follow the set-up request's layout. The low two bits of byte 0, which carry the
  // channel in the request, are not read.
  out->BitDm = (in[0] >> 6) & 3;
  out->InputImpedence = (in[0] >> 4) & 3;
  out->InputSelect = (in[0] >> 2) & 3;
  out->Bitrate = static_cast<int32_t>(BigEndian32(in + 1));
  out->PcmInputCode = in[5];
  out->PcmOutputCode = in[6];
  out->PcmTapeOutput = in[7];
  out->LoopBw = in[8] & 0x0F;
  out->DisableOutputOnPllUnlock = Bit(in[8], 4);
  out->DisableOutputAnEsno5 = Bit(in[8], 5);
  out->DisableOnTapeOutOn = Bit(in[8], 6);
  out->EnhancedAcqMode = Bit(in[8], 7);
  out->RrcFilterBeta = in[9];
  out->BertPatternSelect = in[10] & 0x1F;
  out->BertForceError = Bit(in[10], 5);
  out->BertInvert = Bit(in[10], 6);
  out->BertEnable = Bit(in[10], 7);
  out->BertUserPatLengthMinus1 = in[11] & 0x1F;
  out->CombinerEnabled = Bit(in[11], 7);
  out->RrcFilterBeta_0 = in[12];
  out->RrcFilterBeta_1 = in[13];
  out->RrcFilterBeta_2 = in[14];
  out->RrcFilterBeta_3 = in[15];
  out->PcmOutClockPhase = in[16] & 3;
  out->TapeOutClockPhase = (in[16] >> 2) & 3;
}

void UnpackTq31RxBertStatus(Tq31RxBertStatus* out, const uint8_t in[kTq31RxBertReplyBytes]) {
  // Byte 0 holds eight flags and bit 0 of byte 1 holds one more. The error count fills bytes 2 to
  // 9, the bit count bytes 10 to 17, and three 32-bit counters bytes 18 to 29.
  MsbFirstFlags(in[0], out->Flags);
  out->ExtraFlag = Bit(in[1], 0);
  // 64-bit counts, high word first; unsigned so a set top bit adds.
  auto count64 = [](const uint8_t* p) {
    return static_cast<double>((static_cast<uint64_t>(BigEndian32(p)) << 32) | BigEndian32(p + 4));
  };
  out->ErrorCount = count64(in + 2);
  out->BitCount = count64(in + 10);
  for (int i = 0; i < 3; ++i) out->Counters[i] = BigEndian32(in + 18 + 4 * i);
}

void UnpackTq31ExtendedStatus(Tq31ExtendedStatus* out, const uint8_t in[kTq31ExtendedReplyBytes]) {
  MsbFirstFlags(in[0], out->Flags);
  out->EsNo = Signed16(in[1], in[2]) * 0.01;
  for (int i = 0; i < 9; ++i) out->Levels[i] = in[3 + i];
  // Vpp is one unsigned byte in tenths, so 50 reads as 5.0.
  out->Vpp = in[12] * 0.1;
}
