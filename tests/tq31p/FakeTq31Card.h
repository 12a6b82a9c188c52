#pragma once
// A card binding for the window tests: the test's own exports stand in for
// TQ31DLL.dll and record what the windows send.
#include <windows.h>

#include <vector>

#include "IrigSetupRecord.h"
#include "Tq31Api.h"

struct SentSetup {
  int card, channel;
  Tq31ChannelSetup setup;
  bool busyWhileSent;  // ChannelBusy of that channel during the call
};

struct FakeTq31Card {
  static std::vector<SentSetup> setups;
  static std::vector<IrigSetupRecord> irigLoads;
  static bool setupResult;
  static int irigLoadResult;
  static int irigStatus, irigStatusResult;
  static double irigTime;
  static int irigTimeResult;
  static std::vector<DWORD> tones;  // frequencies played
  static void Reset();
  static int Buzzes();  // error buzzes heard (two tones of 100 Hz each)
  static int Clicks();
};

// Makes CardBinding a binding of cardCount cards without the library, its
// exports the fake's; card 1 of three or more is single-channel. A simulating
// binding has the two cards of a library that found none.
void InstallFakeBinding(int cardCount, bool simulate);
void RemoveFakeBinding();
