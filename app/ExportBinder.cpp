#include "ExportBinder.h"

FARPROC(WINAPI* ExportLookup)(HMODULE module, LPCSTR name) = GetProcAddress;

// Once a required export is missing the binding fails as a whole: the rest
// are not looked up.
FARPROC ExportBinder::Find(const char* name, const char* requiredAs) {
  if (missing_) return nullptr;
  FARPROC address = ExportLookup(module_, name);
  if (!address && requiredAs) missing_ = requiredAs;
  return address;
}
