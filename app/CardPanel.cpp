/*
 * Aligning to client after docking makes the panel fill its new host.
 */
#include "CardPanel.h"

void TCardPanel::FillHost(TControl* host) {
  DockInto(host);
  SetAlign(alClient);
}

bool TCardPanel::TellEdited() {
  if (!OnEdited) return false;
  OnEdited(this);
  return true;
}
