#pragma once
// Report texts as the golden files hold them. The user direct addresses are
// wherever the simulated bus put its memory in that process, so they are
// compared as "<direct>".
#include <string>

std::string MaskDirectAddresses(const std::string& report);
// The report as the window shows it: every bare LF as CR LF, and the
// memo's line break after the one entry.
std::string AsMemoText(const std::string& report);
std::string ReadWholeFileText(const std::string& path);
// The first line where two texts part, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual);
