#include "WindowOnScreen.h"

#include "Controls.h"

namespace {

// So much of the title bar must lie in the work area to be taken hold of:
// past its buttons, and half its height.
constexpr LONG GripWidth = 48;

// Far beyond any desktop, and far from the ends of a LONG: a stored place
// read as any int keeps the arithmetic below in range.
constexpr LONG FarAway = 1L << 28;

LONG Clamp(LONG value, LONG low, LONG high) {
  if (value > high) value = high;
  return value < low ? low : value;
}

// The title bar relative to the window's top-left corner: the system's
// answer, or a caption's height across the top for a window without one.
RECT TitleBarOffsets(HWND window, const RECT& windowRect) {
  TITLEBARINFO info = {};
  info.cbSize = sizeof info;
  RECT bar = {};
  if (GetTitleBarInfo(window, &info) && !IsRectEmpty(&info.rcTitleBar)) {
    bar = info.rcTitleBar;
  } else {
    bar = windowRect;
    bar.bottom = bar.top + GetSystemMetrics(SM_CYCAPTION);
  }
  OffsetRect(&bar, -windowRect.left, -windowRect.top);
  return bar;
}

}  // namespace

POINT ReachablePlace(const RECT& window, const RECT& titleBar, const RECT& workArea) {
  RECT seen;
  if (IntersectRect(&seen, &titleBar, &workArea)) {
    LONG barWidth = titleBar.right - titleBar.left;
    LONG barHeight = titleBar.bottom - titleBar.top;
    LONG needWidth = barWidth < GripWidth ? barWidth : GripWidth;
    if (seen.right - seen.left >= needWidth && seen.bottom - seen.top >= (barHeight + 1) / 2)
      return {window.left, window.top};
  }
  // The nearest place inside the work area; a window larger than it keeps
  // its top-left part, title bar included, in it.
  LONG width = window.right - window.left;
  LONG height = window.bottom - window.top;
  return {Clamp(window.left, workArea.left, workArea.right - width),
          Clamp(window.top, workArea.top, workArea.bottom - height)};
}

void PlaceWindowOnScreen(TControl& window, int left, int top) {
  HWND handle = window.Handle();
  RECT now;
  if (!handle || !GetWindowRect(handle, &now)) {
    window.SetBounds(left, top, window.Width(), window.Height());
    return;
  }
  RECT bar = TitleBarOffsets(handle, now);
  LONG x = Clamp(left, -FarAway, FarAway);
  LONG y = Clamp(top, -FarAway, FarAway);
  RECT at = {x, y, x + (now.right - now.left), y + (now.bottom - now.top)};
  OffsetRect(&bar, x, y);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  POINT place = {left, top};
  if (GetMonitorInfoA(MonitorFromRect(&bar, MONITOR_DEFAULTTONEAREST), &monitor)) {
    POINT reachable = ReachablePlace(at, bar, monitor.rcWork);
    if (reachable.x != x || reachable.y != y) place = reachable;
  }
  window.SetBounds(place.x, place.y, window.Width(), window.Height());
}
