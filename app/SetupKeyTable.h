#pragma once
// One table per set-up record drives the reading, writing and limiting of
// its keys in a settings-file section. Each line names the key, the member
// and how its value is stored and limited, once; the table's order is the
// order of the keys in the file.
#include <cstddef>
#include <cstdint>

#include "AnsiString.h"
#include "NameTable.h"

enum class SetupKeyKind {
  Integer,   // decimal
  Unsigned,  // decimal read as unsigned: a negative text wraps
  LowByte,   // a byte member written as a number and read as its low 8 bits
  YesNo,     // "YES" / "NO" of a byte member; only "YES" reads as set
  Name,      // an entry of a name table
  Text,      // a text of the record's own making (a value that depends on another member)
};

// What a key is, apart from the record it belongs to.
struct SetupKeyForm {
  constexpr SetupKeyForm(const char* key_, SetupKeyKind kind_) : key(key_), kind(kind_) {}

  const char* key;
  SetupKeyKind kind;
  bool clamped = false;  // Integer: limited to [low, high] as it is read
  int32_t low = 0;
  int32_t high = 0;
  const NameTable* names = nullptr;                   // Name
  int (*indexFromName)(const AnsiString&) = nullptr;  // Name: in place of the table's own lookup
  bool writtenOnly = false;                           // never read
};

template <class Record>
struct SetupKey : SetupKeyForm {
  using FromText = void (*)(Record&, const AnsiString&);
  using ToText = bool (*)(const Record&, AnsiString&);

  constexpr SetupKey(const char* key_, SetupKeyKind kind_, int32_t Record::*member)
      : SetupKeyForm(key_, kind_), number(member) {}
  constexpr SetupKey(const char* key_, SetupKeyKind kind_, uint8_t Record::*member)
      : SetupKeyForm(key_, kind_), byte(member) {}
  constexpr SetupKey(const char* key_, FromText read, ToText write)
      : SetupKeyForm(key_, SetupKeyKind::Text), fromText(read), toText(write) {}

  int32_t Record::*number = nullptr;  // Integer, Unsigned, Name
  uint8_t Record::*byte = nullptr;    // LowByte, YesNo
  // Text: the member(s) from the stored text; the text to store, or false
  // when the key is not written for this record.
  FromText fromText = nullptr;
  ToText toText = nullptr;
  // Run after the whole section is read, whether the key was there or not:
  // a limit that depends on other members.
  void (*limit)(Record&) = nullptr;

  // Limited to [lowest, highest] as it is read (an Integer key).
  constexpr SetupKey Clamped(int32_t lowest, int32_t highest) const {
    SetupKey k = *this;
    k.clamped = true;
    k.low = lowest;
    k.high = highest;
    return k;
  }
  constexpr SetupKey LimitedBy(void (*check)(Record&)) const { return With(&SetupKey::limit, check); }
  constexpr SetupKey ReadBy(int (*lookup)(const AnsiString&)) const { return With(&SetupKey::indexFromName, lookup); }
  constexpr SetupKey WrittenOnly() const { return With(&SetupKey::writtenOnly, true); }

 private:
  template <class Holder, class Member, class Value>
  constexpr SetupKey With(Member Holder::*member, Value value) const {
    SetupKey k = *this;
    k.*member = value;
    return k;
  }
};

// A key of one kind on one member: IntegerKey("Bitrate", &Setup::Bitrate).
template <SetupKeyKind Kind>
struct KeyOfKind {
  template <class Record, class Member>
  constexpr SetupKey<Record> operator()(const char* key, Member Record::*member) const {
    return {key, Kind, member};
  }
};
inline constexpr KeyOfKind<SetupKeyKind::Integer> IntegerKey{};
inline constexpr KeyOfKind<SetupKeyKind::Unsigned> UnsignedKey{};
inline constexpr KeyOfKind<SetupKeyKind::LowByte> LowByteKey{};
inline constexpr KeyOfKind<SetupKeyKind::YesNo> YesNoKey{};

template <class Record>
constexpr SetupKey<Record> NameKey(const char* key, int32_t Record::*member, const NameTable& names) {
  SetupKey<Record> k(key, SetupKeyKind::Name, member);
  k.names = &names;
  return k;
}
template <class Record>
constexpr SetupKey<Record> TextKey(const char* key, typename SetupKey<Record>::FromText fromText,
                                   typename SetupKey<Record>::ToText toText) {
  return {key, fromText, toText};
}

// One key's value, widened to 32 bits; false when the key is missing or its
// text does not convert (the member then stays as it was).
bool ReadSetupKeyValue(const SetupKeyForm& form, const AnsiString& path, const AnsiString& section,
                       int32_t& value);
bool ReadSetupKeyText(const SetupKeyForm& form, const AnsiString& path, const AnsiString& section, AnsiString& text);
bool WriteSetupKeyValue(const SetupKeyForm& form, const AnsiString& path, const AnsiString& section, int32_t value);
bool WriteSetupKeyText(const SetupKeyForm& form, const AnsiString& path, const AnsiString& section,
                       const AnsiString& text);

// Every key of the table that is not written-only, in order; a missing key
// keeps its member. Then every limit of the table.
template <class Record, size_t N>
void ReadSetupKeys(const SetupKey<Record> (&keys)[N], const AnsiString& path, const AnsiString& section,
                   Record& record) {
  for (const SetupKey<Record>& k : keys) {
    if (k.writtenOnly) continue;
    if (k.kind == SetupKeyKind::Text) {
      AnsiString text;
      if (ReadSetupKeyText(k, path, section, text)) k.fromText(record, text);
      continue;
    }
    int32_t value = k.number ? record.*k.number : record.*k.byte;
    if (!ReadSetupKeyValue(k, path, section, value)) continue;
    if (k.number)
      record.*k.number = value;
    else
      record.*k.byte = static_cast<uint8_t>(value);
  }
  for (const SetupKey<Record>& k : keys)
    if (k.limit) k.limit(record);
}

// Every key of the table in order; false when the system refused a write
// (the keys after it are still written).
template <class Record, size_t N>
bool WriteSetupKeys(const SetupKey<Record> (&keys)[N], const AnsiString& path, const AnsiString& section,
                    const Record& record) {
  bool written = true;
  for (const SetupKey<Record>& k : keys) {
    if (k.kind == SetupKeyKind::Text) {
      AnsiString text;
      if (k.toText(record, text)) written = WriteSetupKeyText(k, path, section, text) && written;
      continue;
    }
    const int32_t value = k.number ? record.*k.number : record.*k.byte;
    written = WriteSetupKeyValue(k, path, section, value) && written;
  }
  return written;
}
