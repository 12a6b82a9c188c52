// Drives a running Lorvane.exe from outside, as a user sees it:
//   LorvaneProbe start <program> <command line> <folder> <caption> <out file>
//     starts the program (the command line given whole, as the sniffer
//     does) in folder, waits for the window with that caption and writes
//     the text of its memo to out file;
//   LorvaneProbe close <caption>
//     closes that window and waits until it is gone.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HWND WaitForWindow(const char* caption, DWORD limitMs) {
  for (DWORD waited = 0; waited < limitMs; waited += 100) {
    if (HWND window = FindWindowA(nullptr, caption)) return window;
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
  HWND window = WaitForWindow(argv[5], 30000);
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

int Close(const char* caption) {
  HWND window = FindWindowA(nullptr, caption);
  if (!window) return 1;
  PostMessageA(window, WM_CLOSE, 0, 0);
  for (int i = 0; i < 200 && IsWindow(window); ++i) Sleep(100);
  return IsWindow(window) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "start") return Start(argv);
  if (argc == 3 && std::string(argv[1]) == "close") return Close(argv[2]);
  std::printf("usage: LorvaneProbe start <program> <command line> <folder> <caption> <out>\n"
              "       LorvaneProbe close <caption>\n");
  return 2;
}
