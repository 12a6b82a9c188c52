/*
 * Reads values from an open registry key. OpenKey and OpenKeyReadOnly first close any key held,
 * then open one below RootKey; current_ keeps it until CloseKey or the destructor. Every value
 * call first goes through QueryInfo, which asks only for type and size. The Read functions then
 * fetch the data into a buffer sized from that answer. A read failure of any kind throws
 * ERegistryException with the same "Invalid data type" text, including when the value is absent.
 */
#include "Registry.h"

#include <vector>

TRegistry::TRegistry(REGSAM access) : Access(access) {}

TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const AnsiString& key, bool) {
  // Closing first means a failed open leaves no key held, so later queries report absent instead
  // of reading the previously opened key.
  CloseKey();
  // Read-only reader: an existing key is opened, none is ever created.
  return Open(key, Access);
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
  CloseKey();
  return Open(key, KEY_READ);
}

bool TRegistry::Open(const AnsiString& key, REGSAM access) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(RootKey, key.c_str(), 0, access, &opened) != ERROR_SUCCESS) return false;
  current_ = opened;
  return true;
}

void TRegistry::CloseKey() {
  if (current_) {
    RegCloseKey(current_);
    current_ = nullptr;
  }
}

// No data buffer is passed, so only type and size are filled; with no key open every value counts
// as absent.
bool TRegistry::QueryInfo(const AnsiString& name, DWORD* type, DWORD* size) const {
  if (!current_) return false;
  return RegQueryValueExA(current_, name.c_str(), nullptr, type, nullptr, size) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const AnsiString& name) const {
  DWORD type = 0, size = 0;
  return QueryInfo(name, &type, &size);
}

TRegDataType TRegistry::GetDataType(const AnsiString& name) const {
  DWORD type = 0, size = 0;
  if (!QueryInfo(name, &type, &size)) return rdUnknown;
  switch (type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

int TRegistry::GetDataSize(const AnsiString& name) const {
  DWORD type = 0, size = 0;
  return QueryInfo(name, &type, &size) ? static_cast<int>(size) : -1;
}

AnsiString TRegistry::ReadString(const AnsiString& name) const {
  TRegDataType type = GetDataType(name);
  if (type != rdString && type != rdExpandString) throw ERegistryException("Invalid data type for '" + name.str() + "'");
  DWORD size = 0;
  QueryInfo(name, nullptr, &size);
  // One extra zero byte terminates the text even when the stored string has no terminating zero;
  // AnsiString stops at the first zero.
  std::vector<char> data(size + 1, '\0');
  // If the value grew between the two queries, the second call does not fit and the read throws.
  DWORD got = size;
  if (RegQueryValueExA(current_, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &got) !=
      ERROR_SUCCESS)
    throw ERegistryException("Invalid data type for '" + name.str() + "'");
  return AnsiString(data.data());
}

int TRegistry::ReadInteger(const AnsiString& name) const {
  if (GetDataType(name) != rdInteger) throw ERegistryException("Invalid data type for '" + name.str() + "'");
  DWORD value = 0, size = sizeof value;
  if (RegQueryValueExA(current_, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
      ERROR_SUCCESS)
    throw ERegistryException("Invalid data type for '" + name.str() + "'");
  // Stored values above 0x7FFFFFFF come back negative, e.g. 0xFFFFFFFF gives -1.
  return static_cast<int>(value);
}

// The stored type is not checked here: any value that exists is read as raw bytes.
int TRegistry::ReadBinaryData(const AnsiString& name, void* buffer, int size) const {
  DWORD type = 0, stored = 0;
  if (!QueryInfo(name, &type, &stored)) throw ERegistryException("Invalid data type for '" + name.str() + "'");
  std::vector<BYTE> data(stored);
  DWORD got = stored;
  // A zero-length value skips the second query and copies nothing.
  if (stored > 0 &&
      RegQueryValueExA(current_, name.c_str(), nullptr, nullptr, data.data(), &got) != ERROR_SUCCESS)
    throw ERegistryException("Invalid data type for '" + name.str() + "'");
  // The smaller of stored and requested size is copied: 10 stored bytes with size 4 gives 4, with
  // size 20 gives 10, and a negative size gives 0.
  int copied = static_cast<int>(got) < size ? static_cast<int>(got) : (size < 0 ? 0 : size);
  if (copied > 0) memcpy(buffer, data.data(), static_cast<size_t>(copied));
  return copied;
}
