#include "Tq26PSetupFiles.h"

#include <windows.h>

#include "IniFiles.h"
#include "IrigSetupKeys.h"
#include "Tq26PGlobals.h"
#include "Tq27SetupTables.h"
#include "progtq27unit.h"

namespace {
AnsiString BitsyncSection(int card) { return "BITSYNC_" + AnsiString(card); }
AnsiString IrigSection(int card) { return "IRIG_" + AnsiString(card); }
// A section that is not there yet is no failure (the call then answers
// false), so the result is not looked at.
void EmptySection(const AnsiString& path, const AnsiString& section) {
  WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, path.c_str());
}
}  // namespace

void ReadTq26PCardSections(const AnsiString& path, progtq27class& binding) {
  const int count = binding.CardCount();
  for (int card = 0; card < count; ++card) {
    Tq27CardSlot& slot = binding.Slot(card);
    ReadTq27BitsyncSetupKeys(path, slot.Setup, BitsyncSection(card));
    LimitStoredLoopBandwidth(slot.Setup, ExtendedBandwidthMarker);
    bool quickReact = false;
    if (ReadIniBool(path, BitsyncSection(card), "QuickReactMode", quickReact)) slot.QuickReactMode = quickReact;
  }
  for (int card = 0; card < count; ++card) ReadIrigSetupKeys(path, binding.Slot(card).IrigSetup, IrigSection(card));
}

bool WriteTq26PCardSections(const AnsiString& path, progtq27class& binding) {
  bool ok = true;
  const int count = binding.CardCount();
  for (int card = 0; card < count; ++card) {
    const Tq27CardSlot& slot = binding.Slot(card);
    EmptySection(path, BitsyncSection(card));
    WriteTq27BitsyncSetupKeys(path, BitsyncSection(card), slot.Setup);
    // The slot's byte, not the set-up's, is what the key holds in the end.
    ok = WriteIniBool(path, BitsyncSection(card), "QuickReactMode", slot.QuickReactMode != 0) && ok;
  }
  for (int card = 0; card < count; ++card) {
    EmptySection(path, IrigSection(card));
    WriteIrigSetupKeys(path, IrigSection(card), binding.Slot(card).IrigSetup);
  }
  // The flush answers false under Wine even when it worked; the keys'
  // own writes tell whether the file took them.
  FlushIniFile(path);
  return ok;
}
