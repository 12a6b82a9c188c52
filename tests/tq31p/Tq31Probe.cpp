// Drives a running Tq31P.exe from outside, as an operator sees it. Windows
// are matched by process, so other programs on the display are left alone.
//   Tq31Probe start <program> <folder>        starts it there; prints pid=
//   Tq31Probe window <pid> <caption start>    waits for a window; prints its caption
//   Tq31Probe box <pid> <title>               waits for a message box; prints its
//                                              text and presses its first button
//   Tq31Probe captions <pid>                  prints every visible window's caption
//   Tq31Probe rect <pid> <caption start>      prints the window's screen rectangle
//                                              as WxH+X+Y
//   Tq31Probe workarea                        prints the main monitor's work area
//                                              as left top right bottom
//   Tq31Probe page <pid> <caption> <index>    shows that page of the window's tabs
//   Tq31Probe texts <pid> <caption start>     prints the window's control texts
//   Tq31Probe shown <pid> <caption start>     the same, only those an operator sees
//   Tq31Probe recall <pid> <file>             File > Recall, and that file opened
//                                              in the "Open File" dialog
//   Tq31Probe save <pid>                      File > Save
//   Tq31Probe close <pid>                     closes the main window; waits for the end
//   Tq31Probe wait <pid>                      waits for the process to end; prints exit=
//   Tq31Probe kill <pid>                      ends the process
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "WindowProbe.h"

namespace {

constexpr DWORD kWaitMs = 30000;

struct Found {
  HWND window;
  std::string caption, className;
};

struct Search {
  DWORD pid;
  std::vector<Found> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != s->pid || !IsWindowVisible(window)) return TRUE;
  char caption[512] = "", name[256] = "";
  GetWindowTextA(window, caption, sizeof caption);
  GetClassNameA(window, name, sizeof name);
  s->found.push_back({window, caption, name});
  return TRUE;
}

std::vector<Found> WindowsOf(DWORD pid) {
  Search search{pid, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

Found WaitForWindow(DWORD pid, const std::string& start, bool dialog) {
  for (DWORD waited = 0; waited < kWaitMs; waited += 100) {
    for (const Found& f : WindowsOf(pid)) {
      bool isDialog = f.className == "#32770";
      if (isDialog == dialog && StartsWith(f.caption, start)) return f;
    }
    Sleep(100);
  }
  return {nullptr, "", ""};
}

// The main window: the caption holds "Tq31App  Ver".
HWND MainWindow(DWORD pid) {
  for (const Found& f : WindowsOf(pid))
    if (f.caption.find("Tq31App  Ver") != std::string::npos) return f.window;
  return nullptr;
}

int WaitForEnd(DWORD pid, DWORD limitMs) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process) {
    std::printf("exit=gone\n");
    return 0;
  }
  DWORD result = WaitForSingleObject(process, limitMs);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  if (result != WAIT_OBJECT_0) {
    std::printf("process %lu did not end\n", pid);
    return 1;
  }
  std::printf("exit=%lu\n", code);
  return 0;
}

int Start(const char* program, const char* folder) { return probe::StartAndReport(program, folder) ? 0 : 1; }

int Box(DWORD pid, const char* title) {
  Found box = WaitForWindow(pid, title, true);
  if (!box.window) {
    std::printf("no box \"%s\"\n", title);
    return 1;
  }
  std::string text;
  HWND button = nullptr;
  for (HWND child = GetWindow(box.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[64] = "", caption[1024] = "";
    GetClassNameA(child, name, sizeof name);
    GetWindowTextA(child, caption, sizeof caption);
    if (_stricmp(name, "Static") == 0 && caption[0]) text += caption;
    if (_stricmp(name, "Button") == 0 && !button) button = child;
  }
  std::printf("text=%s\n", text.c_str());
  if (button)
    PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return 0;
}

int Page(DWORD pid, const char* caption, int index) {
  Found window = WaitForWindow(pid, caption, false);
  if (!window.window) {
    std::printf("no window \"%s\"\n", caption);
    return 1;
  }
  HWND tabs = FindWindowExA(window.window, nullptr, WC_TABCONTROLA, nullptr);
  if (!tabs) {
    std::printf("no tabs in \"%s\"\n", caption);
    return 1;
  }
  // Arrow keys move the selection as an operator's do, with the change
  // notification to the window.
  for (int step = 0; step < 20; ++step) {
    int current = static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    if (current == index) return 0;
    WPARAM key = current < index ? VK_RIGHT : VK_LEFT;
    SendMessageA(tabs, WM_KEYDOWN, key, 0);
    SendMessageA(tabs, WM_KEYUP, key, 0);
    Sleep(100);
  }
  std::printf("page %d not reached\n", index);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "workarea") {
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("%ld %ld %ld %ld\n", work.left, work.top, work.right, work.bottom);
    return 0;
  }
  if (argc < 3) {
    std::printf("usage: see the source\n");
    return 2;
  }
  std::string command = argv[1];
  if (command == "start" && argc >= 4) return Start(argv[2], argv[3]);
  DWORD pid = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
  if (command == "window" && argc >= 4) {
    Found f = WaitForWindow(pid, argv[3], false);
    if (!f.window) {
      std::printf("no window \"%s\"\n", argv[3]);
      return 1;
    }
    std::printf("caption=%s\n", f.caption.c_str());
    return 0;
  }
  if (command == "box" && argc >= 4) return Box(pid, argv[3]);
  if (command == "rect" && argc >= 4) {
    Found f = WaitForWindow(pid, argv[3], false);
    RECT r{};
    if (!f.window || !GetWindowRect(f.window, &r)) {
      std::printf("no window \"%s\"\n", argv[3]);
      return 1;
    }
    std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    return 0;
  }
  if (command == "captions") {
    for (const Found& f : WindowsOf(pid)) std::printf("%s\n", f.caption.c_str());
    return 0;
  }
  if (command == "page" && argc >= 5) return Page(pid, argv[3], std::atoi(argv[4]));
  if ((command == "texts" || command == "shown") && argc >= 4) {
    Found f = WaitForWindow(pid, argv[3], false);
    if (!f.window) {
      std::printf("no window \"%s\"\n", argv[3]);
      return 1;
    }
    probe::PrintControlTexts(f.window, command == "shown");
    return 0;
  }
  if (command == "recall" && argc >= 4) {
    HWND main = MainWindow(pid);
    if (!main) {
      std::printf("no main window\n");
      return 1;
    }
    probe::ChooseMenuItem(main, 0, 2);  // File, its third item: Recall
    if (!probe::AnswerFileDialog(pid, "Open File", argv[3], 10000)) {
      std::printf("no \"Open File\" dialog\n");
      return 1;
    }
    return 0;
  }
  if (command == "save") {
    HWND main = MainWindow(pid);
    if (!main) {
      std::printf("no main window\n");
      return 1;
    }
    probe::ChooseMenuItem(main, 0, 0);  // File, its first item: Save
    return 0;
  }
  if (command == "close") {
    HWND main = MainWindow(pid);
    if (!main) {
      std::printf("no main window\n");
      return 1;
    }
    PostMessageA(main, WM_CLOSE, 0, 0);
    return WaitForEnd(pid, kWaitMs);
  }
  if (command == "wait") return WaitForEnd(pid, kWaitMs);
  if (command == "kill") {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (process) {
      TerminateProcess(process, 9);
      CloseHandle(process);
    }
    return 0;
  }
  std::printf("unknown command %s\n", command.c_str());
  return 2;
}
