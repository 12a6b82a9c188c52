/*
 * Linear search; with duplicate names the lowest matching index wins.
 */
#include "NameTable.h"

int NameTable::IndexOf(const AnsiString& text) const {
  for (int i = 0; i < Count; ++i)
    if (text == Names[i]) return i;
  return 0;
}
