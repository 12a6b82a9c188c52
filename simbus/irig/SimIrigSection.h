#pragma once
// Register model of the IRIG time code section that TQ27 and TQ31 cards
// share (registers 22..31 of space 3): latch, busy, BCD time digits, the
// 12-byte seed of the internal clock, the external source with its error and
// flywheel flags and, on cards that have one, the generator registers.
#include <cstdint>
#include <string>
#include <vector>

struct SimIrigOptions {
  bool hasGenerator = false;
  bool externalSignal = true;  // an external time code is present at the input
  int latchBusyReads = 0;      // status reads that show busy after each latch
  bool stuckBusy = false;      // busy never clears
  bool badDigits = false;      // the latched seconds read 0x5A
  double startSeconds = 0;     // seconds of the year before any seed
  bool frozen = false;         // the clock does not run (fixed readings)
};

// Reads the IRIG keys of a device section of the bus file.
SimIrigOptions ReadSimIrigOptions(const std::string& busFile, const std::string& section);

class SimIrigSection {
 public:
  explicit SimIrigSection(const SimIrigOptions& options);

  // True when reg (0..63 within the section's bank) belongs to the section.
  static bool Owns(uint32_t reg) { return reg >= 22 && reg <= 31; }
  uint8_t Read(uint32_t reg);
  void Write(uint32_t reg, uint8_t value);

  // Seconds of the year that the section holds now.
  double Now() const;
  void SetTime(double secondsOfYear);

  SimIrigOptions options;
  uint8_t control = 0;               // register 24 as last written
  std::vector<uint8_t> seedBytes;    // every byte written to register 25
  std::vector<std::vector<uint8_t>> seeds;  // complete seed messages taken
  uint8_t generator[16] = {};
  int generatorWrites = 0;
  int latches = 0;

 private:
  uint8_t StatusBits() const;
  void Latch();

  double baseSeconds_;
  unsigned long long baseTicks_;
  uint8_t latched_[8] = {};  // registers 24..31
  int busyReadsLeft_ = 0;
  uint8_t generatorIndex_ = 0;
  std::vector<uint8_t> pendingSeed_;
};
