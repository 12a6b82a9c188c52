/*
 * Paints panels and shapes in their own windows and runs TTimer on thread timers without a window.
 * SetTimer returns an id, and a file-local map from id to TTimer lets the shared Tick callback
 * find the object. Restart is the one place a timer starts, and it stops the old one first, so
 * changing the interval or the enabled state replaces any running timer. Exceptions from OnTimer
 * go to HandleCurrentException instead of leaving the callback.
 */
#include "ExtCtrls.h"

#include <map>

TPanel::TPanel(TControl* parent, const ControlSpec& init, TBevel bevel) : TControl(parent, init), bevel_(bevel) {
  // Tab moves on into the controls on the panel.
  CreateOwnWindow(WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT);
}

void TPanel::Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, BrushOf(EffectiveColor()));
  RECT area = client;
  // bvRaised draws a raised inner edge; any other bevel but bvNone draws a sunken outer one. The
  // caption is centred in the same area.
  if (bevel_ != bvNone) DrawEdge(dc, &area, bevel_ == bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  if (caption_.IsEmpty()) return;
  HGDIOBJ old = SelectObject(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(EffectiveFontColor()));
  DrawTextA(dc, caption_.c_str(), caption_.Length(), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

TShape::TShape(TControl* parent, const ControlSpec& init, TShapeType shape)
    : TControl(parent, init), shape_(shape), brush_(init.color == clDefault ? clWhite : init.color) {
  // The init's colour is the brush; the background is the parent's.
  color_ = clDefault;
  CreateOwnWindow(0);
}

void TShape::SetBrushColor(TColor color) {
  if (color == brush_) return;
  brush_ = color;
  Invalidate();
}

void TShape::SetShape(TShapeType shape) {
  if (shape == shape_) return;
  shape_ = shape;
  Invalidate();
}

// The outline follows the size, but a resized window keeps the bits it had
// and repaints only what is new: a stale edge would stay inside the shape.
void TShape::ClientAreaChanged() {
  TControl::ClientAreaChanged();
  Invalidate();
}

void TShape::Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, BrushOf(EffectiveColor()));
  HGDIOBJ oldBrush = SelectObject(dc, BrushOf(brush_));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  int w = client.right, h = client.bottom;
  if (shape_ == stRectangle) {
    Rectangle(dc, 0, 0, w, h);
  } else if (shape_ == stEllipse) {
    Ellipse(dc, 0, 0, w, h);
  } else {
    // The remaining shape is a centred circle: w 80 and h 50 give d 50, x 15 and y 0.
    int d = w < h ? w : h;
    int x = (w - d) / 2, y = (h - d) / 2;
    Ellipse(dc, x, y, x + d, y + d);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

namespace {
std::map<UINT_PTR, TTimer*>& RunningTimers() {
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}
}  // namespace

TTimer::TTimer(unsigned interval, bool enabled) : interval_(interval), enabled_(enabled) { Restart(); }

TTimer::~TTimer() { Stop(); }

void TTimer::SetInterval(unsigned interval) {
  if (interval == interval_) return;
  interval_ = interval;
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void TTimer::Stop() {
  // id_ 0 means no timer is running.
  if (!id_) return;
  KillTimer(nullptr, id_);
  RunningTimers().erase(id_);
  id_ = 0;
}

void TTimer::Restart() {
  Stop();
  // An interval of 0 never starts a timer, even when enabled.
  if (!enabled_ || interval_ == 0) return;
  id_ = SetTimer(nullptr, 0, interval_, Tick);
  // If SetTimer fails, the timer just stays stopped.
  if (id_) RunningTimers()[id_] = this;
}

void CALLBACK TTimer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
  auto found = RunningTimers().find(id);
  // A tick for an id no longer in the map (already stopped) is ignored.
  if (found == RunningTimers().end()) return;
  TTimer* timer = found->second;
  try {
    if (timer->OnTimer) timer->OnTimer(timer);
  } catch (...) {
    HandleCurrentException();
  }
}
