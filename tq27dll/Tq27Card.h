/*
 * Declares the per-card object that owns the PCI handle and the IRIG and bit synchronizer objects
 * opened on it. Its flags and sub-object pointers are public because the exports read hasIrig,
 * hasBitsync, newerCard, irig and bitsync directly before dispatching. Copying is deleted because
 * a copy's destructor would close the same handle and delete the same sub-objects a second time.
 */
#pragma once
// One TQ27 card: its PCI card handle, its IRIG and bit synchronizer objects
// and the flags that the exports test.
#include <cstdint>

#include "AnsiString.h"
#include "PlxCard.h"
#include "Tq27Api.h"
#include "Tq27Bitsync.h"
#include "irig/Tq38Irig.h"

class tq27cardclass {
 public:
  tq27cardclass(int cardIndex, int pciSlot, uint8_t is9056);
  ~tq27cardclass();
  tq27cardclass(const tq27cardclass&) = delete;
  tq27cardclass& operator=(const tq27cardclass&) = delete;

  void CloseCard();
  void WriteCardReg(int reg, uint8_t value);
  void OpenSubDevices();

  bool GetBitsyncStatus(int32_t* status);
  bool LoadBitsyncSetup(const Tq27BitsyncSetup* setup, AnsiString* errorText);
  bool GetBitsyncConfig(uint8_t* option20MBit, uint8_t* optionBert, int32_t* firmwareVersion,
                        int32_t* firmwareRevision);
  bool GetProgrammedBitRate(int32_t* bitRate);
  bool GetProgrammedInputCode(int32_t* code);
  bool GetProgrammedOutputCode(int32_t* code);
  bool GetProgrammedLoopBw(uint8_t* index);
  bool GetOperationalStatus(char* x1, char* x2, char* x3, char* x4, char* x5, char* x6, char* x7,
                            char* x8);
  bool GetLinkAnalysisBitCount(int32_t* count);
  bool GetLinkAnalysisErrorCount(int32_t* count);
  bool GetLinkAnalysisOperationalStatus(char* s1, char* s2, char* s3);
  bool GetBIT(char* b1, char* b2, char* b3, char* b4, char* b5);
  bool GetOffsetFrequency(AnsiString* text);
  bool GetSignalVoltage(AnsiString* text);
  bool GetEstimatedEsNo(AnsiString* text);
  bool SetQuickReactMode(int32_t mode, AnsiString* errorText);

  int32_t cardIndex = 0;
  int32_t pciSlot = 0;
  uint8_t is9056 = 0;
  // Stays 0x9080 unless the constructor sees a nonzero is9056, which makes it 0x9056.
  int32_t deviceId = 0x9080;
  // Last byte written by WriteCardReg to each register 0..127 of space 3.
  uint8_t regShadow[128] = {};
  uint8_t quickReactMode = 0;
  uint8_t cardOpened = 0;
  uint8_t newerCard = 0;
  uint8_t hasBitsync = 0;
  uint8_t hasIrig = 0;
  // Tq27ApiOpen hands bitsyncOpened and secondFlag back per card; CloseCard zeroes both.
  int32_t bitsyncOpened = 0;
  int32_t secondFlag = 0;
  PlxCardHandle* handle = nullptr;
  PlxCardRecord record = {};
  tq38irigclass* irig = nullptr;
  tq27bitsyncclass* bitsync = nullptr;

 private:
  // True only when the bit synchronizer opened and reported a newer card; every newer-card query
  // method checks it before touching bitsync.
  bool Special() const { return newerCard && bitsync; }
  AnsiString CardNumberText() const;
};
