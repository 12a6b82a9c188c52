#include <windows.h>

#include <cstdio>
#include <cstring>

#include "CardRegisterPort.h"
#include "ClockSeam.h"
#include "Conversions.h"
#include "LogFrontEnds.h"
#include "PlxCard.h"
#include "Tq31BitsyncClass.h"
#include "Tq31Packing.h"

namespace {

constexpr int kFlushReads = 64;
// Enough for any reply the card can have queued (the largest is 42 bytes),
// with room for a few late ones.
constexpr int kDrainReads = 512;
constexpr double kTimedWaitSeconds = 1.0;

double NowSeconds() {
  LARGE_INTEGER count, frequency;
  TheClockSource.counter(&count);
  TheClockSource.frequency(&frequency);
  return frequency.QuadPart ? static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart) : 0.0;
}

AnsiString Hex(int value, int digits) { return IntToHexText(value, digits, true); }

void LogAt(int line, const char* function, const AnsiString& message, int code) {
  LogWithLocation(__FILE__, line, function, message.c_str(), code);
}

}  // namespace

tq31bitsyncclass::tq31bitsyncclass() {
  // The marker file turns on a log line per register write.
  debug = GetFileAttributesA("debugtq26.dbg") != INVALID_FILE_ATTRIBUTES;
}

uint8_t tq31bitsyncclass::ReadTq31Reg(uint8_t reg) {
  if (!cardHandle) return 255;
  uint8_t value = CardPort().readByte(cardHandle, kPlxCardSpace, reg);
  CardPort().sleepMs(2);
  return value;
}

bool tq31bitsyncclass::WriteTq31Reg(uint8_t reg, uint8_t value) {
  if (!cardHandle) return true;
  CardPort().writeByte(cardHandle, kPlxCardSpace, reg, value);
  CardPort().sleepMs(2);
  if (debug)
    LogInfo("      Bitsync Register Write ---  Reg : " + Hex(reg, 2) + " , Data : " + Hex(value, 2), 5, false);
  return true;
}

bool tq31bitsyncclass::ReadTq31Byte(uint8_t* out) {
  for (int poll = 0; poll < kTq31FifoPolls; ++poll) {
    if (ReadTq31Reg(kTq31FifoStatusReg) & kTq31ByteWaiting) {
      *out = ReadTq31Reg(kTq31FifoDataReg);
      return true;
    }
    CardPort().sleepMs(1);
  }
  return false;
}

bool tq31bitsyncclass::WriteTq31Byte(uint8_t value) {
  for (int poll = 0; poll < kTq31FifoPolls; ++poll) {
    if (ReadTq31Reg(kTq31FifoStatusReg) & kTq31RoomToSend) return WriteTq31Reg(kTq31FifoDataReg, value);
    CardPort().sleepMs(1);
  }
  return false;
}

bool tq31bitsyncclass::WriteTq31Bytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i)
    if (!WriteTq31Byte(bytes[i])) return false;
  return true;
}

bool tq31bitsyncclass::FlushTq31Fifo() {
  uint8_t discard;
  for (int i = 0; i < kFlushReads; ++i)
    if (!ReadTq31Byte(&discard)) return true;
  return false;
}

// Takes what already waits in the FIFO without polling for more: a reply that
// came too late for its own exchange must not become the next one's.
bool tq31bitsyncclass::DrainTq31Fifo() {
  if (!cardHandle) return true;
  for (int i = 0; i < kDrainReads; ++i) {
    if (!ByteWaiting()) return true;
    ReadTq31Reg(kTq31FifoDataReg);
  }
  return false;
}

// A look at the FIFO status without the pacing sleep: only the data reads
// and writes need it.
bool tq31bitsyncclass::ByteWaiting() {
  return cardHandle && (CardPort().readByte(cardHandle, kPlxCardSpace, kTq31FifoStatusReg) & kTq31ByteWaiting);
}

// The next byte of a reply that is already arriving: read at once when it
// waits, as the bytes of a reply follow each other, else polled for.
bool tq31bitsyncclass::ReadNextTq31Byte(uint8_t* out) {
  if (ByteWaiting()) {
    *out = ReadTq31Reg(kTq31FifoDataReg);
    return true;
  }
  return ReadTq31Byte(out);
}

// Sends the rest of a frame that stopped half way, so that the daughter card's
// parser is back at a frame boundary; its answer is then discarded.
bool tq31bitsyncclass::FinishBrokenFrame() {
  while (brokenFrameSent < brokenFrameLength) {
    if (!WriteTq31Byte(transmitBuffer[brokenFrameSent])) return false;
    ++brokenFrameSent;
  }
  brokenFrameLength = brokenFrameSent = 0;
  FlushTq31Fifo();
  return true;
}

bool tq31bitsyncclass::SendTq31Command(uint16_t opcode, const uint8_t* data, int length, uint8_t* reply,
                                       int replyLength, int waitMode) {
  static const char kFunction[] = "tq31bitsyncclass::SendTq31Command";
  const int frameLength = kTq31FrameHeaderBytes + length;
  const int expected = kTq31ReplyHeaderBytes + replyLength;
  if (!cardHandle) return false;  // the register reads would answer 255: "ready"
  if (length < 0 || replyLength < 0 || frameLength > static_cast<int>(sizeof transmitBuffer) ||
      expected > static_cast<int>(sizeof receiveBuffer)) {
    LogAt(__LINE__, kFunction, "Command too long for opcode " + Hex(opcode, 4), length);
    return false;
  }
  if (brokenFrameLength && !FinishBrokenFrame()) {
    LogAt(__LINE__, kFunction, "FAILED to write the command opcode " + Hex(opcode, 4), length);
    return false;
  }
  DrainTq31Fifo();

  transmitBuffer[0] = kTq31FrameLead;
  transmitBuffer[1] = 0x00;
  transmitBuffer[2] = static_cast<uint8_t>(opcode & 0xFF);
  transmitBuffer[3] = static_cast<uint8_t>(opcode >> 8);
  transmitBuffer[4] = static_cast<uint8_t>(length & 0xFF);
  transmitBuffer[5] = static_cast<uint8_t>(length >> 8);
  if (length) std::memcpy(transmitBuffer + kTq31FrameHeaderBytes, data, length);

  for (int sent = 0; sent < frameLength; ++sent) {
    if (!WriteTq31Byte(transmitBuffer[sent])) {
      LogAt(__LINE__, kFunction, "FAILED to write the command opcode " + Hex(opcode, 4), length);
      if (sent > 0) {
        brokenFrameLength = frameLength;
        brokenFrameSent = sent;
      }
      DrainTq31Fifo();
      return false;
    }
  }

  std::memset(receiveBuffer, 0, expected);
  const double start = NowSeconds();
  int received = 0;
  if (waitMode == kWaitTimed) {
    while (received < expected) {
      if (ReadTq31Byte(&receiveBuffer[received])) ++received;
      if (received == expected) break;  // a complete reply counts, however late
      const double elapsed = NowSeconds() - start;
      if (elapsed >= kTimedWaitSeconds) {
        LogAt(__LINE__, kFunction, "timeout  " + FloatToFixedText(12, 3, elapsed), received);
        break;
      }
    }
  } else {
    // Each byte under its own poll limit: a missing reply is a failure, not
    // whatever the data register happens to show.
    if (expected > 0 && ReadTq31Byte(&receiveBuffer[0])) {
      received = 1;
      while (received < expected && ReadNextTq31Byte(&receiveBuffer[received])) ++received;
    }
    if (received < expected)
      LogAt(__LINE__, kFunction,
            "Short reply to opcode " + Hex(opcode, 4) + ": " + FloatToFixedText(4, 0, received) + " of " +
                FloatToFixedText(4, 0, expected) + " bytes",
            received);
  }
  const bool complete = received == expected;
  // A reply that is merely late still comes: wait it out here rather than
  // let it become the start of the next exchange's reply.
  if (!complete) FlushTq31Fifo();
  if (replyLength) std::memcpy(reply, receiveBuffer + kTq31ReplyHeaderBytes, replyLength);
  return complete;
}

bool tq31bitsyncclass::PingTq31() {
  static const char kFunction[] = "tq31bitsyncclass::PingTq31";
  if (!SendTq31Command(kOpLaFspEsno, nullptr, 0, nullptr, 0, kWaitTimed)) {
    LogAt(__LINE__, kFunction, "FAILED opcode " + Hex(kOpLaFspEsno, 4) + " send", channel);
    return false;
  }
  LogAt(__LINE__, kFunction, "Ping the Tq31 Success.", channel);
  return true;
}

bool tq31bitsyncclass::DoesTq31Exist() {
  static const char kFunction[] = "tq31bitsyncclass::DoesTq31Exist";
  LogAt(__LINE__, kFunction, "Now write WriteTq31Reg  TQ31BAUDRATE", channel);
  WriteTq31Reg(kTq31BaudRateReg, kTq31BaudRate);
  LogAt(__LINE__, kFunction, "Now write WriteTq31Reg  0x2D comm port", channel);
  WriteTq31Reg(kTq31CommPortReg, kTq31CommPort);
  LogAt(__LINE__, kFunction, "Now Flush the FIFO", channel);
  FlushTq31Fifo();
  LogAt(__LINE__, kFunction, "Now Ping the Tq31", channel);
  return PingTq31();
}

bool tq31bitsyncclass::QueryFeature(uint8_t group, uint8_t item, uint8_t reply[4]) {
  const uint8_t request[6] = {group, item, 0, 0, 0, 0};
  return SendTq31Command(kOpFeature, request, sizeof request, reply, 4, kWaitTimed);
}

bool tq31bitsyncclass::GetTq31EnabledFeatures() {
  static const char kFunction[] = "tq31bitsyncclass::GetTq31EnabledFeatures";
  features.EnabledChannels = 0;
  uint8_t b[4] = {};
  auto failed = [&](int line) {
    LogAt(line, kFunction, "FAILED opcode " + Hex(kOpFeature, 4) + " send", channel);
    return false;
  };

  if (!QueryFeature(0x1A, 0, b)) return failed(__LINE__);
  if (b[0]) ++features.EnabledChannels;
  LogAt(__LINE__, kFunction, "B/S Chnl 1 Enabled = " + BoolToYesNo(b[0] != 0), cardIndex);

  if (!QueryFeature(0x1A, 1, b)) return failed(__LINE__);
  if (b[0]) ++features.EnabledChannels;
  LogAt(__LINE__, kFunction, "B/S Chnl 2 Enabled = " + BoolToYesNo(b[0] != 0), cardIndex);

  auto bigEndian = [&] {
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | b[3];
  };
  if (!QueryFeature(0x1A, 4, b)) return failed(__LINE__);
  features.MaxBitRate = static_cast<int32_t>(bigEndian());
  LogAt(__LINE__, kFunction, "B/S Max Bit Rate (MBps)= " + FloatToFixedText(6, 1, features.MaxBitRate * 1e-6),
        cardIndex);

  if (!QueryFeature(2, 0, b)) return failed(__LINE__);
  features.SerialNumber = bigEndian();
  LogAt(__LINE__, kFunction, "B/S Serial Number = " + Hex(static_cast<int>(features.SerialNumber), 4), cardIndex);

  if (!QueryFeature(3, 0, b)) return failed(__LINE__);
  std::memset(features.DspDate, 0, sizeof features.DspDate);
  std::snprintf(features.DspDate, sizeof features.DspDate, "%02X%02X %02X%02X", b[0], b[1], b[2], b[3]);
  LogAt(__LINE__, kFunction, AnsiString("B/S DSP Firmware Date = ") + features.DspDate, cardIndex);

  if (!QueryFeature(4, 0, b)) return failed(__LINE__);
  features.FpgaVersion = b[0] * 256 + b[1];
  LogAt(__LINE__, kFunction, "B/S Fpga Version = " + FloatToFixedText(9, 0, features.FpgaVersion), cardIndex);
  return true;
}

bool tq31bitsyncclass::SetupIoClass(int index, int channelNumber, PlxCardHandle* handle, AnsiString* errorOut) {
  cardIndex = index;
  channel = channelNumber;
  cardHandle = handle;
  errorText[0] = 0;
  present = false;
  auto fail = [&](const char* reason) {
    std::snprintf(errorText, sizeof errorText, "%s", reason);
    if (errorOut) *errorOut = errorText;
    return false;
  };
  if (!cardHandle) return fail("Invalid card driver");
  if (CardPort().readByte(cardHandle, kPlxCardSpace, kTq31CardStatusReg) & kTq31NoDaughterCard)
    return fail("Status Indicates NO Daughter Card PRESENT");
  if (channel == 0) {
    std::memset(&features, 0, sizeof features);
    if (!DoesTq31Exist()) return fail("Status Indicates NO TQ31 BITSYNC PRESENT");
    WriteTq31Reg(kTq31BaudRateReg, kTq31BaudRate);
    WriteTq31Reg(kTq31CommPortReg, kTq31CommPort);
    FlushTq31Fifo();
    GetTq31EnabledFeatures();
    LogAt(__LINE__, "tq31bitsyncclass::SetupIoClass",
          "Created TQ31 Daughter Card Class for Card Number " + FloatToFixedText(2, 0, cardIndex), cardIndex);
  }
  present = true;
  if (errorOut) *errorOut = errorText;
  return true;
}

// ---- Channel operations ----------------------------------------------------

bool tq31bitsyncclass::RunOperation(const char* method, uint16_t opcode, const uint8_t* request,
                                    int requestLength, uint8_t* reply, int replyLength) {
  if (SendTq31Command(opcode, request, requestLength, reply, replyLength, kWaitUntimed)) return true;
  char function[96];
  std::snprintf(function, sizeof function, "tq31bitsyncclass::%s", method);
  LogAt(__LINE__, function, "FAILED opcode " + Hex(opcode, 4) + " send", channel);
  return false;
}

bool tq31bitsyncclass::ReadTq31LaFspEsnoStatus(Tq31LaFspEsnoStatus* out) {
  uint8_t reply[kTq31LaFspEsnoReplyBytes];
  if (!RunOperation("ReadTq31LaFspEsnoStatus", kOpLaFspEsno, nullptr, 0, reply, sizeof reply)) return false;
  UnpackTq31LaFspEsnoStatus(out, reply);
  return true;
}

bool tq31bitsyncclass::ReadTq31VoltsStatus(Tq31VoltsStatus* out) {
  uint8_t reply[kTq31VoltsReplyBytes];
  if (!RunOperation("ReadTq31VoltsStatus", kOpVolts, nullptr, 0, reply, sizeof reply)) return false;
  UnpackTq31VoltsStatus(out, reply);
  return true;
}

bool tq31bitsyncclass::ReadTq31CurrentSetupStatus(int channelNumber, Tq31CurrentSetupStatus* out) {
  const uint8_t request[1] = {static_cast<uint8_t>(channelNumber)};
  uint8_t reply[kTq31CurrentSetupReplyBytes];
  if (!RunOperation("ReadTq31CurrentSetupStatus", kOpCurrentSetup, request, 1, reply, sizeof reply)) return false;
  UnpackTq31CurrentSetupStatus(out, reply);
  return true;
}

bool tq31bitsyncclass::ReadTq31RxBertStatus(int channelNumber, Tq31RxBertStatus* out) {
  const uint8_t request[1] = {static_cast<uint8_t>(channelNumber)};
  uint8_t reply[kTq31RxBertReplyBytes];
  if (!RunOperation("ReadTq31RxBertStatus", kOpRxBert, request, 1, reply, sizeof reply)) return false;
  UnpackTq31RxBertStatus(out, reply);
  return true;
}

bool tq31bitsyncclass::ReadTq31ExtendedStatus(int channelNumber, Tq31ExtendedStatus* out) {
  const uint8_t request[1] = {static_cast<uint8_t>(channelNumber)};
  uint8_t reply[kTq31ExtendedReplyBytes];
  if (!RunOperation("ReadTq31ExtendedStatus", kOpExtended, request, 1, reply, sizeof reply)) return false;
  UnpackTq31ExtendedStatus(out, reply);
  return true;
}

bool tq31bitsyncclass::ReadTq31GpioStatus(Tq31GpioSetup* out) {
  uint8_t reply[kTq31GpioBytes];
  if (!RunOperation("ReadTq31GpioStatus", kOpGpioRead, nullptr, 0, reply, sizeof reply)) return false;
  UnpackTq31GpioSetup(out, reply);
  return true;
}

bool tq31bitsyncclass::SetTq31GpioSetup(const Tq31GpioSetup* setup) {
  uint8_t request[kTq31GpioBytes];
  PackTq31GpioSetup(setup, request);
  return RunOperation("SetTq31GpioSetup", kOpGpioWrite, request, sizeof request, nullptr, 0);
}

bool tq31bitsyncclass::SetTq31Setup(int channelNumber, const Tq31ChannelSetup* setup) {
  uint8_t request[kTq31SetupRequestBytes];
  PackTq31ChannelSetup(channelNumber, setup, request);
  return RunOperation("SetTq31Setup", kOpSetup, request, sizeof request, nullptr, 0);
}
