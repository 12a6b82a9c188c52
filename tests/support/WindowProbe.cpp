/*
 * Drives another process's windows from outside, as a user would. VisibleWindowOf walks the
 * top-level windows with EnumWindows and applies the caller's test, and AnswerFileDialog polls it
 * until the dialog appears. It then fills the file name box and posts an OK click. Texts are read
 * with time-outs, and keys and commands are posted to the window's thread, so the probe itself
 * never blocks on the target. StartProgram and StartAndReport launch the program; CloseAndWait
 * posts WM_CLOSE to end it and terminates it if it does not end.
 */
#include "WindowProbe.h"

#include <cstdio>

namespace probe {

std::string WindowText(HWND window, DWORD timeoutMs) {
  DWORD_PTR length = 0;
  // WM_GETTEXTLENGTH does not count the terminating null, so the buffer gets one extra character.
  // A hung window or a time-out gives an empty string instead of a length that cannot be trusted.
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &length)) return std::string();
  std::string text(length + 1, '\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, timeoutMs,
                      &got);
  // Trims to the count WM_GETTEXT reports, which drops the null slot and any surplus if the text
  // shrank between the two messages. got stays 0 when the second call times out, so the result is
  // then empty.
  text.resize(got);
  return text;
}

namespace {

// Carries the search's inputs and its result through EnumWindows' single LPARAM; found stays null
// until some window is accepted.
struct WindowSearch {
  DWORD processId;
  const WindowTest* accept;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Windows of other processes and hidden windows are skipped; TRUE keeps the enumeration going.
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  char caption[256] = "";
  GetWindowTextA(window, caption, sizeof(caption));
  if (!(*search->accept)(window, caption)) return TRUE;
  search->found = window;
  // FALSE stops EnumWindows at the first match, so the result is the first accepted window in
  // enumeration order.
  return FALSE;
}

}  // namespace

HWND VisibleWindowOf(DWORD processId, const WindowTest& accept) {
  WindowSearch search = {processId, &accept, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

namespace {

struct TextListing {
  bool shownOnly;
};

BOOL CALLBACK PrintControlText(HWND control, LPARAM param) {
  const auto* listing = reinterpret_cast<const TextListing*>(param);
  // EnumChildWindows also visits descendants of children, so nested controls are printed too;
  // returning TRUE visits every one.
  if (!listing->shownOnly || IsWindowVisible(control)) std::printf("%s\n", WindowText(control, 5000).c_str());
  return TRUE;
}

void PressKey(HWND window, WPARAM key) {
  PostMessageA(window, WM_KEYDOWN, key, 0);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
  // Posting returns at once, so the pause lets the target's thread take each key before the next
  // one is queued.
  Sleep(150);
}

}  // namespace

void PrintControlTexts(HWND window, bool shownOnly) {
  TextListing listing = {shownOnly};
  EnumChildWindows(window, PrintControlText, reinterpret_cast<LPARAM>(&listing));
}

// Alt alone selects the first menu of the bar; Down opens the selected menu
// on its first item. The keys go to the window's thread, whose menu loop
// takes them.
void ChooseMenuItem(HWND window, int menuIndex, int itemIndex) {
  PostMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
  Sleep(300);
  for (int i = 0; i < menuIndex; ++i) PressKey(window, VK_RIGHT);
  PressKey(window, VK_DOWN);
  for (int i = 0; i < itemIndex; ++i) PressKey(window, VK_DOWN);
  PressKey(window, VK_RETURN);
}

bool AnswerFileDialog(DWORD processId, const std::string& title, const std::string& path, DWORD limitMs) {
  HWND dialog = nullptr;
  // Looks every 100 ms, which is floor(limitMs / 100) + 1 times in all: limitMs 250 gives tries at
  // 0, 100 and 200, and limitMs 0 gives a single try.
  for (DWORD waited = 0; !dialog && waited <= limitMs; waited += 100) {
    dialog = VisibleWindowOf(processId, [&title](HWND window, const std::string& caption) {
      char name[64] = "";
      GetClassNameA(window, name, sizeof(name));
      return caption == title && std::string(name) == "#32770";
    });
    if (!dialog) Sleep(100);
  }
  if (!dialog) return false;
  // The file name box: combo box cmb13 of the explorer layout, or edt1 of
  // the older one (which the newer keeps, hidden).
  HWND name = GetDlgItem(dialog, 0x47C);
  if (!name || !IsWindowVisible(name)) name = GetDlgItem(dialog, 0x480);
  if (!name) return false;
  SendMessageTimeoutA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
  // Gives the dialog time to take the new text before the OK command reaches its queue.
  Sleep(200);
  // The command is only posted, so true means the name was set and OK was queued, not that the
  // dialog accepted the path.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  return true;
}

bool StartProgram(const char* program, std::string commandLine, const char* folder, PROCESS_INFORMATION* started) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  *started = {};
  // CreateProcessA takes a writable command-line buffer, so the by-value copy is passed here and
  // the caller's string is left untouched.
  if (!CreateProcessA(program, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, started)) {
    std::printf("cannot start %s: error %lu\n", program, GetLastError());
    return false;
  }
  // Callers only use the process handle, so the thread handle is closed here.
  CloseHandle(started->hThread);
  return true;
}

DWORD StartAndReport(const char* program, const char* folder) {
  PROCESS_INFORMATION process;
  // The quotes keep a program path that contains spaces as one argument.
  if (!StartProgram(program, std::string("\"") + program + "\"", folder, &process)) return 0;
  CloseHandle(process.hProcess);
  std::printf("pid=%lu\n", process.dwProcessId);
  // The flush makes the id visible at once to whatever reads the probe's output, even when stdout
  // is buffered.
  std::fflush(stdout);
  return process.dwProcessId;
}

int CloseAndWait(DWORD processId, const std::function<HWND()>& findWindow) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
  if (!process) return 1;
  HWND window = findWindow();
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  // With no window there is nothing to wait for, so ended is false and the process is terminated
  // at once. A process still running after 20 s is terminated too.
  bool ended = window && WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process, 1);
  CloseHandle(process);
  return ended ? 0 : 1;
}

}  // namespace probe
