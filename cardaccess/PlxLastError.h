#pragma once
// Setters of the library's last error, for the library's own sources.

void SetPlxLastErrorCode(int code);
// Replaces the text (cut to fit).
void SetPlxLastErrorText(const char* text);
