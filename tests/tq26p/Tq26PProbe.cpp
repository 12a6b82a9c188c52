// Drives a running Tq26P.exe from outside, as an operator sees it:
//   Tq26PProbe start <program> <folder>
//     starts the program in folder and prints "pid=" and its process id;
//   Tq26PProbe startwithin <program> <folder> <ms> <caption start>...
//     starts the program as start does, then waits for a visible window of
//     it with each caption start in turn, all within ms of the start, and
//     prints "after=" and the milliseconds for each; fails at the first
//     that has not shown in time;
//   Tq26PProbe wait <pid> <caption start> <ms>
//     waits for a visible window of that process whose caption starts so,
//     and prints "caption=" and the whole caption;
//   Tq26PProbe texts <pid> <caption start>
//     prints the texts of that window's controls, one a line;
//   Tq26PProbe shown <pid> <caption start>
//     prints the texts of the controls of that window an operator sees;
//   Tq26PProbe recall <pid> <file>
//     chooses File > Recall in the main window and opens that file in the
//     "Open File" dialog;
//   Tq26PProbe ctrlz <pid>
//     sends Ctrl+Z (the character 26) to the main window;
//   Tq26PProbe answer <pid> <caption>
//     prints the texts of a message box with that caption and presses OK;
//   Tq26PProbe click <pid> <caption start> <control class> <x> <y>
//     clicks the first control of that class in that window at x, y of its
//     client area (a tab of the page control, for instance);
//   Tq26PProbe clicktext <pid> <caption start> <text>
//     clicks the first visible control of that window whose text is text
//     (a value field of a panel, for instance);
//   Tq26PProbe menu <pid> <keys>
//     opens the main window's menu bar as the Alt key does and presses the
//     keys: r (right), d (down), e (Enter), one letter each;
//   Tq26PProbe closewindow <pid> <caption start>
//     closes that window as its close box does;
//   Tq26PProbe owner <pid> <caption start>
//     prints "owner=" and the caption of the window that owns that window
//     (empty when none owns it), and "owner_enabled=" 1 or 0;
//   Tq26PProbe ends <pid> <ms>
//     waits up to ms for the process to end and prints "exit=" and its exit
//     code; fails when it still runs;
//   Tq26PProbe hold <mutex name> <seconds>
//     takes the named mutex as another process would, prints "held", keeps
//     it for the given time and releases it;
//   Tq26PProbe close <pid> <limit ms>
//     closes the main window, waits for the process to end, prints
//     "closed_ms=" and the time it took; fails (and terminates the process)
//     when it takes longer than the limit.
// Windows are matched by process, so that other programs are left alone.
#include <windows.h>

#include <cstdio>
#include <string>

#include "WindowProbe.h"

namespace {

// The controls answer within 5 s or are taken as hung.
std::string TextOf(HWND window) { return probe::WindowText(window, 5000); }

HWND WindowOf(DWORD processId, const std::string& prefix) {
  return probe::VisibleWindowOf(processId, [&prefix](HWND, const std::string& caption) {
    return caption.compare(0, prefix.size(), prefix) == 0;
  });
}

HWND WaitForWindow(DWORD processId, const std::string& prefix, DWORD limitMs) {
  for (DWORD waited = 0;; waited += 50) {
    if (HWND window = WindowOf(processId, prefix)) return window;
    if (waited >= limitMs) return nullptr;
    Sleep(50);
  }
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  std::printf("%s\n", TextOf(child).c_str());
  return TRUE;
}

int Start(const char* program, const char* folder) { return probe::StartAndReport(program, folder) ? 0 : 1; }

// Timed here rather than by the caller: a probe takes about half a second
// to start under Wine, which is no part of the program's start.
int StartWithin(const char* program, const char* folder, DWORD limitMs, char** prefixes, int count) {
  const ULONGLONG started = GetTickCount64();
  const DWORD processId = probe::StartAndReport(program, folder);
  if (!processId) return 1;
  for (int i = 0; i < count; ++i) {
    const ULONGLONG waited = GetTickCount64() - started;
    if (waited > limitMs || !WaitForWindow(processId, prefixes[i], static_cast<DWORD>(limitMs - waited))) {
      std::printf("no window \"%s...\" within %lu ms\n", prefixes[i], limitMs);
      return 1;
    }
    std::printf("after=%llu\n", GetTickCount64() - started);
  }
  return 0;
}

int Wait(DWORD processId, const char* prefix, DWORD limitMs) {
  HWND window = WaitForWindow(processId, prefix, limitMs);
  if (!window) {
    std::printf("no window \"%s...\"\n", prefix);
    return 1;
  }
  std::printf("caption=%s\n", TextOf(window).c_str());
  return 0;
}

int Texts(DWORD processId, const char* prefix, bool shownOnly) {
  HWND window = WindowOf(processId, prefix);
  if (!window) return 1;
  probe::PrintControlTexts(window, shownOnly);
  return 0;
}

int Recall(DWORD processId, const char* file) {
  HWND window = WindowOf(processId, "Tq26P");
  if (!window) {
    std::printf("no main window\n");
    return 1;
  }
  probe::ChooseMenuItem(window, 0, 2);  // File, its third item: Recall
  if (!probe::AnswerFileDialog(processId, "Open File", file, 10000)) {
    std::printf("no \"Open File\" dialog\n");
    return 1;
  }
  return 0;
}

int CtrlZ(DWORD processId) {
  HWND window = WindowOf(processId, "Tq26P");
  if (!window) return 1;
  PostMessageA(window, WM_CHAR, 26, 0);
  return 0;
}

int Answer(DWORD processId, const char* caption) {
  HWND box = WaitForWindow(processId, caption, 20000);
  if (!box) {
    std::printf("no box \"%s\"\n", caption);
    return 1;
  }
  EnumChildWindows(box, PrintChild, 0);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return 0;
}

struct ClassSearch {
  std::string className;
  HWND found;
};

BOOL CALLBACK MatchClass(HWND child, LPARAM param) {
  auto* search = reinterpret_cast<ClassSearch*>(param);
  char name[128] = "";
  GetClassNameA(child, name, sizeof(name));
  if (search->className != name) return TRUE;
  search->found = child;
  return FALSE;
}

int Click(DWORD processId, const char* prefix, const char* className, int x, int y) {
  HWND window = WindowOf(processId, prefix);
  if (!window) return 1;
  ClassSearch search = {className, nullptr};
  EnumChildWindows(window, MatchClass, reinterpret_cast<LPARAM>(&search));
  if (!search.found) {
    std::printf("no %s in \"%s\"\n", className, prefix);
    return 1;
  }
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageA(search.found, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(search.found, WM_LBUTTONUP, 0, at);
  return 0;
}

struct TextSearch {
  std::string text;
  HWND found;
};

BOOL CALLBACK MatchText(HWND child, LPARAM param) {
  auto* search = reinterpret_cast<TextSearch*>(param);
  if (!IsWindowVisible(child) || TextOf(child) != search->text) return TRUE;
  search->found = child;
  return FALSE;
}

int ClickText(DWORD processId, const char* prefix, const char* text) {
  HWND window = WindowOf(processId, prefix);
  if (!window) return 1;
  TextSearch search = {text, nullptr};
  EnumChildWindows(window, MatchText, reinterpret_cast<LPARAM>(&search));
  if (!search.found) {
    std::printf("no \"%s\" in \"%s\"\n", text, prefix);
    return 1;
  }
  const LPARAM at = MAKELPARAM(2, 2);
  PostMessageA(search.found, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(search.found, WM_LBUTTONUP, 0, at);
  return 0;
}

// Menus are not shared between processes under Wine, and these items have
// no mnemonics: the menu is walked with the arrow keys.
int Menu(DWORD processId, const char* keys) {
  HWND window = WindowOf(processId, "Tq26P");
  if (!window) return 1;
  PostMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
  for (const char* key = keys; *key; ++key) {
    Sleep(300);
    const WPARAM code = *key == 'r' ? VK_RIGHT : *key == 'd' ? VK_DOWN : VK_RETURN;
    PostMessageA(window, WM_KEYDOWN, code, 0);
    PostMessageA(window, WM_KEYUP, code, 0);
  }
  return 0;
}

int CloseOneWindow(DWORD processId, const char* prefix) {
  HWND window = WindowOf(processId, prefix);
  if (!window) return 1;
  PostMessageA(window, WM_CLOSE, 0, 0);
  return 0;
}

int Owner(DWORD processId, const char* prefix) {
  HWND window = WindowOf(processId, prefix);
  if (!window) {
    std::printf("no window \"%s...\"\n", prefix);
    return 1;
  }
  HWND owner = GetWindow(window, GW_OWNER);
  std::printf("owner=%s\n", owner ? TextOf(owner).c_str() : "");
  std::printf("owner_enabled=%d\n", owner && IsWindowEnabled(owner) ? 1 : 0);
  return 0;
}

int Ends(DWORD processId, DWORD limitMs) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
  if (!process) {
    std::printf("exit=gone\n");
    return 0;
  }
  const bool ended = WaitForSingleObject(process, limitMs) == WAIT_OBJECT_0;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  if (!ended) {
    std::printf("process %lu still runs\n", processId);
    return 1;
  }
  std::printf("exit=%lu\n", code);
  return 0;
}

int Hold(const char* name, DWORD seconds) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (!mutex || WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  Sleep(seconds * 1000);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}

int Close(DWORD processId, DWORD limitMs) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
  if (!process) return 1;
  HWND window = WindowOf(processId, "Tq26P");
  if (!window) {
    std::printf("no main window\n");
    TerminateProcess(process, 1);
    CloseHandle(process);
    return 1;
  }
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  PostMessageA(window, WM_CLOSE, 0, 0);
  const bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
  QueryPerformanceCounter(&end);
  const double ms = (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
  if (!ended) TerminateProcess(process, 1);
  CloseHandle(process);
  std::printf("closed_ms=%.0f\n", ms);
  return ended && ms <= limitMs ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "start" && argc == 4) return Start(argv[2], argv[3]);
  if (command == "startwithin" && argc >= 6)
    return StartWithin(argv[2], argv[3], std::stoul(argv[4]), argv + 5, argc - 5);
  if (command == "wait" && argc == 5) return Wait(std::stoul(argv[2]), argv[3], std::stoul(argv[4]));
  if (command == "texts" && argc == 4) return Texts(std::stoul(argv[2]), argv[3], false);
  if (command == "shown" && argc == 4) return Texts(std::stoul(argv[2]), argv[3], true);
  if (command == "recall" && argc == 4) return Recall(std::stoul(argv[2]), argv[3]);
  if (command == "ctrlz" && argc == 3) return CtrlZ(std::stoul(argv[2]));
  if (command == "answer" && argc == 4) return Answer(std::stoul(argv[2]), argv[3]);
  if (command == "click" && argc == 7)
    return Click(std::stoul(argv[2]), argv[3], argv[4], std::stoi(argv[5]), std::stoi(argv[6]));
  if (command == "clicktext" && argc == 5) return ClickText(std::stoul(argv[2]), argv[3], argv[4]);
  if (command == "menu" && argc == 4) return Menu(std::stoul(argv[2]), argv[3]);
  if (command == "closewindow" && argc == 4) return CloseOneWindow(std::stoul(argv[2]), argv[3]);
  if (command == "owner" && argc == 4) return Owner(std::stoul(argv[2]), argv[3]);
  if (command == "ends" && argc == 4) return Ends(std::stoul(argv[2]), std::stoul(argv[3]));
  if (command == "hold" && argc == 4) return Hold(argv[2], std::stoul(argv[3]));
  if (command == "close" && argc == 4) return Close(std::stoul(argv[2]), std::stoul(argv[3]));
  std::printf("usage: see the head of Tq26PProbe.cpp\n");
  return 2;
}
