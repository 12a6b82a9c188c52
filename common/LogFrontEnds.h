/*
 * Declares the entry points that route every subsystem's text into the module log, optionally with
 * a message box, a location prefix or a buzz.
 */
#pragma once
// The front ends through which every subsystem writes its log entries.
#include <string>

#include "AnsiString.h"

void LogInfo(const AnsiString& text, int code, bool showBox);
void LogInfoText(const char* text, int code, bool showBox);
void WriteErrorLog(const char* text, int code);
void WriteErrorLogString(const std::string& text, int code);
void LogWithLocation(const char* sourceFile, int line, const char* function, const char* message,
                     int code);
void LogInfoLine(const AnsiString& text, int code, bool showBox);
// Buzzes, logs, then shows an error box when asked.
void LogErrorWithBox(const AnsiString& text, int code, bool showBox);
void LogErrorWithBoxStd(const std::string& text, int number, bool showBox);
