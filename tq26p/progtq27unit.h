#pragma once
// progtq27class: the program's one binding to TQ27DLL.dll. It loads the
// library at run time, binds 26 of its exports by name, opens the card
// interface and holds each card's set-ups and link-analysis values. Each
// wrapper turns one export's result into true or false through the port the
// binding chose: the library, or the simulation, which answers with
// simulated values (Ctrl+Z switches between them).
#include <cstdint>

#include "CardLibraryBinding.h"
#include "Tq26PGlobals.h"
#include "Tq27CardSlot.h"
#include "Tq27Ports.h"

// Ber := ErrorCount / BitCount when BitCount > 0, else 0.
void ComputeBer(Tq27LinkAnalysisRecord& record);

class progtq27class : public CardLibraryBinding<Tq27Port, Tq27DllEntries> {
 public:
  progtq27class();
  ~progtq27class() override;

  void OpenApi();
  void CloseApi() override;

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

  bool Simulate() const { return Simulating(); }
  // Chooses the port at once; the main window then closes and opens again.
  void SetSimulate(bool on) { SetSimulating(on); }
  bool NoCards() const { return noCards; }
  Tq27CardSlot& Slot(int card) { return slots[card]; }

  Tq27CardSlot slots[Tq26PMaxCards];
  int32_t lastBitsyncStatus[Tq26PMaxCards] = {0, 0, 0, 0};
  bool noCards = false;  // the library found no card: simulation was forced on
};

// The library's base name as the binding loads it.
constexpr const char* Tq27DllName = "TQ27DLL.DLL";
