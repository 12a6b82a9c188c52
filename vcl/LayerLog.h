#pragma once
// Lines the layer reports about itself: a window it could not create, an
// exception that ended a thread. Until a program's log takes them (the
// common library's log start sets the sink), they go to the debugger output.

// Receives one finished line; null restores the debugger output.
extern void (*LayerLogSink)(const char* line);
void LogLayerLine(const char* line);
