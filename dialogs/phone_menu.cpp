/*
 * Builds a menu's item list and runs the action of a chosen item. The view reads the items by
 * index and calls choose with the same index.
 */
#include "dialogs/phone_menu.h"

namespace cadenzo::dialogs {

PhoneMenu::PhoneMenu(const QString& title, QObject* parent) : QObject(parent), title_(title) {}

PhoneMenuItem& PhoneMenu::addItem(const QString& text, std::function<void()> action) {
  PhoneMenuItem& item = items_.emplace_back();
  item.text = text;
  item.action = std::move(action);
  return item;
}

void PhoneMenu::addSeparator() { items_.emplace_back().separator = true; }

void PhoneMenu::clear() {
  // A submenu is also a child of this menu, so without this delete it would live on until the menu
  // itself went. Plain items hold null, which delete ignores.
  for (PhoneMenuItem& item : items_) delete item.submenu;
  items_.clear();
}

PhoneMenu* PhoneMenu::addSubmenu(const QString& text) {
  PhoneMenuItem& item = addItem(text);
  item.submenu = new PhoneMenu(text, this);
  return item.submenu;
}

bool PhoneMenu::choose(int index) {
  if (index < 0 || index >= count()) return false;
  const PhoneMenuItem& chosen = item(index);
  if (!chosen.choosable() || chosen.submenu != nullptr || !chosen.action) return false;
  // A copy: the action may delete the menu and with it the item.
  const std::function<void()> action = chosen.action;
  // Nothing after this call may touch a member.
  action();
  return true;
}

}  // namespace cadenzo::dialogs
