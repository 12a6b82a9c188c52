#include <string>

#include "CardLibraryPath.h"
#include "Conversions.h"
#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "MessageBoxSeam.h"
#include "Prog31BitsyncClass.h"
#include "ProgTq31Class.h"
#include "Speaker.h"
#include "TimeOfYear.h"

namespace {

constexpr int MaxCardsHandled = 4;
constexpr int NotLoadedCode = 255;

template <class Entry>
Entry LookUp(HMODULE module, const char* name) {
  return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

progtq31class::progtq31class() {
  for (Tq31CardSlot& slot : slots) slot = Tq31CardSlot{};
  for (Tq31CardSlot& slot : slots) slot.irigSetup.FlywheelEnabled = 1;
  cardCount = 0;
  simulate = false;
  AnsiString reason;
  if (!LoadDll("TQ31DLL.DLL", reason)) {
    SpeakerDoubleBuzz();
    Sleep(10);
    SpeakerTwoTone();
    AnsiString text = "TQ31 DLL FAILED TO LOAD " + reason;
    WriteErrorLog(text.c_str(), NotLoadedCode);
    ShowMessageBox(nullptr, text.c_str(), "FATAL ERROR", MB_OK);
  }
  OpenApi();
}

progtq31class::~progtq31class() {
  for (Tq31CardSlot& slot : slots) {
    for (prog31bitsyncclass*& channel : slot.channels) {
      delete channel;
      channel = nullptr;
    }
  }
  if (loaded) {
    CloseApi();
    FreeLibrary(module);
  }
  ClearDllEntries();
  loaded = false;
}

void progtq31class::ClearDllEntries() {
  module = nullptr;
  Tq31ApiOpen = nullptr;
  Tq31ApiClose = nullptr;
  Tq31ApiGetIrigStatus = nullptr;
  Tq31ApiGetIrigNowtime = nullptr;
  Tq31ApiLoadIrigSetup = nullptr;
  ReadTq31LaFspEsnoStatus = nullptr;
  ReadTq31VoltsStatus = nullptr;
  ReadTq31CurrentSetupStatus = nullptr;
  ReadTq31RxBertStatus = nullptr;
  ReadTq31ExtendedStatus = nullptr;
  ReadTq31GpioStatus = nullptr;
  SetTq31GpioSetup = nullptr;
  SetTq31Setup = nullptr;
}

bool progtq31class::LoadDll(const AnsiString& name, AnsiString& reason) {
  loaded = false;
  AnsiString path = MakeDllPath(name);
  module = LoadCardLibrary(path, reason);
  if (!module) {
    ClearDllEntries();
    return false;
  }
  // The five the program cannot run without, each looked up only when the
  // one before was found.
  const char* missing = nullptr;
  if (!(Tq31ApiOpen = LookUp<Tq31ApiOpenFn>(module, "Tq31ApiOpen")))
    missing = "Tq31ApiOpen";
  else if (!(Tq31ApiClose = LookUp<Tq31ApiCloseFn>(module, "Tq31ApiClose")))
    missing = "Tq31ApiClose";
  else if (!(Tq31ApiGetIrigStatus = LookUp<Tq31ApiGetIrigStatusFn>(module, "Tq31ApiGetIrigStatus")))
    missing = "Tq31ApiGetIrigStatus";
  else if (!(Tq31ApiGetIrigNowtime = LookUp<Tq31ApiGetIrigNowtimeFn>(module, "Tq31ApiGetIrigNowtime")))
    missing = "Tq31ApiGetIrigNowtime";
  else if (!(Tq31ApiLoadIrigSetup = LookUp<Tq31ApiLoadIrigSetupFn>(module, "Tq31ApiLoadIrigSetup")))
    missing = "Tq31ApiLoadIrigSetup";
  if (missing) {
    reason = AnsiString("Function ") + missing + " for the DLL " + path + " didn't load";
    FreeLibrary(module);
    ClearDllEntries();
    return false;
  }
  // The eight bit synchronizer entries may be missing; a call through a
  // missing one fails (the channel object checks).
  ReadTq31LaFspEsnoStatus = LookUp<ReadTq31LaFspEsnoStatusFn>(module, "ReadTq31LaFspEsnoStatus");
  ReadTq31VoltsStatus = LookUp<ReadTq31VoltsStatusFn>(module, "ReadTq31VoltsStatus");
  ReadTq31CurrentSetupStatus = LookUp<ReadTq31CurrentSetupStatusFn>(module, "ReadTq31CurrentSetupStatus");
  ReadTq31RxBertStatus = LookUp<ReadTq31RxBertStatusFn>(module, "ReadTq31RxBertStatus");
  ReadTq31ExtendedStatus = LookUp<ReadTq31ExtendedStatusFn>(module, "ReadTq31ExtendedStatus");
  ReadTq31GpioStatus = LookUp<ReadTq31GpioStatusFn>(module, "ReadTq31GpioStatus");
  SetTq31GpioSetup = LookUp<SetTq31GpioSetupFn>(module, "SetTq31GpioSetup");
  SetTq31Setup = LookUp<SetTq31SetupFn>(module, "SetTq31Setup");
  reason = "NO ERROR";
  loaded = true;
  return true;
}

void progtq31class::OpenApi() {
  if (!IsDllLoaded()) return;
  uint8_t reserved = 0;
  int count = 0;
  int present0[8] = {};
  int present1[8] = {};
  Tq31ApiOpen(&reserved, &count, present0, present1);
  WriteErrorLog(("Found " + std::to_string(count) + " in the machine.").c_str(), 0);
  if (count > MaxCardsHandled) {
    count = MaxCardsHandled;
    WriteErrorLog((" Can only handle the first " + std::to_string(MaxCardsHandled) + " cards.").c_str(), 0);
  }
  if (count > 0 && present0[0] == 0) {
    count = 0;
    LogWithLocation("ProgTq31Unit", 126, "progtq31class::OpenApi",
                    "The first card has no Tq31 Bitsync attached.  Setting to 0 cards", 0);
  }
  cardCount = count;
  if (cardCount < 1) {
    simulate = true;
    cardCount = 2;
    WriteErrorLog("No cards found.  Setting to SIMULATE mode with Bitsyncs", 1);
    for (int c = 0; c < cardCount; ++c) present0[c] = present1[c] = 1;
  }
  for (int c = 0; c < cardCount; ++c) {
    Tq31CardSlot& slot = slots[c];
    slot.channels[0] = new prog31bitsyncclass(c, 0);
    slot.channels[1] = new prog31bitsyncclass(c, 1);
    slot.channel0Present = present0[c];
    slot.channel1Present = present1[c];
    slot.singleChannel = present1[c] != 1;
  }
}

bool progtq31class::IsDllLoaded() {
  if (!loaded) WriteErrorLog("TQ31 DLL not loaded", NotLoadedCode);
  return loaded;
}

void progtq31class::CloseApi() {
  if (IsDllLoaded() && Tq31ApiClose) Tq31ApiClose();
}

bool progtq31class::GetIrigStatus(int card, int* status) {
  if (!IsDllLoaded() || !status) return false;
  if (simulate) {
    *status = 1;
    return true;
  }
  return Tq31ApiGetIrigStatus(card, status) == TQ31_OK;
}

bool progtq31class::GetIrigNowtime(int card, double* seconds) {
  if (!IsDllLoaded() || !seconds) return false;
  if (simulate) {
    *seconds = GetYearTimeSeconds();
    return true;
  }
  return Tq31ApiGetIrigNowtime(card, seconds) == TQ31_OK;
}

bool progtq31class::LoadIrigSetup(int card, const IrigSetupRecord* setup) {
  if (!IsDllLoaded() || !setup) return false;
  if (simulate) return true;
  // The export takes a non-const record but only reads it.
  IrigSetupRecord copy = *setup;
  return Tq31ApiLoadIrigSetup(card, &copy) == TQ31_OK;
}

prog31bitsyncclass* progtq31class::Channel(int card, int channel) const {
  if (card < 0 || card >= 4 || channel < 0 || channel > 1) return nullptr;
  return slots[card].channels[channel];
}

Tq31CardSlot* progtq31class::Slot(int card) {
  if (card < 0 || card >= 4) return nullptr;
  return &slots[card];
}
