#pragma once
// A list of names standing for the indexes of a set-up field, as the panels
// show them and the set-up files store them.
#include "AnsiString.h"

struct NameTable {
  const char* const* Names;
  int Count;

  // The name of index, or "" for an index outside the table.
  const char* NameOf(int index) const { return index >= 0 && index < Count ? Names[index] : ""; }
  // The index of the first entry equal to text (exact, case-sensitive); 0
  // when none is. An empty entry matches an empty text.
  int IndexOf(const AnsiString& text) const;
  // The name a file stores for index: the first entry for an index outside
  // the table (only from a record made elsewhere), which is also what an
  // unknown name reads as.
  const char* StoredName(int index) const { return index >= 0 && index < Count ? Names[index] : Names[0]; }
};

template <int N>
constexpr NameTable MakeNameTable(const char* const (&names)[N]) {
  return NameTable{names, N};
}
