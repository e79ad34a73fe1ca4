// A soft-key menu as the phone has it: a list of items, some of them
// separators, check marks or submenus. The phone window draws it with
// PhoneMenuView; the main soft keys and every page build their menus with
// it. User-interface thread only.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>

namespace cadenzo::dialogs {

class PhoneMenu;

struct PhoneMenuItem {
  QString text;
  std::function<void()> action;  // run when the item is chosen
  PhoneMenu* submenu = nullptr;  // owned by the menu holding the item
  bool separator = false;
  bool checkable = false;
  bool checked = false;
  bool enabled = true;

  // What Up and Down stop at, and what a click or a digit can choose.
  bool choosable() const { return !separator && enabled; }
};

class PhoneMenu : public QObject {
  Q_OBJECT

 public:
  explicit PhoneMenu(const QString& title = {}, QObject* parent = nullptr);

  QString title() const { return title_; }

  // The returned items stay valid until clear() or the menu goes.
  PhoneMenuItem& addItem(const QString& text, std::function<void()> action = {});
  void addSeparator();
  // Drops every item (with their submenus), for a menu rebuilt as it opens.
  void clear();
  // An item that opens a new, empty submenu, which is returned.
  PhoneMenu* addSubmenu(const QString& text);

  int count() const { return static_cast<int>(items_.size()); }
  const PhoneMenuItem& item(int index) const { return items_[static_cast<size_t>(index)]; }
  PhoneMenuItem& item(int index) { return items_[static_cast<size_t>(index)]; }

  // Runs the action of item index when it is a choosable item without a
  // submenu; true when it ran. The action may delete this menu.
  bool choose(int index);

  // The view calls this each time the menu (or, for a submenu, this level)
  // opens, before it reads the items, so that check marks and item lists can
  // be refreshed.
  void notifyOpening() { emit aboutToOpen(); }

 signals:
  void aboutToOpen();

 private:
  QString title_;
  std::deque<PhoneMenuItem> items_;
};

}  // namespace cadenzo::dialogs
