#pragma once
// The IRIG time code section of a TQ27 or TQ31 card: reader (external time
// code or internal clock seeded from the PC clock) and, on some cards, a
// generator, all through byte registers of the card's address space 3.
#include <windows.h>

#include <array>
#include <cstdint>

#include "AnsiString.h"
#include "IrigSetupRecord.h"

struct PlxCardHandle;

// The card time unpacked from its BCD registers.
struct IrigTimeFields {
  int16_t day;  // day of year as the card counts it (from 1)
  int16_t hours;
  int16_t minutes;
  int16_t seconds;
  int16_t microseconds;
  int16_t milliseconds;
};

// Generator form of a PC time: BCD fields, day counted from 0.
struct IrigGeneratorBcd {
  uint8_t seconds;
  uint8_t minutes;
  uint8_t hours;
  uint8_t dayTensUnits;
  uint8_t dayHundreds;
};

// Status codes that the IRIG exports hand back.
enum IrigStatus : int32_t {
  IrigStatusNormal = 1,
  IrigStatusBusy = 2,
  IrigStatusFlywheel = 3,
  IrigStatusError = 4,
  IrigStatusInternalClock = 5,
};

int32_t IrigStatusCode(uint8_t register31, bool internalClock);
double IrigTimeToSeconds(const IrigTimeFields& time);
// Unpacks registers 31, 30, ..., 24 (in that order); false when a digit is
// not decimal or a field lies outside its range.
bool UnpackIrigTime(const uint8_t registers31to24[8], IrigTimeFields* time);
std::array<uint8_t, 12> BuildIrigSeedMessage(int day, int hours, int minutes, int seconds);
IrigGeneratorBcd SystemTimeToGeneratorBcd(const SYSTEMTIME& now);
void WaitForNextPcSecond(IrigTimeFields* time);

class tq38irigclass {
 public:
  tq38irigclass(uint8_t secondBank, uint8_t hasGenerator);
  ~tq38irigclass() = default;
  tq38irigclass(const tq38irigclass&) = delete;
  tq38irigclass& operator=(const tq38irigclass&) = delete;

  void WriteIrigReg(uint8_t reg, uint8_t value);
  uint8_t ReadIrigReg(uint8_t reg);
  void WriteGeneratorReg(uint8_t index, uint8_t value);

  bool OpenIrig(int cardIndex, PlxCardHandle* handle, AnsiString* error);
  bool GetIrigStatus(int32_t* status);
  bool ReadIrigTime(IrigTimeFields* time);
  bool GetIrigNowtime(double* seconds);
  bool SetCarrierMode(uint8_t external, int32_t format, uint8_t flywheel, int32_t track);
  bool WaitIrigReady();
  bool PresetTime(int day, int hours, int minutes, int seconds, uint8_t flywheel, int32_t track);
  bool LoadGenerator(const IrigSetupRecord* setup, int32_t track);
  bool LoadIrigSetup(const IrigSetupRecord* setup, int32_t track, int32_t generatorTrack,
                     AnsiString* error);

  PlxCardHandle* handle = nullptr;
  uint8_t writeShadow[128] = {};
  uint8_t readShadow[128] = {};
  uint8_t opened = 0;
  uint8_t hasGenerator = 0;
  int32_t cardIndex = 0;
  char errorText[1024] = {};
  uint8_t secondBank = 0;
  IrigSetupRecord setup = {};
  uint8_t internalClock = 0;

 private:
  uint8_t Physical(uint8_t reg) const { return static_cast<uint8_t>(secondBank ? reg + 64 : reg); }
  void SetErrorText(const char* text);
};
