#include "progtq27unit.h"

#include <cstdlib>
#include <string>

#include "CardLibraryPath.h"
#include "Conversions.h"
#include "FileHelpers.h"
#include "LogFrontEnds.h"
#include "MessageBoxSeam.h"
#include "Speaker.h"
#include "TimeOfYear.h"
#include "Tq27SetupTables.h"

int (*SimulationRandom)() = std::rand;
FARPROC(WINAPI* ExportLookup)(HMODULE module, LPCSTR name) = GetProcAddress;

int MaskedRandom(int mask) { return SimulationRandom() & mask; }

void ComputeBer(Tq27LinkAnalysisRecord& record) {
  record.Ber = record.BitCount > 0 ? static_cast<double>(record.ErrorCount) / static_cast<double>(record.BitCount)
                                   : 0.0;
}

namespace {

void InitialSlot(Tq27CardSlot& slot) {
  SetTq27BitsyncSetupDefaults(0, slot.Setup);
  slot.QuickReactMode = 0;
  slot.LinkAnalysis = Tq27LinkAnalysisRecord{};
  slot.ExtendedInputs = false;
  slot.IrigSetup = IrigSetupRecord{};
  slot.IrigSetup.SourceFormat = 0;
  slot.IrigSetup.SourceExternal = 0;
  slot.IrigSetup.FlywheelEnabled = 1;
  slot.IrigSetup.GeneratorFormat = 0;
  slot.IrigTrack = 0;
}

template <typename T>
void Bind(HMODULE module, const char* name, T& slot) {
  slot = reinterpret_cast<T>(reinterpret_cast<void*>(ExportLookup(module, name)));
}

}  // namespace

progtq27class::progtq27class() {
  cardCount = 0;
  simulate = false;
  noCards = false;
  for (Tq27CardSlot& slot : slots) InitialSlot(slot);
  ClearDllEntries();
  AnsiString reason;
  loaded = LoadDll(Tq27DllName, reason);
  if (!loaded) {
    SpeakerDoubleBuzz();
    Sleep(10);
    SpeakerTwoTone();
    const AnsiString text = "TQ27 DLL FAILED TO LOAD " + reason;
    WriteErrorLog(text.c_str(), 255);
    ShowMessageBox(nullptr, text.c_str(), "FATAL ERROR", MB_OK);
  }
  OpenApi();
}

progtq27class::~progtq27class() {
  if (loaded) {
    CloseApi();
    FreeLibrary(module);
  }
  ClearDllEntries();
  loaded = false;
}

bool progtq27class::LoadDll(const AnsiString& name, AnsiString& reason) {
  const AnsiString path = MakeDllPath(name);
  module = LoadCardLibrary(path, reason);
  if (!module) {
    ClearDllEntries();
    return false;
  }
  Bind(module, "Tq27ApiOpen", pTq27ApiOpen);
  Bind(module, "Tq27ApiClose", pTq27ApiClose);
  Bind(module, "Tq27ApiGetIrigStatus", pTq27ApiGetIrigStatus);
  Bind(module, "Tq27ApiGetIrigNowtime", pTq27ApiGetIrigNowtime);
  Bind(module, "Tq27ApiLoadIrigSetup", pTq27ApiLoadIrigSetup);
  Bind(module, "Tq27ApiGetBitsyncMaxInputSource", pTq27ApiGetBitsyncMaxInputSource);
  Bind(module, "Tq27ApiGetBitsyncStatus", pTq27ApiGetBitsyncStatus);
  Bind(module, "Tq27ApiLoadBitsyncSetup", pTq27ApiLoadBitsyncSetup);
  Bind(module, "Tq27ApiGetBitsyncOptions", pTq27ApiGetBitsyncOptions);
  Bind(module, "Tq27ApiGetBitsyncProgrammedBitRate", pTq27ApiGetBitsyncProgrammedBitRate);
  Bind(module, "Tq27ApiGetBitsyncProgrammedInputCode", pTq27ApiGetBitsyncProgrammedInputCode);
  Bind(module, "Tq27ApiGetBitsyncProgrammedOutputCode", pTq27ApiGetBitsyncProgrammedOutputCode);
  Bind(module, "Tq27ApiGetBitsyncProgrammedLoopBw", pTq27ApiGetBitsyncProgrammedLoopBw);
  Bind(module, "Tq27ApiGetBitSyncOperationalStatus", pTq27ApiGetBitSyncOperationalStatus);
  Bind(module, "Tq27ApiGetBIT", pTq27ApiGetBIT);
  Bind(module, "Tq27ApiGetLinkAnalysisBitCount", pTq27ApiGetLinkAnalysisBitCount);
  Bind(module, "Tq27ApiGetLinkAnalysisErrorCount", pTq27ApiGetLinkAnalysisErrorCount);
  Bind(module, "Tq27ApiGetGetOffsetFrequency", pTq27ApiGetGetOffsetFrequency);
  Bind(module, "Tq27ApiGetSignalVoltage", pTq27ApiGetSignalVoltage);
  Bind(module, "Tq27ApiGetEstimatedEsNo", pTq27ApiGetEstimatedEsNo);
  Bind(module, "Tq27ApiGetLinkAnalysisOperationalStatus", pTq27ApiGetLinkAnalysisOperationalStatus);
  Bind(module, "Tq27ApiSetBitsyncQuickReactMode", pTq27ApiSetBitsyncQuickReactMode);
  Bind(module, "Tq27ApiGetBsEnableFspOption", pTq27ApiGetBsEnableFspOption);
  Bind(module, "Tq27ApiEnableBsFspSigQualMode", pTq27ApiEnableBsFspSigQualMode);
  Bind(module, "Tq27ApiDisableBsFspSigQualMode", pTq27ApiDisableBsFspSigQualMode);
  Bind(module, "Tq27ApiGetBsFspCount", pTq27ApiGetBsFspCount);

  // Checked in binding order; the failure text of three of them carries the
  // name "...Cb", as the operators know it.
  struct Check {
    const void* address;
    const char* reportedName;
  };
  const Check checks[] = {
      {reinterpret_cast<const void*>(pTq27ApiOpen), "Tq27ApiOpen"},
      {reinterpret_cast<const void*>(pTq27ApiClose), "Tq27ApiClose"},
      {reinterpret_cast<const void*>(pTq27ApiGetIrigStatus), "Tq27ApiGetIrigStatus"},
      {reinterpret_cast<const void*>(pTq27ApiGetIrigNowtime), "Tq27ApiGetIrigNowtime"},
      {reinterpret_cast<const void*>(pTq27ApiLoadIrigSetup), "Tq27ApiLoadIrigSetup"},
      {reinterpret_cast<const void*>(pTq27ApiGetBitsyncMaxInputSource), "Tq27ApiGetBitsyncMaxInputSource"},
      {reinterpret_cast<const void*>(pTq27ApiGetBitsyncStatus), "Tq27ApiGetBitsyncStatus"},
      {reinterpret_cast<const void*>(pTq27ApiLoadBitsyncSetup), "Tq27ApiLoadBitsyncSetup"},
      {reinterpret_cast<const void*>(pTq27ApiGetBitsyncOptions), "Tq27ApiGetBitsyncOptions"},
      {reinterpret_cast<const void*>(pTq27ApiGetBitsyncProgrammedBitRate), "Tq27ApiGetBitsyncProgrammedBitRate"},
      {reinterpret_cast<const void*>(pTq27ApiGetBitsyncProgrammedInputCode),
       "Tq27ApiGetBitsyncProgrammedInputCode"},
      {reinterpret_cast<const void*>(pTq27ApiGetBitsyncProgrammedOutputCode),
       "Tq27ApiGetBitsyncProgrammedOutputCode"},
      {reinterpret_cast<const void*>(pTq27ApiGetBitsyncProgrammedLoopBw), "Tq27ApiGetBitsyncProgrammedLoopBw"},
      {reinterpret_cast<const void*>(pTq27ApiGetBitSyncOperationalStatus), "Tq27ApiGetBitSyncOperationalStatus"},
      {reinterpret_cast<const void*>(pTq27ApiGetBIT), "Tq27ApiGetBIT"},
      {reinterpret_cast<const void*>(pTq27ApiGetLinkAnalysisBitCount), "Tq27ApiGetLinkAnalysisBitCount"},
      {reinterpret_cast<const void*>(pTq27ApiGetLinkAnalysisErrorCount), "Tq27ApiGetLinkAnalysisErrorCount"},
      {reinterpret_cast<const void*>(pTq27ApiGetGetOffsetFrequency), "Tq27ApiGetGetOffsetFrequency"},
      {reinterpret_cast<const void*>(pTq27ApiGetSignalVoltage), "Tq27ApiGetSignalVoltage"},
      {reinterpret_cast<const void*>(pTq27ApiGetEstimatedEsNo), "Tq27ApiGetEstimatedEsNo"},
      {reinterpret_cast<const void*>(pTq27ApiGetLinkAnalysisOperationalStatus),
       "Tq27ApiGetLinkAnalysisOperationalStatus"},
      {reinterpret_cast<const void*>(pTq27ApiSetBitsyncQuickReactMode), "Tq27ApiSetBitsyncQuickReactMode"},
      {reinterpret_cast<const void*>(pTq27ApiGetBsEnableFspOption), "Tq27ApiGetBsEnableFspOptionCb"},
      {reinterpret_cast<const void*>(pTq27ApiEnableBsFspSigQualMode), "Tq27ApiEnableBsFspSigQualModeCb"},
      {reinterpret_cast<const void*>(pTq27ApiDisableBsFspSigQualMode), "Tq27ApiDisableBsFspSigQualModeCb"},
      {reinterpret_cast<const void*>(pTq27ApiGetBsFspCount), "Tq27ApiGetBsFspCount"},
  };
  static_assert(sizeof(checks) / sizeof(checks[0]) == 26, "26 bound exports");
  for (const Check& check : checks) {
    if (check.address) continue;
    reason = AnsiString("Function ") + check.reportedName + " for the DLL " + path + " didn't load";
    FreeLibrary(module);
    ClearDllEntries();
    return false;
  }
  reason = "NO ERROR";
  return true;
}

void progtq27class::ClearDllEntries() {
  module = nullptr;
  pTq27ApiOpen = nullptr;
  pTq27ApiClose = nullptr;
  pTq27ApiGetIrigStatus = nullptr;
  pTq27ApiGetIrigNowtime = nullptr;
  pTq27ApiLoadIrigSetup = nullptr;
  pTq27ApiGetBitsyncMaxInputSource = nullptr;
  pTq27ApiGetBitsyncStatus = nullptr;
  pTq27ApiLoadBitsyncSetup = nullptr;
  pTq27ApiGetBitsyncOptions = nullptr;
  pTq27ApiGetBitsyncProgrammedBitRate = nullptr;
  pTq27ApiGetBitsyncProgrammedInputCode = nullptr;
  pTq27ApiGetBitsyncProgrammedOutputCode = nullptr;
  pTq27ApiGetBitsyncProgrammedLoopBw = nullptr;
  pTq27ApiGetBitSyncOperationalStatus = nullptr;
  pTq27ApiGetBIT = nullptr;
  pTq27ApiGetLinkAnalysisBitCount = nullptr;
  pTq27ApiGetLinkAnalysisErrorCount = nullptr;
  pTq27ApiGetGetOffsetFrequency = nullptr;
  pTq27ApiGetSignalVoltage = nullptr;
  pTq27ApiGetEstimatedEsNo = nullptr;
  pTq27ApiGetLinkAnalysisOperationalStatus = nullptr;
  pTq27ApiSetBitsyncQuickReactMode = nullptr;
  pTq27ApiGetBsEnableFspOption = nullptr;
  pTq27ApiEnableBsFspSigQualMode = nullptr;
  pTq27ApiDisableBsFspSigQualMode = nullptr;
  pTq27ApiGetBsFspCount = nullptr;
}

bool progtq27class::IsDllLoaded() {
  if (!loaded) WriteErrorLog("TQ27 DLL not loaded", 255);
  return loaded;
}

void progtq27class::OpenApi() {
  if (!IsDllLoaded()) return;
  uint8_t reserved = 0;
  // A failed open names no card: the count starts at 0 so that a failure
  // ends in simulation rather than in a count the library never gave.
  int32_t count = 0;
  int32_t opened[Tq27MaxCards] = {};
  int32_t second[Tq27MaxCards] = {};
  pTq27ApiOpen(&reserved, &count, opened, second);
  WriteErrorLog(("Found " + AnsiString(count) + " in the machine.").c_str(), 0);
  if (count > Tq26PMaxCards) {
    count = Tq26PMaxCards;
    WriteErrorLog((" Can only handle the first " + AnsiString(Tq26PMaxCards) + " cards.").c_str(), 0);
  }
  cardCount = count;
  if (cardCount < 1) {
    simulate = true;
    noCards = true;
    cardCount = 3;
    WriteErrorLog("No cards found.  Setting to SIMULATE mode with Bitsyncs", 1);
  }
  for (int card = 0; card < cardCount; ++card) {
    int32_t maxSource = 3;
    if (pTq27ApiGetBitsyncMaxInputSource(card, &maxSource) != TQ27ER_NONE) maxSource = 3;
    slots[card].ExtendedInputs = maxSource > 3;
  }
}

void progtq27class::CloseApi() {
  if (loaded && pTq27ApiClose) pTq27ApiClose();
}

bool progtq27class::GetIrigStatus(int card, int& status) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) {
    status = 1;
    return true;
  }
  int32_t value = 0;
  const bool ok = pTq27ApiGetIrigStatus(card, &value) == TQ27ER_NONE;
  status = value;  // 0 after a failed read, never a stale value
  return ok;
}

bool progtq27class::GetIrigNowtime(int card, double& seconds) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) {
    seconds = GetYearTimeSeconds();
    return true;
  }
  double value = 0;
  const bool ok = pTq27ApiGetIrigNowtime(card, &value) == TQ27ER_NONE;
  seconds = ok ? value : 0.0;
  return ok;
}

bool progtq27class::LoadIrigSetup(int card, IrigSetupRecord* setup) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) return true;
  return pTq27ApiLoadIrigSetup(card, setup) == TQ27ER_NONE;
}

bool progtq27class::GetBitsyncStatus(int card, int& status) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) {
    status = MaskedRandom(50) > 10 ? 2 : 1;
    return true;
  }
  status = 0;
  int32_t value = lastBitsyncStatus[card];
  const bool ok = pTq27ApiGetBitsyncStatus(card, &value) == TQ27ER_NONE;
  status = value;
  lastBitsyncStatus[card] = value;
  return ok;
}

bool progtq27class::LoadBitsyncSetup(int card, Tq27BitsyncSetup* setup, int32_t* result) {
  if (result) *result = TQ27ER_NONE;
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) return true;
  const int32_t code = pTq27ApiLoadBitsyncSetup(card, setup);
  if (result) *result = code;
  return code == TQ27ER_NONE;
}

bool progtq27class::SetBitsyncQuickReactMode(int card, uint8_t mode) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) return true;
  return pTq27ApiSetBitsyncQuickReactMode(card, mode) == TQ27ER_NONE;
}

bool progtq27class::GetBitsyncOptions(int card, uint8_t pair[2]) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) return true;
  return pTq27ApiGetBitsyncOptions(card, &pair[0], &pair[1]) == TQ27ER_NONE;
}

bool progtq27class::GetBitsyncProgrammedBitRate(int card, Tq27LinkAnalysisRecord* record) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) return true;
  return pTq27ApiGetBitsyncProgrammedBitRate(card, &record->ProgrammedBitRate) == TQ27ER_NONE;
}

bool progtq27class::GetBitSyncOperationalStatus(int card, Tq27LinkAnalysisRecord* record) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  uint8_t* flags = record->BitsyncStatusFlags;
  if (simulate) {
    if (slots[card].Setup.BerTestingEnabled)
      for (int i = 0; i < 4; ++i) flags[i] = MaskedRandom(50) > 25;
    return true;
  }
  char s[4] = {};
  const bool ok = pTq27ApiGetBitSyncOperationalStatus(card, &s[0], &s[1], &s[2], &s[3]) == TQ27ER_NONE;
  if (ok)
    for (int i = 0; i < 4; ++i) flags[i] = static_cast<uint8_t>(s[i]);
  return ok;
}

bool progtq27class::GetBIT(int card, Tq27LinkAnalysisRecord* record) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  uint8_t* bytes = record->BitBytes;
  if (simulate) {
    if (slots[card].Setup.BerTestingEnabled) {
      bytes[0] = static_cast<uint8_t>(MaskedRandom(255) | 0x22);
      bytes[1] = static_cast<uint8_t>(MaskedRandom(255) | 0xE1);
      bytes[2] = 0xFF;
      bytes[3] = static_cast<uint8_t>(MaskedRandom(255) | 0xA1);
      bytes[4] = static_cast<uint8_t>(MaskedRandom(255) | 0xC0);
    }
    return true;
  }
  char b[5] = {};
  const bool ok = pTq27ApiGetBIT(card, &b[0], &b[1], &b[2], &b[3], &b[4]) == TQ27ER_NONE;
  if (ok)
    for (int i = 0; i < 5; ++i) bytes[i] = static_cast<uint8_t>(b[i]);
  return ok;
}

bool progtq27class::GetLinkAnalysisBitCount(int card, Tq27LinkAnalysisRecord* record) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) return true;
  int32_t count = 0;
  const bool ok = pTq27ApiGetLinkAnalysisBitCount(card, &count) == TQ27ER_NONE;
  if (ok) record->BitCount = static_cast<uint32_t>(count);
  return ok;
}

bool progtq27class::GetLinkAnalysisErrorCount(int card, Tq27LinkAnalysisRecord* record) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) return true;
  int32_t count = 0;
  const bool ok = pTq27ApiGetLinkAnalysisErrorCount(card, &count) == TQ27ER_NONE;
  if (ok) record->ErrorCount = static_cast<uint32_t>(count);
  return ok;
}

bool progtq27class::ReadLinkText(int card, decltype(&Tq27ApiGetSignalVoltage) export_, const char* failure,
                                 bool emptyIsZero, double& value) {
  char text[18];
  for (int i = 0; i < 17; ++i) text[i] = ' ';
  text[17] = '\0';
  if (export_(card, text) != TQ27ER_NONE) return false;
  AnsiString reading = AnsiString(text).Trim();
  if (emptyIsZero && reading.IsEmpty()) reading = "0.0e0";
  double converted = 0;
  if (reading.IsEmpty() || !TextToDouble(reading, converted)) {
    WriteErrorLog(failure, 0);
    return false;
  }
  value = converted;
  return true;
}

bool progtq27class::GetGetOffsetFrequency(int card, Tq27LinkAnalysisRecord* record) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) {
    if (slots[card].Setup.BerTestingEnabled) record->OffsetFrequency = 200000 + MaskedRandom(5);
    return true;
  }
  return ReadLinkText(card, pTq27ApiGetGetOffsetFrequency, "progtq27unit.GetGetOffsetFrequency  failed", true,
                      record->OffsetFrequency);
}

bool progtq27class::GetSignalVoltage(int card, Tq27LinkAnalysisRecord* record) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) {
    if (slots[card].Setup.BerTestingEnabled) record->SignalVoltage = MaskedRandom(5);
    return true;
  }
  return ReadLinkText(card, pTq27ApiGetSignalVoltage, "progtq27unit.GetSignalVoltage  failed", false,
                      record->SignalVoltage);
}

bool progtq27class::GetEstimatedEsNo(int card, Tq27LinkAnalysisRecord* record) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  if (simulate) {
    if (slots[card].Setup.BerTestingEnabled) record->EsNo = MaskedRandom(25);
    return true;
  }
  return ReadLinkText(card, pTq27ApiGetEstimatedEsNo, "progtq27unit.GetEstimatedEsNo  failed", false,
                      record->EsNo);
}

bool progtq27class::GetLinkAnalysisOperationalStatus(int card, Tq27LinkAnalysisRecord* record) {
  if (!IsDllLoaded() || !ValidCard(card)) return false;
  uint8_t* flags = record->LinkStatusFlags;
  if (simulate) {
    if (slots[card].Setup.BerTestingEnabled)
      for (int i = 0; i < 3; ++i) flags[i] = MaskedRandom(50) > 25;
    return true;
  }
  char s[3] = {};
  const bool ok = pTq27ApiGetLinkAnalysisOperationalStatus(card, &s[0], &s[1], &s[2]) == TQ27ER_NONE;
  if (ok)
    for (int i = 0; i < 3; ++i) flags[i] = static_cast<uint8_t>(s[i]);
  return ok;
}
