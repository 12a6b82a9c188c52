/*
 * Sheets join their page control when they are built, and any change to a sheet's caption, its tab
 * visibility or the active page rebuilds the whole tab strip and then places the sheets again. The
 * page control keeps every sheet in sheets_ and only the sheets whose tab shows in shownTabs_, so
 * a tab index from the strip maps through shownTabs_, never through sheets_.
 */
#include "ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

TTabSheet::TTabSheet(TPageControl* pages, const AnsiString& caption)
    : TControl(pages, ControlSpec().Caption(caption).Hidden()), pages_(pages) {
  // The sheet gets its own window before AddSheet, so the rebuild that AddSheet starts can size
  // and show it.
  CreateOwnWindow(WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT);
  pages_->AddSheet(this);
}

void TTabSheet::SetTabVisible(bool visible) {
  if (visible == tabVisible_) return;
  tabVisible_ = visible;
  pages_->RebuildTabs();
}

void TTabSheet::CaptionChanged() { pages_->RebuildTabs(); }

TPageControl::TPageControl(TControl* parent, const ControlSpec& init) : TControl(parent, init) {
  // The sheets are children of the tab control: Tab moves on into them.
  CreateStockWindow(WC_TABCONTROLA, WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP, WS_EX_CONTROLPARENT);
}

void TPageControl::AddSheet(TTabSheet* sheet) {
  sheets_.push_back(sheet);
  // The first sheet added becomes the active one; later sheets do not change it.
  if (!active_) active_ = sheet;
  RebuildTabs();
}

void TPageControl::RebuildTabs() {
  if (!hwnd_) return;
  SendMessageA(hwnd_, TCM_DELETEALLITEMS, 0, 0);
  shownTabs_.clear();
  for (TTabSheet* sheet : sheets_) {
    if (!sheet->TabVisible()) continue;
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(sheet->Caption().c_str());
    SendMessageA(hwnd_, TCM_INSERTITEMA, shownTabs_.size(), reinterpret_cast<LPARAM>(&item));
    shownTabs_.push_back(sheet);
  }
  // An active sheet whose tab is hidden gives -1, so no tab is selected, while PlaceSheets still
  // shows that sheet.
  auto at = std::find(shownTabs_.begin(), shownTabs_.end(), active_);
  SendMessageA(hwnd_, TCM_SETCURSEL, at == shownTabs_.end() ? static_cast<WPARAM>(-1) : at - shownTabs_.begin(), 0);
  PlaceSheets();
}

void TPageControl::SetActivePage(TTabSheet* sheet) {
  if (sheet == active_) return;
  active_ = sheet;
  RebuildTabs();
}

void TPageControl::PlaceSheets() {
  RECT area;
  GetClientRect(hwnd_, &area);
  SendMessageA(hwnd_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  for (TTabSheet* sheet : sheets_) {
    sheet->SetBounds(area.left, area.top, area.right - area.left, area.bottom - area.top);
    sheet->SetVisible(sheet == active_);
  }
}

void TPageControl::ClientAreaChanged() {
  if (hwnd_) PlaceSheets();
}

LRESULT TPageControl::Notify(NMHDR* header) {
  if (header->code != TCN_SELCHANGE) return 0;
  int index = static_cast<int>(SendMessageA(hwnd_, TCM_GETCURSEL, 0, 0));
  // The strip can report -1 when nothing is selected; any index outside shownTabs_ is ignored.
  if (index < 0 || index >= static_cast<int>(shownTabs_.size())) return 0;
  active_ = shownTabs_[static_cast<size_t>(index)];
  PlaceSheets();
  if (OnChange) OnChange(this);
  return 0;
}
