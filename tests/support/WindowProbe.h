// What the black-box probes share: they drive a program's real windows from
// outside, as a user does, and match windows by process so that other
// programs on the display are left alone.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace probe {

// The text of a window or control, asked with a time-out so that a hung
// program cannot hang the probe; empty when the program does not answer.
std::string WindowText(HWND window, DWORD timeoutMs = 10000);

// The first visible top-level window of the process that accept takes; the
// caption is read up to 255 characters.
using WindowTest = std::function<bool(HWND window, const std::string& caption)>;
HWND VisibleWindowOf(DWORD processId, const WindowTest& accept);

// Starts program in folder with that command line; prints why when it cannot.
// The caller owns started->hProcess (the thread handle is closed).
bool StartProgram(const char* program, std::string commandLine, const char* folder, PROCESS_INFORMATION* started);

// Starts program in folder (its command line: the quoted path) and prints
// "pid=" and its process id; 0 when it could not start.
DWORD StartAndReport(const char* program, const char* folder);

// Closes the window that findWindow gives (asked once the process is open)
// and waits up to 20 s for the process to end; a process without that window
// or that does not end is terminated. 0 when it ended after the close.
int CloseAndWait(DWORD processId, const std::function<HWND()>& findWindow);

}  // namespace probe
