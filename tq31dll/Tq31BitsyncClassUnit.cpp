/*
 * Implements tq31bitsyncclass: register access paced by 2 ms sleeps, byte-level FIFO polling,
 * framed exchanges with the daughter card, bring-up, and the eight channel operations. A frame is
 * a 6-byte header (lead 0x31, 0, opcode and payload length, each low byte first) followed by the
 * payload, and replies use the same header. SendTq31Command first finishes any half-sent frame,
 * then reads away replies already waiting, sends the new frame, queues its opcode as unanswered,
 * and has ReceiveReply match incoming replies to requests by their place in that queue. State kept
 * between calls (brokenFrame*, unanswered, replyBytesOwed, outOfStep) lets one exchange clean up
 * what an earlier one left behind.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "CardRegisterPort.h"
#include "ClockSeam.h"
#include "Conversions.h"
#include "LogFrontEnds.h"
#include "PlxCard.h"
#include "Tq31BitsyncClass.h"
#include "Tq31Packing.h"

namespace {

// FlushTq31Fifo reads at most this many bytes; if all of them arrive, it reports that the FIFO may
// still hold more.
constexpr int kFlushReads = 64;
// Late replies read away in one exchange at most: the unanswered requests
// they can belong to are eight, so more means a card that talks on its own.
constexpr int kMaxDiscardedReplies = 16;
// Budget for a whole timed exchange, measured from wait.start.
constexpr double kTimedWaitSeconds = 1.0;

// Turns the counter into seconds; a zero frequency yields 0.0 rather than a division by zero.
double NowSeconds() {
  LARGE_INTEGER count, frequency;
  TheClockSource.counter(&count);
  TheClockSource.frequency(&frequency);
  return frequency.QuadPart ? static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart) : 0.0;
}

AnsiString Hex(int value, int digits) { return IntToHexText(value, digits, true); }

// Logs with this file's name and the caller's line.
void LogAt(int line, const char* function, const AnsiString& message, int code) {
  LogWithLocation(__FILE__, line, function, message.c_str(), code);
}

}  // namespace

tq31bitsyncclass::tq31bitsyncclass() {
  // The marker file turns on a log line per register write.
  debug = GetFileAttributesA("debugtq26.dbg") != INVALID_FILE_ATTRIBUTES;
}

// With no handle it answers 255. Each read is followed by a 2 ms pause, so one status poll costs
// at least 2 ms.
uint8_t tq31bitsyncclass::ReadTq31Reg(uint8_t reg) {
  if (!cardHandle) return 255;
  uint8_t value = CardPort().readByte(cardHandle, kPlxCardSpace, reg);
  CardPort().sleepMs(2);
  return value;
}

// With no handle, nothing is written and the result is still true.
bool tq31bitsyncclass::WriteTq31Reg(uint8_t reg, uint8_t value) {
  if (!cardHandle) return true;
  CardPort().writeByte(cardHandle, kPlxCardSpace, reg, value);
  CardPort().sleepMs(2);
  if (debug)
    LogInfo("      Bitsync Register Write ---  Reg : " + Hex(reg, 2) + " , Data : " + Hex(value, 2), 5, false);
  return true;
}

// Up to 40 polls, each a paced status read plus a 1 ms sleep, so about 120 ms or more pass before
// it gives up with false.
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

// Same polling as ReadTq31Byte, but waits for room to send instead of for a waiting byte.
bool tq31bitsyncclass::WriteTq31Byte(uint8_t value) {
  for (int poll = 0; poll < kTq31FifoPolls; ++poll) {
    if (ReadTq31Reg(kTq31FifoStatusReg) & kTq31RoomToSend) return WriteTq31Reg(kTq31FifoDataReg, value);
    CardPort().sleepMs(1);
  }
  return false;
}

// Stops at the first byte that is not accepted and does not report how many bytes went out.
bool tq31bitsyncclass::WriteTq31Bytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i)
    if (!WriteTq31Byte(bytes[i])) return false;
  return true;
}

// Returns true once a read times out (FIFO empty). Returns false after 64 bytes were read, since
// more may still be coming.
bool tq31bitsyncclass::FlushTq31Fifo() {
  uint8_t discard;
  for (int i = 0; i < kFlushReads; ++i)
    if (!ReadTq31Byte(&discard)) return true;
  return false;
}

// A look at the FIFO status without the pacing sleep: only the data reads
// and writes need it.
bool tq31bitsyncclass::ByteWaiting() {
  return cardHandle && (CardPort().readByte(cardHandle, kPlxCardSpace, kTq31FifoStatusReg) & kTq31ByteWaiting);
}

// One byte of the exchange's replies, or false once the exchange's wait is
// spent. The byte that completes the expected reply counts in timed mode even
// when it comes after the second.
bool tq31bitsyncclass::AwaitReplyByte(ReplyWait& wait, uint8_t* out, bool lastOfExchange) {
  // Timed mode: ReadTq31Byte is retried until a byte arrives or 1.0 s has passed. For example, a
  // byte read at 1.05 s is returned only if it completes the reply; otherwise timedOut is set and
  // the byte is dropped, though it is still counted in received.
  if (wait.timed) {
    for (;;) {
      const bool got = ReadTq31Byte(out);
      if (got) ++wait.received;
      const bool late = NowSeconds() - wait.start >= kTimedWaitSeconds;
      if (got && (lastOfExchange || !late)) return true;
      if (late) {
        wait.timedOut = true;
        return false;
      }
    }
  }
  // The bytes of a reply follow each other: one that already waits is read
  // at once, else polled for out of the exchange's budget.
  if (wait.gotFirst && ByteWaiting()) {
    *out = ReadTq31Reg(kTq31FifoDataReg);
    ++wait.received;
    return true;
  }
  for (;;) {
    // The first byte draws on firstPolls and later bytes on restPolls. Because bytes already
    // waiting skip this loop, restPolls only counts empty polls across the whole exchange.
    int& polls = wait.gotFirst ? wait.restPolls : wait.firstPolls;
    if (polls <= 0) return false;
    --polls;
    if (ReadTq31Reg(kTq31FifoStatusReg) & kTq31ByteWaiting) {
      *out = ReadTq31Reg(kTq31FifoDataReg);
      wait.gotFirst = true;
      ++wait.received;
      return true;
    }
    CardPort().sleepMs(1);
  }
}

// If a byte does not come, the number still unread is kept for the next exchange to skip. For
// example, with a 20-byte payload and 12 bytes read, replyBytesOwed becomes 8.
bool tq31bitsyncclass::DiscardBytes(ReplyWait& wait, int count) {
  uint8_t discard;
  for (; count > 0; --count) {
    if (!AwaitReplyByte(wait, &discard, false)) {
      replyBytesOwed = count;
      return false;
    }
  }
  return true;
}

// The queue holds eight opcodes; when it is full, the oldest is dropped to make room.
void tq31bitsyncclass::NoteSent(uint16_t opcode) {
  if (unansweredCount == static_cast<int>(std::size(unanswered))) {
    std::memmove(unanswered, unanswered + 1, sizeof unanswered - sizeof unanswered[0]);
    --unansweredCount;
  }
  unanswered[unansweredCount++] = opcode;
}

// Which request a reply answers: the oldest unanswered one with its opcode.
// That request and every older one are answered (or never will be) now.
tq31bitsyncclass::ReplyOwner tq31bitsyncclass::TakeAnswered(uint16_t replyOpcode) {
  // Example: with the queue [2000, 2001, 2000] and a reply of 2000, i is 0 and one entry is
  // removed, leaving [2001, 2000] and giving kEarlierRequest.
  for (int i = 0; i < unansweredCount; ++i) {
    if (unanswered[i] != replyOpcode) continue;
    const bool newest = i == unansweredCount - 1;
    std::memmove(unanswered, unanswered + i + 1, sizeof unanswered[0] * (unansweredCount - i - 1));
    unansweredCount -= i + 1;
    return newest ? ReplyOwner::kThisRequest : ReplyOwner::kEarlierRequest;
  }
  return ReplyOwner::kNoRequest;
}

// Reads replies until the one to this request: replies that belong to an
// earlier request (late for their own exchange) or to none are read whole and
// discarded. Every fault is logged; false when the reply was not read whole.
bool tq31bitsyncclass::ReceiveReply(uint16_t opcode, int replyLength, ReplyWait& wait) {
  // Logs under SendTq31Command's name, since that is the exchange the reply belongs to.
  static const char kFunction[] = "tq31bitsyncclass::SendTq31Command";
  const int expected = kTq31ReplyHeaderBytes + replyLength;
  // The owed tail is taken over here. If it again fails to arrive, DiscardBytes stores the new
  // remainder.
  int owed = replyBytesOwed;
  replyBytesOwed = 0;
  // The tail of a reply cut short earlier comes before any header.
  for (int replies = 0; replies <= kMaxDiscardedReplies && (owed == 0 || DiscardBytes(wait, owed)); ++replies) {
    owed = 0;
    uint8_t* header = receiveBuffer;
    int got = 0;
    while (got < kTq31ReplyHeaderBytes &&
           AwaitReplyByte(wait, &header[got], replyLength == 0 && got == kTq31ReplyHeaderBytes - 1))
      ++got;
    if (got < kTq31ReplyHeaderBytes) {
      // A partly read header means the FIFO has lost its framing, so the next exchange flushes it.
      if (got > 0) outOfStep = true;
      break;
    }
    // A wrong lead byte also sets outOfStep, so DiscardWaitingReplies flushes the FIFO before the
    // next frame.
    if (header[0] != kTq31FrameLead || header[1] != 0) {
      LogAt(__LINE__, kFunction,
            "Reply out of step (lead byte " + Hex(header[0], 2) + ") for opcode " + Hex(opcode, 4) +
                ", the FIFO is flushed",
            wait.received);
      outOfStep = true;
      return false;
    }
    // Header bytes 2 to 5 hold the opcode and payload length, low byte first.
    const uint16_t replyOpcode = static_cast<uint16_t>(header[2] | header[3] << 8);
    const int payload = header[4] | header[5] << 8;
    const ReplyOwner owner = TakeAnswered(replyOpcode);
    // A late or unrequested reply has its payload read away and its header cleared, and the loop
    // then looks for the next header.
    if (owner != ReplyOwner::kThisRequest) {
      LogAt(__LINE__, kFunction,
            AnsiString(owner == ReplyOwner::kEarlierRequest ? "Discarded a late reply to opcode "
                                                            : "Discarded a reply to no request, opcode ") +
                Hex(replyOpcode, 4) + " (" + FloatToFixedText(3, 0, payload) + " bytes), waiting for " +
                Hex(opcode, 4),
            payload);
      if (!DiscardBytes(wait, payload)) break;
      std::memset(receiveBuffer, 0, kTq31ReplyHeaderBytes);
      continue;
    }
    // At most replyLength bytes go into receiveBuffer, so a longer payload cannot run past what
    // the caller asked for.
    const int take = payload < replyLength ? payload : replyLength;
    int taken = 0;
    // The last byte counts as ending the exchange only when the reply is full length.
    while (taken < take && AwaitReplyByte(wait, &receiveBuffer[kTq31ReplyHeaderBytes + taken],
                                          taken == take - 1 && take == replyLength))
      ++taken;
    if (taken < take) {
      // The unread rest of this payload is owed to the next exchange.
      replyBytesOwed = payload - taken;
      break;
    }
    // More than asked for (the ping's status bytes): read and dropped, so
    // that the FIFO stays at a reply boundary.
    if (payload > take && !DiscardBytes(wait, payload - take)) break;
    // A short reply has already been taken from the queue. Its missing bytes stay zero from the
    // memset in SendTq31Command.
    if (payload < replyLength) {
      LogAt(__LINE__, kFunction,
            "Short reply to opcode " + Hex(opcode, 4) + ": " + FloatToFixedText(4, 0, payload) + " of " +
                FloatToFixedText(4, 0, replyLength) + " bytes",
            payload);
      return false;
    }
    return true;
  }
  // Reached when the loop runs out, a header or payload is cut short, or discarding fails. Only a
  // timed wait that expired is logged as a timeout.
  if (wait.timedOut)
    LogAt(__LINE__, kFunction, "timeout  " + FloatToFixedText(12, 3, NowSeconds() - wait.start), wait.received);
  else
    LogAt(__LINE__, kFunction,
          "No complete reply to opcode " + Hex(opcode, 4) + ": " + FloatToFixedText(4, 0, wait.received) + " of " +
              FloatToFixedText(4, 0, expected) + " bytes",
          wait.received);
  return false;
}

// Before a new frame: what already waits in the FIFO is the rest of an
// earlier exchange (a late reply, the tail of a cut one) and is read away.
void tq31bitsyncclass::DiscardWaitingReplies() {
  // Lost framing: flush up to 64 bytes and forget any owed tail, since its length can no longer be
  // trusted.
  if (outOfStep) {
    FlushTq31Fifo();
    outOfStep = false;
    replyBytesOwed = 0;
  }
  // With firstPolls at 0 and gotFirst set, every byte draws on restPolls, so at most 40 empty
  // polls are spent in all.
  ReplyWait wait;
  wait.firstPolls = 0;  // nothing is waited for: only what is there
  wait.gotFirst = true;
  wait.restPolls = kTq31FifoPolls;
  // The tail of a reply whose start an earlier exchange read; what has not
  // come yet is read away before the next reply's header.
  for (; replyBytesOwed > 0 && ByteWaiting(); --replyBytesOwed) ReadTq31Reg(kTq31FifoDataReg);
  // Stops while a tail is still owed, because the next byte would not be a header.
  for (int replies = 0; replies < kMaxDiscardedReplies && replyBytesOwed == 0 && ByteWaiting(); ++replies) {
    uint8_t header[kTq31ReplyHeaderBytes];
    int got = 0;
    while (got < kTq31ReplyHeaderBytes && AwaitReplyByte(wait, &header[got], false)) ++got;
    // A cut or wrong header means the framing is lost, so the FIFO is flushed instead of parsed.
    if (got < kTq31ReplyHeaderBytes || header[0] != kTq31FrameLead || header[1] != 0) {
      FlushTq31Fifo();
      return;
    }
    const uint16_t replyOpcode = static_cast<uint16_t>(header[2] | header[3] << 8);
    const int payload = header[4] | header[5] << 8;
    // Removes that request, and any older ones, from the queue.
    TakeAnswered(replyOpcode);
    LogAt(__LINE__, "tq31bitsyncclass::SendTq31Command",
          "Discarded a late reply to opcode " + Hex(replyOpcode, 4) + " (" + FloatToFixedText(3, 0, payload) +
              " bytes) before the next frame",
          payload);
    // Missing payload bytes are left in replyBytesOwed for the next exchange.
    if (!DiscardBytes(wait, payload)) return;
  }
}

// Sends the rest of a frame that stopped half way, so that the daughter card's
// parser is back at a frame boundary. The card then applies that frame: the
// log says so, since its own call was reported as failed.
bool tq31bitsyncclass::FinishBrokenFrame() {
  static const char kFunction[] = "tq31bitsyncclass::SendTq31Command";
  const int sentBefore = brokenFrameSent;
  // transmitBuffer still holds the broken frame, because SendTq31Command returns before building a
  // new one unless this completes.
  const uint16_t opcode = static_cast<uint16_t>(transmitBuffer[2] | transmitBuffer[3] << 8);
  while (brokenFrameSent < brokenFrameLength) {
    // On failure, brokenFrameSent keeps the progress made, so the next call resumes from there.
    if (!WriteTq31Byte(transmitBuffer[brokenFrameSent])) return false;
    ++brokenFrameSent;
  }
  LogAt(__LINE__, kFunction,
        "Completed the half-sent frame of opcode " + Hex(opcode, 4) + " (" + FloatToFixedText(3, 0, sentBefore) +
            " of " + FloatToFixedText(3, 0, brokenFrameLength) + " bytes had gone out): the card applies it now",
        sentBefore);
  brokenFrameLength = brokenFrameSent = 0;
  // The completed frame now awaits its reply like any sent frame.
  NoteSent(opcode);
  return true;
}

bool tq31bitsyncclass::SendTq31Command(uint16_t opcode, const uint8_t* data, int length, uint8_t* reply,
                                       int replyLength, int waitMode) {
  static const char kFunction[] = "tq31bitsyncclass::SendTq31Command";
  // Example: a 30-byte payload makes a 36-byte frame, and a 40-byte reply is expected as 46 bytes.
  const int frameLength = kTq31FrameHeaderBytes + length;
  const int expected = kTq31ReplyHeaderBytes + replyLength;
  frameSent = false;
  if (!cardHandle) return false;  // the register reads would answer 255: "ready"
  // The buffers allow payloads up to 506 bytes out and 509 bytes back.
  if (length < 0 || replyLength < 0 || frameLength > static_cast<int>(sizeof transmitBuffer) ||
      expected > static_cast<int>(sizeof receiveBuffer)) {
    LogAt(__LINE__, kFunction, "Command too long for opcode " + Hex(opcode, 4), length);
    return false;
  }
  // The half-sent frame must go first; if it cannot, the new frame is not sent.
  if (brokenFrameLength && !FinishBrokenFrame()) {
    LogAt(__LINE__, kFunction, "FAILED to write the command opcode " + Hex(opcode, 4), length);
    return false;
  }
  DiscardWaitingReplies();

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
      // If no byte went out, the card's parser is untouched and nothing needs finishing.
      if (sent > 0) {
        brokenFrameLength = frameLength;
        brokenFrameSent = sent;
      }
      return false;
    }
  }
  // RunOperation reads this flag to tell a frame that was received whole from one that never went.
  frameSent = true;
  NoteSent(opcode);

  // Zeroed so bytes that never arrive read as 0.
  std::memset(receiveBuffer, 0, expected);
  ReplyWait wait;
  wait.timed = waitMode == kWaitTimed;
  wait.start = NowSeconds();
  const bool complete = ReceiveReply(opcode, replyLength, wait);
  // Copied even when the reply is incomplete; the operations below unpack only on success.
  if (replyLength) std::memcpy(reply, receiveBuffer + kTq31ReplyHeaderBytes, replyLength);
  return complete;
}

bool tq31bitsyncclass::PingTq31() {
  static const char kFunction[] = "tq31bitsyncclass::PingTq31";
  // Expects no payload: whatever status bytes the reply carries are read and dropped in
  // ReceiveReply. The wait is timed to 1 s.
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
  // Baud rate and comm port are set, stale bytes are flushed, and only then is the ping sent, so
  // its reply header is the first thing read.
  WriteTq31Reg(kTq31BaudRateReg, kTq31BaudRate);
  LogAt(__LINE__, kFunction, "Now write WriteTq31Reg  0x2D comm port", channel);
  WriteTq31Reg(kTq31CommPortReg, kTq31CommPort);
  LogAt(__LINE__, kFunction, "Now Flush the FIFO", channel);
  FlushTq31Fifo();
  LogAt(__LINE__, kFunction, "Now Ping the Tq31", channel);
  return PingTq31();
}

bool tq31bitsyncclass::QueryFeature(uint8_t group, uint8_t item, uint8_t reply[4]) {
  // The request is the group, the item and four zero bytes; four bytes come back.
  const uint8_t request[6] = {group, item, 0, 0, 0, 0};
  return SendTq31Command(kOpFeature, request, sizeof request, reply, 4, kWaitTimed);
}

bool tq31bitsyncclass::GetTq31EnabledFeatures() {
  static const char kFunction[] = "tq31bitsyncclass::GetTq31EnabledFeatures";
  // The count restarts at 0. A failed query leaves the fields read before it in place.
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

  // Example: b = {0x01, 0x02, 0x03, 0x04} gives 0x01020304.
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
  // Each byte becomes two hex digits, so {0x12, 0x34, 0x56, 0x78} gives "1234 5678": 9 characters
  // plus the terminator fit in 12.
  std::snprintf(features.DspDate, sizeof features.DspDate, "%02X%02X %02X%02X", b[0], b[1], b[2], b[3]);
  LogAt(__LINE__, kFunction, AnsiString("B/S DSP Firmware Date = ") + features.DspDate, cardIndex);

  if (!QueryFeature(4, 0, b)) return failed(__LINE__);
  // b[0] is the high byte: {1, 2} gives 258.
  features.FpgaVersion = b[0] * 256 + b[1];
  LogAt(__LINE__, kFunction, "B/S Fpga Version = " + FloatToFixedText(9, 0, features.FpgaVersion), cardIndex);
  return true;
}

// Both channels check the handle and the daughter-card bit; only channel 0 probes the card and
// reads its features. On success errorText is empty.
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
    // The registers are written and the FIFO flushed again after the ping. The feature result is
    // ignored, so a failed query still leaves present set to true.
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
  // Operations use the untimed wait, with budgets of 40 polls.
  if (SendTq31Command(opcode, request, requestLength, reply, replyLength, kWaitUntimed)) return true;
  // A set-up whose whole frame went out has been sent: the card takes it
  // whatever became of its reply (which the exchange has logged).
  if (frameSent) return replyLength == 0;
  char function[96];
  std::snprintf(function, sizeof function, "tq31bitsyncclass::%s", method);
  LogAt(__LINE__, function, "FAILED opcode " + Hex(opcode, 4) + " send", channel);
  return false;
}

// Unpacks only after a whole reply, so *out is untouched on failure.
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
  // The channel number is sent as the single request byte.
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
  // Packed into kTq31GpioBytes bytes; no reply payload is asked for, so success depends on the
  // frame being sent.
  PackTq31GpioSetup(setup, request);
  return RunOperation("SetTq31GpioSetup", kOpGpioWrite, request, sizeof request, nullptr, 0);
}

bool tq31bitsyncclass::SetTq31Setup(int channelNumber, const Tq31ChannelSetup* setup) {
  uint8_t request[kTq31SetupRequestBytes];
  // The channel number goes into the packed request along with the set-up.
  PackTq31ChannelSetup(channelNumber, setup, request);
  return RunOperation("SetTq31Setup", kOpSetup, request, sizeof request, nullptr, 0);
}
