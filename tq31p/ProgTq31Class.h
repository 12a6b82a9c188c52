#pragma once
// The binding of Tq31P to TQ31DLL.dll: loads the library from the program
// folder, fetches its exports by name, opens the card interface, chooses
// between real cards and simulation, and keeps one slot per card with its
// two channel objects and its IRIG set-up.
#include <windows.h>

#include <cstdint>

#include "AnsiString.h"
#include "IrigSetupRecord.h"
#include "Tq31Api.h"

class prog31bitsyncclass;

struct Tq31CardSlot {
  bool singleChannel = false;  // the card has channel 0 only
  prog31bitsyncclass* channels[2] = {nullptr, nullptr};
  int32_t channel0Present = 0;
  int32_t channel1Present = 0;
  IrigSetupRecord irigSetup{};  // IRIG B, internal, flywheel on, generator IRIG B
  int32_t irigTrack = 0;        // the IRIG panel's track choice 0..2; neither sent nor saved
  int32_t spare = 0;
};

class progtq31class {
 public:
  // Loads "TQ31DLL.DLL" (a failure shows the "FATAL ERROR" box), then OpenApi.
  progtq31class();
  ~progtq31class();
  progtq31class(const progtq31class&) = delete;
  progtq31class& operator=(const progtq31class&) = delete;

  bool LoadDll(const AnsiString& name, AnsiString& reason);
  void OpenApi();
  bool IsDllLoaded();
  void CloseApi();
  bool GetIrigStatus(int card, int* status);
  bool GetIrigNowtime(int card, double* seconds);
  bool LoadIrigSetup(int card, const IrigSetupRecord* setup);
  void ClearDllEntries();

  int CardCount() const { return cardCount; }
  bool Simulating() const { return simulate; }
  // The channel object of a card and channel, or null.
  prog31bitsyncclass* Channel(int card, int channel) const;
  Tq31CardSlot* Slot(int card);

  bool loaded = false;
  HMODULE module = nullptr;
  Tq31ApiOpenFn Tq31ApiOpen = nullptr;
  Tq31ApiCloseFn Tq31ApiClose = nullptr;
  Tq31ApiGetIrigStatusFn Tq31ApiGetIrigStatus = nullptr;
  Tq31ApiGetIrigNowtimeFn Tq31ApiGetIrigNowtime = nullptr;
  Tq31ApiLoadIrigSetupFn Tq31ApiLoadIrigSetup = nullptr;
  ReadTq31LaFspEsnoStatusFn ReadTq31LaFspEsnoStatus = nullptr;
  ReadTq31VoltsStatusFn ReadTq31VoltsStatus = nullptr;
  ReadTq31CurrentSetupStatusFn ReadTq31CurrentSetupStatus = nullptr;
  ReadTq31RxBertStatusFn ReadTq31RxBertStatus = nullptr;
  ReadTq31ExtendedStatusFn ReadTq31ExtendedStatus = nullptr;
  ReadTq31GpioStatusFn ReadTq31GpioStatus = nullptr;
  SetTq31GpioSetupFn SetTq31GpioSetup = nullptr;
  SetTq31SetupFn SetTq31Setup = nullptr;
  Tq31CardSlot slots[4];
  int32_t cardCount = 0;
  bool simulate = false;
};
