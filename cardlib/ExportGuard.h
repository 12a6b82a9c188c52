#pragma once
// The guard around every export of the card libraries: no exception crosses
// the library boundary; one that escapes an export is logged with the
// export's name and becomes the export's failure result.

void LogExportException(const char* exportName, int card);

template <typename Result, typename Body>
Result GuardExport(const char* exportName, int card, Result failure, Body body) {
  try {
    return body();
  } catch (...) {
    LogExportException(exportName, card);
    return failure;
  }
}
