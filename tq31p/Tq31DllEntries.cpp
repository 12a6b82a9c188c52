/*
 * Binds the 13 TQ31DLL.dll exports into the entry table's pointers, in the same order as the
 * table's fields.
 */
#include "Tq31DllEntries.h"

void Tq31DllEntries::Bind(ExportBinder& bind) {
  // The first five use the plain binder call. The last eight use Optional, and LibraryPort tests
  // each of those pointers for null before calling through it.
  bind(Tq31ApiOpen, "Tq31ApiOpen");
  bind(Tq31ApiClose, "Tq31ApiClose");
  bind(Tq31ApiGetIrigStatus, "Tq31ApiGetIrigStatus");
  bind(Tq31ApiGetIrigNowtime, "Tq31ApiGetIrigNowtime");
  bind(Tq31ApiLoadIrigSetup, "Tq31ApiLoadIrigSetup");
  bind.Optional(ReadTq31LaFspEsnoStatus, "ReadTq31LaFspEsnoStatus");
  bind.Optional(ReadTq31VoltsStatus, "ReadTq31VoltsStatus");
  bind.Optional(ReadTq31CurrentSetupStatus, "ReadTq31CurrentSetupStatus");
  bind.Optional(ReadTq31RxBertStatus, "ReadTq31RxBertStatus");
  bind.Optional(ReadTq31ExtendedStatus, "ReadTq31ExtendedStatus");
  bind.Optional(ReadTq31GpioStatus, "ReadTq31GpioStatus");
  bind.Optional(SetTq31GpioSetup, "SetTq31GpioSetup");
  bind.Optional(SetTq31Setup, "SetTq31Setup");
}
