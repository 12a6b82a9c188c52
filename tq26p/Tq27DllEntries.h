/*
 * Holds one function pointer per TQ27DLL.dll export. Each pointer is typed with decltype of the
 * matching Tq27Api declaration, so a call through it has exactly that function's signature. Every
 * pointer starts null. Bind is the only shown code that sets them, so Bind has to run before
 * anything calls through a field.
 */
#pragma once
// The 26 exports of TQ27DLL.dll that Tq26P binds, all required, in binding
// order (Tq27ApiGetBitsyncFirmware is not bound).
#include "ExportBinder.h"
#include "Tq27Api.h"

// The fields are plain public members: whoever owns the struct calls through them directly once
// Bind has filled them.
struct Tq27DllEntries {
  // Null until Bind has reached this field.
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

  // Passes each field, with its export name, to the binder in declaration order.
  void Bind(ExportBinder& bind);
};
