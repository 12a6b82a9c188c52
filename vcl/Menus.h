#pragma once
// Main and popup menus built at run time.
#include <windows.h>

#include <memory>
#include <vector>

#include "AnsiString.h"
#include "Objects.h"

class TMenu;

class TMenuItem : public TObject {
 public:
  explicit TMenuItem(TMenu* owner);
  ~TMenuItem() override;
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;
  const char* ClassName() const override { return "TMenuItem"; }

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const AnsiString& Name() const { return name_; }
  // False, with the name left as it was, for a text that is no identifier
  // or that another item of the same menu already has.
  bool SetName(const AnsiString& name);
  TNotifyEvent OnClick;
  void Click();

  // Sub-items, owned by this item.
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
  void Add(TMenuItem* item);
  // Removes the item without freeing it.
  void Remove(TMenuItem* item);
  // Frees every sub-item.
  void Clear();
  TMenu* Owner() const { return owner_; }
  UINT Command() const { return command_; }

 private:
  friend class TMenu;
  TMenu* owner_;
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
  AnsiString caption_, name_;
  int tag_ = 0;
  bool visible_ = true;
  UINT command_;
};

class TMenu : public TObject {
 public:
  TMenu();
  ~TMenu() override;
  TMenu(const TMenu&) = delete;
  TMenu& operator=(const TMenu&) = delete;
  TMenuItem* Items() { return &root_; }
  // Expires when the menu is freed (checked after a popup's nested loop).
  std::weak_ptr<void> LifeToken() const { return life_; }
  // Finds a visible item by its command and runs its click; false if none.
  bool DispatchCommand(UINT command);
  TMenuItem* FindItem(UINT command);
  TMenuItem* FindByName(const AnsiString& name);
  // The menu changed: rebuilt before it is shown next.
  virtual void Changed() { dirty_ = true; }

 protected:
  HMENU BuildMenu(bool popup);
  bool dirty_ = true;

 private:
  TMenuItem root_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The menu bar of a form; attach it with TForm::SetMenu.
class TMainMenu : public TMenu {
 public:
  const char* ClassName() const override { return "TMainMenu"; }
  ~TMainMenu() override;
  void AttachTo(HWND window);
  void Changed() override;

 private:
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
};

class TPopupMenu : public TMenu {
 public:
  const char* ClassName() const override { return "TPopupMenu"; }
  // Shows the menu at the screen point, waits for the choice and runs the
  // chosen item's click. owner receives the menu's messages. When the menu
  // or its owner window was freed while the menu was up (a card window
  // closed meanwhile), nothing is run.
  void Popup(int x, int y, HWND owner);
  // The same at the mouse cursor.
  void PopupAtCursor(HWND owner);
};

// The object as a menu item when its class is exactly TMenuItem, else null.
TMenuItem* AsMenuItem(TObject* object);
