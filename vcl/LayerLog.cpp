/*
 * Lines go to the sink when set, else to debugger output with a newline.
 */
#include "LayerLog.h"

#include <windows.h>

void (*LayerLogSink)(const char* line) = nullptr;

void LogLayerLine(const char* line) {
  if (LayerLogSink) {
    LayerLogSink(line);
    return;
  }
  OutputDebugStringA(line);
  OutputDebugStringA("\n");
}
