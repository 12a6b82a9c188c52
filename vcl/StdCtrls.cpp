/*
 * Wraps the stock BUTTON and EDIT controls and a self-painted label as controls that each create
 * their window in the constructor. Buttons and check boxes act on BN_CLICKED passed to Command.
 * Edits and memos read their text straight from the window, and a memo turns bare LF into CR LF on
 * the way in and splits on CR LF on the way out.
 */
#include "StdCtrls.h"

#include <string>

#include "Forms.h"

// A width of zero in the spec turns on autosizing, which then follows every caption and font
// change.
TLabel::TLabel(TControl* parent, const ControlSpec& init) : TControl(parent, init), autoSize_(init.width == 0) {
  CreateOwnWindow(0);
  if (autoSize_) FitToText();
}

void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();
}

void TLabel::FitToText() {
  if (!hwnd_) return;
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, FontHandle());
  SIZE size = {};
  GetTextExtentPoint32A(dc, caption_.c_str(), caption_.Length(), &size);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  // The width becomes the text's extent; a height already set is kept, otherwise the font's
  // tmHeight is used.
  SetBounds(left_, top_, size.cx, height_ > 0 ? height_ : static_cast<int>(metrics.tmHeight));
}

void TLabel::CaptionChanged() {
  TControl::CaptionChanged();
  if (autoSize_) FitToText();
}

void TLabel::FontChanged() {
  TControl::FontChanged();
  if (autoSize_) FitToText();
}

void TLabel::Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, BrushOf(EffectiveColor()));
  HGDIOBJ old = SelectObject(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(EffectiveFontColor()));
  RECT area = client;
  UINT format = DT_SINGLELINE | DT_NOPREFIX;
  if (alignment_ == taCenter) format |= DT_CENTER;
  if (alignment_ == taRightJustify) format |= DT_RIGHT;
  DrawTextA(dc, caption_.c_str(), caption_.Length(), &area, format);
  SelectObject(dc, old);
}

TButton::TButton(TControl* parent, const ControlSpec& init)
    : TControl(parent, init), modalResult_(init.modalResult), default_(init.isDefault), cancel_(init.isCancel) {
  CreateStockWindow("BUTTON", (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP);
}

void TButton::Press() {
  if (modalResult_ != 0) {
    // The form that runs modally is the outermost one (a panel form may be
    // docked inside it).
    TForm* form = nullptr;
    // The loop does not stop at the first form, so form ends as the outermost TForm among the
    // ancestors.
    for (TControl* c = Parent(); c; c = c->Parent())
      if (auto* f = dynamic_cast<TForm*>(c)) form = f;
    // The result is set before Click, so the click handler can read or change it.
    if (form) form->SetModalResult(modalResult_);
  }
  Click();
}

void TButton::Command(WORD code) {
  if (code == BN_CLICKED) Press();
}

TCheckBox::TCheckBox(TControl* parent, const ControlSpec& init) : TControl(parent, init) {
  // Not an automatic check box: the state changes only where we say so.
  CreateStockWindow("BUTTON", BS_CHECKBOX | WS_TABSTOP);
}

void TCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (hwnd_) SendMessageA(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::Command(WORD code) {
  if (code != BN_CLICKED) return;
  // A plain BS_CHECKBOX draws no check by itself; SetChecked sends BM_SETCHECK, so the handler
  // already sees the new state.
  SetChecked(!checked_);
  Click();
}

static AnsiString WindowText(HWND hwnd) {
  if (!hwnd) return AnsiString();
  int length = GetWindowTextLengthA(hwnd);
  // One extra byte is for the terminator GetWindowTextA writes; the string is then cut to the
  // count it returned, or to empty for zero or less.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(hwnd, &text[0], length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return AnsiString(text);
}

TEdit::TEdit(TControl* parent, const ControlSpec& init) : TControl(parent, init) {
  CreateStockWindow("EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE);
}

AnsiString TEdit::Text() const { return WindowText(hwnd_); }

void TEdit::SetText(const AnsiString& text) {
  if (text == Text()) return;
  if (hwnd_) SetWindowTextA(hwnd_, text.c_str());
}

AnsiString WithCrLf(const AnsiString& text) {
  const std::string& in = text.str();
  std::string out;
  out.reserve(in.size() + in.size() / 32);
  for (size_t i = 0; i < in.size(); ++i) {
    // An LF that already follows a CR is kept as it is: "a\nb\r\nc" gives "a\r\nb\r\nc".
    if (in[i] == '\n' && (i == 0 || in[i - 1] != '\r')) out += '\r';
    out += in[i];
  }
  return AnsiString(out);
}

TMemo::TMemo(TControl* parent, const ControlSpec& init, TScrollStyle scrollBars, bool readOnly)
    : TControl(parent, init) {
  DWORD style = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_TABSTOP | ES_NOHIDESEL;
  if (scrollBars == ssVertical || scrollBars == ssBoth) style |= WS_VSCROLL;
  // Without a horizontal bar the memo wraps its lines.
  if (scrollBars == ssHorizontal || scrollBars == ssBoth) style |= WS_HSCROLL | ES_AUTOHSCROLL;
  if (readOnly) style |= ES_READONLY;
  CreateStockWindow("EDIT", style, WS_EX_CLIENTEDGE);
  // Zero lifts the limit to the largest the control allows.
  if (hwnd_) SendMessageA(hwnd_, EM_SETLIMITTEXT, 0, 0);
}

AnsiString TMemo::Text() const { return WindowText(hwnd_); }

void TMemo::SetText(const AnsiString& text) {
  if (!hwnd_) return;
  AnsiString shown = WithCrLf(text);
  // Comparing lengths first avoids fetching the whole text when they differ.
  if (GetWindowTextLengthA(hwnd_) == shown.Length() && Text() == shown) return;
  SetWindowTextA(hwnd_, shown.c_str());
}

void TMemo::Add(const AnsiString& line) {
  if (!hwnd_) return;
  int length = GetWindowTextLengthA(hwnd_);
  AnsiString piece = WithCrLf(line) + "\r\n";
  // When the text does not already end in CR LF, a break goes before the new line: text "x" and
  // line "y" give "x\r\ny\r\n".
  if (length > 0) {
    AnsiString text = Text();
    if (text.SubString(text.Length() - 1, 2) != "\r\n") piece = AnsiString("\r\n") + piece;
  }
  // An empty selection at the end followed by EM_REPLACESEL appends without replacing anything;
  // FALSE keeps the change out of undo.
  SendMessageA(hwnd_, EM_SETSEL, length, length);
  SendMessageA(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
}

std::vector<AnsiString> TMemo::Lines() const {
  std::vector<AnsiString> lines;
  const std::string text = Text().str();
  size_t start = 0;
  // A final CR LF yields no empty last line: "a\r\nb\r\n" gives {"a","b"}, "a\r\n\r\nb" gives
  // {"a","","b"}, and an empty text gives no lines.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}
