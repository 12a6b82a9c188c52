/*
 * Performs one key's read or write for the table templates, choosing the settings-file call by the
 * key's kind. Text keys go through the separate text functions, and the value functions return
 * false for them.
 */
#include "SetupKeyTable.h"

#include <algorithm>

#include "IniFiles.h"

bool ReadSetupKeyValue(const SetupKeyForm& form, const AnsiString& path, const AnsiString& section,
                       int32_t& value) {
  int number = 0;
  bool flag = false;
  AnsiString text;
  switch (form.kind) {
    case SetupKeyKind::Integer:
      if (!ReadIniInt(path, section, form.key, number)) return false;
      // A clamped key read as 300 with limits 0 to 255 becomes 255. An unclamped key keeps
      // whatever number the file holds.
      value = form.clamped ? std::clamp(number, form.low, form.high) : number;
      return true;
    case SetupKeyKind::Unsigned:
      if (!ReadIniIntBase(path, section, form.key, 10, number)) return false;
      value = number;
      return true;
    case SetupKeyKind::LowByte:
      if (!ReadIniInt(path, section, form.key, number)) return false;
      // Only the low 8 bits are kept: 300 reads as 44.
      value = number & 0xFF;
      return true;
    case SetupKeyKind::YesNo:
      if (!ReadIniBool(path, section, form.key, flag)) return false;
      value = flag ? 1 : 0;
      return true;
    case SetupKeyKind::Name:
      if (!ReadIniString(path, section, form.key, text)) return false;
      // A key's own lookup replaces the table's IndexOf; whatever index either gives back is
      // stored as read.
      value = form.indexFromName ? form.indexFromName(text) : form.names->IndexOf(text);
      return true;
    case SetupKeyKind::Text:
      break;
  }
  return false;
}

bool ReadSetupKeyText(const SetupKeyForm& form, const AnsiString& path, const AnsiString& section, AnsiString& text) {
  return ReadIniString(path, section, form.key, text);
}

bool WriteSetupKeyValue(const SetupKeyForm& form, const AnsiString& path, const AnsiString& section, int32_t value) {
  switch (form.kind) {
    case SetupKeyKind::Integer:
    case SetupKeyKind::Unsigned:
    case SetupKeyKind::LowByte:
      // All three numeric kinds are written as a plain decimal of the 32-bit value.
      return WriteIniInt(path, section, form.key, value);
    case SetupKeyKind::YesNo:
      return WriteIniBool(path, section, form.key, value != 0);
    case SetupKeyKind::Name:
      // A Name key stores the table's name for the index rather than the number.
      return WriteIniString(path, section, form.key, form.names->StoredName(value));
    case SetupKeyKind::Text:
      break;
  }
  return false;
}

bool WriteSetupKeyText(const SetupKeyForm& form, const AnsiString& path, const AnsiString& section,
                       const AnsiString& text) {
  return WriteIniString(path, section, form.key, text);
}
