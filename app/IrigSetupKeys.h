#pragma once
// The IRIG section keys of the operator set-up files, shared by both operator
// programs: "SourceFormat", "SourceExternal", "FlywheelEnabled",
// "GeneratorFormat".
#include "AnsiString.h"
#include "IrigSetupRecord.h"

// 0, 1 or 2 for exactly "IRIG B", "IRIG A", "IRIG G"; 0 for any other text.
int IrigFormatIndexFromName(const AnsiString& name);

// A key that is missing keeps its field as it was. Always true.
bool ReadIrigSetupKeys(const AnsiString& path, IrigSetupRecord& record, const AnsiString& section);
// False when a key could not be written.
bool WriteIrigSetupKeys(const AnsiString& path, const AnsiString& section, const IrigSetupRecord& record);
