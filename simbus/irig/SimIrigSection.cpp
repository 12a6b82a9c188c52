/*
 * Simulates the IRIG time section's registers for a card model. Time runs from a base
 * seconds-of-year plus the GetTickCount64 milliseconds since that base was set. Writing zero to
 * register 26 latches the current time into eight BCD bytes, read back at 24..31, and register 31
 * also carries the busy and source-error bits. A 12-byte seed written byte by byte to register 25
 * resets the base time. The options come from a device section of the bus file through the profile
 * API.
 */
#include "SimIrigSection.h"

#include <windows.h>

#include <cmath>
#include <cstdlib>

namespace {

// Packs the two lowest decimal digits, so 59 gives 0x59. Higher digits are dropped: 123 gives
// 0x23.
uint8_t Bcd(int value) { return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10)); }

unsigned long long Ticks() { return GetTickCount64(); }

std::string Key(const std::string& file, const std::string& section, const char* key) {
  char value[128] = {};
  GetPrivateProfileStringA(section.c_str(), key, "", value, sizeof value, file.c_str());
  return value;
}

int Int(const std::string& file, const std::string& section, const char* key, int fallback) {
  const std::string text = Key(file, section, key);
  // Base 0 lets strtol take decimal, 0x hexadecimal or leading-zero octal. A missing or empty key
  // gives the fallback.
  return text.empty() ? fallback : static_cast<int>(std::strtol(text.c_str(), nullptr, 0));
}

}  // namespace

SimIrigOptions ReadSimIrigOptions(const std::string& file, const std::string& section) {
  SimIrigOptions o;
  o.hasGenerator = Int(file, section, "IrigGenerator", 0) != 0;
  o.externalSignal = Int(file, section, "IrigExternalSignal", 1) != 0;
  o.latchBusyReads = Int(file, section, "IrigLatchBusyReads", 0);
  o.stuckBusy = Int(file, section, "IrigStuckBusy", 0) != 0;
  o.badDigits = Int(file, section, "IrigBadDigits", 0) != 0;
  o.frozen = Int(file, section, "IrigFrozen", 0) != 0;
  const std::string start = Key(file, section, "IrigStartSeconds");
  // The zero default is replaced only when the key has text.
  if (!start.empty()) o.startSeconds = std::strtod(start.c_str(), nullptr);
  return o;
}

SimIrigSection::SimIrigSection(const SimIrigOptions& o)
    : options(o), baseSeconds_(o.startSeconds), baseTicks_(Ticks()) {}

double SimIrigSection::Now() const {
  if (options.frozen) return baseSeconds_;
  // With 1500 ms elapsed since the base was set, the result is the base plus 1.5.
  return baseSeconds_ + static_cast<double>(Ticks() - baseTicks_) / 1000.0;
}

void SimIrigSection::SetTime(double secondsOfYear) {
  baseSeconds_ = secondsOfYear;
  baseTicks_ = Ticks();
}

uint8_t SimIrigSection::StatusBits() const {
  uint8_t bits = 0;
  if (options.stuckBusy || busyReadsLeft_ > 0) bits |= 0x80;
  const bool external = (control & 0x03) != 0;
  // External is selected when either low bit of control is set. With no external signal, control
  // bit 2 chooses 0x20 over 0x10.
  if (external && !options.externalSignal) bits |= (control & 0x04) ? 0x20 : 0x10;
  return bits;
}

void SimIrigSection::Latch() {
  ++latches;
  busyReadsLeft_ = options.latchBusyReads;
  const double now = Now();
  long long whole = static_cast<long long>(std::floor(now));
  // The fraction in microseconds. For example, now = 3723.123456 gives whole 3723, micros 123456,
  // day 0 and secondsOfDay 3723.
  const int micros = static_cast<int>(std::lround((now - static_cast<double>(whole)) * 1e6)) % 1000000;
  const int day = static_cast<int>(whole / 86400);
  const int secondsOfDay = static_cast<int>(whole % 86400);
  const int ms = micros / 1000, us = micros % 1000;
  // The sub-second digits: us 456 and ms 123 give 0x56 at 24, 0x34 at 25 and 0x12 at 26.
  latched_[0] = static_cast<uint8_t>((us / 10 % 10) << 4 | us % 10);         // 24
  latched_[1] = static_cast<uint8_t>((ms % 10) << 4 | us / 100);             // 25
  latched_[2] = static_cast<uint8_t>((ms / 100) << 4 | (ms / 10 % 10));      // 26
  latched_[3] = options.badDigits ? 0x5A : Bcd(secondsOfDay % 60);           // 27
  latched_[4] = Bcd(secondsOfDay / 60 % 60);                                 // 28
  latched_[5] = Bcd(secondsOfDay / 3600);                                    // 29
  latched_[6] = Bcd(day % 100);                                              // 30
  // Only the hundreds digit of the day, in the low nibble; Read ORs the status bits above it.
  latched_[7] = static_cast<uint8_t>(day / 100 % 10);                        // 31 low digit
}

uint8_t SimIrigSection::Read(uint32_t reg) {
  if (reg == 31) {
    const uint8_t value = static_cast<uint8_t>(StatusBits() | (latched_[7] & 0x0F));
    // Each read of 31 counts one busy read down, so busy clears after latchBusyReads reads unless
    // stuckBusy is set.
    if (busyReadsLeft_ > 0) --busyReadsLeft_;
    return value;
  }
  if (reg >= 24 && reg <= 30) return latched_[reg - 24];
  // Any other register reads 0xFF, including 22 and 23.
  return 0xFF;
}

void SimIrigSection::Write(uint32_t reg, uint8_t value) {
  switch (reg) {
    case 22:
      // Picks one of the 16 generator registers for the next write to 23.
      generatorIndex_ = value & 0x0F;
      break;
    case 23:
      if (options.hasGenerator) {
        generator[generatorIndex_] = value;
        ++generatorWrites;
      }
      break;
    case 24:
      control = value;
      break;
    case 25: {
      seedBytes.push_back(value);
      // A 0x01 starts a new seed and discards any partial one.
      if (value == 0x01) pendingSeed_.clear();
      pendingSeed_.push_back(value);
      // A seed is taken only when the 12 bytes start 0x01 'A' and end 0x17. Bytes 2..10 are ASCII
      // digits DDD HH MM SS: "001" "02" "03" "04" sets 93784 seconds.
      if (pendingSeed_.size() == 12 && pendingSeed_[0] == 0x01 && pendingSeed_[1] == 'A' &&
          pendingSeed_[11] == 0x17) {
        seeds.push_back(pendingSeed_);
        auto digits = [&](int from, int count) {
          int n = 0;
          for (int i = 0; i < count; ++i) n = n * 10 + (pendingSeed_[from + i] - '0');
          return n;
        };
        SetTime(digits(2, 3) * 86400.0 + digits(5, 2) * 3600.0 + digits(7, 2) * 60.0 +
                digits(9, 2));
        pendingSeed_.clear();
      }
      break;
    }
    case 26:
      // Only a zero write latches; other values are ignored.
      if (value == 0) Latch();
      break;
    default:
      break;
  }
}
