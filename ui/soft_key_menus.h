// The two soft-key popups of the player window: "Playlist" (left) and
// "Menu" (right). Items send their command identifier through a hook; the
// check marks are read again each time a popup opens. User interface thread
// only.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>

class QAction;
class QWidget;

namespace cadenzo::ui {

inline constexpr char kPlaylistSoftKeyText[] = "Playlist";
inline constexpr char kMenuSoftKeyText[] = "Menu";

// What the check marks show; the window answers from its settings and the
// lyrics timeline.
class MenuQueries {
 public:
  virtual ~MenuQueries() = default;
  virtual int32_t repeatMode() const = 0;  // "Repeat" 0 none, 1 all, 2 one
  virtual bool shuffleOn() const = 0;
  // The display and sentence groups: LyricsTimeline::isChecked.
  virtual bool lyricsItemChecked(int commandId) const = 0;
};

struct SoftKeyMenuHooks {
  // An item was chosen: the window dispatches the command.
  std::function<void(int command)> command;
  // A popup or submenu is about to open: HotKeys::unregisterForMenu.
  std::function<void()> popupOpening;
};

class SoftKeyMenus : public QObject {
  Q_OBJECT

 public:
  // queries must outlive the object. The menus are children of window (so
  // they pop up over it) and are deleted with this object.
  SoftKeyMenus(const MenuQueries& queries, SoftKeyMenuHooks hooks, QWidget* window);
  ~SoftKeyMenus() override;

  QMenu* playlistMenu() const { return playlist_; }
  QMenu* mainMenu() const { return main_; }
  // The item sending commandId; null when no item does.
  QAction* action(int commandId) const;
  // Sets every check mark from the queries; each popup does this as it opens.
  void refreshCheckMarks();

 private:
  struct Item {
    int commandId;  // 0: a separator; the text is the command's menu text
    bool checkable = false;
  };

  QMenu* newMenu(const QString& title, QWidget* parent);
  QMenu* addSubmenu(const QString& title);  // at the end of the "Menu" popup
  void addItems(QMenu* menu, std::initializer_list<Item> items);

  const MenuQueries& queries_;
  SoftKeyMenuHooks hooks_;
  QPointer<QMenu> playlist_;
  QPointer<QMenu> main_;
  std::map<int, QAction*> actions_;  // owned by their menus
};

}  // namespace cadenzo::ui
