#pragma once
// A stand-in for TQ27DLL.dll that the binding tests load by name: every
// export but Tq27ApiGetBitsyncFirmware, answering from a state that the test
// reaches through the extra export FakeTq27State.
#include <cstdint>

struct FakeTq27Config {
  int32_t cardCount = 1;
  int32_t openResult = 0;      // result of Tq27ApiOpen
  bool openSetsCount = true;   // false: Open leaves the caller's count alone
  int32_t result = 0;          // result of every other export
  int32_t setupResult = -1;    // result of Tq27ApiLoadBitsyncSetup when >= 0
  int32_t maxInputSource[8] = {3, 3, 3, 3, 3, 3, 3, 3};
  int32_t bitsyncStatus = 2;   // written by Tq27ApiGetBitsyncStatus when >= 0
  int32_t irigStatus = 1;
  double irigSeconds = 1000.5;
  char offsetText[18] = "1234.5";
  char voltageText[18] = "0.75";
  char esnoText[18] = "12.5";
  int32_t bitCount = 0;
  int32_t errorCount = 0;
  char flags[5] = {1, 0, 1, 0, 1};  // operational status, BIT and link status bytes
  int32_t calls = 0;                // calls of every export but Open and Close
  int32_t quickReactMode = -1;      // the last mode sent
  void (*onCall)() = nullptr;       // run at the start of every call counted in calls
  int32_t loopBandwidth = -99;      // the last bit synchronizer set-up's loop bandwidth
};

using FakeTq27StateFunction = FakeTq27Config* (*)();
