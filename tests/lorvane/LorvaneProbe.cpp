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

#include "WindowProbe.h"

namespace {

HWND WindowOf(DWORD processId, const char* caption) {
  return probe::VisibleWindowOf(processId,
                                [caption](HWND, const std::string& shown) { return !caption || shown == caption; });
}

HWND WaitForWindow(DWORD processId, const char* caption, DWORD limitMs) {
  for (DWORD waited = 0; waited < limitMs; waited += 100) {
    if (HWND window = WindowOf(processId, caption)) return window;
    Sleep(100);
  }
  return nullptr;
}

int Start(char** argv) {
  PROCESS_INFORMATION process;
  if (!probe::StartProgram(argv[2], argv[3], argv[4], &process)) return 1;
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
  std::string text = probe::WindowText(memo);
  FILE* out = std::fopen(argv[6], "wb");
  if (!out) return 1;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  std::printf("window \"%s\" shows %u bytes\n", argv[5], static_cast<unsigned>(text.size()));
  return 0;
}

int Close(DWORD processId) {
  return probe::CloseAndWait(processId, [processId] { return WindowOf(processId, nullptr); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "start") return Start(argv);
  if (argc == 3 && std::string(argv[1]) == "close") return Close(std::stoul(argv[2]));
  std::printf("usage: LorvaneProbe start <program> <command line> <folder> <caption> <out>\n"
              "       LorvaneProbe close <process id>\n");
  return 2;
}
