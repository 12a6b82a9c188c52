#pragma once
// The head of a log line: code "%06d", two blanks, time stamp
// "%03d:%02d:%02d:%09.6f", two blanks.
#include <cstddef>

constexpr size_t LogLineHeadRoom = 128;

// Writes the head into out (LogLineHeadRoom bytes, NUL-terminated) and
// returns its length.
size_t FormatLogLineHead(char* out, int code, int day, int hours, int minutes, double seconds);
