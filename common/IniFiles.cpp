/*
 * Wraps the Windows private-profile calls. Every read goes through ReadRaw, which asks with a
 * sentinel default and treats getting it back as absence, then converts the text. Every write goes
 * through WriteIniString, which hands a failure's error code to the innermost IniWriteWatch on the
 * calling thread. Watches form a per-thread stack linked through outer_, so they must end in the
 * reverse order of their creation.
 */
#include "IniFiles.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "Conversions.h"

// Passed as the default on every read, so a value the file does not hold comes back as exactly
// this text.
const char* const MissingIniValue = "BOGUS SECTION or KEY";

namespace {

// Top of this thread's stack of live watches; null when none is alive, and then write failures are
// only returned.
thread_local IniWriteWatch* currentWatch = nullptr;

// A missing section or key, and a value equal to the default, read as missing.
bool ReadRaw(const AnsiString& file, const AnsiString& section, const AnsiString& key, AnsiString& text) {
  // A value longer than 1023 characters comes back cut to fit this buffer.
  char buffer[1024] = "";
  GetPrivateProfileStringA(section.c_str(), key.c_str(), MissingIniValue, buffer, sizeof buffer, file.c_str());
  if (std::strcmp(buffer, MissingIniValue) == 0) return false;
  text = AnsiString(buffer);
  return true;
}

}  // namespace

bool ReadIniString(const AnsiString& file, const AnsiString& section, const AnsiString& key, AnsiString& out) {
  return ReadRaw(file, section, key, out);
}

bool ReadIniInt(const AnsiString& file, const AnsiString& section, const AnsiString& key, int& out) {
  AnsiString text;
  int value = 0;
  if (!ReadRaw(file, section, key, text) || !TextToInt(text, value)) return false;
  out = value;
  return true;
}

bool ReadIniIntBase(const AnsiString& file, const AnsiString& section, const AnsiString& key, int radix,
                    int& out) {
  AnsiString text;
  int value = 0;
  if (!ReadRaw(file, section, key, text) || !TextToIntBase(text, value, radix)) return false;
  out = value;
  return true;
}

bool ReadIniBool(const AnsiString& file, const AnsiString& section, const AnsiString& key, bool& out) {
  AnsiString text;
  if (!ReadRaw(file, section, key, text)) return false;
  // Only the exact text "YES" gives true; "yes" or "1" gives false, and the read still returns
  // true.
  out = text == "YES";
  return true;
}

bool ReadIniDouble(const AnsiString& file, const AnsiString& section, const AnsiString& key, double& out) {
  AnsiString text;
  double value = 0;
  if (!ReadRaw(file, section, key, text) || !TextToDouble(text, value)) return false;
  out = value;
  return true;
}

bool WriteIniString(const AnsiString& file, const AnsiString& section, const AnsiString& key,
                    const AnsiString& value) {
  if (WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str())) return true;
  if (currentWatch) currentWatch->NoteFailure(GetLastError());
  return false;
}

bool WriteIniInt(const AnsiString& file, const AnsiString& section, const AnsiString& key, int value) {
  // An int goes out as fixed-point text with no decimals, which ReadIniInt parses back.
  return WriteIniString(file, section, key, FloatToFixedText(16, 0, value));
}

bool WriteIniBool(const AnsiString& file, const AnsiString& section, const AnsiString& key, bool value) {
  return WriteIniString(file, section, key, BoolToYesNo(value));
}

bool WriteIniDouble(const AnsiString& file, const AnsiString& section, const AnsiString& key, double value) {
  return WriteIniString(file, section, key, FloatToFixedText(18, 9, value));
}

bool FlushIniFile(const AnsiString& file) {
  // Null section, key and value ask the system to flush its cached copy of this file.
  bool flushed = WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str()) != FALSE;
  // Flushes every open C stdio output stream too; the answer reflects only the profile flush.
  std::fflush(nullptr);
  return flushed;
}

// Pushes this watch, remembering the enclosing one so the destructor can restore it.
IniWriteWatch::IniWriteWatch() : outer_(currentWatch) { currentWatch = this; }

// Pops back to the enclosing watch, which then sees later failures again.
IniWriteWatch::~IniWriteWatch() { currentWatch = outer_; }

void IniWriteWatch::NoteFailure(DWORD error) {
  // A failure without a code still counts as one.
  if (firstError_ == 0) firstError_ = error ? error : ERROR_WRITE_FAULT;
}
