/*
 * Implements the 1-based string operations over a std::string, clamping out-of-range indices
 * instead of throwing.
 */
#include "AnsiString.h"

#include <algorithm>
#include <cctype>

AnsiString AnsiString::SubString(int index, int count) const {
  // A start before 1 shortens the count by the missing part: SubString(0, 3) takes 2 characters
  // from index 1; a count past the end is cut by substr.
  if (index < 1) {
    count += index - 1;
    index = 1;
  }
  if (count <= 0 || index > Length()) return AnsiString();
  return AnsiString(text_.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

int AnsiString::Pos(const AnsiString& sub) const {
  // An empty sub gives 0, not 1.
  if (sub.text_.empty()) return 0;
  size_t at = text_.find(sub.text_);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

// The class library trims every control character and blank (<= ' ').
static bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

AnsiString AnsiString::TrimLeft() const {
  auto first = std::find_if_not(text_.begin(), text_.end(), IsTrimmed);
  return AnsiString(std::string(first, text_.end()));
}

AnsiString AnsiString::TrimRight() const {
  auto last = std::find_if_not(text_.rbegin(), text_.rend(), IsTrimmed);
  // last.base() points just past the last kept character, so an all-blank text yields empty.
  return AnsiString(std::string(text_.begin(), last.base()));
}

AnsiString AnsiString::Trim() const { return TrimLeft().TrimRight(); }

AnsiString AnsiString::UpperCase() const {
  std::string out = text_;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return AnsiString(out);
}

AnsiString AnsiString::LowerCase() const {
  std::string out = text_;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return AnsiString(out);
}

AnsiString& AnsiString::Delete(int index, int count) {
  // An index outside 1..Length() or a count of zero or less leaves the text unchanged; a count
  // past the end erases to the end.
  if (index >= 1 && index <= Length() && count > 0) text_.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
  return *this;
}

AnsiString& AnsiString::Insert(const AnsiString& text, int index) {
  // The index is clamped to 1..Length()+1, so an index of 0 prepends and one beyond the end
  // appends.
  if (index < 1) index = 1;
  if (index > Length() + 1) index = Length() + 1;
  text_.insert(static_cast<size_t>(index - 1), text.text_);
  return *this;
}
