#pragma once
// One bit synchronizer channel of a TQ31 card: the framed command protocol to
// the daughter card through its byte FIFO, the bring-up with presence probe
// and feature queries, and the eight channel operations. Both channels share
// one FIFO, so every exchange of a card runs on its channel-0 object.
#include <cstdint>

#include "AnsiString.h"
#include "Tq31Api.h"

struct PlxCardHandle;

// Daughter card registers of address space 3.
constexpr uint8_t kTq31CardStatusReg = 0x0F;  // bit 4: no daughter card
constexpr uint8_t kTq31FifoDataReg = 0x21;
constexpr uint8_t kTq31FifoStatusReg = 0x23;  // read: bit 0 byte waiting, bit 1 room to send
constexpr uint8_t kTq31BaudRateReg = 0x23;    // write
constexpr uint8_t kTq31CommPortReg = 0x2D;
constexpr uint8_t kTq31NoDaughterCard = 0x10;
constexpr uint8_t kTq31ByteWaiting = 0x01;
constexpr uint8_t kTq31RoomToSend = 0x02;
constexpr uint8_t kTq31BaudRate = 0xFE;
constexpr uint8_t kTq31CommPort = 2;

constexpr uint8_t kTq31FrameLead = 0x31;
constexpr int kTq31FrameHeaderBytes = 6;
constexpr int kTq31ReplyHeaderBytes = 6;
constexpr int kTq31FifoPolls = 40;

// Opcodes of the daughter card.
enum Tq31Opcode : uint16_t {
  kOpSetup = 0x1000,
  kOpFeature = 0x1001,
  kOpGpioWrite = 0x1006,
  kOpLaFspEsno = 0x2000,  // also the ping
  kOpVolts = 0x2001,
  kOpCurrentSetup = 0x2002,
  kOpRxBert = 0x2003,
  kOpExtended = 0x2005,
  kOpGpioRead = 0x2006,
};

enum Tq31WaitMode : int { kWaitUntimed = 0, kWaitTimed = 1 };

struct Tq31FeatureBlock {
  int32_t EnabledChannels;
  int32_t MaxBitRate;
  uint32_t SerialNumber;
  char DspDate[12];
  int32_t FpgaVersion;
};

class tq31bitsyncclass {
 public:
  tq31bitsyncclass();
  tq31bitsyncclass(const tq31bitsyncclass&) = delete;
  tq31bitsyncclass& operator=(const tq31bitsyncclass&) = delete;

  uint8_t ReadTq31Reg(uint8_t reg);
  bool WriteTq31Reg(uint8_t reg, uint8_t value);
  bool ReadTq31Byte(uint8_t* out);
  bool WriteTq31Byte(uint8_t value);
  bool WriteTq31Bytes(const uint8_t* bytes, int count);
  bool FlushTq31Fifo();
  bool SendTq31Command(uint16_t opcode, const uint8_t* data, int length, uint8_t* reply, int replyLength,
                       int waitMode);
  bool PingTq31();
  bool DoesTq31Exist();
  bool GetTq31EnabledFeatures();
  bool SetupIoClass(int cardIndex, int channel, PlxCardHandle* handle, AnsiString* errorOut);

  bool ReadTq31LaFspEsnoStatus(Tq31LaFspEsnoStatus* out);
  bool ReadTq31VoltsStatus(Tq31VoltsStatus* out);
  bool ReadTq31CurrentSetupStatus(int channel, Tq31CurrentSetupStatus* out);
  bool ReadTq31RxBertStatus(int channel, Tq31RxBertStatus* out);
  bool ReadTq31ExtendedStatus(int channel, Tq31ExtendedStatus* out);
  bool ReadTq31GpioStatus(Tq31GpioSetup* out);
  bool SetTq31GpioSetup(const Tq31GpioSetup* setup);
  bool SetTq31Setup(int channel, const Tq31ChannelSetup* setup);

  char errorText[1024] = {};
  bool present = false;
  PlxCardHandle* cardHandle = nullptr;
  int cardIndex = 0;
  int channel = 0;
  bool debug = false;
  uint8_t transmitBuffer[512] = {};
  uint8_t receiveBuffer[515] = {};
  Tq31FeatureBlock features = {};

 private:
  // How long an exchange still waits for reply bytes: 40 polls for the first
  // byte and a fixed budget of polls for all the rest (untimed), or 1.0 s in
  // all (timed).
  struct ReplyWait {
    bool timed = false;
    double start = 0;
    bool gotFirst = false;
    int firstPolls = kTq31FifoPolls;
    int restPolls = kTq31FifoPolls;
    bool timedOut = false;
    int received = 0;
  };
  enum class ReplyOwner { kThisRequest, kEarlierRequest, kNoRequest };

  bool ByteWaiting();
  bool AwaitReplyByte(ReplyWait& wait, uint8_t* out, bool lastOfExchange);
  bool ReceiveReply(uint16_t opcode, int replyLength, ReplyWait& wait);
  bool DiscardBytes(ReplyWait& wait, int count);
  void DiscardWaitingReplies();
  ReplyOwner TakeAnswered(uint16_t replyOpcode);
  void NoteSent(uint16_t opcode);
  bool FinishBrokenFrame();
  bool RunOperation(const char* method, uint16_t opcode, const uint8_t* request, int requestLength,
                    uint8_t* reply, int replyLength);
  bool QueryFeature(uint8_t group, uint8_t item, uint8_t reply[4]);

  // The unsent tail of a frame whose sending stopped half way: the daughter
  // card still waits for it, so it goes out before any new frame.
  int brokenFrameLength = 0;
  int brokenFrameSent = 0;
  // Whether the last SendTq31Command wrote its whole frame.
  bool frameSent = false;
  // Opcodes of frames sent whose replies were not taken, oldest first. The
  // daughter card answers in order, so a reply that comes later than its own
  // exchange waited is known by its place and never taken for a newer one.
  uint16_t unanswered[8] = {};
  int unansweredCount = 0;
  // Payload bytes of a reply whose start was read but whose rest is still on
  // its way, and whether the FIFO lost its framing (a reply's header was cut).
  int replyBytesOwed = 0;
  bool outOfStep = false;
};
