#pragma once
// Register-level model of a TQ27 card on the simulated bus: the bit
// synchronizer's status/strobe (15) and command (14) registers with the
// strobe handshake, command parser and special status replies, the IRIG
// section and the card-number register. Fault knobs come from the card's
// section of the bus file.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "SimCardModel.h"
#include "irig/SimIrigSection.h"

struct Tq27ModelOptions {
  bool noBitsync = false;      // status bit 4
  bool olderCard = false;      // the command register does not read back
  bool stuckBusy = false;      // busy never clears
  bool peNeverRises = false;   // replies are never offered
  bool stuckPe = false;        // PE stays set whatever is acknowledged
  int shortReply = 0;          // bytes left off every reply
  int longReply = 0;           // bytes added to every reply
  int busyReads = 1;           // status reads that show busy after each command byte
  int replyDelayReads = 0;     // status reads before a reply is offered
  uint8_t lockBits = 0x03;     // status bits 0-1
  uint8_t operationalStatus = 0x32;
  uint8_t config[6] = {0x00, 0x00, 0x40, 0x07, 0x07, 0x92};  // new layout, revision 146
};

Tq27ModelOptions ReadTq27ModelOptions(const std::string& busFile, const std::string& section);

// What a complete set-up stream programmed, decoded by the card into fields
// and answered from them (so that a read-back checks the library's command
// bytes against a decoder of their own).
struct Tq27Programmed {
  uint32_t bitRate = 0;
  int loopBandwidth = 3;  // index 0..7
  int inputCode = 0;      // 0..31; 30 and 31 come as a 0x07 pair
  int outputCode = 0;     // 0..18; 18 comes as a 0x07 pair
  bool quickReact = false;
  bool bitDecisionDetector = false;
  bool clock90 = false;
  bool auxiliaryInput = false;  // 0xCF
  bool berTest = false;
  bool extBerMode = false;
  bool knownErrors = false;
};

struct Tq27RegisterAccess {
  char kind;  // 'R' or 'W'
  uint32_t reg;
  uint8_t value;
};

class Tq27CardModel : public SimCardModel {
 public:
  Tq27CardModel(const Tq27ModelOptions& options, const SimIrigOptions& irigOptions);
  uint8_t ReadRegister(int space, uint32_t offset) override;
  void WriteRegister(int space, uint32_t offset, uint8_t value) override;

  // The reply bytes that the card sends for a special status command.
  std::vector<uint8_t> ReplyFor(uint8_t command) const;

  Tq27ModelOptions options;
  SimIrigSection irig;
  Tq27Programmed programmed;
  uint8_t bitCountBytes[4] = {0x40, 0x42, 0x0F, 0x00};  // 1000000, low byte first
  uint8_t errorCountBytes[3] = {0x0C, 0x00, 0x00};      // 12
  // Reply data (the bytes after the two leading ones) that a test puts in
  // place of what the card would answer from its fields, by command.
  std::map<uint8_t, std::vector<uint8_t>> replyData;
  std::vector<std::vector<uint8_t>> streams;  // every complete command stream taken
  std::vector<uint8_t> ignoredStrobes;        // command bytes strobed while busy, not taken
  std::vector<Tq27RegisterAccess> trace;      // bit synchronizer registers 14 and 15 only
  uint8_t cardNumber = 0;
  int inputSource = -1;  // from the source fields of the last input-source write
  int commands = 0;      // command strobes
  int acknowledges = 0;  // acknowledge strobes

 private:
  uint8_t Status();
  bool Busy() const { return options.stuckBusy || busyLeft_ > 0; }
  void Strobe();
  void TakeCommandByte(uint8_t byte);
  void EndStream();
  void DecodeSetup(const std::vector<uint8_t>& stream);
  bool NewFormat() const { return options.config[2] != 0x31 && options.config[2] != 0x32; }

  uint8_t commandLatch_ = 0;
  bool strobeLow_ = false;
  int busyLeft_ = 0;
  int replyDelayLeft_ = 0;
  std::deque<uint8_t> reply_;
  std::vector<uint8_t> stream_;
  size_t streamLength_ = 0;  // 0: up to the 0x0A terminator
};
