// The two soft-key menus of the player window: "Playlist" (left) and
// "Menu" (right). Items send their command identifier through a hook; the
// check marks are read again each time a menu or submenu opens. User
// interface thread only.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>

#include "dialogs/phone_menu.h"
#include "settings/bookmark_slots.h"

namespace cadenzo::ui {

inline constexpr char kPlaylistSoftKeyText[] = "Playlist";
inline constexpr char kMenuSoftKeyText[] = "Menu";
inline constexpr char kBookmarkMenuText[] = "BookMark";

// What the check marks show; the window answers from its settings and the
// lyrics timeline.
class MenuQueries {
 public:
  virtual ~MenuQueries() = default;
  virtual int32_t repeatMode() const = 0;  // "Repeat" 0 none, 1 all, 2 one
  virtual bool shuffleOn() const = 0;
  // The display and sentence groups: LyricsTimeline::isChecked.
  virtual bool lyricsItemChecked(int commandId) const = 0;
  // The "BookMark" submenu lists the filled ones.
  virtual const settings::BookmarkSlots& bookmarks() const = 0;
};

struct SoftKeyMenuHooks {
  // An item was chosen: the window dispatches the command.
  std::function<void(int command)> command;
  // A menu or submenu is about to open: HotKeys::unregisterForMenu.
  std::function<void()> popupOpening;
};

class SoftKeyMenus : public QObject {
  Q_OBJECT

 public:
  // queries must outlive the object; the menus are its children.
  SoftKeyMenus(const MenuQueries& queries, SoftKeyMenuHooks hooks, QObject* parent = nullptr);

  dialogs::PhoneMenu* playlistMenu() const { return playlist_; }
  dialogs::PhoneMenu* mainMenu() const { return main_; }
  dialogs::PhoneMenu* bookmarkMenu() const { return bookmarks_; }
  // The item sending commandId; null when no item does.
  const dialogs::PhoneMenuItem* item(int commandId) const;
  // Sets every check mark from the queries; each menu does this as it opens.
  void refreshCheckMarks();

 private:
  struct Item {
    int commandId;  // 0: a separator; the text is the command's menu text
    bool checkable = false;
  };

  // Every menu, submenus too, refreshes as it opens: the keys must move
  // through the open menu.
  void watchOpening(dialogs::PhoneMenu* menu);
  dialogs::PhoneMenu* addSubmenu(const QString& title);  // at the end of the "Menu" menu
  void addItems(dialogs::PhoneMenu* menu, std::initializer_list<Item> items);
  void setChecked(int commandId, bool checked);
  // One item per filled slot, a separator when there is one, then "Manage...".
  void rebuildBookmarks();
  void addCommandItem(dialogs::PhoneMenu* menu, const QString& text, int commandId);

  const MenuQueries& queries_;
  SoftKeyMenuHooks hooks_;
  dialogs::PhoneMenu* playlist_;                  // child
  dialogs::PhoneMenu* main_;                      // child
  dialogs::PhoneMenu* bookmarks_ = nullptr;       // a submenu of main_
  std::map<int, dialogs::PhoneMenuItem*> items_;  // owned by their menus
};

}  // namespace cadenzo::ui
