#include "IrigSetupKeys.h"

#include "NameTable.h"
#include "SetupKeyTable.h"

namespace {

const char* const kFormatNames[] = {"IRIG B", "IRIG A", "IRIG G"};
const NameTable FormatNames = MakeNameTable(kFormatNames);

// A generator index past the list (3 and more) is written as the first name
// rather than read from beyond the table.
const SetupKey<IrigSetupRecord> kIrigKeys[] = {
    NameKey("SourceFormat", &IrigSetupRecord::SourceFormat, FormatNames),
    YesNoKey("SourceExternal", &IrigSetupRecord::SourceExternal),
    YesNoKey("FlywheelEnabled", &IrigSetupRecord::FlywheelEnabled),
    NameKey("GeneratorFormat", &IrigSetupRecord::GeneratorFormat, FormatNames),
};

}  // namespace

int IrigFormatIndexFromName(const AnsiString& name) { return FormatNames.IndexOf(name); }

bool ReadIrigSetupKeys(const AnsiString& path, IrigSetupRecord& record, const AnsiString& section) {
  ReadSetupKeys(kIrigKeys, path, section, record);
  return true;
}

bool WriteIrigSetupKeys(const AnsiString& path, const AnsiString& section, const IrigSetupRecord& record) {
  return WriteSetupKeys(kIrigKeys, path, section, record);
}
