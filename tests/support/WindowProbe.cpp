#include "WindowProbe.h"

#include <cstdio>

namespace probe {

std::string WindowText(HWND window, DWORD timeoutMs) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &length)) return std::string();
  std::string text(length + 1, '\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, timeoutMs,
                      &got);
  text.resize(got);
  return text;
}

namespace {

struct WindowSearch {
  DWORD processId;
  const WindowTest* accept;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window)) return TRUE;
  char caption[256] = "";
  GetWindowTextA(window, caption, sizeof(caption));
  if (!(*search->accept)(window, caption)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND VisibleWindowOf(DWORD processId, const WindowTest& accept) {
  WindowSearch search = {processId, &accept, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool StartProgram(const char* program, std::string commandLine, const char* folder, PROCESS_INFORMATION* started) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  *started = {};
  if (!CreateProcessA(program, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, started)) {
    std::printf("cannot start %s: error %lu\n", program, GetLastError());
    return false;
  }
  CloseHandle(started->hThread);
  return true;
}

DWORD StartAndReport(const char* program, const char* folder) {
  PROCESS_INFORMATION process;
  if (!StartProgram(program, std::string("\"") + program + "\"", folder, &process)) return 0;
  CloseHandle(process.hProcess);
  std::printf("pid=%lu\n", process.dwProcessId);
  std::fflush(stdout);
  return process.dwProcessId;
}

int CloseAndWait(DWORD processId, const std::function<HWND()>& findWindow) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
  if (!process) return 1;
  HWND window = findWindow();
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  bool ended = window && WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process, 1);
  CloseHandle(process);
  return ended ? 0 : 1;
}

}  // namespace probe
