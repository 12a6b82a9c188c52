#pragma once
// The class library's 8-bit string: characters are indexed from 1, and an
// AnsiString converts freely to and from C and std strings.
#include <string>

class AnsiString {
 public:
  AnsiString() = default;
  AnsiString(const char* text) : text_(text ? text : "") {}
  AnsiString(const char* text, int length) : text_(text ? std::string(text, length > 0 ? length : 0) : "") {}
  AnsiString(const std::string& text) : text_(text) {}
  AnsiString(char c) : text_(1, c) {}
  explicit AnsiString(int value) : text_(std::to_string(value)) {}
  explicit AnsiString(unsigned value) : text_(std::to_string(value)) {}
  explicit AnsiString(long value) : text_(std::to_string(value)) {}
  explicit AnsiString(long long value) : text_(std::to_string(value)) {}

  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }

  // Characters from 1-based index, count of them; out-of-range parts are cut.
  AnsiString SubString(int index, int count) const;
  // 1-based position of the first occurrence of sub, 0 when absent.
  int Pos(const AnsiString& sub) const;
  AnsiString Trim() const;
  AnsiString TrimLeft() const;
  AnsiString TrimRight() const;
  AnsiString UpperCase() const;
  AnsiString LowerCase() const;
  AnsiString& Delete(int index, int count);
  AnsiString& Insert(const AnsiString& text, int index);
  void SetLength(int length) { text_.resize(length > 0 ? length : 0); }

  // 1-based character access; the caller keeps the index in 1..Length().
  char& operator[](int index) { return text_[index - 1]; }
  char operator[](int index) const { return text_[index - 1]; }

  AnsiString& operator+=(const AnsiString& other) { text_ += other.text_; return *this; }
  AnsiString& operator+=(const char* other) { text_ += other ? other : ""; return *this; }
  AnsiString& operator+=(char c) { text_ += c; return *this; }

  friend AnsiString operator+(const AnsiString& a, const AnsiString& b) { return AnsiString(a.text_ + b.text_); }
  friend AnsiString operator+(const AnsiString& a, const char* b) { return AnsiString(a.text_ + (b ? b : "")); }
  friend AnsiString operator+(const char* a, const AnsiString& b) { return AnsiString((a ? a : "") + b.text_); }
  friend AnsiString operator+(const AnsiString& a, char b) { return AnsiString(a.text_ + b); }
  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.text_ == b.text_; }
  friend bool operator!=(const AnsiString& a, const AnsiString& b) { return a.text_ != b.text_; }
  friend bool operator==(const AnsiString& a, const char* b) { return a.text_ == (b ? b : ""); }
  friend bool operator!=(const AnsiString& a, const char* b) { return !(a == b); }
  friend bool operator<(const AnsiString& a, const AnsiString& b) { return a.text_ < b.text_; }

 private:
  std::string text_;
};
