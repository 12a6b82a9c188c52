#pragma once
// The 13 exports of TQ31DLL.dll that Tq31P binds, in binding order: the five
// the program cannot run without, then the eight bit synchronizer calls,
// which may be missing (a call through a missing one fails).
#include "ExportBinder.h"
#include "Tq31Api.h"

struct Tq31DllEntries {
  Tq31ApiOpenFn Tq31ApiOpen = nullptr;
  Tq31ApiCloseFn Tq31ApiClose = nullptr;
  Tq31ApiGetIrigStatusFn Tq31ApiGetIrigStatus = nullptr;
  Tq31ApiGetIrigNowtimeFn Tq31ApiGetIrigNowtime = nullptr;
  Tq31ApiLoadIrigSetupFn Tq31ApiLoadIrigSetup = nullptr;
  ReadTq31LaFspEsnoStatusFn ReadTq31LaFspEsnoStatus = nullptr;
  ReadTq31VoltsStatusFn ReadTq31VoltsStatus = nullptr;
  ReadTq31CurrentSetupStatusFn ReadTq31CurrentSetupStatus = nullptr;
  ReadTq31RxBertStatusFn ReadTq31RxBertStatus = nullptr;
  ReadTq31ExtendedStatusFn ReadTq31ExtendedStatus = nullptr;
  ReadTq31GpioStatusFn ReadTq31GpioStatus = nullptr;
  SetTq31GpioSetupFn SetTq31GpioSetup = nullptr;
  SetTq31SetupFn SetTq31Setup = nullptr;

  void Bind(ExportBinder& bind);
};
