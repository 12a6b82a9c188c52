#include "CardLibraryBinding.h"

#include <string>

#include "CardLibraryPath.h"
#include "LogFrontEnds.h"
#include "MessageBoxSeam.h"
#include "Speaker.h"

namespace {
constexpr int NotLoadedCode = 255;
}

// Loads the library (the name as MakeDllPath takes it) and binds its
// exports; reason is "NO ERROR" or why not. The loaded flag is the result.
bool CardLibraryBindingBase::LoadDll(const AnsiString& name, AnsiString& reason) {
  loaded_ = false;
  ChoosePort();
  const AnsiString path = MakeDllPath(name);
  module_ = LoadCardLibrary(path, reason);
  if (!module_) {
    ClearDllEntries();
    return false;
  }
  ExportBinder bind(module_);
  BindExports(bind);
  if (bind.Missing()) {
    reason = AnsiString("Function ") + bind.Missing() + " for the DLL " + path + " didn't load";
    FreeLibrary(module_);
    ClearDllEntries();
    return false;
  }
  reason = "NO ERROR";
  loaded_ = true;
  ChoosePort();
  return true;
}

void CardLibraryBindingBase::ClearDllEntries() {
  module_ = nullptr;
  ClearExports();
}

// The loaded flag; without a library the question itself is logged.
bool CardLibraryBindingBase::IsDllLoaded() { return loaded_ || RefuseUnloaded(); }

bool CardLibraryBindingBase::RefuseUnloaded() {
  WriteErrorLogString(std::string(family_) + " DLL not loaded", NotLoadedCode);
  return false;
}

// A library that will not bind is fatal to the cards, not to the program: the
// operator hears and reads why, and the program runs without cards.
void CardLibraryBindingBase::LoadOrReport(const char* libraryName) {
  AnsiString reason;
  if (LoadDll(libraryName, reason)) return;
  SpeakerDoubleBuzz();
  Sleep(10);
  SpeakerTwoTone();
  const AnsiString text = AnsiString(family_) + " DLL FAILED TO LOAD " + reason;
  WriteErrorLog(text.c_str(), NotLoadedCode);
  ShowMessageBox(nullptr, text.c_str(), "FATAL ERROR", MB_OK);
}

void CardLibraryBindingBase::UseInProcessEntries() {
  module_ = nullptr;
  loaded_ = true;
  ChoosePort();
}

// Called by the derived destructor, while the program's CloseApi still stands.
void CardLibraryBindingBase::UnloadDll() {
  if (loaded_) {
    CloseApi();
    if (module_) FreeLibrary(module_);
  }
  ClearDllEntries();
  loaded_ = false;
  ChoosePort();
}

// The count the library reported, logged, and limited to the slots.
int CardLibraryBindingBase::TakeCardCount(int found) {
  WriteErrorLogString("Found " + std::to_string(found) + " in the machine.", 0);
  if (found <= CardSlots) return found;
  WriteErrorLogString(" Can only handle the first " + std::to_string(CardSlots) + " cards.", 0);
  return CardSlots;
}

void CardLibraryBindingBase::SimulateWithoutCards(int simulatedCards) {
  cardCount_ = simulatedCards;
  SetSimulating(true);
  WriteErrorLog("No cards found.  Setting to SIMULATE mode with Bitsyncs", 1);
}

void CardLibraryBindingBase::SetSimulating(bool on) {
  simulate_ = on;
  ChoosePort();
}
