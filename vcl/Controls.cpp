/*
 * Each control object wraps one window, either of the layer's own class or a stock control hooked
 * with SetWindowSubclass, and messages reach the object's virtual WndProc through GuardedWndProc.
 * A parent lists its children, deletes the ones it owns, and sends WM_COMMAND, WM_NOTIFY and
 * WM_CTLCOLOR* back to the child window as WM_TQ_* messages so each control handles its own.
 * Colour, font colour and font face pass down by walking parent_ up to the first value that is
 * set. Realign lays aligned children out in list order, and brushes and fonts are cached for the
 * process.
 */
#include "Controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "LayerLog.h"

LRESULT CALLBACK OwnWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StockSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR refData);

namespace {

const char kOwnClassName[] = "TqControl";
const UINT_PTR kSubclassId = 1;
// A stock control's object, for ControlOfWindow (its GWLP_USERDATA belongs
// to the control's class).
const char kStockObjectProperty[] = "TqControlObject";

HWND RealCreateWindow(DWORD exStyle, const char* className, const char* text, DWORD style, int x, int y, int width,
                      int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  return CreateWindowExA(exStyle, className, text, style, x, y, width, height, parent, menuOrId, instance, param);
}

// Returns the part after the last slash or backslash: "src/ui/Main.cpp" gives "Main.cpp", and a
// path with no separator comes back whole.
const char* BaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// The class is registered on the first call; later calls return at once.
void RegisterOwnClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = OwnWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kOwnClassName;
  RegisterClassExA(&wc);
  registered = true;
}

}  // namespace

// Controls and the input dialog's frame window are created through this pointer, so assigning
// another function takes over those creations; the dialog's child controls use CreateWindowExA
// directly.
CreateWindowCall CreateLayerWindow = RealCreateWindow;

// A window of the layer's own class keeps its object in GWLP_USERDATA; any other window is looked
// up by property, which gives null for a window the layer never hooked. The class name is read
// into 32 bytes, enough for kOwnClassName.
TControl* ControlOfWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  char name[32] = "";
  GetClassNameA(hwnd, name, sizeof(name));
  if (std::strcmp(name, kOwnClassName) == 0)
    return reinterpret_cast<TControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return static_cast<TControl*>(GetPropA(hwnd, kStockObjectProperty));
}

// A system colour carries clSystemFlag with the GetSysColor index in its low byte; any other value
// is used as an RGB value with its top byte cleared.
std::uint32_t ColorToRGB(TColor color) {
  if (color & clSystemFlag) return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0xFFFFFF;
}

// Brushes are keyed by the resolved RGB, so two colours that resolve alike share one brush, and
// the map never deletes them, which lets WM_CTLCOLOR* handlers return them without freeing them.
HBRUSH BrushOf(TColor color) {
  static std::map<std::uint32_t, HBRUSH> brushes;
  std::uint32_t rgb = ColorToRGB(color);
  auto found = brushes.find(rgb);
  if (found != brushes.end()) return found->second;
  HBRUSH brush = CreateSolidBrush(rgb);
  brushes[rgb] = brush;
  return brush;
}

void EnsureCommonControls() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  done = true;
}

// Fonts are few (a face, bold or not); each is made once.
static HFONT FontFor(const AnsiString& face, bool bold) {
  static std::map<std::pair<std::string, bool>, HFONT> fonts;
  auto key = std::make_pair(face.str(), bold);
  auto found = fonts.find(key);
  if (found != fonts.end()) return found->second;
  LOGFONTA lf = {};
  // Starting from DEFAULT_GUI_FONT keeps its size and character set; only the face and weight
  // change, and lstrcpynA cuts a long face to fit lfFaceName.
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  if (!face.IsEmpty()) lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  if (bold) lf.lfWeight = FW_BOLD;
  HFONT font = CreateFontIndirectA(&lf);
  fonts[key] = font;
  return font;
}

LRESULT CALLBACK OwnWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE arrives before CreateWindowExA returns, so hwnd_ is set here; CreateOwnWindow
  // depends on this because it tests hwnd_, not the creation result. Earlier messages find no
  // object and go to DefWindowProcA.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* control = static_cast<TControl*>(create->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    control->hwnd_ = hwnd;
  }
  auto* control = reinterpret_cast<TControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!control) return DefWindowProcA(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // A late message must never reach a freed object.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    // The object is told only after the window no longer leads to it.
    control->HandleDestroyed();
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  return control->GuardedWndProc(msg, wParam, lParam);
}

LRESULT CALLBACK StockSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR refData) {
  // refData is the object handed to SetWindowSubclass in CreateStockWindow.
  auto* control = reinterpret_cast<TControl*>(refData);
  if (msg == WM_NCDESTROY) {
    // The property and the subclass go before HandleDestroyed, and DefSubclassProc still passes
    // WM_NCDESTROY on to the control's own procedure.
    RemovePropA(hwnd, kStockObjectProperty);
    RemoveWindowSubclass(hwnd, StockSubclassProc, id);
    control->HandleDestroyed();
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }
  return control->GuardedWndProc(msg, wParam, lParam);
}

TControl::TControl(TControl* parent, const ControlSpec& init)
    : parent_(parent),
      name_(init.name),
      caption_(init.caption),
      hint_(init.hint),
      left_(init.left),
      top_(init.top),
      width_(init.width),
      height_(init.height),
      color_(init.color),
      fontColor_(init.fontColor),
      bold_(init.bold),
      visible_(init.visible),
      align_(init.align),
      tag_(init.tag),
      id_(init.id),
      sourceFile_(init.sourceFile),
      sourceLine_(init.sourceLine) {
  // A child joins its parent in construction, and an id of 0 asks the parent for a fresh one,
  // which later becomes the child window's menu argument.
  if (parent_) {
    parent_->Attach(this);
    if (id_ == 0) id_ = parent_->TakeChildId();
  }
}

TControl::~TControl() {
  // Owned children go first; hosted forms are only let go (their window
  // goes with ours, their object with its owner).
  std::vector<TControl*> children;
  // Swapping empties children_ before any child is deleted, and clearing each child's parent_
  // stops its destructor from detaching from or realigning this half-destroyed parent.
  children.swap(children_);
  for (TControl* child : children) {
    child->parent_ = nullptr;
    if (child->ownedByParent_) delete child;
  }
  // This runs while parent_ is still linked, because HintWindow walks up through parent_ to find
  // the tooltip window.
  UnregisterHint();
  if (parent_) parent_->Detach(this);
  // The window is unlinked from the object and hwnd_ cleared before DestroyWindow, so the
  // WM_NCDESTROY it sends no longer reaches this object.
  if (hwnd_) {
    HWND hwnd = hwnd_;
    if (stock_) {
      RemovePropA(hwnd, kStockObjectProperty);
      RemoveWindowSubclass(hwnd, StockSubclassProc, kSubclassId);
    } else {
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    }
    hwnd_ = nullptr;
    DestroyWindow(hwnd);
  }
}

void TControl::Detach(TControl* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

// The old parent realigns so its remaining aligned children fill the gap; the new parent is not
// realigned here.
void TControl::SetParentControl(TControl* parent, bool owned) {
  if (parent_) {
    parent_->Detach(this);
    parent_->Realign();
  }
  parent_ = parent;
  ownedByParent_ = owned;
  if (parent_) parent_->Attach(this);
}

void TControl::FailCreation(const char* windowClass) {
  // The error is read first, before the string and formatting calls can change it.
  DWORD error = GetLastError();
  std::string what = ClassName();
  if (!name_.IsEmpty()) what += " \"" + name_.str() + "\"";
  char line[512];
  // Gives a line such as Main.cpp(42): TButton "OkButton" could not be created (window class
  // BUTTON, error 87); it is logged and then thrown, so creation never goes on with hwnd_ null.
  std::snprintf(line, sizeof(line), "%s(%d): %s could not be created (window class %s, error %lu)",
                BaseName(sourceFile_ ? sourceFile_ : "?"), sourceLine_, what.c_str(), windowClass,
                static_cast<unsigned long>(error));
  LogLayerLine(line);
  throw EWindowError(line);
}

void TControl::CreateOwnWindow(DWORD style, DWORD exStyle, HWND parentWindow) {
  RegisterOwnClass();
  // Without an explicit parent window the parent control's window is used; any parent window makes
  // this a child whose menu argument is its id, and a top-level window gets none.
  if (!parentWindow && parent_) parentWindow = parent_->Handle();
  if (parentWindow) style |= WS_CHILD;
  if (visible_) style |= WS_VISIBLE;
  if (!enabled_) style |= WS_DISABLED;
  // A child window's menu argument is its id.
  HMENU id = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)) : nullptr;
  // Cleared so FailCreation reports an error set by this creation, not an older one.
  SetLastError(0);
  CreateLayerWindow(exStyle, kOwnClassName, caption_.c_str(), style, left_, top_, width_, height_, parentWindow, id,
                    GetModuleHandleA(nullptr), this);
  if (!hwnd_) FailCreation(kOwnClassName);
  ApplyFont();
  RegisterHint();
  // A new aligned control takes its place in the parent at once.
  if (parent_ && align_ != alNone) parent_->Realign();
}

void TControl::CreateStockWindow(const char* className, DWORD style, DWORD exStyle) {
  EnsureCommonControls();
  // Stock controls are always child windows, of the parent control's window or of none when there
  // is no parent.
  style |= WS_CHILD;
  if (visible_) style |= WS_VISIBLE;
  SetLastError(0);
  hwnd_ = CreateLayerWindow(exStyle, className, caption_.c_str(), style, left_, top_, width_, height_,
                            parent_ ? parent_->Handle() : nullptr, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                            GetModuleHandleA(nullptr), nullptr);
  if (!hwnd_) FailCreation(className);
  // stock_ is set before the subclass is installed so DefaultProc uses DefSubclassProc from the
  // first message it sees.
  stock_ = true;
  SetWindowSubclass(hwnd_, StockSubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  // The stock control's class owns GWLP_USERDATA, so the object is found through this property
  // instead.
  SetPropA(hwnd_, kStockObjectProperty, this);
  ApplyFont();
  RegisterHint();
  if (parent_ && align_ != alNone) parent_->Realign();
}

// An exception must not unwind through the system's window procedure, so it is reported and the
// message returns 0.
LRESULT TControl::GuardedWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    return WndProc(msg, wParam, lParam);
  } catch (...) {
    HandleCurrentException();
  }
  return 0;
}

LRESULT TControl::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (stock_) return DefSubclassProc(hwnd_, msg, wParam, lParam);
  return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

LRESULT TControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      // Notifications of stock children go back to their own objects.
      if (lParam) return SendMessageA(reinterpret_cast<HWND>(lParam), WM_TQ_COMMAND, wParam, lParam);
      break;
    case WM_NOTIFY: {
      // Only notifications from direct child windows are sent back; a null header or one from
      // elsewhere gets default handling.
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && header->hwndFrom && GetParent(header->hwndFrom) == hwnd_)
        return SendMessageA(header->hwndFrom, WM_TQ_NOTIFY, wParam, lParam);
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT: {
      // The message kind goes in lParam so the child can treat edits differently; a zero result
      // leaves the message to default handling.
      LRESULT brush = SendMessageA(reinterpret_cast<HWND>(lParam), WM_TQ_CTLCOLOR, wParam, msg);
      if (brush) return brush;
      break;
    }
    case WM_TQ_COMMAND:
      // The high word of wParam is the child's notification code.
      Command(HIWORD(wParam));
      return 0;
    case WM_TQ_NOTIFY:
      return Notify(reinterpret_cast<NMHDR*>(lParam));
    case WM_TQ_CTLCOLOR:
      return reinterpret_cast<LRESULT>(ControlColour(reinterpret_cast<HDC>(wParam), static_cast<UINT>(lParam)));
    case WM_ERASEBKGND:
      // Own windows fill their whole client area in WM_PAINT, so erasing is skipped and reported
      // as done by returning 1.
      if (!stock_) return 1;
      break;
    case WM_PAINT:
      if (!stock_) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT client;
        GetClientRect(hwnd_, &client);
        Paint(dc, client);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      break;
    case WM_SIZE:
      ClientAreaChanged();
      break;
    case WM_LBUTTONDOWN:
      // The press captures the mouse so the release comes here even when it lands outside the
      // window.
      if (ClickOnMouse()) {
        mouseDown_ = true;
        SetCapture(hwnd_);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (ClickOnMouse() && mouseDown_) {
        mouseDown_ = false;
        ReleaseCapture();
        // The casts keep negative positions negative: a release 5 pixels left of the window
        // arrives as 0xFFFB, becomes -5, lies outside the client area and fires no Click.
        POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT client;
        GetClientRect(hwnd_, &client);
        if (PtInRect(&client, at)) Click();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing capture to another window cancels a pending click.
      mouseDown_ = false;
      break;
  }
  return DefaultProc(msg, wParam, lParam);
}

void TControl::Paint(HDC dc, const RECT& client) { FillRect(dc, &client, BrushOf(EffectiveColor())); }

HBRUSH TControl::ControlColour(HDC dc, UINT msg) {
  SetTextColor(dc, ColorToRGB(EffectiveFontColor()));
  // An edit with no colour of its own keeps the system window colour instead of the parent's;
  // other controls use the inherited colour, and text colour is always inherited.
  if (msg == WM_CTLCOLOREDIT && color_ == clDefault) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
  }
  TColor back = msg == WM_CTLCOLOREDIT ? color_ : EffectiveColor();
  SetBkColor(dc, ColorToRGB(back));
  return BrushOf(back);
}

void TControl::FireEvent(const TNotifyEvent& event) {
  if (event) event(this);
}

void TControl::Click() { FireEvent(OnClick); }

void TControl::SetBounds(int left, int top, int width, int height) {
  // Unchanged bounds return early, so no window move and no realign happen.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (hwnd_) MoveWindow(hwnd_, left, top, width, height, TRUE);
  if (parent_ && align_ != alNone) parent_->Realign();
}

int TControl::ClientWidth() const {
  RECT r = {};
  // Without a window the size is 0; GetClientRect gives left and top 0, so right and bottom are
  // the width and height.
  if (hwnd_) GetClientRect(hwnd_, &r);
  return r.right;
}

int TControl::ClientHeight() const {
  RECT r = {};
  if (hwnd_) GetClientRect(hwnd_, &r);
  return r.bottom;
}

void TControl::SetCaption(const AnsiString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  CaptionChanged();
}

void TControl::CaptionChanged() {
  if (!hwnd_) return;
  SetWindowTextA(hwnd_, caption_.c_str());
  // Stock controls draw their new text themselves; own windows paint it, so they are invalidated.
  if (!stock_) Invalidate();
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  // Children that take this colour, at any depth, repaint too.
  if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TControl::SetFontColor(TColor color) {
  if (color == fontColor_) return;
  fontColor_ = color;
  FontChanged();
}

void TControl::SetBold(bool bold) {
  if (bold == bold_) return;
  bold_ = bold;
  FontChanged();
}

void TControl::SetFontName(const AnsiString& name) {
  if (name == fontName_) return;
  fontName_ = name;
  FontChanged();
}

void TControl::FontChanged() {
  ApplyFont();
  Invalidate();
  // Children refresh too, since their face may come from this control.
  for (TControl* child : children_) child->FontChanged();
}

void TControl::ApplyFont() {
  if (hwnd_) SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
}

HFONT TControl::FontHandle() const {
  AnsiString face;
  // The face comes from the nearest control, this one first, with a name set; an empty result
  // keeps the default GUI face. Bold is never inherited and always comes from this control.
  for (const TControl* c = this; c && face.IsEmpty(); c = c->parent_) face = c->fontName_;
  return FontFor(face, bold_);
}

TColor TControl::EffectiveColor() const {
  // The nearest set colour wins, else clBtnFace.
  for (const TControl* c = this; c; c = c->parent_)
    if (c->color_ != clDefault) return c->color_;
  return clBtnFace;
}

TColor TControl::EffectiveFontColor() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (c->fontColor_ != clDefault) return c->fontColor_;
  return clWindowText;
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
  if (parent_ && align_ != alNone) parent_->Realign();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (hwnd_) EnableWindow(hwnd_, enabled);
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->Realign();
}

void TControl::BringToFront() {
  if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TControl::Invalidate() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

// Each visible aligned child takes a strip of what remains, in list order: in a 400x300 client an
// alTop child 30 high gets (0,0,400,30), then an alLeft child 100 wide gets (0,30,100,270), then
// alClient gets (100,30,300,270). Fields are set directly, so no Realign starts from here.
void TControl::Realign() {
  if (!hwnd_) return;
  RECT area;
  GetClientRect(hwnd_, &area);
  for (TControl* child : children_) {
    if (!child->visible_ || child->align_ == alNone) continue;
    int l = area.left, t = area.top, w = area.right - area.left, h = area.bottom - area.top;
    switch (child->align_) {
      case alTop: h = child->height_; area.top += h; break;
      case alBottom: h = child->height_; t = area.bottom - h; area.bottom -= h; break;
      case alLeft: w = child->width_; area.left += w; break;
      case alRight: w = child->width_; l = area.right - w; area.right -= w; break;
      default: break;  // alClient takes what is left
    }
    // A child already in place is not moved.
    if (l == child->left_ && t == child->top_ && w == child->width_ && h == child->height_) continue;
    child->left_ = l;
    child->top_ = t;
    child->width_ = w;
    child->height_ = h;
    if (child->hwnd_) MoveWindow(child->hwnd_, l, t, w, h, TRUE);
  }
}

// A control with a tooltip window returns it through an override; this walks up to one and gives
// null at the top.
HWND TControl::HintWindow() { return parent_ ? parent_->HintWindow() : nullptr; }

void TControl::SetHint(const AnsiString& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  // Bars change their hint on every refresh: update the tool in place.
  if (hintRegistered_ && !hint_.IsEmpty()) {
    if (HWND tip = HintWindow()) {
      TTTOOLINFOA info = {};
      info.cbSize = sizeof(info);
      info.hwnd = GetParent(hwnd_) ? GetParent(hwnd_) : hwnd_;
      info.uId = reinterpret_cast<UINT_PTR>(hwnd_);
      info.lpszText = const_cast<char*>(hint_.c_str());
      SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
      return;
    }
  }
  // Otherwise the tool is added again, which also removes it when the hint becomes empty, since
  // RegisterHint returns on an empty hint.
  UnregisterHint();
  RegisterHint();
}

// The tool is keyed by this window under its parent window, and TTF_SUBCLASS lets the tooltip
// watch the mouse itself. hintRegistered_ is set only when TTM_ADDTOOLA succeeds.
void TControl::RegisterHint() {
  if (hint_.IsEmpty() || !hwnd_ || hintRegistered_) return;
  HWND tip = HintWindow();
  if (!tip) return;
  TTTOOLINFOA info = {};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = GetParent(hwnd_) ? GetParent(hwnd_) : hwnd_;
  info.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  info.lpszText = const_cast<char*>(hint_.c_str());
  hintRegistered_ = SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void TControl::UnregisterHint() {
  if (!hintRegistered_) return;
  // The flag is cleared first, so a missing tooltip or window still leaves the control
  // unregistered.
  hintRegistered_ = false;
  HWND tip = HintWindow();
  if (!tip || !hwnd_) return;
  TTTOOLINFOA info = {};
  info.cbSize = sizeof(info);
  info.hwnd = GetParent(hwnd_) ? GetParent(hwnd_) : hwnd_;
  info.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}
