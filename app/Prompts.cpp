/*
 * The number prompts show the current value in the chosen base, with both limits in the caption.
 * They read the typed text as 0x hex, exponent text or the base's own digits, and pull an
 * out-of-range value to the nearest limit with a two-tone sound. The rest are small popup-menu,
 * hint-timing and process-priority helpers.
 */
#include "Prompts.h"

#include <windows.h>

#include <cstdint>

#include "Conversions.h"
#include "Dialogs.h"
#include "Forms.h"
#include "LogFrontEnds.h"
#include "Speaker.h"

namespace {

AnsiString LimitText(double limit, int base) {
  // The limit goes through int64 so that an unsigned limit above INT_MAX keeps its 32-bit pattern
  // as an int before it is shown as 8 hex digits; other bases show it as a whole decimal.
  if (base == 16) return IntToHexText(static_cast<int>(static_cast<std::int64_t>(limit)), 8, true);
  return FloatToFixedText(16, 0, limit);
}

// Shared by both prompts: the limits come as doubles already taken as
// signed or unsigned; read converts the typed text in a base.
template <class Read, class ToDouble>
bool PromptInRange(const AnsiString& prompt, int& value, double upper, double lower, int base, Read read,
                   ToDouble toDouble) {
  AnsiString defaultText = IntToBaseText(base, value);
  AnsiString caption = "Input Range " + LimitText(lower, base) + " - " + LimitText(upper, base);
  AnsiString text = InputBox(caption, prompt, defaultText);
  // Accepting the shown default leaves value untouched, so its displayed text is never parsed
  // again.
  if (text != defaultText) {
    int converted = 0;
    // A 0x prefix means hex whatever the base. Exponent text is tried before the base's digits, so
    // in base 16 "1e3" becomes 1000, not 0x1E3.
    if (text.SubString(1, 2) == "0x") {
      if (!read(text.c_str(), converted, 16)) return false;
    } else if (!ExpTextToInt(text, converted)) {
      if (!read(text.c_str(), converted, base)) return false;
    }
    value = converted;
  }
  double current = toDouble(value);
  // The median of the two limits and the value is the nearest limit in whichever order the limits
  // came: lower 0, upper 100 and value 250 give 100.
  if (!InRange(current, lower, upper)) {
    SpeakerTwoTone();
    value = static_cast<int>(static_cast<std::int64_t>(MedianOfThree(upper, lower, current)));
  }
  return true;
}

}  // namespace

bool PromptForInt(const AnsiString& prompt, int& value, int upper, int lower, int base) {
  return PromptInRange(prompt, value, upper, lower, base, TextToIntRadix,
                       [](int v) { return static_cast<double>(v); });
}

bool PromptForUInt(const AnsiString& prompt, int& value, int upper, int lower, int base) {
  // Value and limits are compared as unsigned: an int -1 becomes 4294967295, which is above an
  // upper limit of 1000, so it is clamped to 1000.
  auto asUnsigned = [](int v) { return static_cast<double>(static_cast<std::uint32_t>(v)); };
  return PromptInRange(prompt, value, asUnsigned(upper), asUnsigned(lower), base, TextToUIntRadix, asUnsigned);
}

// Both parts must convert whole, and the mantissa must be there: otherwise
// any text with an e in it ("hello", "e") would pass as 0 and be clamped
// instead of refused. An empty exponent counts as 0 (25e gives 25).
bool ExpTextToInt(const AnsiString& text, int& value) {
  int at = text.Pos("e");
  if (at == 0) at = text.Pos("E");
  if (at == 0) return false;
  AnsiString mantissaText = text.SubString(1, at - 1);
  AnsiString exponentText = text.SubString(at + 1, text.Length());
  if (mantissaText.Trim().IsEmpty()) return false;
  double mantissa = 0, exponent = 0;
  if (!TextToDouble(mantissaText, mantissa) || !TextToDouble(exponentText, exponent)) return false;
  // 1.5e3 gives 1.5 * 10^3 = 1500, rounded to the nearest int.
  value = RoundToInt(mantissa * SafePow(10, exponent));
  return true;
}

AnsiString IntToBaseText(int base, int value) {
  AnsiString text;
  if (base == 2) text = IntToBinText(value, 32);
  else if (base == 16) text = IntToHexText(value, 32, true);
  else if (base == 8) text = IntToOctText(value, 32, true);
  else text = FloatToFixedText(16, 0, value);
  // Leading '0', then 'x', then 'o', then '0' again are stripped in turn, so prefix and padding
  // characters go. An all-zero text ends up empty and is returned as "0".
  for (char c : {'0', 'x', 'o', '0'}) text = StripLeadingChar(c, text);
  return text.IsEmpty() ? AnsiString("0") : text;
}

void AddPopupMenuItem(TPopupMenu* popup, const AnsiString& name, const AnsiString& caption,
                      const TNotifyEvent& handler, int tag) {
  auto* item = new TMenuItem(popup);
  item->SetCaption(caption);
  item->SetTag(tag);
  item->OnClick = handler;
  // A rejected name leaves the item unnamed; nothing else follows.
  item->SetName(name + "_Single");
  popup->Items()->Add(item);
}

void ClearPopupMenu(TPopupMenu* popup) { popup->Items()->Clear(); }

void SetHintTiming(int seconds, int pauseMs) {
  Application->SetHintHidePause(seconds * 1000);
  Application->SetHintPause(pauseMs);
}

void SetProgramPriority(bool high, bool realtime) {
  DWORD priority = NORMAL_PRIORITY_CLASS;
  const char* name = "NORMAL";
  // When both high and realtime are set, high wins; when neither is set, the priority stays
  // NORMAL.
  if (high) {
    priority = HIGH_PRIORITY_CLASS;
    name = "HIGH";
  } else if (realtime) {
    priority = REALTIME_PRIORITY_CLASS;
    name = "REALTIME";
  }
  // Both the success and the failure are logged, with 0 and 1 as the second argument respectively.
  if (SetPriorityClass(GetCurrentProcess(), priority))
    WriteErrorLog((AnsiString("SETTING PRIORITY OF APPLICATION TO ") + name).c_str(), 0);
  else
    WriteErrorLog((AnsiString("COULD NOT SET PRIORITY OF APPLICATION TO ") + name).c_str(), 1);
}
