/*
 * Rethrows the current exception to read its std::exception text, then sends it to the reporter or
 * the layer log.
 */
#include "CurrentException.h"

#include <exception>

#include "LayerLog.h"

void (*UnhandledExceptionReporter)(const char* message) = nullptr;

std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

void HandleCurrentException() {
  std::string text = CurrentExceptionText();
  if (UnhandledExceptionReporter) UnhandledExceptionReporter(text.c_str());
  else LogLayerLine(text.c_str());
}
