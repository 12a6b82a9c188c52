#pragma once
// Keyed reads and writes of Windows INI settings files. A read returns true
// only when the key was present and converted, and leaves out untouched
// otherwise.
#include <windows.h>

#include "AnsiString.h"

extern const char* const MissingIniValue;  // "BOGUS SECTION or KEY"

bool ReadIniString(const AnsiString& file, const AnsiString& section, const AnsiString& key, AnsiString& out);
bool ReadIniInt(const AnsiString& file, const AnsiString& section, const AnsiString& key, int& out);
bool ReadIniIntBase(const AnsiString& file, const AnsiString& section, const AnsiString& key, int radix,
                    int& out);
bool ReadIniBool(const AnsiString& file, const AnsiString& section, const AnsiString& key, bool& out);
bool ReadIniDouble(const AnsiString& file, const AnsiString& section, const AnsiString& key, double& out);
bool WriteIniString(const AnsiString& file, const AnsiString& section, const AnsiString& key,
                    const AnsiString& value);
bool WriteIniInt(const AnsiString& file, const AnsiString& section, const AnsiString& key, int value);
bool WriteIniBool(const AnsiString& file, const AnsiString& section, const AnsiString& key, bool value);
bool WriteIniDouble(const AnsiString& file, const AnsiString& section, const AnsiString& key, double value);
bool FlushIniFile(const AnsiString& file);

// While it lives, notes the system's error code of the first keyed write on
// this thread that fails, so that a caller that wrote a whole file can name
// the reason once. Watches nest; the inner one sees the failure.
class IniWriteWatch {
 public:
  IniWriteWatch();
  ~IniWriteWatch();
  IniWriteWatch(const IniWriteWatch&) = delete;
  IniWriteWatch& operator=(const IniWriteWatch&) = delete;
  // 0 while no write failed.
  DWORD FirstError() const { return firstError_; }
  void NoteFailure(DWORD error);

 private:
  IniWriteWatch* outer_;
  DWORD firstError_ = 0;
};
