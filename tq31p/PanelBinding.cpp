#include "PanelBinding.h"

#include "Controls.h"

std::function<void(TPopupMenu& menu, TControl& owner)> ShowPanelPopup = [](TPopupMenu& menu, TControl& owner) {
  menu.PopupAtCursor(owner.Handle());
};
