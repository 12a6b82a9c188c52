#pragma once
// The wire form of the TQ31 records: request bytes packed from a record and
// reply bytes unpacked into one. Multi-byte values are big-endian on the wire.
#include <cstdint>

#include "Tq31Api.h"

constexpr int kTq31SetupRequestBytes = 20;
constexpr int kTq31GpioBytes = 10;
constexpr int kTq31LaFspEsnoReplyBytes = 9;
constexpr int kTq31VoltsReplyBytes = 9;
constexpr int kTq31CurrentSetupReplyBytes = 36;
constexpr int kTq31RxBertReplyBytes = 30;
constexpr int kTq31ExtendedReplyBytes = 13;

void PackTq31ChannelSetup(int channel, const Tq31ChannelSetup* setup, uint8_t out[kTq31SetupRequestBytes]);
void PackTq31GpioSetup(const Tq31GpioSetup* setup, uint8_t out[kTq31GpioBytes]);
void UnpackTq31GpioSetup(Tq31GpioSetup* out, const uint8_t in[kTq31GpioBytes]);
void UnpackTq31LaFspEsnoStatus(Tq31LaFspEsnoStatus* out, const uint8_t in[kTq31LaFspEsnoReplyBytes]);
void UnpackTq31VoltsStatus(Tq31VoltsStatus* out, const uint8_t in[kTq31VoltsReplyBytes]);
void UnpackTq31CurrentSetupStatus(Tq31CurrentSetupStatus* out, const uint8_t in[kTq31CurrentSetupReplyBytes]);
void UnpackTq31RxBertStatus(Tq31RxBertStatus* out, const uint8_t in[kTq31RxBertReplyBytes]);
void UnpackTq31ExtendedStatus(Tq31ExtendedStatus* out, const uint8_t in[kTq31ExtendedReplyBytes]);
