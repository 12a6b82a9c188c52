#include "ProgramEntry.h"

#include "WriteFailureReports.h"

int RunProgram(const char* title, TForm* (*createMainForm)()) {
  try {
    Application->Initialize();
    Application->SetTitle(title);
    TForm* form = createMainForm();
    // A "WRITE FAIL" box at the close must be answered before the program
    // ends: owned by the main window, it disables that window meanwhile.
    SetWriteFailBoxOwner(form->Handle());
    Application->Run(form);
    delete form;
  } catch (...) {
    HandleCurrentException();
  }
  SetWriteFailBoxOwner(nullptr);
  return 0;
}
