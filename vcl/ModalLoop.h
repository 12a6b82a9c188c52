#pragma once
// The one modal loop of the layer: modal forms, the input box and the
// input query run in it. (Message boxes and the file dialogs are the
// system's own, with loops of their own.)
#include <windows.h>

#include <functional>

// Runs the loop for the top-level window until done() holds or the window
// goes. The thread's other windows are disabled meanwhile and enabled
// again afterwards, and the window that was active before gets the focus
// back. Messages take the application's way (key preview, Tab, Enter and
// Escape, exceptions caught). A WM_QUIT ends the loop and is posted again
// for the loop outside.
void RunModalLoop(HWND window, const std::function<bool()>& done);

// WM_NEXTDLGCTL for a window that is no system dialog: the dialog keys send
// it for Tab and Shift+Tab. Moves the focus and selects an edit's text, as
// a dialog does.
void MoveDialogFocus(HWND window, WPARAM wParam, LPARAM lParam);
