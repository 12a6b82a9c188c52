// Range prompts, popup helpers, hint timing and priority, answered through
// the input seam (no person needed).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "Forms.h"
#include "LogStart.h"
#include "Prompts.h"
#include "Speaker.h"
#include "StdCtrls.h"

namespace {

// Only the 800 tone counts, marking that a two-tone was played; other beeps are ignored.
int twoTones = 0;
BOOL WINAPI CountTones(DWORD frequency, DWORD) {
  if (frequency == 800) ++twoTones;  // first note of the two-tone
  return TRUE;
}

// Types the text into the prompt (or cancels when cancel is set) and keeps
// what the prompt showed.
struct PromptAnswer {
  AnsiString caption, shownDefault;
  // Each prompt records its caption and the default text it showed; a cancel returns false and
  // leaves the value alone.
  PromptAnswer(const char* typed, bool cancel) {
    InputQueryHandler = [this, typed, cancel](const AnsiString& c, const AnsiString&, AnsiString& value) {
      caption = c;
      shownDefault = value;
      if (cancel) return false;
      value = typed;
      return true;
    };
    BeepSink = CountTones;
    twoTones = 0;
  }
  // Restores both seams so later tests get the real prompt and beep.
  ~PromptAnswer() {
    InputQueryHandler = nullptr;
    BeepSink = ::Beep;
  }
};

// start is the value before the prompt; result, value and tone are the expected return, final
// value and whether the two-tone played.
struct PromptCase {
  const char* typed;  // nullptr: the operator cancels
  int start, upper, lower, base;
  bool result;
  int value;
  bool tone;
};

// Traces from the table: "40" against the range 1 to 32 becomes 32 with the tone, and "0x10" is
// read as hex even in base 10. Text that is no number returns false and keeps 8. A cancel returns
// true, but a start of 50 is still pulled in to 32. In base 16, "1e2" is mantissa and exponent
// (100), not hex.
TEST(PromptForInt, TypedTextLimitsAndBase) {
  const PromptCase cases[] = {
      {"40", 8, 32, 1, 10, true, 32, true},
      {"0x10", 8, 32, 1, 10, true, 16, false},
      {"3e1", 8, 32, 1, 10, true, 30, false},
      {"25e", 8, 32, 1, 10, true, 25, false},
      {"abc", 8, 32, 1, 10, false, 8, false},
      {"hello", 8, 32, 1, 10, false, 8, false},  // holds an e, yet no number
      {"e", 8, 32, 1, 10, false, 8, false},
      {"0xZZ", 8, 32, 1, 10, false, 8, false},
      {"0", 8, 32, 1, 10, true, 1, true},
      {"40", 8, 1, 32, 10, true, 32, true},  // limits the other way round
      {"-3", 8, 1, 32, 10, true, 1, true},
      {nullptr, 8, 32, 1, 10, true, 8, false},
      {nullptr, 50, 32, 1, 10, true, 32, true},  // cancelled, still pulled in
      {"8", 50, 32, 1, 10, true, 8, false},
      {"1.5e3", 0, 5000, 0, 10, true, 1500, false},
      {"ff", 0, 0xFFFF, 0, 16, true, 255, false},
      {"1e2", 0, 0xFFFF, 0, 16, true, 100, false},  // mantissa and exponent, not hex
      {"0x1e2", 0, 0xFFFF, 0, 16, true, 0x1E2, false},
      {"101", 0, 255, 0, 2, true, 5, false},
      {"12", 0, 255, 0, 2, false, 0, false},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed ? c.typed : "(cancel)") + " base " + std::to_string(c.base));
    // The typed text is ignored when cancelling, so an empty string stands in.
    PromptAnswer answer(c.typed ? c.typed : "", c.typed == nullptr);
    int value = c.start;
    EXPECT_EQ(c.result, PromptForInt("Enter the User Pattern Length", value, c.upper, c.lower, c.base));
    EXPECT_EQ(c.value, value);
    EXPECT_EQ(c.tone, twoTones > 0);
  }
}

// The caption shows the limits in the order given; base 16 shows them as eight-digit hex, while
// base 2 keeps a decimal caption but a binary default ("101").
TEST(PromptForInt, CaptionAndDefaultText) {
  struct {
    int value, upper, lower, base;
    const char *caption, *shown;
  } cases[] = {
      {8, 32, 1, 10, "Input Range 1 - 32", "8"},
      {8, 1, 32, 10, "Input Range 32 - 1", "8"},
      {255, 0xFFFF, 0, 16, "Input Range 0x00000000 - 0x0000FFFF", "FF"},
      {5, 255, 0, 2, "Input Range 0 - 255", "101"},
  };
  for (const auto& c : cases) {
    PromptAnswer answer("", true);
    int value = c.value;
    PromptForInt("x", value, c.upper, c.lower, c.base);
    EXPECT_EQ(AnsiString(c.caption), answer.caption);
    EXPECT_EQ(AnsiString(c.shown), answer.shownDefault);
  }
}

// "-5" is read as a huge unsigned value, so it is clamped to the upper limit; a start of -1 is
// likewise above the limit and pulled in even on cancel.
TEST(PromptForUInt, NumbersAreUnsigned) {
  const PromptCase cases[] = {
      {"30000000", 1000000, 25000000, 10, 10, true, 25000000, true},
      {"12500000", 1000000, 25000000, 10, 10, true, 12500000, false},
      {"-5", 1000000, 25000000, 10, 10, true, 25000000, true},  // a huge unsigned number
      {"5", 1000000, 25000000, 10, 10, true, 10, true},
      {"fast", 1000000, 25000000, 10, 10, false, 1000000, false},
      {nullptr, -1, 25000000, 10, 10, true, 25000000, true},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "(cancel)");
    PromptAnswer answer(c.typed ? c.typed : "", c.typed == nullptr);
    int value = c.start;
    EXPECT_EQ(c.result, PromptForUInt("Enter the Bit Rate", value, c.upper, c.lower, c.base));
    EXPECT_EQ(c.value, value);
    EXPECT_EQ(c.tone, twoTones > 0);
  }
  // An upper limit of -1 reads as unsigned, so the caption shows 4294967295.
  PromptAnswer answer("", true);
  int value = 0;
  PromptForUInt("x", value, -1, 0, 10);
  EXPECT_EQ(AnsiString("Input Range 0 - 4294967295"), answer.caption);
}

// Accepted only as a number, an 'e', and an optional exponent: "12" has no 'e' and fails, "25e"
// counts as exponent 0, and any extra text before or after fails.
TEST(ExpTextToInt, WholeMantissaAndExponent) {
  struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"1.5e3", true, 1500}, {"2E6", true, 2000000}, {"25e", true, 25}, {"3e1", true, 30},
               {"-2e2", true, -200},  {"12", false, 0},        {"hello", false, 0}, {"e", false, 0},
               {"e5", false, 0},      {"3e1x", false, 0},      {"x3e1", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int value = 0;
    EXPECT_EQ(c.ok, ExpTextToInt(c.text, value));
    if (c.ok) {
      EXPECT_EQ(c.value, value);
    }
  }
}

// -1 in base 16 prints its 32-bit pattern FFFFFFFF, and base 7 yields the decimal text "12".
TEST(IntToBaseText, StripsPaddingAndPrefixes) {
  struct {
    int base, value;
    const char* text;
  } cases[] = {{16, 255, "FF"}, {2, 5, "101"},  {8, 8, "10"},        {10, -7, "-7"},
               {10, 0, "0"},    {16, 0, "0"},   {2, 0, "0"},         {16, -1, "FFFFFFFF"},
               {7, 12, "12"},   {8, 0, "0"},    {10, 25000000, "25000000"}};
  for (const auto& c : cases) EXPECT_EQ(AnsiString(c.text), IntToBaseText(c.base, c.value)) << c.base << " " << c.value;
}

// Differs from TMenuItem only by its class name, to show AsMenuItem checks the exact class name.
class DerivedItem : public TMenuItem {
 public:
  using TMenuItem::TMenuItem;
  const char* ClassName() const override { return "TDerivedItem"; }
};

// The tag reaches the handler through the sender. A name already taken and a name with a space
// both leave the item unnamed, and accepted names gain a "_Single" suffix.
TEST(PopupMenuHelpers, ItemsNamesTagsAndClear) {
  TPopupMenu popup;
  std::vector<int> clicked;
  auto handler = [&](TObject* sender) {
    if (TMenuItem* item = AsMenuItem(sender)) clicked.push_back(item->Tag());
  };
  const char* captions[] = {"0.01", "0.05", "0.10"};
  for (int i = 0; i < 3; ++i)
    AddPopupMenuItem(&popup, AnsiString("SubMenuLoopBandwidth") + AnsiString(i), captions[i], handler, i);
  AddPopupMenuItem(&popup, "SubMenuLoopBandwidth0", "again", handler, 7);  // name taken
  AddPopupMenuItem(&popup, "Diff Input", "Diff", handler, 8);              // no identifier
  ASSERT_EQ(5, popup.Items()->Count());
  EXPECT_EQ(AnsiString("SubMenuLoopBandwidth1_Single"), popup.Items()->Items(1)->Name());
  EXPECT_EQ(AnsiString("0.10"), popup.Items()->Items(2)->Caption());
  EXPECT_EQ(AnsiString(""), popup.Items()->Items(3)->Name());
  EXPECT_EQ(AnsiString(""), popup.Items()->Items(4)->Name());
  EXPECT_EQ(8, popup.Items()->Items(4)->Tag());

  // Dispatching the commands of items 2 and 3 runs the handler with tags 2 and 7.
  popup.DispatchCommand(popup.Items()->Items(2)->Command());
  popup.DispatchCommand(popup.Items()->Items(3)->Command());
  EXPECT_EQ((std::vector<int>{2, 7}), clicked);

  // After clearing, the first name is free again and gets its suffix once more.
  ClearPopupMenu(&popup);
  EXPECT_EQ(0, popup.Items()->Count());
  AddPopupMenuItem(&popup, "SubMenuLoopBandwidth0", "0.01", handler, 0);
  EXPECT_EQ(AnsiString("SubMenuLoopBandwidth0_Single"), popup.Items()->Items(0)->Name());
}

TEST(PopupMenuHelpers, AsMenuItemWantsExactlyAMenuItem) {
  TForm form{FormSpec()};
  auto* button = new TButton(&form, ControlSpec().Bounds(0, 0, 40, 20).Caption("Go"));
  TPopupMenu popup;
  TMenuItem item(&popup);
  DerivedItem derived(&popup);
  EXPECT_EQ(nullptr, AsMenuItem(button));
  EXPECT_EQ(&item, AsMenuItem(&item));
  EXPECT_EQ(nullptr, AsMenuItem(&derived));
  EXPECT_EQ(nullptr, AsMenuItem(nullptr));
}

TEST(ApplicationHelpers, HintTiming) {
  // 4 gives a hide pause of 4000; the pause defaults to 20 unless a second argument sets it.
  SetHintTiming(4);
  EXPECT_EQ(4000, Application->HintHidePause());
  EXPECT_EQ(20, Application->HintPause());
  SetHintTiming(4, 200);
  EXPECT_EQ(200, Application->HintPause());
}

TEST(ApplicationHelpers, PriorityIsSetAndLogged) {
  // The log is started first so the priority changes are written, and read only after EndErrorLog;
  // the priority ends back at normal.
  StartErrorLog(false, "1.0", "PromptsTest", "", "PromptsTest");
  SetProgramPriority(true, false);
  DWORD high = GetPriorityClass(GetCurrentProcess());
  SetProgramPriority(false, false);
  DWORD normal = GetPriorityClass(GetCurrentProcess());
  EndErrorLog(false);
  EXPECT_EQ(static_cast<DWORD>(HIGH_PRIORITY_CLASS), high);
  EXPECT_EQ(static_cast<DWORD>(NORMAL_PRIORITY_CLASS), normal);

  std::ifstream file("PromptsTest.Log", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string log = text.str();
  EXPECT_NE(std::string::npos, log.find("000000  ")) << log;
  EXPECT_NE(std::string::npos, log.find("  SETTING PRIORITY OF APPLICATION TO HIGH\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find("  SETTING PRIORITY OF APPLICATION TO NORMAL\r\n")) << log;
}

}  // namespace
