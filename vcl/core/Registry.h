#pragma once
// Read-only registry reader in the shape of the class library's TRegistry.
#include <windows.h>

#include <stdexcept>

#include "AnsiString.h"

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRegistry {
 public:
  explicit TRegistry(REGSAM access = KEY_READ);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey = HKEY_CURRENT_USER;
  REGSAM Access;

  // Opens an existing key below RootKey with Access; never creates one.
  bool OpenKey(const AnsiString& key, bool canCreate);
  bool OpenKeyReadOnly(const AnsiString& key);
  void CloseKey();
  HKEY CurrentKey() const { return current_; }

  bool ValueExists(const AnsiString& name) const;
  TRegDataType GetDataType(const AnsiString& name) const;  // rdUnknown when absent
  int GetDataSize(const AnsiString& name) const;           // -1 when absent
  // These throw ERegistryException when the value is absent or of another type.
  AnsiString ReadString(const AnsiString& name) const;
  int ReadInteger(const AnsiString& name) const;
  // Copies at most size bytes; returns the number copied.
  int ReadBinaryData(const AnsiString& name, void* buffer, int size) const;

 private:
  bool Open(const AnsiString& key, REGSAM access);
  bool QueryInfo(const AnsiString& name, DWORD* type, DWORD* size) const;
  HKEY current_ = nullptr;
};
