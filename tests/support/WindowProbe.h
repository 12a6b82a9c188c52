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

// Prints the texts of a window's controls, one a line; with shownOnly only
// those an operator sees (the control and every window above it visible).
void PrintControlTexts(HWND window, bool shownOnly);

// Chooses an item of the window's main menu from the keyboard, as Alt, the
// arrow keys and Enter do: the menu at menuIndex from the left, its item at
// itemIndex from the top. Menus cannot be read across processes under Wine,
// and an item without a mnemonic letter is reached only this way.
void ChooseMenuItem(HWND window, int menuIndex, int itemIndex);

// Waits up to limitMs for the process's file dialog with that title, types
// path as the file name and presses its OK button; false when no such dialog
// (with a file name box) came.
bool AnswerFileDialog(DWORD processId, const std::string& title, const std::string& path, DWORD limitMs);

// Closes the window that findWindow gives (asked once the process is open)
// and waits up to 20 s for the process to end; a process without that window
// or that does not end is terminated. 0 when it ended after the close.
int CloseAndWait(DWORD processId, const std::function<HWND()>& findWindow);

}  // namespace probe
