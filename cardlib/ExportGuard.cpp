#include "ExportGuard.h"

#include "AnsiString.h"
#include "LogFrontEnds.h"

void LogExportException(const char* exportName, int card) {
  try {
    LogInfo(AnsiString(exportName) + " ended by an exception", 2700 + card, false);
  } catch (...) {
    // Nothing more can be done from here; the export still answers.
  }
}
