#include "IrigSetupKeys.h"

#include "IniFiles.h"

namespace {
const char* const FormatNames[] = {"IRIG B", "IRIG A", "IRIG G"};
}

int IrigFormatIndexFromName(const AnsiString& name) {
  for (int i = 0; i < 3; ++i) {
    if (name == FormatNames[i]) return i;
  }
  return 0;
}

AnsiString IrigFormatName(int index) {
  // An index past the list (a generator index of 3 and more) is written as
  // the first name rather than read from beyond the table.
  if (index < 0 || index > 2) index = 0;
  return FormatNames[index];
}

bool ReadIrigSetupKeys(const AnsiString& path, IrigSetupRecord& record, const AnsiString& section) {
  AnsiString text;
  bool flag = false;
  if (ReadIniString(path, section, "SourceFormat", text)) record.SourceFormat = IrigFormatIndexFromName(text);
  if (ReadIniBool(path, section, "SourceExternal", flag)) record.SourceExternal = flag ? 1 : 0;
  if (ReadIniBool(path, section, "FlywheelEnabled", flag)) record.FlywheelEnabled = flag ? 1 : 0;
  if (ReadIniString(path, section, "GeneratorFormat", text)) record.GeneratorFormat = IrigFormatIndexFromName(text);
  return true;
}

bool WriteIrigSetupKeys(const AnsiString& path, const AnsiString& section, const IrigSetupRecord& record) {
  bool written = WriteIniString(path, section, "SourceFormat", IrigFormatName(record.SourceFormat));
  written = WriteIniBool(path, section, "SourceExternal", record.SourceExternal != 0) && written;
  written = WriteIniBool(path, section, "FlywheelEnabled", record.FlywheelEnabled != 0) && written;
  return WriteIniString(path, section, "GeneratorFormat", IrigFormatName(record.GeneratorFormat)) && written;
}
