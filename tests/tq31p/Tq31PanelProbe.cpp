// Drives a running Tq31P.exe from outside, as an operator does:
//   Tq31PanelProbe start <program> <folder> <bus file>
//     starts the program in folder against the simulated bus and prints
//     "pid=" and its process id;
//   Tq31PanelProbe wait <pid> <caption part>
//     waits (30 s at most) for a visible window of that process;
//   Tq31PanelProbe click <pid> <caption part> <anchor> <target>
//     clicks the control showing target inside the panel that holds the
//     control showing anchor (anchor "-": anywhere in the window);
//   Tq31PanelProbe visible <pid> <caption part> <anchor> <target>
//     prints "visible" or "hidden" for that control;
//   Tq31PanelProbe prompt <pid> <text>
//     waits for the input prompt, types text and presses OK;
//   Tq31PanelProbe page <pid> <caption part> <steps>
//     moves the window's page control that many tabs to the right, as the
//     arrow key does;
//   Tq31PanelProbe texts <pid> <caption part>
//     prints the text of every control of that window, with its parent;
//   Tq31PanelProbe close <pid> <caption part>
//     closes that window and waits until the process has ended.
// Windows are matched by process, so that other programs' windows with the
// same captions are left alone, and by a part of their caption (an edited
// window's caption starts with "*").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "WindowProbe.h"

namespace {

using probe::WindowText;

HWND WaitForWindow(DWORD processId, const std::string& part, const char* className, DWORD limitMs) {
  auto matches = [&part, className](HWND window, const std::string&) {
    if (className) {
      char name[64] = "";
      GetClassNameA(window, name, sizeof(name));
      if (std::string(name) != className) return false;
    }
    return WindowText(window).find(part) != std::string::npos;
  };
  for (DWORD waited = 0; waited <= limitMs; waited += 100) {
    if (HWND window = probe::VisibleWindowOf(processId, matches)) return window;
    Sleep(100);
  }
  return nullptr;
}

struct ChildSearch {
  std::string text;
  HWND parent;  // null: any parent
  HWND found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ChildSearch*>(param);
  if (search->parent && GetParent(window) != search->parent) return TRUE;
  if (WindowText(window) != search->text) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindChild(HWND top, const std::string& text, HWND parent) {
  ChildSearch search = {text, parent, nullptr};
  EnumChildWindows(top, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The control showing target inside the panel that holds the one showing
// anchor.
HWND FindControl(HWND top, const std::string& anchor, const std::string& target) {
  if (anchor == "-") return FindChild(top, target, nullptr);
  HWND anchorWindow = FindChild(top, anchor, nullptr);
  if (!anchorWindow) return nullptr;
  return FindChild(GetParent(anchorWindow), target, nullptr);
}

DWORD ProcessArg(const char* text) { return static_cast<DWORD>(std::strtoul(text, nullptr, 10)); }

int Fail(const std::string& text) {
  std::printf("%s\n", text.c_str());
  return 1;
}

int Start(char** argv) {
  SetEnvironmentVariableA("TQ_SIMULATED_BUS", argv[4]);
  return probe::StartAndReport(argv[2], argv[3]) ? 0 : 1;
}

int Click(DWORD pid, char** argv) {
  HWND top = WaitForWindow(pid, argv[3], nullptr, 30000);
  if (!top) return Fail("no window " + std::string(argv[3]));
  HWND control = FindControl(top, argv[4], argv[5]);
  if (!control) return Fail("no control \"" + std::string(argv[5]) + "\" beside \"" + argv[4] + "\"");
  PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  std::printf("clicked \"%s\"\n", argv[5]);
  return 0;
}

int Visible(DWORD pid, char** argv) {
  HWND top = WaitForWindow(pid, argv[3], nullptr, 30000);
  if (!top) return Fail("no window " + std::string(argv[3]));
  HWND control = FindControl(top, argv[4], argv[5]);
  if (!control) return Fail("no control \"" + std::string(argv[5]) + "\"");
  std::printf("%s\n", IsWindowVisible(control) ? "visible" : "hidden");
  return 0;
}

BOOL CALLBACK PrintChild(HWND window, LPARAM) {
  std::printf("%p in %p %s \"%s\"\n", static_cast<void*>(window), static_cast<void*>(GetParent(window)),
              IsWindowVisible(window) ? "visible" : "hidden", WindowText(window).c_str());
  return TRUE;
}

int Texts(DWORD pid, const char* part) {
  HWND top = WaitForWindow(pid, part, nullptr, 30000);
  if (!top) return Fail("no window " + std::string(part));
  EnumChildWindows(top, PrintChild, 0);
  return 0;
}

int Prompt(DWORD pid, const char* text) {
  HWND dialog = WaitForWindow(pid, "", "TqInputDialog", 30000);
  if (!dialog) return Fail("no input prompt");
  std::printf("prompt \"%s\"\n", WindowText(FindWindowExA(dialog, nullptr, "Static", nullptr)).c_str());
  HWND edit = GetDlgItem(dialog, 100);
  if (!edit) return Fail("no edit field in the prompt");
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  return 0;
}

int Page(DWORD pid, char** argv) {
  HWND top = WaitForWindow(pid, argv[3], nullptr, 30000);
  if (!top) return Fail("no window " + std::string(argv[3]));
  HWND tabs = FindWindowExA(top, nullptr, "SysTabControl32", nullptr);
  if (!tabs) return Fail("no page control");
  int steps = std::atoi(argv[4]);
  for (int i = 0; i < steps; ++i) {
    PostMessageA(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    PostMessageA(tabs, WM_KEYUP, VK_RIGHT, 0xC0000000);
  }
  return 0;
}

int Close(DWORD pid, const char* part) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  if (!process) return Fail("no process " + std::to_string(pid));
  HWND window = WaitForWindow(pid, part, nullptr, 5000);
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) {
    TerminateProcess(process, 1);
    CloseHandle(process);
    return Fail("the program did not end");
  }
  CloseHandle(process);
  return window ? 0 : Fail("no window " + std::string(part));
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "start" && argc == 5) return Start(argv);
  if (argc < 3) return Fail("usage: see the head of Tq31PanelProbe.cpp");
  DWORD pid = ProcessArg(argv[2]);
  if (command == "wait" && argc == 4)
    return WaitForWindow(pid, argv[3], nullptr, 30000) ? 0 : Fail("no window " + std::string(argv[3]));
  if (command == "click" && argc == 6) return Click(pid, argv);
  if (command == "visible" && argc == 6) return Visible(pid, argv);
  if (command == "prompt" && argc == 4) return Prompt(pid, argv[3]);
  if (command == "page" && argc == 5) return Page(pid, argv);
  if (command == "texts" && argc == 4) return Texts(pid, argv[3]);
  if (command == "close" && argc == 4) return Close(pid, argv[3]);
  return Fail("usage: see the head of Tq31PanelProbe.cpp");
}
