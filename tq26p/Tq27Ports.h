#pragma once
// The two ports of the TQ27 binding: the card library's exports, and the
// simulation that answers without a card.
#include <cstdint>
#include <memory>

#include "IrigPort.h"
#include "Tq27CardSlot.h"
#include "Tq27DllEntries.h"

// The random source of the simulated values (rand by default); tests set it.
extern int (*SimulationRandom)();
// rand() ANDed with mask: a bit mask, not a modulo.
int MaskedRandom(int mask);

// What Tq26P asks of a card, one call per wrapper of the binding; true when
// the card (or the simulation) answered.
class Tq27Port : public IrigPort {
 public:
  virtual bool GetBitsyncStatus(int card, int& status) = 0;
  virtual bool LoadBitsyncSetup(int card, Tq27BitsyncSetup* setup, int32_t* result) = 0;
  virtual bool SetBitsyncQuickReactMode(int card, uint8_t mode) = 0;
  virtual bool GetBitsyncOptions(int card, uint8_t pair[2]) = 0;
  virtual bool GetBitsyncProgrammedBitRate(int card, Tq27LinkAnalysisRecord* record) = 0;
  virtual bool GetBitSyncOperationalStatus(int card, Tq27LinkAnalysisRecord* record) = 0;
  virtual bool GetBIT(int card, Tq27LinkAnalysisRecord* record) = 0;
  virtual bool GetLinkAnalysisBitCount(int card, Tq27LinkAnalysisRecord* record) = 0;
  virtual bool GetLinkAnalysisErrorCount(int card, Tq27LinkAnalysisRecord* record) = 0;
  virtual bool GetGetOffsetFrequency(int card, Tq27LinkAnalysisRecord* record) = 0;
  virtual bool GetSignalVoltage(int card, Tq27LinkAnalysisRecord* record) = 0;
  virtual bool GetEstimatedEsNo(int card, Tq27LinkAnalysisRecord* record) = 0;
  virtual bool GetLinkAnalysisOperationalStatus(int card, Tq27LinkAnalysisRecord* record) = 0;
};

// Each call to its export, a result code of 0 being true. lastStatus: the
// binding's last bit synchronizer status per card.
std::unique_ptr<Tq27Port> MakeTq27LibraryPort(const Tq27DllEntries& entries, int32_t* lastStatus);
// Nothing reaches a card; slots: the binding's cards, whose bit error test
// switches the simulated link readings.
std::unique_ptr<Tq27Port> MakeTq27SimulationPort(const Tq27CardSlot* slots);
