// The open soft-key menu, drawn inside the phone window as the phone draws
// it: above the soft-key bar on its soft key's side, in the window's logical
// pixels scaled by the zoom, submenus within the window, scrolling when a
// menu is taller than the room above the bar. While a menu is open every key
// that reaches the window goes to the menu, and a click outside it closes it.
// User-interface thread only.
//
// The view is a transparent child of the phone window over the area the
// menus may use (the window above the soft-key bar); it is shown only while
// a menu is open and paints only the menus.
#pragma once

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

#include "dialogs/phone_menu.h"

namespace cadenzo::dialogs {

class PhoneMenuView : public QWidget {
  Q_OBJECT

 public:
  // font: the item font in logical pixels (zoom 1); parent: the phone window.
  PhoneMenuView(int zoom, const QFont& font, QWidget* parent);
  ~PhoneMenuView() override;

  // Where menus may lie, in the logical pixels of the parent.
  void setArea(const QRect& logical);
  QRect area() const { return area_; }
  const QFont& itemFont() const { return font_; }

  // Opens menu (not owned) from the left or right soft key, replacing any
  // open menu. Each level tells its menu before it reads the items.
  void open(PhoneMenu* menu, bool right);
  // Closes every level.
  void close();
  bool isOpen() const { return !levels_.empty(); }
  bool openedFromRight() const { return right_; }
  // The soft key's menu while one is open, else null.
  PhoneMenu* rootMenu() const { return levels_.empty() ? nullptr : levels_.front().menu.data(); }

  // The open levels: 0 is the soft key's menu, then each open submenu.
  // Rectangles are in the logical pixels of the parent.
  int levelCount() const { return static_cast<int>(levels_.size()); }
  PhoneMenu* menuAt(int level) const { return levels_[static_cast<size_t>(level)].menu; }
  QRect levelRect(int level) const { return levels_[static_cast<size_t>(level)].rect; }
  int highlighted(int level) const { return levels_[static_cast<size_t>(level)].highlighted; }
  // Empty while the item is scrolled out of sight.
  QRect itemRect(int level, int index) const;
  // Where the item's text is drawn, inside itemRect.
  QRect textRect(int level, int index) const;
  bool moreAbove(int level) const;
  bool moreBelow(int level) const;

  // The phone keys on the open menu; true when the key was used up (every
  // key is while a menu is open).
  bool handleKey(int key);

  // F1 / F2 while a menu is open: the window decides what its soft key does.
  std::function<void(bool right)> softKeyPressed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  struct Level {
    QPointer<PhoneMenu> menu;
    QRect rect;
    int highlighted = -1;  // -1: no choosable item
    int first = 0;         // the first item shown
    bool scrolls = false;  // taller than the area: scroll strips above and below
  };

  void openLevel(PhoneMenu* menu, int parentLevel, int parentItem);
  QSize levelSize(const PhoneMenu& menu, bool* scrolls) const;
  QRect itemsViewport(const Level& level) const;
  int rowHeight(const PhoneMenuItem& item) const;
  int lastShown(const Level& level) const;
  void keepHighlightShown(Level& level);
  void moveHighlight(int step);
  void activate(int level, int index);
  void closeLevel();
  bool menusAlive() const;
  QPoint logicalPoint(const QPointF& device) const;
  void paintLevel(QPainter& painter, int level) const;

  int zoom_;
  QFont font_;
  int itemHeight_;
  QRect area_;
  bool right_ = false;
  std::vector<Level> levels_;
};

}  // namespace cadenzo::dialogs
