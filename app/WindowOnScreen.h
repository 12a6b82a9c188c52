#pragma once
// Stored window places applied so that the operator can always reach a
// window: a place on a monitor unplugged since, or edited by hand, that
// would leave the title bar out of reach is moved onto the nearest
// monitor's work area; every other place is kept exactly.
#include <windows.h>

class TControl;

// The top-left corner for a window whose rectangle at its stored place is
// window and whose title bar there is titleBar, given the work area of the
// monitor nearest that title bar.
POINT ReachablePlace(const RECT& window, const RECT& titleBar, const RECT& workArea);

// Moves the window (made, not yet shown) to left, top, or to the place
// ReachablePlace gives on this desktop.
void PlaceWindowOnScreen(TControl& window, int left, int top);
