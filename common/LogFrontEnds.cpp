/*
 * Sends every log entry through WriteFromStartDirectory, which first returns the process to the
 * saved start directory and then hands the text to the global log if one exists. The other entry
 * points add a source location, a line ending, a speaker buzz or a message box on top. The
 * directory change stays in effect for the rest of the process.
 */
#include "LogFrontEnds.h"

#include <cstring>

#include "Conversions.h"
#include "FileHelpers.h"
#include "LogStart.h"
#include "MessageBoxSeam.h"
#include "Speaker.h"

namespace {

// A relative log path keeps naming the same file after a dialog or the
// program has changed the current directory.
void WriteFromStartDirectory(std::string text, int code) {
  // This changes the current directory for the whole process, so code that relied on another
  // directory must set it again.
  ChangeDriveAndDir(StartDirectory);
  if (qenerrorlog* log = GlobalErrorLog) log->Write(std::move(text), code);
}

}  // namespace

void LogInfo(const AnsiString& text, int code, bool showBox) {
  WriteFromStartDirectory(text.str(), code);
  // In this routine the box appears only while a log exists.
  if (showBox && GlobalErrorLog) ShowMessageBox(nullptr, text.c_str(), "INFO", MB_ICONINFORMATION);
}

void LogInfoText(const char* text, int code, bool showBox) { LogInfo(AnsiString(text), code, showBox); }

void WriteErrorLog(const char* text, int code) { WriteFromStartDirectory(text ? text : "", code); }

void WriteErrorLogString(const std::string& text, int code) { WriteFromStartDirectory(text, code); }

void LogWithLocation(const char* sourceFile, int line, const char* function, const char* message, int code) {
  const char* file = sourceFile ? sourceFile : "";
  // Keeps the text after the last separator, so "C:\src\a.cpp" becomes "a.cpp".
  for (const char* p = file; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') file = p + 1;
  AnsiString text = AnsiString("[") + file + ":" +
                    FloatToFixedText(9, 0, static_cast<double>(static_cast<unsigned>(line))) + " " +
                    (function ? function : "") + "()] " + (message ? message : "");
  LogInfo(text, code, false);
}

void LogInfoLine(const AnsiString& text, int code, bool showBox) {
  AnsiString line = text + "\r\n";
  LogInfo(line, code, false);
  // Unlike LogInfo, this box is shown whether or not a log exists.
  if (showBox) ShowMessageBox(nullptr, line.c_str(), "INFO", MB_ICONINFORMATION);
}

void LogErrorWithBox(const AnsiString& text, int code, bool showBox) {
  // The buzz sounds before the entry is written and before any box blocks the thread.
  SpeakerDoubleBuzz();
  LogInfo(text, code, false);
  if (showBox) ShowMessageBox(nullptr, text.c_str(), "ERROR", MB_ICONERROR);
}

void LogErrorWithBoxStd(const std::string& text, int number, bool showBox) {
  SpeakerDoubleBuzz();
  WriteErrorLogString(text, number);
  if (showBox) ShowMessageBox(nullptr, text.c_str(), "ERROR", MB_ICONERROR);
}
