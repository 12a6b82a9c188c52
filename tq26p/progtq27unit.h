#pragma once
// progtq27class: the program's one binding to TQ27DLL.dll. It loads the
// library at run time, binds 26 of its exports by name, opens the card
// interface, holds each card's set-ups and link-analysis values, and wraps
// every export the program calls; in simulation the wrappers answer with
// simulated values instead of calling the library.
#include <windows.h>

#include <cstdint>

#include "AnsiString.h"
#include "Tq26PGlobals.h"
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

// The random source of the simulated values (rand by default); tests set it.
extern int (*SimulationRandom)();
// How an export is found by name (GetProcAddress by default); tests set it.
extern FARPROC(WINAPI* ExportLookup)(HMODULE module, LPCSTR name);
// rand() ANDed with mask: a bit mask, not a modulo.
int MaskedRandom(int mask);
// Ber := ErrorCount / BitCount when BitCount > 0, else 0.
void ComputeBer(Tq27LinkAnalysisRecord& record);

class progtq27class {
 public:
  progtq27class();
  ~progtq27class();
  progtq27class(const progtq27class&) = delete;
  progtq27class& operator=(const progtq27class&) = delete;

  bool LoadDll(const AnsiString& name, AnsiString& reason);
  void ClearDllEntries();
  bool IsDllLoaded();
  void OpenApi();
  void CloseApi();

  bool GetIrigStatus(int card, int& status);
  bool GetIrigNowtime(int card, double& seconds);
  bool LoadIrigSetup(int card, IrigSetupRecord* setup);
  bool GetBitsyncStatus(int card, int& status);
  // result, when given, receives the library's code (0 in simulation).
  bool LoadBitsyncSetup(int card, Tq27BitsyncSetup* setup, int32_t* result = nullptr);
  bool SetBitsyncQuickReactMode(int card, uint8_t mode);
  bool GetBitsyncOptions(int card, uint8_t pair[2]);
  bool GetBitsyncProgrammedBitRate(int card, Tq27LinkAnalysisRecord* record);
  bool GetBitSyncOperationalStatus(int card, Tq27LinkAnalysisRecord* record);
  bool GetBIT(int card, Tq27LinkAnalysisRecord* record);
  bool GetLinkAnalysisBitCount(int card, Tq27LinkAnalysisRecord* record);
  bool GetLinkAnalysisErrorCount(int card, Tq27LinkAnalysisRecord* record);
  bool GetGetOffsetFrequency(int card, Tq27LinkAnalysisRecord* record);
  bool GetSignalVoltage(int card, Tq27LinkAnalysisRecord* record);
  bool GetEstimatedEsNo(int card, Tq27LinkAnalysisRecord* record);
  bool GetLinkAnalysisOperationalStatus(int card, Tq27LinkAnalysisRecord* record);

  int CardCount() const { return cardCount; }
  bool Simulate() const { return simulate; }
  void SetSimulate(bool on) { simulate = on; }
  bool NoCards() const { return noCards; }
  bool Loaded() const { return loaded; }
  Tq27CardSlot& Slot(int card) { return slots[card]; }

  // Fields in the order of the design; the export pointers in binding order.
  bool loaded = false;
  HMODULE module = nullptr;
  decltype(&Tq27ApiOpen) pTq27ApiOpen = nullptr;
  decltype(&Tq27ApiClose) pTq27ApiClose = nullptr;
  decltype(&Tq27ApiGetIrigStatus) pTq27ApiGetIrigStatus = nullptr;
  decltype(&Tq27ApiGetIrigNowtime) pTq27ApiGetIrigNowtime = nullptr;
  decltype(&Tq27ApiLoadIrigSetup) pTq27ApiLoadIrigSetup = nullptr;
  decltype(&Tq27ApiGetBitsyncMaxInputSource) pTq27ApiGetBitsyncMaxInputSource = nullptr;
  decltype(&Tq27ApiGetBitsyncStatus) pTq27ApiGetBitsyncStatus = nullptr;
  decltype(&Tq27ApiLoadBitsyncSetup) pTq27ApiLoadBitsyncSetup = nullptr;
  decltype(&Tq27ApiGetBitsyncOptions) pTq27ApiGetBitsyncOptions = nullptr;
  decltype(&Tq27ApiGetBitsyncProgrammedBitRate) pTq27ApiGetBitsyncProgrammedBitRate = nullptr;
  decltype(&Tq27ApiGetBitsyncProgrammedInputCode) pTq27ApiGetBitsyncProgrammedInputCode = nullptr;
  decltype(&Tq27ApiGetBitsyncProgrammedOutputCode) pTq27ApiGetBitsyncProgrammedOutputCode = nullptr;
  decltype(&Tq27ApiGetBitsyncProgrammedLoopBw) pTq27ApiGetBitsyncProgrammedLoopBw = nullptr;
  decltype(&Tq27ApiGetBitSyncOperationalStatus) pTq27ApiGetBitSyncOperationalStatus = nullptr;
  decltype(&Tq27ApiGetBIT) pTq27ApiGetBIT = nullptr;
  decltype(&Tq27ApiGetLinkAnalysisBitCount) pTq27ApiGetLinkAnalysisBitCount = nullptr;
  decltype(&Tq27ApiGetLinkAnalysisErrorCount) pTq27ApiGetLinkAnalysisErrorCount = nullptr;
  decltype(&Tq27ApiGetGetOffsetFrequency) pTq27ApiGetGetOffsetFrequency = nullptr;
  decltype(&Tq27ApiGetSignalVoltage) pTq27ApiGetSignalVoltage = nullptr;
  decltype(&Tq27ApiGetEstimatedEsNo) pTq27ApiGetEstimatedEsNo = nullptr;
  decltype(&Tq27ApiGetLinkAnalysisOperationalStatus) pTq27ApiGetLinkAnalysisOperationalStatus = nullptr;
  decltype(&Tq27ApiSetBitsyncQuickReactMode) pTq27ApiSetBitsyncQuickReactMode = nullptr;
  decltype(&Tq27ApiGetBsEnableFspOption) pTq27ApiGetBsEnableFspOption = nullptr;
  decltype(&Tq27ApiEnableBsFspSigQualMode) pTq27ApiEnableBsFspSigQualMode = nullptr;
  decltype(&Tq27ApiDisableBsFspSigQualMode) pTq27ApiDisableBsFspSigQualMode = nullptr;
  decltype(&Tq27ApiGetBsFspCount) pTq27ApiGetBsFspCount = nullptr;
  Tq27CardSlot slots[Tq26PMaxCards];
  int32_t lastBitsyncStatus[Tq26PMaxCards] = {0, 0, 0, 0};
  int32_t cardCount = 0;
  bool simulate = false;
  bool noCards = false;

 private:
  bool ValidCard(int card) const { return card >= 0 && card < Tq26PMaxCards; }
  bool ReadLinkText(int card, decltype(&Tq27ApiGetSignalVoltage) export_, const char* failure,
                    bool emptyIsZero, double& value);
};

// The library's base name as the binding loads it.
constexpr const char* Tq27DllName = "TQ27DLL.DLL";
