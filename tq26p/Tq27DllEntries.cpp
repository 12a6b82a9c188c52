/*
 * Fills each function pointer of Tq27DllEntries by passing it to the binder with the name of its
 * export. The calls follow the same order as the fields are declared. An export the binder cannot
 * find is the binder's to handle and report.
 */
#include "Tq27DllEntries.h"

// A failure names three of them with "Cb" at the end, as the operators know
// them from the log.
void Tq27DllEntries::Bind(ExportBinder& bind) {
  bind(pTq27ApiOpen, "Tq27ApiOpen");
  bind(pTq27ApiClose, "Tq27ApiClose");
  bind(pTq27ApiGetIrigStatus, "Tq27ApiGetIrigStatus");
  bind(pTq27ApiGetIrigNowtime, "Tq27ApiGetIrigNowtime");
  bind(pTq27ApiLoadIrigSetup, "Tq27ApiLoadIrigSetup");
  bind(pTq27ApiGetBitsyncMaxInputSource, "Tq27ApiGetBitsyncMaxInputSource");
  bind(pTq27ApiGetBitsyncStatus, "Tq27ApiGetBitsyncStatus");
  bind(pTq27ApiLoadBitsyncSetup, "Tq27ApiLoadBitsyncSetup");
  bind(pTq27ApiGetBitsyncOptions, "Tq27ApiGetBitsyncOptions");
  bind(pTq27ApiGetBitsyncProgrammedBitRate, "Tq27ApiGetBitsyncProgrammedBitRate");
  bind(pTq27ApiGetBitsyncProgrammedInputCode, "Tq27ApiGetBitsyncProgrammedInputCode");
  bind(pTq27ApiGetBitsyncProgrammedOutputCode, "Tq27ApiGetBitsyncProgrammedOutputCode");
  bind(pTq27ApiGetBitsyncProgrammedLoopBw, "Tq27ApiGetBitsyncProgrammedLoopBw");
  bind(pTq27ApiGetBitSyncOperationalStatus, "Tq27ApiGetBitSyncOperationalStatus");
  bind(pTq27ApiGetBIT, "Tq27ApiGetBIT");
  bind(pTq27ApiGetLinkAnalysisBitCount, "Tq27ApiGetLinkAnalysisBitCount");
  bind(pTq27ApiGetLinkAnalysisErrorCount, "Tq27ApiGetLinkAnalysisErrorCount");
  bind(pTq27ApiGetGetOffsetFrequency, "Tq27ApiGetGetOffsetFrequency");
  bind(pTq27ApiGetSignalVoltage, "Tq27ApiGetSignalVoltage");
  bind(pTq27ApiGetEstimatedEsNo, "Tq27ApiGetEstimatedEsNo");
  bind(pTq27ApiGetLinkAnalysisOperationalStatus, "Tq27ApiGetLinkAnalysisOperationalStatus");
  bind(pTq27ApiSetBitsyncQuickReactMode, "Tq27ApiSetBitsyncQuickReactMode");
  // Only these three calls pass a third name, the form ending in "Cb" that the comment above ties
  // to a failure.
  bind(pTq27ApiGetBsEnableFspOption, "Tq27ApiGetBsEnableFspOption", "Tq27ApiGetBsEnableFspOptionCb");
  bind(pTq27ApiEnableBsFspSigQualMode, "Tq27ApiEnableBsFspSigQualMode", "Tq27ApiEnableBsFspSigQualModeCb");
  bind(pTq27ApiDisableBsFspSigQualMode, "Tq27ApiDisableBsFspSigQualMode", "Tq27ApiDisableBsFspSigQualModeCb");
  // Unlike the three FSP calls before it, this one has no "Cb" name.
  bind(pTq27ApiGetBsFspCount, "Tq27ApiGetBsFspCount");
}
