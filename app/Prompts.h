#pragma once
// Range prompts for numbers, popup-menu helpers, tooltip timing and the
// process priority.
#include "AnsiString.h"
#include "Menus.h"

// Asks for an int in [lower, upper] (either order) in the given base;
// false, with value unchanged, when the text does not convert.
bool PromptForInt(const AnsiString& prompt, int& value, int upper, int lower, int base);
// The same with value and limits taken as unsigned 32-bit numbers.
bool PromptForUInt(const AnsiString& prompt, int& value, int upper, int lower, int base);
// Mantissa-exponent text (1.5e3, 2E6, 25e) to int.
bool ExpTextToInt(const AnsiString& text, int& value);
AnsiString IntToBaseText(int base, int value);

void AddPopupMenuItem(TPopupMenu* popup, const AnsiString& name, const AnsiString& caption,
                      const TNotifyEvent& handler, int tag);
void ClearPopupMenu(TPopupMenu* popup);

// Tooltips stay seconds x 1000 ms and appear after pauseMs (20 ms; the log
// viewer waits 200 ms).
void SetHintTiming(int seconds, int pauseMs = 20);
void SetProgramPriority(bool high, bool realtime);
