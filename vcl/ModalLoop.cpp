/*
 * Runs a nested message loop for one top-level window. Every other visible, enabled window of the
 * thread is disabled first, messages go through the application until done() holds or the window
 * is gone, and then those windows are enabled again and the former active window is reactivated.
 */
#include "ModalLoop.h"

#include <vector>

#include "Forms.h"

namespace {

struct DisabledWindows {
  HWND keep;
  std::vector<HWND> list;
};

BOOL CALLBACK DisableThreadWindow(HWND hwnd, LPARAM param) {
  auto* disabled = reinterpret_cast<DisabledWindows*>(param);
  // Only windows disabled by this call are listed, so ones disabled beforehand stay disabled
  // afterwards.
  if (hwnd != disabled->keep && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    disabled->list.push_back(hwnd);
    EnableWindow(hwnd, FALSE);
  }
  return TRUE;
}

}  // namespace

void RunModalLoop(HWND window, const std::function<bool()>& done) {
  HWND previous = GetActiveWindow();
  DisabledWindows disabled{window, {}};
  EnumThreadWindows(GetCurrentThreadId(), DisableThreadWindow, reinterpret_cast<LPARAM>(&disabled));

  MSG msg = {};
  bool quit = false;
  while (IsWindow(window) && !done()) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      quit = got == 0;
      break;
    }
    Application->HandleMessage(msg);
  }
  // Windows freed meanwhile (a card window closed by the program) are skipped.
  for (HWND w : disabled.list)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  if (previous && IsWindow(previous)) SetActiveWindow(previous);
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

void MoveDialogFocus(HWND window, WPARAM wParam, LPARAM lParam) {
  // A nonzero low word of lParam means wParam is the target window; otherwise a nonzero wParam
  // asks for the previous tab stop and zero for the next.
  HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                             : GetNextDlgTabItem(window, GetFocus(), wParam != 0 ? TRUE : FALSE);
  if (!next) return;
  SetFocus(next);
  if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(next, EM_SETSEL, 0, -1);
}
