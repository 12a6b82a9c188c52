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
  int txRoomBytes = -1;             // bytes still taken before the transmit side stays full; -1 never full
  bool eepromStuckBusy = false;
  uint32_t maxBitRate = 20000000;
  uint32_t serialNumber = 0x0311;
  uint8_t dspDate[4] = {0x20, 0x26, 0x12, 0x17};
  uint16_t fpgaVersion = 0x0105;
  std::string journalFile;  // every received frame appended as one text line
  SimIrigOptions irig;      // the TQ31 card carries no generator
};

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
std::vector<uint8_t> DefaultSetup(int channel);  // the 20 request bytes stored at power-up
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
  uint8_t setups[2][20] = {};
  uint8_t gpio[10] = {};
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
  int hiddenPolls_ = 0;
  Eeprom eeproms_[2];
};

Tq31ModelOptions ReadTq31ModelOptions(const SimDeviceConfig& config);
