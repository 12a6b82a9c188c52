/*
 * Implements the binding's start-up and its wrappers. The constructor gives every card slot a
 * fresh set-up, makes a library port over the bound entries and the status array and a simulation
 * port over the slots, then loads the library and opens it. OpenApi counts the cards, forces
 * simulation when there are none, and marks each card whose inputs go beyond 3. Every wrapper
 * forwards to the active port through Call, so live and simulated data share one path.
 */
#include "progtq27unit.h"

#include "Tq27SetupTables.h"

void ComputeBer(Tq27LinkAnalysisRecord& record) {
  // The casts to double keep the division from truncating: 5 errors over 1000 bits give 0.005. A
  // bit count of 0 or less gives 0 instead of a division by zero.
  record.Ber = record.BitCount > 0 ? static_cast<double>(record.ErrorCount) / static_cast<double>(record.BitCount)
                                   : 0.0;
}

namespace {

void InitialSlot(Tq27CardSlot& slot) {
  // Every slot starts as model 0, whatever model the card really is.
  SetTq27BitsyncSetupDefaults(0, slot.Setup);
  slot.QuickReactMode = 0;
  slot.LinkAnalysis = Tq27LinkAnalysisRecord{};
  slot.ExtendedInputs = false;
  // Value-initialising zeroes the whole IRIG record; of the fields set below, only the flywheel is
  // switched on.
  slot.IrigSetup = IrigSetupRecord{};
  slot.IrigSetup.SourceFormat = 0;
  slot.IrigSetup.SourceExternal = 0;
  slot.IrigSetup.FlywheelEnabled = 1;
  slot.IrigSetup.GeneratorFormat = 0;
  slot.IrigTrack = 0;
}

}  // namespace

progtq27class::progtq27class() : CardLibraryBinding("TQ27") {
  // Slots get their defaults before the ports are made, and OpenApi runs last because it returns
  // at once unless the library is loaded.
  for (Tq27CardSlot& slot : slots) InitialSlot(slot);
  UsePorts(MakeTq27LibraryPort(entries, lastBitsyncStatus), MakeTq27SimulationPort(slots));
  LoadOrReport(Tq27DllName);
  OpenApi();
}

progtq27class::~progtq27class() { UnloadDll(); }

// Run again after every switch between live and simulated data: the card
// count is found anew, and without a card simulation is forced on.
void progtq27class::OpenApi() {
  if (!IsDllLoaded()) return;
  uint8_t reserved = 0;
  // A failed open names no card: the count starts at 0 so that a failure
  // ends in simulation rather than in a count the library never gave.
  int32_t count = 0;
  // Open writes entries only below the card count, so zeroing them keeps the rest defined.
  int32_t opened[Tq27MaxCards] = {};
  int32_t second[Tq27MaxCards] = {};
  entries.pTq27ApiOpen(&reserved, &count, opened, second);
  SetCardCount(TakeCardCount(count));
  if (CardCount() < 1) {
    noCards = true;
    SimulateWithoutCards(3);
  }
  for (int card = 0; card < CardCount(); ++card) {
    int32_t maxSource = 3;
    // A failed query falls back to 3, so only a card that reports more (12 on a newer card) gets
    // extended inputs.
    if (entries.pTq27ApiGetBitsyncMaxInputSource(card, &maxSource) != TQ27ER_NONE) maxSource = 3;
    slots[card].ExtendedInputs = maxSource > 3;
  }
}

void progtq27class::CloseApi() {
  // Close is skipped unless the library is loaded and its export was bound.
  if (Loaded() && entries.pTq27ApiClose) entries.pTq27ApiClose();
}

// Each wrapper passes its port member to Call, which runs it on the library or the simulation port
// and returns Call's verdict.
bool progtq27class::GetIrigStatus(int card, int& status) { return Call(&Tq27Port::GetIrigStatus, card, status); }

bool progtq27class::GetIrigNowtime(int card, double& seconds) {
  return Call(&Tq27Port::GetIrigNowtime, card, seconds);
}

bool progtq27class::LoadIrigSetup(int card, IrigSetupRecord* setup) {
  return Call(&Tq27Port::LoadIrigSetup, card, setup);
}

bool progtq27class::GetBitsyncStatus(int card, int& status) {
  return Call(&Tq27Port::GetBitsyncStatus, card, status);
}

// result: the library's code (TQ27ER_NONE in simulation and without a call).
bool progtq27class::LoadBitsyncSetup(int card, Tq27BitsyncSetup* setup, int32_t* result) {
  if (result) *result = TQ27ER_NONE;
  return Call(&Tq27Port::LoadBitsyncSetup, card, setup, result);
}

bool progtq27class::SetBitsyncQuickReactMode(int card, uint8_t mode) {
  return Call(&Tq27Port::SetBitsyncQuickReactMode, card, mode);
}

bool progtq27class::GetBitsyncOptions(int card, uint8_t pair[2]) {
  return Call(&Tq27Port::GetBitsyncOptions, card, pair);
}

bool progtq27class::GetBitsyncProgrammedBitRate(int card, Tq27LinkAnalysisRecord* record) {
  return Call(&Tq27Port::GetBitsyncProgrammedBitRate, card, record);
}

bool progtq27class::GetBitSyncOperationalStatus(int card, Tq27LinkAnalysisRecord* record) {
  return Call(&Tq27Port::GetBitSyncOperationalStatus, card, record);
}

bool progtq27class::GetBIT(int card, Tq27LinkAnalysisRecord* record) { return Call(&Tq27Port::GetBIT, card, record); }

bool progtq27class::GetLinkAnalysisBitCount(int card, Tq27LinkAnalysisRecord* record) {
  return Call(&Tq27Port::GetLinkAnalysisBitCount, card, record);
}

bool progtq27class::GetLinkAnalysisErrorCount(int card, Tq27LinkAnalysisRecord* record) {
  return Call(&Tq27Port::GetLinkAnalysisErrorCount, card, record);
}

bool progtq27class::GetGetOffsetFrequency(int card, Tq27LinkAnalysisRecord* record) {
  return Call(&Tq27Port::GetGetOffsetFrequency, card, record);
}

bool progtq27class::GetSignalVoltage(int card, Tq27LinkAnalysisRecord* record) {
  return Call(&Tq27Port::GetSignalVoltage, card, record);
}

bool progtq27class::GetEstimatedEsNo(int card, Tq27LinkAnalysisRecord* record) {
  return Call(&Tq27Port::GetEstimatedEsNo, card, record);
}

bool progtq27class::GetLinkAnalysisOperationalStatus(int card, Tq27LinkAnalysisRecord* record) {
  return Call(&Tq27Port::GetLinkAnalysisOperationalStatus, card, record);
}
