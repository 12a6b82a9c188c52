#pragma once
// Open and save dialogs over the common dialogs, and the input box and
// input query as a small modal dialog of our own. Each has a seam so that a
// test answers it without a person.
#include <functional>

#include "AnsiString.h"

class TOpenDialog {
 public:
  virtual ~TOpenDialog() = default;
  AnsiString FileName, InitialDir, Title, DefaultExt;
  // "Description|pattern|Description|pattern", as the programs write it.
  AnsiString Filter;
  // Shows the dialog; true when the operator chose a file (in FileName).
  bool Execute();
  virtual bool IsSave() const { return false; }
};

class TSaveDialog : public TOpenDialog {
 public:
  bool IsSave() const override { return true; }
};

// Replaces the real file dialogs while set: gets the dialog with its fields
// filled, answers by setting FileName and returning true, or false.
extern std::function<bool(TOpenDialog& dialog)> FileDialogHandler;

// The edited text after OK, the default after Cancel.
AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt, const AnsiString& defaultText);
// True and the edited text in value after OK; false with value unchanged
// after Cancel.
bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value);

// Replaces the real input dialog while set; same contract as InputQuery.
extern std::function<bool(const AnsiString& caption, const AnsiString& prompt, AnsiString& value)> InputQueryHandler;

// The window class of the real input dialog and the ids of its edit field
// and buttons (IDOK, IDCANCEL), for tests that drive it.
extern const char kInputDialogClass[];
constexpr int kInputDialogEditId = 100;

// The filter as the common dialog wants it: '|' becomes a zero, and the
// text ends with two zeros.
std::string CommonDialogFilter(const AnsiString& filter);
