/*
 * Saves and loads the window places in an INI file, with one section for the main window and one
 * section for each card window. Each place is stored as integer keys, and a card window can also
 * carry a bool open mark. Writing sets one key at a time and then flushes the file once. Reading
 * and writing build section and key names with the same two helpers, so both sides always agree on
 * the names.
 */
#include "WindowPositionFile.h"

#include <string>

#include "IniFiles.h"
#include "WriteFailureReports.h"

namespace {
const char MainSection[] = "Position Area Main";

AnsiString CardSection(int card) { return "Card Position Area CardNum_" + AnsiString(std::to_string(card)); }
// Section numbers start at 0 but key numbers start at 1: card 0 uses the key "Card 1_left" inside
// the section "Card Position Area CardNum_0".
AnsiString CardKey(int card, const char* what) { return "Card " + AnsiString(std::to_string(card + 1)) + what; }
}  // namespace

AnsiString PositionFilePath(const char* startDirectory, const char* fileName) {
  return AnsiString(startDirectory) + fileName;
}

bool WritePositionFile(const AnsiString& path, const WindowPlace& mainPlace,
                       const WindowPlace (&cardPlaces)[PositionFileCards], bool writeVisible) {
  IniWriteWatch watch;
  bool written = WriteIniInt(path, MainSection, "Left", mainPlace.Left);
  // Each write sits to the left of "&& written", so it still runs after an earlier failure;
  // written only remembers that some write failed.
  written = WriteIniInt(path, MainSection, "Top", mainPlace.Top) && written;
  for (int i = 0; i < PositionFileCards; ++i) {
    AnsiString section = CardSection(i);
    written = WriteIniInt(path, section, CardKey(i, "_left"), cardPlaces[i].Left) && written;
    written = WriteIniInt(path, section, CardKey(i, "_top"), cardPlaces[i].Top) && written;
    if (writeVisible) written = WriteIniBool(path, section, CardKey(i, "_WasVisible"), cardPlaces[i].Visible) && written;
  }
  FlushIniFile(path);
  if (!written) ReportUnwrittenFile(path, watch.FirstError());
  return written;
}

bool ReadPositionFile(const AnsiString& path, WindowPlace& mainPlace, WindowPlace (&cardPlaces)[PositionFileCards]) {
  int value = 0;
  if (ReadIniInt(path, MainSection, "Left", value)) mainPlace.Left = value;
  if (ReadIniInt(path, MainSection, "Top", value)) mainPlace.Top = value;
  for (int i = 0; i < PositionFileCards; ++i) {
    AnsiString section = CardSection(i);
    if (ReadIniInt(path, section, CardKey(i, "_left"), value)) cardPlaces[i].Left = value;
    if (ReadIniInt(path, section, CardKey(i, "_top"), value)) cardPlaces[i].Top = value;
    bool visible = false;
    if (ReadIniBool(path, section, CardKey(i, "_WasVisible"), visible)) cardPlaces[i].Visible = visible;
  }
  return true;
}
