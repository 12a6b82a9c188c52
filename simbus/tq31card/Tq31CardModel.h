#pragma once
// Register-level model of a TQ31 card on the simulated bus: card status and
// number registers, the IRIG section, the daughter card's byte FIFO with its
// framed command protocol, and the two channel EEPROMs. Fault knobs come from
// the card's section of the bus file.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "SimCardModel.h"
#include "irig/SimIrigSection.h"

struct Tq31ModelOptions {
  bool noDaughterCard = false;      // status register bit 4
  bool silentDaughterCard = false;  // takes frames, never answers
  bool singleChannel = false;       // reports channel 2 disabled
  int failFeatureQuery = 0;         // 1..6: that feature query gets no answer
  int lateReplyPolls = 0;           // FIFO status reads before a reply's first byte shows
  int lateReplyOpcode = 0;          // the opcode that answers late; 0 for every opcode
  int slowReplyBytePolls = 0;       // FIFO status reads before each further reply byte
  int slowReplyOpcode = 0;          // the only opcode whose replies trickle; 0 for every opcode
  int txRoomBytes = -1;             // bytes still taken before the transmit side stays full; -1 never full
  bool eepromStuckBusy = false;
  uint32_t maxBitRate = 20000000;
  uint32_t serialNumber = 0x0311;
  uint8_t dspDate[4] = {0x20, 0x26, 0x12, 0x17};
  uint16_t fpgaVersion = 0x0105;
  std::string journalFile;  // every received frame appended as one text line
  SimIrigOptions irig;      // the TQ31 card carries no generator
};

// A channel's set-up as the daughter card keeps it: the request decoded into
// fields, and the read-back answered from them (never the bytes echoed), so
// that a read-back test checks the library's packing against this decoder.
struct Tq31ModelSetup {
  int bitDm = 0, inputImpedance = 0, inputSelect = 0;
  uint32_t bitRate = 1000000;
  int inputCode = 0, outputCode = 0, tapeCode = 0;
  int loopBw = 0;
  bool disableOnUnlock = false, disableAtEsno5 = false, disableOnTape = false, enhancedAcquisition = false;
  int rrcBeta = 0;
  int bertPattern = 0;
  bool bertForceError = false, bertInvert = false, bertEnable = false;
  int bertUserLengthMinus1 = 0;
  bool combiner = false;
  uint8_t bertUserPattern[4] = {};
  int pcmClockPhase = 0, tapeClockPhase = 0;
  int modInputSelect = 0;
  bool diffSelected = false, intPrnSource = false, pcmOut = false;
};

// The GPIO block in fields.
struct Tq31ModelGpio {
  int selects[8] = {};
  bool byte4Flags[3] = {};
  uint8_t values[3] = {};
  bool byte8Flags[4] = {};
  bool relay[8] = {};
};

Tq31ModelSetup DecodeTq31SetupRequest(const uint8_t request[20], int* channel);
std::vector<uint8_t> EncodeTq31SetupReply(const Tq31ModelSetup& setup);  // 36 bytes
Tq31ModelGpio DecodeTq31Gpio(const uint8_t bytes[10]);
std::vector<uint8_t> EncodeTq31Gpio(const Tq31ModelGpio& gpio);  // 10 bytes

// One command frame as the daughter card received it.
struct Tq31ReceivedFrame {
  uint16_t opcode;
  std::vector<uint8_t> data;
};

// The daughter card's fixed status answers; tests compare against them.
namespace tq31model {
std::vector<uint8_t> LaFspEsnoReply();
std::vector<uint8_t> VoltsReply();
std::vector<uint8_t> RxBertReply(int channel);
std::vector<uint8_t> ExtendedReply(int channel);
}  // namespace tq31model

class Tq31CardModel : public SimCardModel {
 public:
  explicit Tq31CardModel(const Tq31ModelOptions& options);
  ~Tq31CardModel() override;
  uint8_t ReadRegister(int space, uint32_t offset) override;
  void WriteRegister(int space, uint32_t offset, uint8_t value) override;

  Tq31ModelOptions options;
  std::vector<Tq31ReceivedFrame> journal;
  uint8_t cardNumber = 0;
  int baudRateWrites = 0;
  uint8_t baudRate = 0;
  int commPortWrites = 0;
  uint8_t commPort = 0;
  Tq31ModelSetup setups[2];  // bit rate 1,000,000 and the rest 0 at power-up
  Tq31ModelGpio gpio;
  int eepromReads[2] = {};

  size_t QueuedReplyBytes() const { return replies_.size(); }
  SimIrigSection irig;

 private:
  struct Eeprom {
    uint8_t addressLow = 0;
    int busyReads = 0;
    uint16_t data = 0;
    uint16_t base = 0;
  };
  uint8_t FifoStatus();
  uint8_t FifoRead();
  void FifoWrite(uint8_t value);
  void Execute(uint16_t opcode, const std::vector<uint8_t>& data);
  void Queue(uint16_t opcode, const std::vector<uint8_t>& payload);
  void Journal(uint16_t opcode, const std::vector<uint8_t>& data);
  uint8_t EepromRead(Eeprom& e, uint32_t reg);
  void EepromWrite(Eeprom& e, uint32_t reg, uint8_t value);

  std::vector<uint8_t> frame_;
  std::deque<uint8_t> replies_;
  std::deque<uint16_t> replyOpcodes_;  // the opcode of each queued byte's reply
  int hiddenPolls_ = 0;
  Eeprom eeproms_[2];
};

Tq31ModelOptions ReadTq31ModelOptions(const SimDeviceConfig& config);
