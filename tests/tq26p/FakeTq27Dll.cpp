// The fake TQ27DLL.dll of the binding tests.
#include "FakeTq27Dll.h"

#include <cstring>

#include "Tq27Api.h"

namespace {
// One configuration shared by every export; a test changes its fields between calls through
// FakeTq27State.
FakeTq27Config state;

// Every export except Open and Close ends here: the call is counted, the test's hook runs and the
// common result is returned.
int32_t Answer() {
  ++state.calls;
  if (state.onCall) state.onCall();
  return state.result;
}

// Copies the terminator as well, so the caller's buffer must hold strlen(text) + 1 bytes.
void CopyText(char* out, const char* text) { std::memcpy(out, text, std::strlen(text) + 1); }
}  // namespace

extern "C" {

// Declared with C linkage so the binding can find the export by its plain name.
FakeTq27Config* FakeTq27State() { return &state; }

// Open goes around Answer, so it is not counted and answers with openResult; with openSetsCount
// false the caller's count is left as it was.
int32_t TQ27_CALL Tq27ApiOpen(uint8_t*, int32_t* cardCount, int32_t*, int32_t*) {
  if (state.openSetsCount) *cardCount = state.cardCount;
  return state.openResult;
}
void TQ27_CALL Tq27ApiClose() {}
int32_t TQ27_CALL Tq27ApiGetIrigStatus(int32_t, int32_t* status) {
  *status = state.irigStatus;
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetIrigNowtime(int32_t, double* seconds) {
  *seconds = state.irigSeconds;
  return Answer();
}
int32_t TQ27_CALL Tq27ApiLoadIrigSetup(int32_t, IrigSetupRecord*) { return Answer(); }
int32_t TQ27_CALL Tq27ApiGetBitsyncStatus(int32_t, int32_t* status) {
  // A negative configured status writes nothing, leaving the caller's value in place.
  if (state.bitsyncStatus >= 0) *status = state.bitsyncStatus;
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetBitsyncMaxInputSource(int32_t card, int32_t* maxSource) {
  // A card outside 0 to 7 leaves the caller's value untouched but is still counted and answered.
  if (card >= 0 && card < 8) *maxSource = state.maxInputSource[card];
  return Answer();
}
int32_t TQ27_CALL Tq27ApiLoadBitsyncSetup(int32_t, Tq27BitsyncSetup* setup) {
  // The bandwidth is recorded before Answer, so the onCall hook already sees it; a non-negative
  // setupResult overrides the common result.
  state.loopBandwidth = setup->LoopBandwidth;
  const int32_t result = Answer();
  return state.setupResult >= 0 ? state.setupResult : result;
}
// The options are fixed and do not follow the configuration.
int32_t TQ27_CALL Tq27ApiGetBitsyncOptions(int32_t, uint8_t* option20Mbit, uint8_t* optionBert) {
  *option20Mbit = 1;
  *optionBert = 0;
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedBitRate(int32_t, int32_t* bitRate) {
  *bitRate = 2048000;
  return Answer();
}
// Exports with an unnamed out-parameter write nothing into it and only count and answer.
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedInputCode(int32_t, int32_t*) { return Answer(); }
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedOutputCode(int32_t, int32_t*) { return Answer(); }
int32_t TQ27_CALL Tq27ApiGetBitsyncProgrammedLoopBw(int32_t, uint8_t*) { return Answer(); }
// The operational status, the BIT and the link status exports all read the same flags array.
int32_t TQ27_CALL Tq27ApiGetBitSyncOperationalStatus(int32_t, char* s1, char* s2, char* s3, char* s4) {
  *s1 = state.flags[0];
  *s2 = state.flags[1];
  *s3 = state.flags[2];
  *s4 = state.flags[3];
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetBIT(int32_t, char* b1, char* b2, char* b3, char* b4, char* b5) {
  *b1 = state.flags[0];
  *b2 = state.flags[1];
  *b3 = state.flags[2];
  *b4 = state.flags[3];
  *b5 = state.flags[4];
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetLinkAnalysisBitCount(int32_t, int32_t* bitCount) {
  *bitCount = state.bitCount;
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetLinkAnalysisErrorCount(int32_t, int32_t* errorCount) {
  *errorCount = state.errorCount;
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetLinkAnalysisOperationalStatus(int32_t, char* s1, char* s2, char* s3) {
  *s1 = state.flags[0];
  *s2 = state.flags[1];
  *s3 = state.flags[2];
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetGetOffsetFrequency(int32_t, char* text) {
  CopyText(text, state.offsetText);
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetSignalVoltage(int32_t, char* text) {
  CopyText(text, state.voltageText);
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetEstimatedEsNo(int32_t, char* text) {
  CopyText(text, state.esnoText);
  return Answer();
}
int32_t TQ27_CALL Tq27ApiSetBitsyncQuickReactMode(int32_t, int32_t mode) {
  state.quickReactMode = mode;
  return Answer();
}
int32_t TQ27_CALL Tq27ApiGetBsEnableFspOption(int32_t, uint8_t*) { return Answer(); }
int32_t TQ27_CALL Tq27ApiEnableBsFspSigQualMode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  return Answer();
}
int32_t TQ27_CALL Tq27ApiDisableBsFspSigQualMode(int32_t) { return Answer(); }
int32_t TQ27_CALL Tq27ApiGetBsFspCount(int32_t, int16_t*) { return Answer(); }
}
