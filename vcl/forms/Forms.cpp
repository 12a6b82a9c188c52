/*
 * Implements forms as top-level windows and the application object that runs the thread's message
 * loop. Each TForm registers with Application when built and leaves when destroyed. Release only
 * queues a form; HandleMessage frees the queue when its dispatch depth is back at zero, so a form
 * can free itself from its own handler. Run, ProcessMessages and RunModalLoop all pass messages
 * through HandleMessage and Dispatch: key preview by enclosing forms, then dialog navigation on
 * the root window, then translation and dispatch. A hidden message-only window receives wake-ups,
 * release nudges and exception texts posted from other threads.
 */
#include "Forms.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <string>

#include "Classes.h"
#include "LayerLog.h"
#include "Menus.h"

namespace {

const char kUtilityClassName[] = "TqApplication";
// Private messages of the utility window, taken from the WM_APP range that the system leaves to
// applications.
constexpr UINT WM_TQ_WAKE = WM_APP + 0x310;
constexpr UINT WM_TQ_RELEASE = WM_APP + 0x311;
constexpr UINT WM_TQ_THREAD_FAILED = WM_APP + 0x312;

// An exception from CheckSynchronize or ShowException is reported through HandleCurrentException
// and does not leave this procedure.
LRESULT CALLBACK UtilityWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    switch (msg) {
      case WM_TQ_WAKE:
        CheckSynchronize();
        return 0;
      case WM_TQ_RELEASE:
        // Only wakes the loop: HandleMessage frees the forms once no
        // handler is running.
        return 0;
      case WM_TQ_THREAD_FAILED: {
        // The text was made on the failing thread; it is ours now.
        std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
        if (text) Application->ShowException(text->c_str());
        return 0;
      }
    }
  } catch (...) {
    HandleCurrentException();
    return 0;
  }
  // Every other message gets the default handling.
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Installed as UnhandledExceptionReporter: on the main thread the box is shown at once.
void ReportUnhandled(const char* message) { Application->ShowException(message); }

// On the failing thread: the box is shown by the main thread.
void ReportThreadFailure(const char* message) {
  HWND utility = Application ? Application->UtilityWindow() : nullptr;
  // The string travels as lParam. If there is no utility window or posting fails, it is deleted
  // here; otherwise UtilityWindowProc takes it over and frees it.
  auto* text = new std::string(message);
  if (!utility || !PostMessageA(utility, WM_TQ_THREAD_FAILED, 0, reinterpret_cast<LPARAM>(text))) delete text;
}

// Installed as WakeMainThread: WM_TQ_WAKE makes the main thread run CheckSynchronize inside its
// own loop. Without a utility window nothing is posted.
void WakeApplication() {
  if (Application && Application->UtilityWindow()) PostMessageA(Application->UtilityWindow(), WM_TQ_WAKE, 0, 0);
}

// Fills exStyle and returns the style. Every form is a popup with clipped children. bsSingle
// differs from bsSizeable only by lacking WS_THICKFRAME, and systemMenuOnly drops both boxes from
// either. bsToolWindow never has them, and an unknown value is treated as bsSizeable.
DWORD FormStyle(const FormSpec& init, DWORD& exStyle) {
  exStyle = 0;
  if (init.stayOnTop) exStyle |= WS_EX_TOPMOST;
  switch (init.border) {
    case bsNone:
      return WS_POPUP | WS_CLIPCHILDREN;
    case bsToolWindow:
      exStyle |= WS_EX_TOOLWINDOW;
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    case bsSingle:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN |
             (init.systemMenuOnly ? 0 : WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    case bsSizeable:
    default:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN |
             (init.systemMenuOnly ? 0 : WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  }
}

ControlSpec FormControlSpec(const FormSpec& init) {
  ControlSpec c(init.sourceFile, init.sourceLine);
  c.caption = init.caption;
  c.color = init.color;
  c.fontColor = init.fontColor;
  c.left = init.left;
  c.top = init.top;
  c.width = init.width;
  c.height = init.height;
  // The form always starts hidden; Run, Show or ShowModal make it visible.
  c.visible = false;
  return c;
}

// Null when the window has no control or its control is not a form.
TForm* FormOfWindow(HWND hwnd) { return dynamic_cast<TForm*>(ControlOfWindow(hwnd)); }

// The thread's windows that a modal loop disables: all enabled, visible
// top-level windows but the modal one.
struct DisabledWindows {
  HWND keep;
  std::vector<HWND> list;
};

// Returns TRUE, so all of the thread's top-level windows are visited. Windows already hidden or
// disabled are not recorded, so the modal loop never enables a window it did not disable.
BOOL CALLBACK DisableThreadWindow(HWND hwnd, LPARAM param) {
  auto* disabled = reinterpret_cast<DisabledWindows*>(param);
  if (hwnd != disabled->keep && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
    disabled->list.push_back(hwnd);
    EnableWindow(hwnd, FALSE);
  }
  return TRUE;
}

// Tab, Enter and Escape: the keys of dialog navigation.
bool IsDialogKey(const MSG& msg) {
  if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
    return msg.wParam == VK_TAB || msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE;
  // 27 is the Escape character.
  if (msg.message == WM_CHAR) return msg.wParam == '\t' || msg.wParam == '\r' || msg.wParam == 27;
  return false;
}

// Depth-first, pre-order: a child is tested before its own children, and the first match in
// Controls order wins.
template <class Found>
TControl* FindDescendant(TControl* control, Found found) {
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* child = control->Controls(i);
    if (found(child)) return child;
    if (TControl* inner = FindDescendant(child, found)) return inner;
  }
  return nullptr;
}

}  // namespace

TForm::TForm(const FormSpec& init)
    : TControl(nullptr, FormControlSpec(init)),
      keyPreview_(init.keyPreview),
      stayOnTop_(init.stayOnTop),
      clientSize_(init.clientSize),
      clientWidth_(init.width),
      clientHeight_(init.height) {
  fontName_ = init.fontName;
  DWORD exStyle = 0;
  DWORD style = FormStyle(init, exStyle);
  // Grows the client size to the window size for this style. For example, a width of 400 gives
  // r.left below 0 and r.right above 400, and width_ is their difference. No menu is counted here;
  // SetMenu adjusts again.
  if (clientSize_) {
    RECT r = {0, 0, init.width, init.height};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
  }
  // The system chooses the position; TrackPlacement then stores the real coordinates.
  if (init.position == poDefault) {
    left_ = CW_USEDEFAULT;
    top_ = CW_USEDEFAULT;
  }
  // Listed before the window is made. If creation throws, the entry is removed again, so forms_
  // never keeps a form whose constructor failed.
  Application->AddForm(this);
  try {
    CreateOwnWindow(style, exStyle);
  } catch (...) {
    Application->RemoveForm(this);
    throw;
  }
  TrackPlacement();
}

TForm::~TForm() {
  Application->RemoveForm(this);
  // Freeing the main form ends Run's loop through a posted WM_QUIT.
  if (Application->MainForm() == this) Application->Terminate();
  // Null here when HandleDestroyed already ran for the window.
  if (hintWindow_) {
    Application->RemoveHintWindow(hintWindow_);
    DestroyWindow(hintWindow_);
    hintWindow_ = nullptr;
  }
}

void TForm::DoCreate() {
  // OnCreate runs at most once, however often DoCreate is called.
  if (created_) return;
  created_ = true;
  OnCreate();
}

void TForm::HandleDestroyed() {
  if (hintWindow_) Application->RemoveHintWindow(hintWindow_);
  hintWindow_ = nullptr;
  TControl::HandleDestroyed();
}

// Reads the real bounds into the stored fields. For a docked (WS_CHILD) form, the screen
// rectangle's two corners are mapped into the parent's client coordinates.
void TForm::TrackPlacement() {
  if (!hwnd_) return;
  RECT r;
  GetWindowRect(hwnd_, &r);
  if (HWND parent = GetParent(hwnd_); parent && (GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  left_ = r.left;
  top_ = r.top;
  width_ = r.right - r.left;
  height_ = r.bottom - r.top;
}

void TForm::Close() {
  if (hwnd_) SendMessageA(hwnd_, WM_CLOSE, 0, 0);
}

void TForm::Release() {
  // Hidden at once, freed later: by HandleMessage at depth zero, or by Run when it ends.
  SetVisible(false);
  Application->QueueRelease(this);
}

int TForm::ShowModal() {
  // Without a window, or while already modal, it returns mrNone, so ShowModal never nests on one
  // form.
  if (!hwnd_ || modal_) return mrNone;
  modal_ = true;
  modalResult_ = mrNone;
  // The token expires when the form is freed, and the loop's predicate checks it after every
  // message.
  std::weak_ptr<void> alive = LifeToken();
  Show();
  SetActiveWindow(hwnd_);
  Application->RunModalLoop(hwnd_, [&] { return alive.expired() || modalResult_ != mrNone || !visible_; });
  // Freed from its own event during the loop: nothing of it may be touched.
  if (alive.expired()) return mrCancel;
  modal_ = false;
  // A loop ended by hiding, by the window going or by WM_QUIT leaves mrNone, which becomes
  // mrCancel.
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  SetVisible(false);
  return modalResult_;
}

bool TForm::PressDialogButton(bool cancel) {
  // Only visible, enabled buttons count, in depth-first order.
  TControl* button = FindDescendant(this, [cancel](TControl* c) {
    return (cancel ? c->IsCancelButton() : c->IsDefaultButton()) && IsWindowVisible(c->Handle()) &&
           IsWindowEnabled(c->Handle());
  });
  if (!button) return false;
  button->Press();
  return true;
}

void TForm::SetMenu(TMainMenu* menu) {
  menu_ = menu;
  // Without a menu, the bar is removed only from a window that exists.
  if (menu_) menu_->AttachTo(hwnd_);
  else if (hwnd_) ::SetMenu(hwnd_, nullptr);
  // The client area keeps its size below the menu bar.
  if (clientSize_) SetClientSize(clientWidth_, clientHeight_);
}

void TForm::SetClientSize(int width, int height) {
  clientSize_ = true;
  clientWidth_ = width;
  clientHeight_ = height;
  if (!hwnd_) return;
  RECT r = {0, 0, width, height};
  // Passing whether a menu is present counts the menu bar in the outer height, so the client area
  // is width by height in both cases. Before the window exists, only the wanted size is stored.
  AdjustWindowRectEx(&r, GetWindowLongA(hwnd_, GWL_STYLE), GetMenu(hwnd_) != nullptr,
                     GetWindowLongA(hwnd_, GWL_EXSTYLE));
  SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  TrackPlacement();
}

void TForm::SetStayOnTop(bool on) {
  if (on == stayOnTop_) return;
  stayOnTop_ = on;
  // A docked form is a child window; for it only the flag is kept.
  if (hwnd_ && !(GetWindowLongA(hwnd_, GWL_STYLE) & WS_CHILD))
    SetWindowPos(hwnd_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::DockInto(TControl* host) {
  if (!hwnd_ || !host || !host->Handle()) return;
  LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
  // Strips frame and caption so the form sits inside the host as a plain child.
  style &= ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  style |= WS_CHILD | WS_CLIPSIBLINGS;
  SetWindowLongA(hwnd_, GWL_STYLE, style);
  LONG exStyle = GetWindowLongA(hwnd_, GWL_EXSTYLE) & ~(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_APPWINDOW);
  // Tab moves on into the docked form's controls.
  SetWindowLongA(hwnd_, GWL_EXSTYLE, exStyle | WS_EX_CONTROLPARENT);
  ::SetParent(hwnd_, host->Handle());
  // The id is taken once and kept when the form is docked again.
  if (id_ == 0) id_ = host->TakeChildId();
  SetWindowLongPtrA(hwnd_, GWLP_ID, id_);
  // SWP_FRAMECHANGED makes the system recompute the non-client area after the style change.
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  // The host lays the form out from now on, so SetMenu no longer resizes it.
  clientSize_ = false;
  SetParentControl(host, false);
  TrackPlacement();
  host->Realign();
}

HWND TForm::HintWindow() {
  // Made on first request, one per form and owned by its window. On failure it returns null and
  // logs, and the next call tries again.
  if (hintWindow_ || !hwnd_) return hintWindow_;
  EnsureCommonControls();
  hintWindow_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (hintWindow_) Application->AddHintWindow(hintWindow_);
  else LogLayerLine("Forms.cpp: the hint window of a form could not be created; its controls show no hints");
  return hintWindow_;
}

bool TForm::PreviewKey(UINT msg, WPARAM& key) {
  // The handlers may change or zero the key, and the change is written back for Dispatch to
  // forward. A char goes back through unsigned char, so 0xE9 stays 0xE9 instead of being
  // sign-extended.
  if (msg == WM_CHAR) {
    char c = static_cast<char>(key);
    OnKeyPress(c);
    key = static_cast<unsigned char>(c);
  } else {
    WORD k = static_cast<WORD>(key);
    OnKeyDown(k);
    key = k;
  }
  return key != 0;
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // OnMessage sees every message first and can take it.
  if (OnMessage(msg, wParam, lParam, result)) return result;
  switch (msg) {
    case WM_CLOSE: {
      // A close that comes while OnCloseQuery still runs (a box it shows
      // serves the messages) is dropped: the first one decides, once the
      // box is answered, and the shut-down is not entered twice.
      if (closing_) return 0;
      bool canClose = true;
      {
        closing_ = true;
        // Resets closing_ on leaving the block, also when OnCloseQuery throws, so a failed query
        // does not block every later close.
        struct Decided {
          bool& closing;
          ~Decided() { closing = false; }
        } decided{closing_};
        OnCloseQuery(canClose);
      }
      if (!canClose) return 0;
      // Terminate posts WM_QUIT; the main form itself is only hidden.
      if (Application->MainForm() == this) Application->Terminate();
      // This result ends ShowModal's loop through its predicate.
      if (modal_) modalResult_ = mrCancel;
      SetVisible(false);
      return 0;
    }
    case WM_SHOWWINDOW:
      if (wParam) {
        // visible_ follows the window, and OnShow runs on every showing.
        visible_ = true;
        OnShow();
      } else {
        visible_ = false;
      }
      break;
    case WM_COMMAND:
      // Notification code 0 with no control handle: a menu command, or the IDOK or IDCANCEL that
      // IsDialogMessage sends for Enter and Escape.
      if (lParam == 0 && HIWORD(wParam) == 0) {
        // Enter and Escape from the dialog keys come as IDOK and IDCANCEL.
        if (LOWORD(wParam) == IDOK) {
          // A focused button takes Enter itself, as in a dialog.
          TControl* focused = ControlOfWindow(GetFocus());
          if (focused && focused->IsPushButton() && IsChild(hwnd_, focused->Handle())) {
            focused->Press();
            return 0;
          }
          if (PressDialogButton(false)) return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          if (PressDialogButton(true)) return 0;
          // Without a cancel button, Escape still ends a modal form; on a modeless form the id
          // goes on to the menu.
          if (modal_) {
            modalResult_ = mrCancel;
            return 0;
          }
        }
        // Ids the menu does not take get the default handling.
        if (menu_ && menu_->DispatchCommand(LOWORD(wParam))) return 0;
      }
      break;
    case WM_CHAR:
    case WM_KEYDOWN: {
      WPARAM key = wParam;
      // Also covers keys sent straight to the form's own window.
      if (!PreviewKey(msg, key)) return 0;
      break;
    }
    case WM_NEXTDLGCTL:
      // MoveDialogFocus does the focus move the message asks for.
      MoveDialogFocus(hwnd_, wParam, lParam);
      return 0;
    // Keeps the stored bounds in step with moves and resizes.
    case WM_MOVE:
      TrackPlacement();
      break;
    case WM_SIZE:
      TrackPlacement();
      break;
  }
  return TControl::WndProc(msg, wParam, lParam);
}

TApplication::TApplication() {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = UtilityWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kUtilityClassName;
  RegisterClassExA(&wc);
  // HWND_MESSAGE gives a message-only window: never shown, but it receives posted messages. A
  // failed class registration shows up as a null window here.
  utility_ = CreateWindowExA(0, kUtilityClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
  if (!utility_) LogLayerLine("Forms.cpp: the application's utility window could not be created");
  // Points the global hooks at this file's functions, so wake-ups and exception reports reach this
  // thread's loop.
  WakeMainThread = WakeApplication;
  UnhandledExceptionReporter = ReportUnhandled;
  ThreadExceptionReporter = ReportThreadFailure;
}

bool TApplication::FormExists(const TForm* form) const {
  return std::find(forms_.begin(), forms_.end(), form) != forms_.end();
}

void TApplication::RemoveForm(TForm* form) {
  // Drops the form from both lists, so a form freed before its queued release is not deleted
  // again.
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  releases_.erase(std::remove(releases_.begin(), releases_.end(), form), releases_.end());
}

void TApplication::QueueRelease(TForm* form) {
  // A second Release of the same form is ignored, so it is deleted once.
  if (std::find(releases_.begin(), releases_.end(), form) != releases_.end()) return;
  releases_.push_back(form);
  // Only wakes GetMessage, so the queue is drained even when no other message comes.
  if (utility_) PostMessageA(utility_, WM_TQ_RELEASE, 0, 0);
}

void TApplication::FreeReleasedForms() {
  // A freed form takes itself off the list (and may free others).
  while (!releases_.empty()) delete releases_.front();
}

void TApplication::Initialize() { EnsureCommonControls(); }

void TApplication::Run(TForm* mainForm) {
  mainForm_ = mainForm;
  terminated_ = false;
  if (mainForm_) mainForm_->Show();
  MSG msg;
  while (!terminated_) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    // 0 means WM_QUIT and -1 an error; both end the loop.
    if (got == 0 || got == -1) break;
    HandleMessage(msg);
  }
  // Marks the run ended, whatever ended it, before the last released forms are freed.
  terminated_ = true;
  FreeReleasedForms();
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is posted again, so the loop outside, in Run or RunModalLoop, still ends.
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    HandleMessage(msg);
  }
}

void TApplication::Terminate() {
  // Only the first call posts WM_QUIT; Run clears the flag when it starts.
  if (terminated_) return;
  terminated_ = true;
  PostQuitMessage(0);
}

bool TApplication::HandleMessage(MSG& msg) {
  if (msg.message == WM_QUIT) return false;
  // Above one when a handler runs a modal loop or ProcessMessages and comes back in here.
  ++dispatchDepth_;
  try {
    Dispatch(msg);
  } catch (...) {
    HandleCurrentException();
  }
  --dispatchDepth_;
  // A released form goes only when no handler of it can still be running
  // (a nested loop - a modal form, a message box - is not the place).
  if (dispatchDepth_ == 0 && !releases_.empty()) FreeReleasedForms();
  return true;
}

void TApplication::Dispatch(MSG& msg) {
  if ((msg.message == WM_KEYDOWN || msg.message == WM_CHAR) && msg.hwnd) {
    // Key preview: forms around the control see the key first, the
    // outermost first; a form that zeroes the key takes it.
    std::vector<TForm*> forms;
    HWND w = msg.hwnd;
    // Climbs while the window is a child. Each previewing form is inserted at the front, so with a
    // form docked in another, the outer form sees the key first.
    while ((GetWindowLongA(w, GWL_STYLE) & WS_CHILD) && (w = GetParent(w)) != nullptr) {
      if (TForm* form = FormOfWindow(w); form && form->KeyPreview()) forms.insert(forms.begin(), form);
    }
    for (TForm* form : forms)
      if (!form->PreviewKey(msg.message, msg.wParam)) return;
  }
  // Dialog navigation for the top-level window that owns the focus.
  if (IsDialogKey(msg) && msg.hwnd) {
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    // A message IsDialogMessage handled is not dispatched again; Enter and Escape come back to the
    // form as WM_COMMAND.
    if (root && IsDialogMessageA(root, &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

void TApplication::RunModalLoop(HWND window, const std::function<bool()>& done) {
  // Remembered before anything is disabled, so it can be activated again afterwards.
  HWND previous = GetActiveWindow();
  DisabledWindows disabled{window, {}};
  EnumThreadWindows(GetCurrentThreadId(), DisableThreadWindow, reinterpret_cast<LPARAM>(&disabled));

  MSG msg = {};
  bool quit = false;
  // done is tested before each wait, so a condition already true returns without reading a
  // message.
  while (IsWindow(window) && !done()) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      // Only WM_QUIT is remembered; an error just ends the loop.
      quit = got == 0;
      break;
    }
    HandleMessage(msg);
  }
  // Windows freed meanwhile (a card window closed by the program) are skipped.
  for (HWND w : disabled.list)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  if (previous && IsWindow(previous)) SetActiveWindow(previous);
  // Reposted after the windows are enabled again, so the outer loop ends with the same exit code.
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

void TApplication::ApplyHintTiming(HWND tip) const {
  // MAKELPARAM keeps only the low word, so delays above 65535 ms are cut to that word.
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(hintPause_, 0));
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(hintHidePause_, 0));
}

void TApplication::SetHintPause(int ms) {
  hintPause_ = ms;
  // Reaches every existing hint window, not only those made later.
  for (HWND tip : hintWindows_) ApplyHintTiming(tip);
}

void TApplication::SetHintHidePause(int ms) {
  hintHidePause_ = ms;
  for (HWND tip : hintWindows_) ApplyHintTiming(tip);
}

void TApplication::AddHintWindow(HWND tip) {
  hintWindows_.push_back(tip);
  ApplyHintTiming(tip);
}

void TApplication::RemoveHintWindow(HWND tip) {
  hintWindows_.erase(std::remove(hintWindows_.begin(), hintWindows_.end(), tip), hintWindows_.end());
}

void TApplication::ShowException(const AnsiString& message) {
  AnsiString caption = title_;
  // Without a title, the caption is the program file's name with no folder or extension:
  // "C:\\app\\Tool.exe" gives "Tool". With no separator, npos + 1 is 0 and the whole name is kept;
  // with no dot, rfind's npos keeps it all.
  if (caption.IsEmpty()) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    caption = AnsiString(name.substr(0, name.rfind('.')));
  }
  if (ExceptionBox) {
    ExceptionBox(message, caption);
    return;
  }
  // Owned by the main form's window when there is one.
  HWND owner = mainForm_ ? mainForm_->Handle() : nullptr;
  MessageBoxA(owner, message.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

// Static, so its constructor makes the utility window during static initialisation; Application
// points at it.
static TApplication TheApplication;
TApplication* Application = &TheApplication;
