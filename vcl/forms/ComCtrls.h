/*
 * TPageControl keeps its sheets in sheets_ and a second list, shownTabs_, so counts and indices
 * over sheets are not tab positions. OnChange is meant for the operator's choice, while
 * SetActivePage changes the page from code.
 */
#pragma once
// Page controls with tab sheets.
#include <vector>

#include "Controls.h"

class TPageControl;

class TTabSheet : public TControl {
 public:
  TTabSheet(TPageControl* pages, const AnsiString& caption);
  const char* ClassName() const override { return "TTabSheet"; }
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool visible);
  TPageControl* PageControl() const { return pages_; }

 protected:
  void CaptionChanged() override;

 private:
  TPageControl* pages_;
  bool tabVisible_ = true;
};

class TPageControl : public TControl {
 public:
  TPageControl(TControl* parent, const ControlSpec& init);
  const char* ClassName() const override { return "TPageControl"; }
  int PageCount() const { return static_cast<int>(sheets_.size()); }
  // The index counts every sheet, hidden tabs included; at() throws std::out_of_range outside
  // 0..PageCount()-1.
  TTabSheet* Pages(int index) const { return sheets_.at(static_cast<size_t>(index)); }
  TTabSheet* ActivePage() const { return active_; }
  // Shows the sheet; from code this runs no OnChange.
  void SetActivePage(TTabSheet* sheet);
  // Runs when the operator picks another tab.
  TNotifyEvent OnChange;

 protected:
  LRESULT Notify(NMHDR* header) override;
  void ClientAreaChanged() override;

 private:
  friend class TTabSheet;
  void AddSheet(TTabSheet* sheet);
  void RebuildTabs();
  void PlaceSheets();
  std::vector<TTabSheet*> sheets_;
  std::vector<TTabSheet*> shownTabs_;
  TTabSheet* active_ = nullptr;
};
