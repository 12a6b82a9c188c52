/*
 * Drives the IRIG time section in register space 3 through CardPort byte accesses, with each
 * register mapped by Physical() to this object's bank. Reading time latches with a write to
 * register 26 and polls the status register until it is not busy. It then reads registers 31 down
 * to 24 and unpacks their BCD digits into day, time-of-day and sub-second fields. Loading a setup
 * either seeds the card with the PC time at the next PC second edge (internal clock) or sets the
 * carrier mode for an external time code. It then loads the generator from the PC time when the
 * object has one. Every access needs the handle set by OpenIrig: without it, writes are dropped
 * and reads return 0xFF.
 */
#include "Tq38Irig.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CardRegisterPort.h"
#include "Conversions.h"
#include "TimeOfYear.h"

namespace {

constexpr int kSpace = 3;
constexpr uint8_t kRegGeneratorIndex = 22;
constexpr uint8_t kRegGeneratorData = 23;
constexpr uint8_t kRegControl = 24;
constexpr uint8_t kRegSeed = 25;
constexpr uint8_t kRegLatch = 26;
constexpr uint8_t kRegStatus = 31;
constexpr uint8_t kStatusBusy = 0x80;
constexpr uint8_t kStatusFlywheel = 0x20;
constexpr uint8_t kStatusError = 0x10;
// A latched time is normally ready at once. The readings follow each other
// without a pause (each is a register access); a section still busy after
// them is not read, since its digits may be mid-update.
constexpr int kLatchPolls = 100;

int Hi(uint8_t b) { return b >> 4; }
int Lo(uint8_t b) { return b & 0x0F; }
// Keeps only the last two decimal digits: 42 gives 0x42, and 142 also gives 0x42.
uint8_t Bcd(int value) { return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10)); }

// A number as the card's fixed field: no blanks, filled on the left with '0'
// to width, and only the first characters of a longer text.
std::string FixedDigits(int value, int width) {
  // RemoveChar drops any blanks from the formatted number, then FitTextToWidth pads it back to
  // width with '0', so 7 at width 3 becomes "007".
  const AnsiString text = RemoveChar(' ', FloatToFixedText(width, 0, value));
  return FitTextToWidth(width, '0', text).str();
}

}  // namespace

int32_t IrigStatusCode(uint8_t register31, bool internalClock) {
  // Error wins over busy, busy over the internal-clock report, and flywheel applies only when none
  // of these do. For example, 0x30 has both error and flywheel set and gives IrigStatusError.
  if (register31 & kStatusError) return IrigStatusError;
  if (register31 & kStatusBusy) return IrigStatusBusy;
  if (internalClock) return IrigStatusInternalClock;
  if (register31 & kStatusFlywheel) return IrigStatusFlywheel;
  return IrigStatusNormal;
}

double IrigTimeToSeconds(const IrigTimeFields& time) {
  // Day counts whole days, so day 1 at 00:00:00 gives 86400. Milliseconds and microseconds are
  // added as fractions: 250 ms and 500 µs add 0.2505.
  double seconds = static_cast<double>(time.day * 86400 + time.hours * 3600 + time.minutes * 60 +
                                       time.seconds);
  seconds += static_cast<double>(time.milliseconds * 0.001);
  seconds += static_cast<double>(time.microseconds * 0.000001);
  return seconds;
}

bool UnpackIrigTime(const uint8_t r[8], IrigTimeFields* time) {
  // r[0] is register 31 ... r[7] register 24.
  const uint8_t status = r[0];
  // Fifteen BCD digits. Day takes the status low nibble as hundreds, so status 0x01 with r[1] 0x23
  // gives day 123. Milliseconds use r[5] and the high nibble of r[6]; microseconds use its low
  // nibble and r[7]. Any nibble above 9 rejects the whole reading.
  const int digits[] = {Lo(status), Hi(r[1]), Lo(r[1]), Hi(r[2]), Lo(r[2]), Hi(r[3]), Lo(r[3]),
                        Hi(r[4]),   Lo(r[4]), Hi(r[5]), Lo(r[5]), Hi(r[6]), Lo(r[6]), Hi(r[7]),
                        Lo(r[7])};
  for (int d : digits)
    if (d > 9) return false;
  IrigTimeFields t;
  t.day = static_cast<int16_t>(Lo(status) * 100 + Hi(r[1]) * 10 + Lo(r[1]));
  t.hours = static_cast<int16_t>(Hi(r[2]) * 10 + Lo(r[2]));
  t.minutes = static_cast<int16_t>(Hi(r[3]) * 10 + Lo(r[3]));
  t.seconds = static_cast<int16_t>(Hi(r[4]) * 10 + Lo(r[4]));
  t.milliseconds = static_cast<int16_t>(Hi(r[5]) * 100 + Lo(r[5]) * 10 + Hi(r[6]));
  t.microseconds = static_cast<int16_t>(Lo(r[6]) * 100 + Hi(r[7]) * 10 + Lo(r[7]));
  // Seconds of the year run to 367 days; hours, minutes and seconds must be a
  // time of day, or the result lies outside the year.
  if (t.day > 366 || t.hours > 23 || t.minutes > 59 || t.seconds > 59) return false;
  *time = t;
  return true;
}

std::array<uint8_t, 12> BuildIrigSeedMessage(int day, int hours, int minutes, int seconds) {
  const std::string text = FixedDigits(day, 3) + FixedDigits(hours, 2) + FixedDigits(minutes, 2) +
                           FixedDigits(seconds, 2);
  std::array<uint8_t, 12> message{};
  message[0] = 0x01;
  message[1] = 'A';
  // The text is exactly nine digits (3+2+2+2), so text[i] stays in range for i below 9. It is
  // framed by the fixed bytes at positions 0, 1 and 11.
  for (size_t i = 0; i < 9; ++i) message[2 + i] = static_cast<uint8_t>(text[i]);
  message[11] = 0x17;
  return message;
}

IrigGeneratorBcd SystemTimeToGeneratorBcd(const SYSTEMTIME& now) {
  // One is subtracted from the day of year, and a negative result is clamped to 0. dayHundreds is
  // the plain hundreds digit and the rest go as BCD, so day 245 gives 2 and 0x45.
  int day = DayOfYearFromSystemTime(now) - 1;
  if (day < 0) day = 0;
  IrigGeneratorBcd bcd;
  bcd.dayHundreds = static_cast<uint8_t>(day / 100);
  bcd.dayTensUnits = Bcd(day % 100);
  bcd.hours = Bcd(now.wHour);
  bcd.minutes = Bcd(now.wMinute);
  bcd.seconds = Bcd(now.wSecond);
  return bcd;
}

// Only day and whole time of day are filled; milliseconds and microseconds keep whatever the
// caller set.
void WaitForNextPcSecond(IrigTimeFields* time) {
  SYSTEMTIME first, now;
  CardPort().localTime(&first);
  // Waits for the edge of the PC second, sleeping 1 ms between readings so
  // that the caller's card lock is not held by a spinning core.
  do {
    CardPort().sleepMs(1);
    CardPort().localTime(&now);
  } while (now.wSecond == first.wSecond);
  time->day = static_cast<int16_t>(DayOfYearFromSystemTime(now));
  time->hours = static_cast<int16_t>(now.wHour);
  time->minutes = static_cast<int16_t>(now.wMinute);
  time->seconds = static_cast<int16_t>(now.wSecond);
}

tq38irigclass::tq38irigclass(uint8_t secondBank, uint8_t hasGenerator)
    : hasGenerator(hasGenerator), secondBank(secondBank) {}

void tq38irigclass::SetErrorText(const char* text) {
  std::snprintf(errorText, sizeof errorText, "%s", text);
}

void tq38irigclass::WriteIrigReg(uint8_t reg, uint8_t value) {
  if (!handle) return;
  // Physical maps the logical register into this bank, and the shadows are indexed by the physical
  // number.
  const uint8_t physical = Physical(reg);
  CardPort().writeByte(handle, kSpace, physical, value);
  writeShadow[physical] = value;
}

uint8_t tq38irigclass::ReadIrigReg(uint8_t reg) {
  // IrigStatusCode reports this 0xFF as IrigStatusError, because it has the error bit set.
  if (!handle) return 0xFF;
  const uint8_t physical = Physical(reg);
  const uint8_t value = CardPort().readByte(handle, kSpace, physical);
  readShadow[physical] = value;
  return value;
}

void tq38irigclass::WriteGeneratorReg(uint8_t index, uint8_t value) {
  if (!handle) return;
  WriteIrigReg(kRegGeneratorIndex, index);
  WriteIrigReg(kRegGeneratorData, value);
  // Besides the physical writes to registers 22 and 23, the value is also recorded at index & 0x7F
  // of writeShadow.
  writeShadow[index & 0x7F] = value;
}

bool tq38irigclass::OpenIrig(int index, PlxCardHandle* card, AnsiString* error) {
  cardIndex = index;
  errorText[0] = '\0';
  handle = card;
  // opened follows the handle alone. A null card fails with "Invalid decom driver" as the error
  // text; a non-null one succeeds without touching the card.
  opened = card != nullptr;
  if (!card) SetErrorText("Invalid decom driver");
  if (error) *error = errorText;
  return opened != 0;
}

bool tq38irigclass::GetIrigStatus(int32_t* status) {
  if (!opened) return false;
  *status = IrigStatusCode(ReadIrigReg(kRegStatus), internalClock != 0);
  return true;
}

bool tq38irigclass::ReadIrigTime(IrigTimeFields* time) {
  // Up to 100 status polls follow with no pause. An error status, or a section still busy after
  // all of them, gives false without the digits being read.
  WriteIrigReg(kRegLatch, 0);
  bool ready = false;
  for (int i = 0; i < kLatchPolls; ++i) {
    int32_t status = 0;
    if (!GetIrigStatus(&status) || status == IrigStatusError) return false;
    if (status != IrigStatusBusy) {
      ready = true;
      break;
    }
  }
  if (!ready) return false;
  uint8_t registers[8];
  // registers[0] is register 31 and registers[7] is register 24, the order UnpackIrigTime expects.
  for (int i = 0; i < 8; ++i) registers[i] = ReadIrigReg(static_cast<uint8_t>(kRegStatus - i));
  return UnpackIrigTime(registers, time);
}

bool tq38irigclass::GetIrigNowtime(double* seconds) {
  *seconds = 0;
  IrigTimeFields time{};
  if (!ReadIrigTime(&time)) return false;
  *seconds = IrigTimeToSeconds(time);
  return true;
}

bool tq38irigclass::SetCarrierMode(uint8_t external, int32_t format, uint8_t flywheel,
                                   int32_t track) {
  uint8_t code = 0;
  // The low bits carry format+1 (1..3) only for an external source with format 0..2; otherwise
  // they stay 0. Track 1 adds 0x10, track 2 adds 0x20 and flywheel adds 0x04, so external format 1
  // on track 1 with flywheel gives 0x16.
  if (external && format >= 0 && format <= 2) code = static_cast<uint8_t>(format + 1);
  if (track == 1) code |= 0x10;
  if (track == 2) code |= 0x20;
  if (flywheel) code |= 0x04;
  WriteIrigReg(kRegControl, code);
  return true;
}

bool tq38irigclass::WaitIrigReady() {
  // Up to 10 polls with 1 ms sleeps between them, so a section busy for about 10 ms fails the
  // caller.
  for (int i = 0; i < 10; ++i) {
    if (!(ReadIrigReg(kRegStatus) & kStatusBusy)) return true;
    CardPort().sleepMs(1);
  }
  return false;
}

bool tq38irigclass::PresetTime(int day, int hours, int minutes, int seconds, uint8_t flywheel,
                               int32_t track) {
  // The carrier mode is written without an external source, then 50 ms pass before the twelve seed
  // bytes. Each byte is sent only once the busy bit is clear, and the first byte that times out
  // stops the seeding.
  SetCarrierMode(0, 0, flywheel, track);
  CardPort().sleepMs(50);
  for (uint8_t byte : BuildIrigSeedMessage(day, hours, minutes, seconds)) {
    if (!WaitIrigReady()) return false;
    WriteIrigReg(kRegSeed, byte);
  }
  return true;
}

bool tq38irigclass::LoadGenerator(const IrigSetupRecord* record, int32_t track) {
  if (!hasGenerator) {
    SetErrorText("Can not control IRIG generator with this type of card");
    return false;
  }
  uint8_t code = 0;
  // Any format other than 1 or 2 leaves the format bits 0.
  if (record->GeneratorFormat == 1) code = 0x08;
  if (record->GeneratorFormat == 2) code = 0x0C;
  if (track == 1) code |= 0x10;
  if (track == 2) code |= 0x20;
  SYSTEMTIME now;
  CardPort().localTime(&now);
  const int secondsOfDay = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
  const IrigGeneratorBcd bcd = SystemTimeToGeneratorBcd(now);
  // Registers 9 and 10 take the low 16 bits and bit 0 carries the rest, from 18:12:16 (65536) on.
  // 20:00:00 is 72000, so bit 0 is set and the registers get 0x40 and 0x19.
  if (secondsOfDay >= 65536) code |= 0x01;
  WriteGeneratorReg(11, code);
  WriteGeneratorReg(0, bcd.seconds);
  WriteGeneratorReg(1, bcd.minutes);
  WriteGeneratorReg(2, bcd.hours);
  WriteGeneratorReg(3, bcd.dayTensUnits);
  WriteGeneratorReg(4, bcd.dayHundreds);
  WriteGeneratorReg(9, static_cast<uint8_t>(secondsOfDay & 0xFF));
  WriteGeneratorReg(10, static_cast<uint8_t>((secondsOfDay >> 8) & 0xFF));
  // Register 11 is written first without bit 7 and last with it, so all the time registers in
  // between are loaded before 0x80 is set.
  WriteGeneratorReg(11, static_cast<uint8_t>(code | 0x80));
  return true;
}

bool tq38irigclass::LoadIrigSetup(const IrigSetupRecord* record, int32_t track,
                                  int32_t generatorTrack, AnsiString* error) {
  // The record is copied before the opened check, so internalClock follows this setup even when
  // the load fails.
  std::memcpy(&setup, record, sizeof setup);
  internalClock = setup.SourceExternal == 0;
  if (!opened) {
    if (error) *error = "IRIG CARD INVALID";
    return false;
  }
  // Only the 64 shadow bytes of this bank are cleared: 64..127 for the second bank, 0..63
  // otherwise.
  const int first = secondBank ? 64 : 0;
  std::memset(writeShadow + first, 0, 64);
  std::memset(readShadow + first, 0, 64);
  if (internalClock) {
    IrigTimeFields now{};
    WaitForNextPcSecond(&now);
    // The PC time just after a second edge is sent, so the seeded second begins close to the PC's.
    if (!PresetTime(now.day, now.hours, now.minutes, now.seconds, setup.FlywheelEnabled, track)) {
      if (error) *error = "IRIG SET TIME FAIL";
      return false;
    }
  } else if (!SetCarrierMode(setup.SourceExternal, setup.SourceFormat, setup.FlywheelEnabled,
                             track)) {
    if (error) *error = "IRIG CARRIER MODE SET FAIL";
    return false;
  }
  // LoadIrigSetup returns true whatever LoadGenerator returns.
  if (hasGenerator) LoadGenerator(&setup, generatorTrack);
  return true;
}
