// Drives a running Lorvane.exe from outside, as a user sees it:
//   LorvaneProbe start <program> <command line> <folder> <caption> <out file>
//     starts the program (the command line given whole, as the sniffer
//     does) in folder, waits for its window with that caption, writes the
//     text of its memo to out file and prints "pid=" and the process id;
//   LorvaneProbe close <process id>
//     closes that process's window and waits until the process has ended
//     (a process that does not end is terminated and the probe fails).
// Windows are matched by process, so that other programs showing the same
// caption at the same time (the viewer's unit tests) are left alone.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct WindowSearch {
  DWORD processId;
  const char* caption;  // null: any caption
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  char caption[256] = "";
  GetWindowTextA(window, caption, sizeof(caption));
  if (search->caption && std::string(caption) != search->caption) return TRUE;
  search->found = window;
  return FALSE;
}

HWND WindowOf(DWORD processId, const char* caption) {
  WindowSearch search = {processId, caption, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForWindow(DWORD processId, const char* caption, DWORD limitMs) {
  for (DWORD waited = 0; waited < limitMs; waited += 100) {
    if (HWND window = WindowOf(processId, caption)) return window;
    Sleep(100);
  }
  return nullptr;
}

std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length)) return std::string();
  std::string text(length + 1, '\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, 10000,
                      &got);
  text.resize(got);
  return text;
}

int Start(char** argv) {
  std::string commandLine = argv[3];
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(argv[2], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, argv[4], &startup, &process)) {
    std::printf("cannot start %s: error %lu\n", argv[2], GetLastError());
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::printf("pid=%lu\n", process.dwProcessId);
  HWND window = WaitForWindow(process.dwProcessId, argv[5], 30000);
  if (!window) {
    std::printf("no window \"%s\"\n", argv[5]);
    return 1;
  }
  HWND memo = FindWindowExA(window, nullptr, "Edit", nullptr);
  if (!memo) {
    std::printf("no memo in \"%s\"\n", argv[5]);
    return 1;
  }
  std::string text = TextOf(memo);
  FILE* out = std::fopen(argv[6], "wb");
  if (!out) return 1;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  std::printf("window \"%s\" shows %u bytes\n", argv[5], static_cast<unsigned>(text.size()));
  return 0;
}

int Close(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
  if (!process) return 1;
  HWND window = WindowOf(processId, nullptr);
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  bool ended = window && WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process, 1);
  CloseHandle(process);
  return ended ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "start") return Start(argv);
  if (argc == 3 && std::string(argv[1]) == "close") return Close(std::stoul(argv[2]));
  std::printf("usage: LorvaneProbe start <program> <command line> <folder> <caption> <out>\n"
              "       LorvaneProbe close <process id>\n");
  return 2;
}
