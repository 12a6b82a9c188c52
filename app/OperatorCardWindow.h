#pragma once
// What an operator program's main window asks of a card window; the card
// windows of both operator programs implement it.
#include "Forms.h"
#include "Graphics.h"

class OperatorCardWindow {
 public:
  virtual ~OperatorCardWindow() = default;

  // The card window itself, to place and show it.
  virtual TForm& Window() = 0;
  // The operator closed it; the main window frees it at its next pass.
  virtual bool IsClosed() const = 0;
  // The card's IRIG set-up, then its bit synchronizer set-ups, to the card.
  virtual void SendSetups() = 0;
  // After SendSetups at start-up, Recall or a switch of data source: the
  // records may have changed behind the panels, so every page shows them
  // again.
  virtual void ShowSentSetups() = 0;
  // Clears the edited mark without sending; the caller refreshes the caption.
  virtual void ClearEditedMark() = 0;
  virtual void UpdateCaption() = 0;
  virtual void ApplyColours(TColor panelColour, TColor valueColour, TColor labelColour) = 0;
};
