// Drives a running Sondrik.exe from outside, as the technician sees it:
//   SondrikProbe sniff <program> <folder> <out file>
//     starts the program in folder, waits for its window and for the first
//     show's hint in the memo, presses "Sniff The PCI Bus", writes the
//     memo's text to out file and prints "pid=" and the process id;
//   SondrikProbe unlogged <program> <folder> <out file>
//     the same with a log that cannot be written: first waits for the
//     "WRITE FAIL" box, prints "box=" and its text and answers it; fails
//     when a second such box comes after the sniff;
//   SondrikProbe compare <memo file> <golden file>
//     compares the memo's text with the golden report as the window shows
//     it (user direct addresses masked); prints the first difference;
//   SondrikProbe second <program> <folder>
//     starts a second copy, which must show its "RUN FAIL" box; answers the
//     box and waits for that copy to end;
//   SondrikProbe viewer <process id> <out file>
//     opens View > Error Log by its keys (Alt+V, E), waits for the log
//     viewer's window "VIEW LOG FILE : Sondrik", writes its memo's text to
//     out file and prints "viewer=" and the viewer's process id;
//   SondrikProbe ended <process id>
//     waits up to 10 s for that process to end;
//   SondrikProbe close <process id>
//     closes the window and waits until the process has ended.
#include <windows.h>

#include <cstdio>
#include <string>

#include "GoldenText.h"
#include "WindowProbe.h"

namespace {

using probe::WindowText;

HWND WindowOf(DWORD processId, const char* captionStart) {
  return probe::VisibleWindowOf(processId, [captionStart](HWND, const std::string& caption) {
    return !captionStart || caption.rfind(captionStart, 0) == 0;
  });
}

HWND WaitForWindow(DWORD processId, const char* captionStart, DWORD limitMs) {
  for (DWORD waited = 0; waited < limitMs; waited += 100) {
    if (HWND window = WindowOf(processId, captionStart)) return window;
    Sleep(100);
  }
  return nullptr;
}

bool WaitForText(HWND window, const char* part, DWORD limitMs) {
  for (DWORD waited = 0; waited < limitMs; waited += 100) {
    if (WindowText(window).find(part) != std::string::npos) return true;
    Sleep(100);
  }
  return false;
}

HANDLE Start(const char* program, const char* folder, DWORD* processId) {
  PROCESS_INFORMATION process;
  if (!probe::StartProgram(program, std::string("\"") + program + "\"", folder, &process)) return nullptr;
  *processId = process.dwProcessId;
  return process.hProcess;
}

// Waits for the window of the sniffer that runs as id and for the first
// show's hint, presses "Sniff The PCI Bus" and writes the memo to outFile.
int SniffIn(DWORD id, const char* outFile) {
  HWND window = WaitForWindow(id, "Quorvane PCI Sniffer    Ver 1.1   ", 30000);
  if (!window) {
    std::printf("no sniffer window\n");
    return 1;
  }
  HWND memo = FindWindowExA(window, nullptr, "Edit", nullptr);
  if (!memo) {  // the memo sits on its panel
    for (HWND child = FindWindowExA(window, nullptr, nullptr, nullptr); child && !memo;
         child = FindWindowExA(window, child, nullptr, nullptr)) {
      memo = FindWindowExA(child, nullptr, "Edit", nullptr);
    }
  }
  HWND button = FindWindowExA(window, nullptr, "Button", "Sniff The PCI Bus");
  if (!memo || !button) {
    std::printf("no memo or no button\n");
    return 1;
  }
  if (!WaitForText(memo, "Press the 'Sniff The PCI Bus' button.", 30000)) {
    std::printf("the first show never ran\n");
    return 1;
  }
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 60000, &ignored);
  if (!WaitForText(memo, "End of PCI Sniff Report", 30000)) {
    std::printf("no report in the memo\n");
    return 1;
  }
  std::string text = WindowText(memo);
  FILE* out = std::fopen(outFile, "wb");
  if (!out) return 1;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  std::printf("memo shows %u bytes\n", static_cast<unsigned>(text.size()));
  return 0;
}

int Sniff(const char* program, const char* folder, const char* outFile) {
  DWORD id = probe::StartAndReport(program, folder);
  return id ? SniffIn(id, outFile) : 1;
}

// Prints the texts of the box and presses its OK.
void AnswerBox(HWND box) {
  std::string text;
  for (HWND child = FindWindowExA(box, nullptr, "Static", nullptr); child;
       child = FindWindowExA(box, child, "Static", nullptr))
    text += WindowText(child);
  std::printf("box=%s\n", text.c_str());
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// With a log that cannot be written: the box that says so comes at the
// start, once; the sniffer then works as ever, and no second box follows.
int Unlogged(const char* program, const char* folder, const char* outFile) {
  DWORD id = probe::StartAndReport(program, folder);
  if (!id) return 1;
  HWND box = WaitForWindow(id, "WRITE FAIL", 30000);
  if (!box) {
    std::printf("no WRITE FAIL box\n");
    return 1;
  }
  AnswerBox(box);
  if (SniffIn(id, outFile) != 0) return 1;
  Sleep(1000);
  if (HWND again = WindowOf(id, "WRITE FAIL")) {
    std::printf("a second WRITE FAIL box\n");
    AnswerBox(again);
    return 1;
  }
  return 0;
}

int Compare(const char* memoFile, const char* goldenFile) {
  std::string shown = MaskDirectAddresses(ReadWholeFileText(memoFile));
  std::string golden = ReadWholeFileText(goldenFile);
  if (golden.empty()) {
    std::printf("no golden text in %s\n", goldenFile);
    return 1;
  }
  std::string expected = AsMemoText(golden);
  if (shown == expected) {
    std::printf("the window shows the golden report\n");
    return 0;
  }
  std::printf("the window differs from the golden report at %s\n", FirstDifference(expected, shown).c_str());
  return 1;
}

int Second(const char* program, const char* folder) {
  DWORD id = 0;
  HANDLE process = Start(program, folder, &id);
  if (!process) return 1;
  HWND box = WaitForWindow(id, "RUN FAIL", 30000);
  bool ok = box != nullptr;
  if (box) {
    HWND text = FindWindowExA(box, nullptr, "Static", "ALREADY HAVE THE PROGRAM RUNNING.  KILL IT FIRST!");
    if (!text) std::printf("the box has not the expected text\n");
    ok = text != nullptr;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  } else {
    std::printf("no RUN FAIL box\n");
  }
  bool ended = WaitForSingleObject(process, 20000) == WAIT_OBJECT_0;
  if (!ended) {
    std::printf("the second copy did not end\n");
    TerminateProcess(process, 1);
  }
  CloseHandle(process);
  if (ok && ended) std::printf("the second copy showed RUN FAIL and ended\n");
  return ok && ended ? 0 : 1;
}

struct ViewerSearch {
  DWORD notProcess;
  HWND found;
};

BOOL CALLBACK MatchViewer(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<ViewerSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->notProcess || !IsWindowVisible(window)) return TRUE;
  char caption[256] = "";
  GetWindowTextA(window, caption, sizeof(caption));
  if (std::string(caption) != "VIEW LOG FILE : Sondrik") return TRUE;
  search->found = window;
  return FALSE;
}

int Viewer(DWORD processId, const char* outFile, DWORD previousViewer) {
  HWND window = WaitForWindow(processId, "Quorvane PCI Sniffer", 10000);
  if (!window) {
    std::printf("no sniffer window\n");
    return 1;
  }
  // Menus are not shared between processes under Wine: the menu is opened
  // by its mnemonic as Alt+V does, and its item chosen by its key.
  PostMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 'v');
  Sleep(500);
  PostMessageA(window, WM_KEYDOWN, 'E', 0);
  PostMessageA(window, WM_CHAR, 'e', 0);
  PostMessageA(window, WM_KEYUP, 'E', 0);
  for (int i = 0; i < 300; ++i) {
    ViewerSearch search = {processId, nullptr};
    EnumWindows(MatchViewer, reinterpret_cast<LPARAM>(&search));
    DWORD viewerId = 0;
    if (search.found) GetWindowThreadProcessId(search.found, &viewerId);
    if (search.found && viewerId != previousViewer) {
      HWND memo = FindWindowExA(search.found, nullptr, "Edit", nullptr);
      std::string text = memo ? WindowText(memo) : std::string();
      FILE* out = std::fopen(outFile, "wb");
      if (!out) return 1;
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
      std::printf("viewer=%lu\n", viewerId);
      return 0;
    }
    Sleep(100);
  }
  std::printf("no log viewer window\n");
  return 1;
}

int Ended(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (!process) {
    std::printf("process %lu has ended\n", processId);
    return 0;
  }
  bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  CloseHandle(process);
  std::printf("process %lu %s\n", processId, ended ? "has ended" : "still runs");
  return ended ? 0 : 1;
}

int Close(DWORD processId) {
  return probe::CloseAndWait(processId, [processId] { return WaitForWindow(processId, nullptr, 1000); });
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (argc == 5 && command == "sniff") return Sniff(argv[2], argv[3], argv[4]);
  if (argc == 5 && command == "unlogged") return Unlogged(argv[2], argv[3], argv[4]);
  if (argc == 4 && command == "compare") return Compare(argv[2], argv[3]);
  if (argc == 4 && command == "second") return Second(argv[2], argv[3]);
  if (argc == 4 && command == "viewer") return Viewer(std::stoul(argv[2]), argv[3], 0);
  if (argc == 5 && command == "viewer") return Viewer(std::stoul(argv[2]), argv[3], std::stoul(argv[4]));
  if (argc == 3 && command == "ended") return Ended(std::stoul(argv[2]));
  if (argc == 3 && command == "close") return Close(std::stoul(argv[2]));
  std::printf("usage: SondrikProbe sniff <program> <folder> <out file>\n"
              "       SondrikProbe unlogged <program> <folder> <out file>\n"
              "       SondrikProbe compare <memo file> <golden file>\n"
              "       SondrikProbe second <program> <folder>\n"
              "       SondrikProbe viewer <process id> <out file> [previous viewer id]\n"
              "       SondrikProbe ended <process id>\n"
              "       SondrikProbe close <process id>\n");
  return 2;
}
