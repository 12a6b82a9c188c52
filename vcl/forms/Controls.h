#pragma once
// Base of every window of the layer. A control owns its window; a container
// owns the controls created on it and frees them with itself. Forms docked
// into a panel are the one exception: the panel hosts them but their owner
// frees them.
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "AnsiString.h"
#include "CurrentException.h"
#include "Graphics.h"
#include "Objects.h"

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Named creation fields; the control tables of the programs map onto them
// line by line: ControlSpec().Bounds(8, 8, 60, 16).Caption("Code").Font(clWhite).
// A ControlSpec remembers the source line that wrote it, so that a control that
// cannot be created is reported at its table line.
struct ControlSpec {
  ControlSpec(const char* file = __builtin_FILE(), int line = __builtin_LINE()) : sourceFile(file), sourceLine(line) {}

  int left = 0, top = 0, width = 0, height = 0;
  AnsiString caption, hint, name;
  TColor color = clDefault, fontColor = clDefault;
  bool bold = false, visible = true;
  TAlign align = alNone;
  int tag = 0;
  // The control id (GetDlgItem); 0 takes the parent's next one from
  // kFirstAutoControlId, so a table gives the same ids on every run.
  int id = 0;
  // Buttons: the form's ModalResult on a click; the button Enter or Escape
  // presses.
  int modalResult = 0;
  bool isDefault = false, isCancel = false;
  const char* sourceFile;
  int sourceLine;

  ControlSpec& Bounds(int l, int t, int w, int h) { left = l; top = t; width = w; height = h; return *this; }
  ControlSpec& Caption(const AnsiString& text) { caption = text; return *this; }
  ControlSpec& Hint(const AnsiString& text) { hint = text; return *this; }
  ControlSpec& Name(const AnsiString& text) { name = text; return *this; }
  ControlSpec& Color(TColor c) { color = c; return *this; }
  ControlSpec& Font(TColor c, bool isBold = false) { fontColor = c; bold = isBold; return *this; }
  ControlSpec& Bold(bool isBold = true) { bold = isBold; return *this; }
  ControlSpec& Align(TAlign a) { align = a; return *this; }
  ControlSpec& Hidden() { visible = false; return *this; }
  ControlSpec& Tag(int t) { tag = t; return *this; }
  ControlSpec& Id(int i) { id = i; return *this; }
  ControlSpec& ModalResult(int result) { modalResult = result; return *this; }
  ControlSpec& Default(bool on = true) { isDefault = on; return *this; }
  ControlSpec& Cancel(bool on = true) { isCancel = on; return *this; }
};

// Ids of controls that a table gives none: the first child of each parent
// gets this one, the next one more, and so on.
constexpr int kFirstAutoControlId = 1000;

// A window or control that could not be created; the layer log has its line.
class EWindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every window of the layer is created through this call; a test replaces
// it to make creation fail. Same arguments as CreateWindowExA.
using CreateWindowCall = HWND (*)(DWORD exStyle, const char* className, const char* text, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                                  void* param);
extern CreateWindowCall CreateLayerWindow;

class TControl : public TObject {
 public:
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  const char* ClassName() const override { return "TControl"; }

  HWND Handle() const { return hwnd_; }
  TControl* Parent() const { return parent_; }
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name) { name_ = name; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  // The window's control id (GetDlgItem(parent, Id())).
  int Id() const { return id_; }
  // The next free id among this control's children.
  int TakeChildId() { return nextChildId_++; }
  // Expires when the object is freed: a nested loop (a popup, a modal
  // form) checks it before it touches the object again.
  std::weak_ptr<void> LifeToken() const { return life_; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  int ClientWidth() const;
  int ClientHeight() const;

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor color);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  void SetFontName(const AnsiString& name);
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  void BringToFront();
  void Invalidate();

  // The colours and font actually used: clDefault and an empty font name
  // are taken from the parent.
  TColor EffectiveColor() const;
  TColor EffectiveFontColor() const;
  HFONT FontHandle() const;

  int ControlCount() const { return static_cast<int>(children_.size()); }
  TControl* Controls(int index) const { return children_.at(static_cast<size_t>(index)); }

  TNotifyEvent OnClick;
  // Runs the click handler as a user's click does.
  void Click();

  // Buttons and forms meet here, so that neither needs the other's unit:
  // the dialog keys press buttons, and a button hands its modal result to
  // its form.
  virtual bool IsPushButton() const { return false; }
  virtual bool IsDefaultButton() const { return false; }
  virtual bool IsCancelButton() const { return false; }
  // As the operator's press (a button also sets its form's modal result).
  virtual void Press() { Click(); }
  virtual bool TakesModalResult() const { return false; }
  virtual void ChooseModalResult(int result) {}

  // Placement of aligned children inside the client area.
  void Realign();
  // A window that shows the hints of this control (its form's tooltip).
  virtual HWND HintWindow();

 protected:
  TControl(TControl* parent, const ControlSpec& init);
  // The layer's own painted window class, or a stock control (subclassed).
  void CreateOwnWindow(DWORD style, DWORD exStyle = 0, HWND parentWindow = nullptr);
  void CreateStockWindow(const char* className, DWORD style, DWORD exStyle = 0);

  virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual void Paint(HDC dc, const RECT& client);
  virtual bool ClickOnMouse() const { return !stock_; }
  // Reflected notifications of stock controls.
  virtual void Command(WORD code) {}
  virtual LRESULT Notify(NMHDR* header) { return 0; }
  virtual HBRUSH ControlColour(HDC dc, UINT msg);
  virtual void CaptionChanged();
  virtual void FontChanged();
  virtual void ClientAreaChanged() { Realign(); }
  // The window went away (destroyed with its parent or by itself).
  virtual void HandleDestroyed() { hwnd_ = nullptr; }

  void SetParentControl(TControl* parent, bool owned);
  // Logs the failed creation with the ControlSpec's source line and throws.
  [[noreturn]] void FailCreation(const char* windowClass);

  void ApplyFont();
  void RegisterHint();
  void UnregisterHint();
  void FireEvent(const TNotifyEvent& event);

  HWND hwnd_ = nullptr;
  bool stock_ = false;
  TControl* parent_ = nullptr;
  bool ownedByParent_ = true;
  std::vector<TControl*> children_;
  AnsiString name_, caption_, hint_, fontName_;
  int left_, top_, width_, height_;
  TColor color_, fontColor_;
  bool bold_, visible_, enabled_ = true;
  TAlign align_;
  int tag_;
  bool hintRegistered_ = false;
  bool mouseDown_ = false;
  int id_ = 0;
  int nextChildId_ = kFirstAutoControlId;
  const char* sourceFile_;
  int sourceLine_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);

 private:
  friend LRESULT CALLBACK OwnWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK StockSubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT GuardedWndProc(UINT msg, WPARAM wParam, LPARAM lParam);
  void Attach(TControl* child) { children_.push_back(child); }
  void Detach(TControl* child);
};

// Messages by which a container hands a stock control its own notifications.
constexpr UINT WM_TQ_COMMAND = WM_APP + 0x301;
constexpr UINT WM_TQ_NOTIFY = WM_APP + 0x302;
constexpr UINT WM_TQ_CTLCOLOR = WM_APP + 0x303;

// A cached GDI brush of a colour (lives as long as the process).
HBRUSH BrushOf(TColor color);
// Runs the layer's one-time set-up of the common controls.
void EnsureCommonControls();
// The control object of one of the layer's windows (null for any other).
TControl* ControlOfWindow(HWND hwnd);
// WM_NEXTDLGCTL for a window that is no system dialog (the dialog keys
// send it for Tab and Shift+Tab): moves the focus and selects an edit's
// text, as a dialog does.
void MoveDialogFocus(HWND window, WPARAM wParam, LPARAM lParam);
