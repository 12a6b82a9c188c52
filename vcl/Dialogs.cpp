/*
 * Provides the file dialogs and a text-input dialog, each of which a handler function replaces
 * when set. The file dialog fills OPENFILENAMEA from the object's fields and copies the chosen
 * path back. The input dialog is a window of its own class that writes into an InputDialogState on
 * the caller's stack while RunModalLoop pumps messages until that state says done. InputBox is
 * built on InputQuery and gives back the default text on cancel.
 */
#include "Dialogs.h"

#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <string>

#include "Controls.h"
#include "Forms.h"
#include "LayerLog.h"
#include "ModalLoop.h"

std::function<bool(TOpenDialog& dialog)> FileDialogHandler;
std::function<bool(const AnsiString&, const AnsiString&, AnsiString&)> InputQueryHandler;
const char kInputDialogClass[] = "TqInputDialog";

// Turns a '|' list into the NUL-separated form ending in two NULs: "Text|*.txt" becomes
// "Text\0*.txt\0\0"; std::string keeps the embedded NULs.
std::string CommonDialogFilter(const AnsiString& filter) {
  std::string out = filter.str();
  for (char& c : out)
    if (c == '|') c = '\0';
  out.push_back('\0');
  out.push_back('\0');
  return out;
}

bool TOpenDialog::Execute() {
  // A set handler decides alone and may change any field.
  if (FileDialogHandler) return FileDialogHandler(*this);
  char file[MAX_PATH] = "";
  // The current FileName, cut to MAX_PATH - 1 characters, is the starting name; on cancel or
  // failure FileName stays unchanged.
  lstrcpynA(file, FileName.c_str(), MAX_PATH);
  std::string filter = CommonDialogFilter(Filter);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = Filter.IsEmpty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrInitialDir = InitialDir.IsEmpty() ? nullptr : InitialDir.c_str();
  ofn.lpstrTitle = Title.IsEmpty() ? nullptr : Title.c_str();
  ofn.lpstrDefExt = DefaultExt.IsEmpty() ? nullptr : DefaultExt.c_str();
  // Saving asks before overwriting a file; opening needs a file that exists.
  ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | (IsSave() ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  BOOL ok = IsSave() ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  if (!ok) return false;
  FileName = file;
  return true;
}

namespace {

// Lives on RunInputDialog's stack; the window reaches it through GWLP_USERDATA.
struct InputDialogState {
  bool done = false;
  bool confirmed = false;
  AnsiString text;
};

LRESULT HandleInputDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages before WM_NCCREATE find a null state.
  auto* state = reinterpret_cast<InputDialogState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
      break;
    case WM_COMMAND:
      if (!state) break;
      if (LOWORD(wParam) == IDOK) {
        HWND edit = GetDlgItem(hwnd, kInputDialogEditId);
        int length = GetWindowTextLengthA(edit);
        // One extra character leaves room for the terminating NUL, and the resize trims to the
        // characters copied, so the text holds no trailing NUL.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        int got = GetWindowTextA(edit, &text[0], length + 1);
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        state->text = AnsiString(text);
        state->confirmed = true;
        state->done = true;
        return 0;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        state->done = true;
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing acts like Cancel, and returning 0 keeps DefWindowProcA from destroying the window,
      // which RunInputDialog destroys after the loop.
      if (state) state->done = true;
      return 0;
    case WM_NEXTDLGCTL:
      MoveDialogFocus(hwnd, wParam, lParam);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK InputDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    // No exception may unwind through the system's window procedure.
    return HandleInputDialog(hwnd, msg, wParam, lParam);
  } catch (...) {
    HandleCurrentException();
  }
  return 0;
}

// Runs the dialog in the layer's modal loop.
bool RunInputDialog(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = InputDialogProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kInputDialogClass;
    RegisterClassExA(&wc);
    registered = true;
  }
  InputDialogState state;
  HWND owner = GetActiveWindow();
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // 300x110 is the client area; AdjustWindowRectEx grows it to the outer size, which is centred on
  // the screen, so an outer width of 310 on a screen 1920 wide gives x = 805.
  RECT r = {0, 0, 300, 110};
  AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  // &state becomes the creation parameter that WM_NCCREATE stores in GWLP_USERDATA.
  HWND dialog = CreateLayerWindow(WS_EX_DLGMODALFRAME, kInputDialogClass, caption.c_str(), style, x, y, w, h, owner,
                                  nullptr, GetModuleHandleA(nullptr), &state);
  if (!dialog) {
    char line[160];
    std::snprintf(line, sizeof(line), "Dialogs.cpp(%d): input dialog could not be created (error %lu)", __LINE__,
                  static_cast<unsigned long>(GetLastError()));
    LogLayerLine(line);
    throw EWindowError(line);
  }
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // The positions fit the 300-wide client: OK spans 136 to 211 and Cancel 217 to 292, leaving an
  // 8-pixel margin.
  HWND children[] = {
      CreateWindowExA(0, "STATIC", prompt.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 8, 8, 284, 16, dialog,
                      nullptr, instance, nullptr),
      CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", value.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 8,
                      30, 284, 22, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInputDialogEditId)),
                      instance, nullptr),
      CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 72, 75, 25,
                      dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance, nullptr),
      CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 217, 72, 75, 25, dialog,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance, nullptr)};
  for (HWND child : children) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  ShowWindow(dialog, SW_SHOW);
  HWND edit = GetDlgItem(dialog, kInputDialogEditId);
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  // Enter and Escape reach OK and Cancel through the loop's dialog keys.
  RunModalLoop(dialog, [&state] { return state.done; });
  // The dialog may already be gone, so it is checked before it is destroyed; then activation goes
  // back to the owner.
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  // value changes only on OK, so Cancel leaves the caller's text as it was.
  if (state.confirmed) value = state.text;
  return state.confirmed;
}

}  // namespace

bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
  if (InputQueryHandler) return InputQueryHandler(caption, prompt, value);
  return RunInputDialog(caption, prompt, value);
}

AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt, const AnsiString& defaultText) {
  AnsiString value = defaultText;
  // Cancel gives defaultText; OK gives the typed text, even when it is empty.
  if (!InputQuery(caption, prompt, value)) return defaultText;
  return value;
}
