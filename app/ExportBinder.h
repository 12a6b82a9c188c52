#pragma once
// Binds a card library's exports by name into a program's entries, in the
// order the program lists them, and remembers the first required export the
// library lacks.
#include <windows.h>

// How an export is found by name (GetProcAddress by default); tests set it.
extern FARPROC(WINAPI* ExportLookup)(HMODULE module, LPCSTR name);

class ExportBinder {
 public:
  explicit ExportBinder(HMODULE module) : module_(module) {}

  // A required export. reportedName is the name a failure names, when it is
  // not the export's own.
  template <class Entry>
  void operator()(Entry& entry, const char* name, const char* reportedName = nullptr) {
    entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(Find(name, reportedName ? reportedName : name)));
  }
  // An export the program can run without; a call through it must check it.
  template <class Entry>
  void Optional(Entry& entry, const char* name) {
    entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(Find(name, nullptr)));
  }

  // The name of the first required export not found, or null.
  const char* Missing() const { return missing_; }

 private:
  FARPROC Find(const char* name, const char* requiredAs);

  HMODULE module_;
  const char* missing_ = nullptr;
};
