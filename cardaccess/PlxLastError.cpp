// The library's last-error code and text: one copy per deliverable.
#include "PlxCard.h"
#include "PlxLastError.h"

#include <cstdio>

// Filled by SetPlxLastErrorText; snprintf cuts longer text to fit and always ends it with a NUL.
char PlxLastErrorText[kPlxLastErrorTextSize] = {};

namespace {
int g_lastErrorCode = kPlxErrorNone;

// Indexed by error code: PlxLibErrorText returns entry n for code n, so the ten entries must keep
// the order of the codes.
const char* const kErrorTexts[] = {
    "None",
    "Cant open windriver to get a handle, probably not registered",
    "Incorrect windriver version..probably bad install",
    "No cards found with matching device and vendor id",
    "Tried to open card number out of range of number of cards",
    "Failed locking the device..should have been shared but not on open",
    "Cant find interrupt and one supposed to be there",
    "A memory space is not active or correct (probably in dos mode)",
    "The subvendor does not match",
    "The WD_CardRegister() failed",
};
}  // namespace

const char* PlxLibErrorText(int code) {
  // A negative code, or one past the table, gives null rather than text.
  if (code < 0 || code >= static_cast<int>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]))) {
    return nullptr;
  }
  return kErrorTexts[code];
}

int P9080_GetLastErrorCode() {
  int code = g_lastErrorCode;
  // Reading clears the code, so a second call with no new error returns kPlxErrorNone.
  g_lastErrorCode = kPlxErrorNone;
  return code;
}

void SetPlxLastErrorCode(int code) { g_lastErrorCode = code; }

void SetPlxLastErrorText(const char* text) {
  // A null text empties the buffer, and the %s format keeps any percent signs in text literal.
  std::snprintf(PlxLastErrorText, sizeof(PlxLastErrorText), "%s", text ? text : "");
}
