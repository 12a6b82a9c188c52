#include "ProgramEntry.h"

int RunProgram(const char* title, TForm* (*createMainForm)()) {
  try {
    Application->Initialize();
    Application->SetTitle(title);
    TForm* form = createMainForm();
    Application->Run(form);
    delete form;
  } catch (...) {
    HandleCurrentException();
  }
  return 0;
}
