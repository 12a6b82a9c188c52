// Drives a running Feldrun.exe from outside, as the technician does:
//   FeldrunProbe run <program> <folder> <out file>
//     starts the program in folder, waits for its window, ticks the four
//     kernel plug-in entries, presses "Run Driver Loads" (again, up to two
//     more times, while an entry still shows "Never", as a technician would
//     after a failed run), writes each entry's caption and last-run text to
//     out file and prints "pid=" and the process id;
//   FeldrunProbe close <process id>
//     closes the window and waits until the process has ended.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "WindowProbe.h"

namespace {

const char kCaption[] = "Quorvane 7-64 Driver Install Application";
const char* const kEntries[] = {"WinDrvr 6 Main",         "Quorvane Cards",         "Tq38-P1 Kernel Plug-In",
                                "Tq38-P2 Kernel Plug-In", "Tq58-P1 Kernel Plug-In", "Tq58-P2 Kernel Plug-In"};

HWND WaitForWindow(DWORD processId, DWORD limitMs) {
  for (DWORD waited = 0; waited < limitMs; waited += 100) {
    HWND window = probe::VisibleWindowOf(
        processId, [](HWND, const std::string& caption) { return std::strstr(caption.c_str(), kCaption) != nullptr; });
    if (window) return window;
    Sleep(100);
  }
  return nullptr;
}

std::string TextOf(HWND window) {
  char text[512] = "";
  DWORD_PTR got = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000,
                      &got);
  return std::string(text, got);
}

BOOL CALLBACK CollectChild(HWND child, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
  return TRUE;
}

std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

HWND ChildWithText(HWND window, const std::string& text) {
  for (HWND child : Descendants(window))
    if (TextOf(child) == text) return child;
  return nullptr;
}

// The last-run label sits to the right of its check box, on the same row.
HWND LabelBeside(HWND window, HWND box) {
  RECT boxPlace;
  GetWindowRect(box, &boxPlace);
  for (HWND child : Descendants(window)) {
    RECT place;
    GetWindowRect(child, &place);
    if (child != box && GetParent(child) == GetParent(box) && place.left > boxPlace.right &&
        place.top >= boxPlace.top - 4 && place.top <= boxPlace.bottom) {
      return child;
    }
  }
  return nullptr;
}

bool Click(HWND button) {
  DWORD_PTR ignored = 0;
  // Sent, not posted: the answer comes when the click's handler has ended,
  // after every batch file of a run.
  return SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 600000, &ignored) != 0;
}

int Run(const char* program, const char* folder, const char* outFile) {
  const DWORD processId = probe::StartAndReport(program, folder);
  if (!processId) return 1;
  HWND window = WaitForWindow(processId, 30000);
  if (!window) {
    std::printf("no installer window\n");
    return 1;
  }
  Sleep(500);  // the first show's refresh
  HWND boxes[6] = {};
  HWND labels[6] = {};
  for (int i = 0; i < 6; ++i) {
    boxes[i] = ChildWithText(window, kEntries[i]);
    labels[i] = boxes[i] ? LabelBeside(window, boxes[i]) : nullptr;
    if (!boxes[i] || !labels[i]) {
      std::printf("no check box or label for \"%s\"\n", kEntries[i]);
      return 1;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (SendMessageA(boxes[i], BM_GETCHECK, 0, 0) != BST_CHECKED) {
      std::printf("the main entry \"%s\" is not ticked at the first start\n", kEntries[i]);
      return 1;
    }
  }
  HWND button = ChildWithText(window, "Run Driver Loads");
  if (!button) {
    std::printf("no Run Driver Loads button\n");
    return 1;
  }
  for (int attempt = 1; attempt <= 3; ++attempt) {
    for (int i = 2; i < 6; ++i) {
      if (TextOf(labels[i]) == "Never" && SendMessageA(boxes[i], BM_GETCHECK, 0, 0) != BST_CHECKED) Click(boxes[i]);
    }
    if (attempt == 1 && TextOf(window)[0] != '*') {
      std::printf("the caption does not mark the change: %s\n", TextOf(window).c_str());
      return 1;
    }
    if (!Click(button)) {
      std::printf("Run Driver Loads did not answer\n");
      return 1;
    }
    bool allRan = true;
    for (HWND label : labels) allRan = allRan && TextOf(label) != "Never";
    std::printf("run %d: %s\n", attempt, allRan ? "every entry ran" : "some entries did not run");
    if (allRan) break;
  }
  FILE* out = std::fopen(outFile, "wb");
  if (!out) return 1;
  for (int i = 0; i < 6; ++i) std::fprintf(out, "%s=%s\n", kEntries[i], TextOf(labels[i]).c_str());
  std::fprintf(out, "caption=%s\n", TextOf(window).c_str());
  std::fclose(out);
  return 0;
}

int Close(DWORD processId) {
  return probe::CloseAndWait(processId, [processId] { return WaitForWindow(processId, 1000); });
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (argc == 5 && command == "run") return Run(argv[2], argv[3], argv[4]);
  if (argc == 3 && command == "close") return Close(std::stoul(argv[2]));
  std::printf("usage: FeldrunProbe run <program> <folder> <out file>\n"
              "       FeldrunProbe close <process id>\n");
  return 2;
}
