#pragma once
// Base of the panels that a card window docks on its pages. A panel tells
// its card window of the operator's edits through callbacks that the card
// window sets, so it knows nothing of the card window's class.
#include <functional>

#include "Forms.h"

// A request that the card window answers: true when the card took what the
// panel asked it to load.
using TReloadEvent = std::function<bool(TObject* sender)>;

class TCardPanel : public TForm {
 public:
  // Runs after each edit of the operator.
  TNotifyEvent OnEdited;

 protected:
  explicit TCardPanel(const FormSpec& init) : TForm(init) {}
  // Docks the panel on its host panel of the card window, which it fills.
  void FillHost(TControl* host);
  // Runs OnEdited; false when no card window listens.
  bool TellEdited();
};
