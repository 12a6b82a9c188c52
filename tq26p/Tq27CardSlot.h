#pragma once
// What Tq26P keeps per card: the set-ups that the panels edit and the set-up
// files store, and the link-analysis values that the card window reads.
#include <cstdint>

#include "IrigSetupRecord.h"
#include "Tq27Api.h"

// One card's link-analysis values, written by its card window's poll thread.
struct Tq27LinkAnalysisRecord {
  uint8_t Option20Mbit = 0;
  uint8_t OptionBert = 1;
  uint8_t BitsyncStatusFlags[4] = {0, 0, 0, 0};
  uint8_t BitBytes[5] = {0, 0, 0, 0, 0};
  int32_t ProgrammedBitRate = 0;  // bps
  uint32_t BitCount = 0;
  uint32_t ErrorCount = 0;
  double Ber = 0;
  double OffsetFrequency = 0;
  double SignalVoltage = 0;
  double EsNo = 0;
  uint8_t LinkStatusFlags[3] = {0, 1, 0};
};

// Everything the program keeps per card; panels and set-up files work on it
// through pointers for the life of the program.
struct Tq27CardSlot {
  Tq27BitsyncSetup Setup;
  uint8_t QuickReactMode;  // sent after each set-up; stored as "QuickReactMode"
  Tq27LinkAnalysisRecord LinkAnalysis;
  bool ExtendedInputs;  // more than four input sources
  IrigSetupRecord IrigSetup;
  int32_t IrigTrack;  // the IRIG panel's Track selection, 0..2; not stored
};
