/*
 * Keeps a tree of items under each menu's root item and turns it into Win32 menu handles on
 * demand. Every change to an item's caption, visibility or children calls its owner's Changed: a
 * main menu then rebuilds the window's bar at once, while other menus only mark themselves dirty.
 * Each item gets a command number when constructed, and a chosen command is mapped back to its
 * item by searching down from the root. A popup builds a fresh handle each time it is shown and
 * destroys it after the choice.
 */
#include "Menus.h"

#include <algorithm>
#include <cctype>

#include "Controls.h"

namespace {
// Command numbers of menu items; stay below those of stock controls' ids.
UINT NextCommand() {
  // The first item gets 0x1001; after 0x7EFF the count wraps back to 0x1001, so numbers repeat
  // only after that many items.
  static UINT next = 0x1000;
  if (++next >= 0x7F00) next = 0x1001;
  return next;
}

bool IsIdentifier(const AnsiString& text) {
  const std::string& s = text.str();
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Depth-first: an item is tested before its sub-items, so the first match in that order wins.
TMenuItem* FindIn(TMenuItem* item, UINT command) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    if (sub->Command() == command) return sub;
    if (TMenuItem* found = FindIn(sub, command)) return found;
  }
  return nullptr;
}

TMenuItem* FindNamed(TMenuItem* item, const AnsiString& name) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    // Names compare without regard to case; an empty name matches nothing.
    if (!name.IsEmpty() && sub->Name().UpperCase() == name.UpperCase()) return sub;
    if (TMenuItem* found = FindNamed(sub, name)) return found;
  }
  return nullptr;
}

void AppendItems(HMENU menu, TMenuItem* item) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    if (!sub->Visible()) continue;
    if (sub->Caption() == "-") {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else if (sub->Count() > 0) {
      // An item with sub-items becomes a submenu that carries the child's handle instead of its
      // own command; DestroyMenu on the outer menu frees the child too.
      HMENU child = CreatePopupMenu();
      AppendItems(child, sub);
      AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(child), sub->Caption().c_str());
    } else {
      AppendMenuA(menu, MF_STRING, sub->Command(), sub->Caption().c_str());
    }
  }
}
}  // namespace

TMenuItem::TMenuItem(TMenu* owner) : owner_(owner), command_(NextCommand()) {}

// Detaching from the parent first leaves no dangling pointer in its list. Swapping the list out
// and clearing each child's parent_ keeps the children's destructors from calling Remove on this
// item while it is iterated.
TMenuItem::~TMenuItem() {
  if (parent_) parent_->Remove(this);
  std::vector<TMenuItem*> items;
  items.swap(items_);
  for (TMenuItem* item : items) {
    item->parent_ = nullptr;
    delete item;
  }
}

void TMenuItem::SetCaption(const AnsiString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (owner_) owner_->Changed();
}

void TMenuItem::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (owner_) owner_->Changed();
}

bool TMenuItem::SetName(const AnsiString& name) {
  // An unchanged name passes before the lookup, which would otherwise find this very item.
  if (name == name_) return true;
  if (!name.IsEmpty() && !IsIdentifier(name)) return false;
  if (!name.IsEmpty() && owner_ && owner_->FindByName(name)) return false;
  name_ = name;
  return true;
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TMenuItem::Add(TMenuItem* item) {
  if (item->parent_) item->parent_->Remove(item);
  item->parent_ = this;
  items_.push_back(item);
  if (owner_) owner_->Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  auto at = std::find(items_.begin(), items_.end(), item);
  if (at == items_.end()) return;
  items_.erase(at);
  item->parent_ = nullptr;
  if (owner_) owner_->Changed();
}

// Each deleted child removes itself from items_ in its destructor, so the loop shrinks the list
// until it is empty.
void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();
}

TMenu::TMenu() : root_(this) {}

TMenu::~TMenu() {
  // The items must not report changes to a menu that is going away.
  root_.owner_ = nullptr;
}

TMenuItem* TMenu::FindItem(UINT command) { return FindIn(&root_, command); }

TMenuItem* TMenu::FindByName(const AnsiString& name) { return FindNamed(&root_, name); }

bool TMenu::DispatchCommand(UINT command) {
  TMenuItem* item = FindItem(command);
  if (!item || !item->Visible()) return false;
  item->Click();
  return true;
}

HMENU TMenu::BuildMenu(bool popup) {
  HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
  AppendItems(menu, &root_);
  dirty_ = false;
  return menu;
}

TMainMenu::~TMainMenu() {
  if (window_ && IsWindow(window_) && GetMenu(window_) == menu_) SetMenu(window_, nullptr);
  if (menu_) DestroyMenu(menu_);
}

void TMainMenu::AttachTo(HWND window) {
  window_ = window;
  Changed();
}

void TMainMenu::Changed() {
  dirty_ = true;
  // Without a live window only the flag is set; AttachTo builds the bar later.
  if (!window_ || !IsWindow(window_)) return;
  HMENU old = menu_;
  menu_ = BuildMenu(false);
  SetMenu(window_, menu_);
  DrawMenuBar(window_);
  // The old handle is freed only after SetMenu has put in the new one, so the window never holds a
  // destroyed menu.
  if (old) DestroyMenu(old);
}

void TPopupMenu::Popup(int x, int y, HWND owner) {
  if (!owner || !IsWindow(owner)) return;
  HMENU menu = BuildMenu(true);
  // Taken before the nested loop, the token outlives this object and can still be checked after
  // it.
  std::weak_ptr<void> alive = LifeToken();
  // TPM_RETURNCMD makes the call return the chosen command instead of posting WM_COMMAND to owner.
  UINT command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, 0, owner, nullptr));
  DestroyMenu(menu);
  // The nested loop may have freed this menu with its panel, or closed the
  // owner: then nothing of either may be touched.
  if (alive.expired() || !IsWindow(owner)) return;
  // Zero means the menu was dismissed without a choice.
  if (command) DispatchCommand(command);
}

void TPopupMenu::PopupAtCursor(HWND owner) {
  POINT at = {};
  GetCursorPos(&at);
  Popup(at.x, at.y, owner);
}

TMenuItem* AsMenuItem(TObject* object) {
  if (!object) return nullptr;
  return std::string(object->ClassName()) == "TMenuItem" ? static_cast<TMenuItem*>(object) : nullptr;
}
