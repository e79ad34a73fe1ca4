/*
 * Keeps the open menus as a stack of levels, the soft key's menu at the bottom and the submenu in
 * use on top. Opening a level lets the menu refresh itself, then measures it, places it and pushes
 * it. Keys arrive through an application-wide event filter that is installed only while the stack
 * is not empty, and they act on the top level; mouse presses may first cut the stack back to a
 * lower one. The levels hold guarded pointers, so input and painting check that every menu still
 * exists before they read items.
 */
#include "dialogs/phone_menu_view.h"
#include "dialogs/page_keys.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace cadenzo::dialogs {
namespace {

// Logical pixels.
constexpr int kBorder = 1;
constexpr int kItemPaddingY = 2;
constexpr int kCheckColumn = 12;  // left of the text, also where the tick goes
constexpr int kArrowColumn = 10;  // right of the text, the submenu arrow
constexpr int kTextRightPadding = 4;
constexpr int kSeparatorHeight = 5;
constexpr int kScrollStripHeight = 8;
// A submenu that cannot sit beside its parent overlaps it by this much less
// than fully, so the parent's edge still shows.
constexpr int kSubmenuOffset = 10;

const QColor kBackground(255, 255, 255);
const QColor kBorderColor(40, 40, 40);
const QColor kTextColor(0, 0, 0);
const QColor kDisabledTextColor(150, 150, 150);
const QColor kHighlight(40, 80, 160);
const QColor kHighlightText(255, 255, 255);
const QColor kSeparatorColor(170, 170, 170);
const QColor kScrollStrip(228, 228, 228);
const QColor kScrollArrow(60, 60, 60);

// Returns -1 for a menu that is empty or has only separators and disabled items; the level then
// has no highlight, and Up, Down and Action do nothing on it.
int firstChoosable(const PhoneMenu& menu) {
  for (int i = 0; i < menu.count(); ++i) {
    if (menu.item(i).choosable()) return i;
  }
  return -1;
}

// The item the digit names: separators are not counted.
int numberedItem(const PhoneMenu& menu, int number) {
  // Disabled items keep their number, so the digits do not shift when an item is greyed out. With
  // the items A, separator, B, the number 2 gives index 2; a number past the last item gives -1.
  for (int i = 0; i < menu.count(); ++i) {
    if (!menu.item(i).separator && --number == 0) return i;
  }
  return -1;
}

void drawTriangle(QPainter& painter, const QPolygon& points, const QColor& color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPolygon(points);
}

}  // namespace

// The zoom is held at 1 or more because logicalPoint divides by it. The view starts hidden and
// takes no keys until open.
PhoneMenuView::PhoneMenuView(int zoom, const QFont& font, QWidget* parent)
    : QWidget(parent),
      zoom_(std::max(1, zoom)),
      font_(font),
      itemHeight_(QFontMetrics(font).height() + 2 * kItemPaddingY) {
  hide();
}

PhoneMenuView::~PhoneMenuView() { close(); }

void PhoneMenuView::setArea(const QRect& logical) {
  // The rectangles of open levels were worked out for the old area, so they cannot stay.
  close();
  area_ = logical;
  setGeometry(logical.x() * zoom_, logical.y() * zoom_, logical.width() * zoom_, logical.height() * zoom_);
}

void PhoneMenuView::open(PhoneMenu* menu, bool right) {
  close();
  if (menu == nullptr) return;
  right_ = right;
  // The level goes onto the stack before the filter is installed and the view shown, since both
  // the key handling and the painting read it.
  openLevel(menu, -1, -1);
  // Installed after the window's own key filters, so it sees keys first.
  qApp->installEventFilter(this);
  raise();
  show();
}

void PhoneMenuView::close() {
  // Makes a second call harmless: open, setArea and the destructor all call this whether or not a
  // menu is open.
  if (levels_.empty()) return;
  levels_.clear();
  qApp->removeEventFilter(this);
  hide();
}

QRect PhoneMenuView::itemRect(int level, int index) const {
  const Level& at = levels_[static_cast<size_t>(level)];
  // Rows above the first shown or below the last whole one have no place on screen. The check also
  // keeps the sum below to rows that are really drawn.
  if (index < at.first || index > lastShown(at)) return {};
  const QRect viewport = itemsViewport(at);
  int y = viewport.top();
  for (int i = at.first; i < index; ++i) y += rowHeight(at.menu->item(i));
  return {viewport.left(), y, viewport.width(), rowHeight(at.menu->item(index))};
}

QRect PhoneMenuView::textRect(int level, int index) const {
  const QRect item = itemRect(level, index);
  if (item.isEmpty()) return {};
  // This undoes the columns added in levelSize: a row 86 wide leaves 86 - 12 - 14 = 60 for the
  // text.
  return item.adjusted(kCheckColumn, 0, -(kArrowColumn + kTextRightPadding), 0);
}

bool PhoneMenuView::moreAbove(int level) const { return levels_[static_cast<size_t>(level)].first > 0; }

bool PhoneMenuView::moreBelow(int level) const {
  const Level& at = levels_[static_cast<size_t>(level)];
  return lastShown(at) < at.menu->count() - 1;
}

// Needs at least one open level, as it works on the last one. When a menu was deleted while open,
// the view closes and the key is left to the window.
bool PhoneMenuView::handleKey(int key) {
  if (!menusAlive()) {
    close();
    return false;
  }
  const int top = levelCount() - 1;
  const Level& level = levels_.back();
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    moveHighlight(key == Qt::Key_Up ? -1 : 1);
  } else if (isActionKey(key) || key == Qt::Key_Right) {
    // activate changes the stack, so the reference to the level must not be used after it.
    if (level.highlighted >= 0) activate(top, level.highlighted);
  } else if (isBackKey(key) || key == Qt::Key_Left) {
    closeLevel();
  } else if (key >= Qt::Key_1 && key <= Qt::Key_9) {
    // The key codes of the digits are consecutive, so Key_3 - Key_0 is 3. A digit that names a
    // disabled item, or none, is still used up.
    const int index = numberedItem(*level.menu, key - Qt::Key_0);
    if (index >= 0 && level.menu->item(index).choosable()) activate(top, index);
  } else if (key == Qt::Key_F1 || key == Qt::Key_F2) {
    if (softKeyPressed) {
      softKeyPressed(key == Qt::Key_F2);
    } else {
      close();
    }
  }
  return true;
}

bool PhoneMenuView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !isOpen()) return false;
  const auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sees the events of every object in the application. Keys for other windows must
  // pass untouched, and only presses are taken, not releases.
  if (widget == nullptr || widget->window() != window()) return false;
  return handleKey(static_cast<QKeyEvent*>(event)->key());
}

void PhoneMenuView::paintEvent(QPaintEvent*) {
  if (!menusAlive()) return;
  QPainter painter(this);
  // Scaling comes first so that the shift is in logical pixels. After both, the levels can be
  // drawn with the parent's coordinates, although the widget's own origin is the corner of the
  // area.
  painter.scale(zoom_, zoom_);
  painter.translate(-area_.topLeft());
  painter.setFont(font_);
  for (int level = 0; level < levelCount(); ++level) paintLevel(painter, level);
}

void PhoneMenuView::mousePressEvent(QMouseEvent* event) {
  if (!menusAlive()) {
    close();
    return;
  }
  const QPoint point = logicalPoint(event->position());
  // From the top down, because later levels are painted over earlier ones and a point may lie in
  // several.
  for (int level = levelCount() - 1; level >= 0; --level) {
    if (!levelRect(level).contains(point)) continue;
    // A click on a lower level closes the submenus above it.
    levels_.resize(static_cast<size_t>(level) + 1);
    update();
    Level& at = levels_.back();
    const QRect viewport = itemsViewport(at);
    // A press on a scroll strip moves the highlight by one choosable item, and the list scrolls
    // only as far as that needs. A press on the border, a separator or a disabled item leaves the
    // menu open.
    if (at.scrolls && point.y() < viewport.top()) {
      moveHighlight(-1);
    } else if (at.scrolls && point.y() > viewport.bottom()) {
      moveHighlight(1);
    } else {
      for (int i = at.first; i <= lastShown(at); ++i) {
        if (itemRect(level, i).contains(point) && at.menu->item(i).choosable()) {
          at.highlighted = i;
          activate(level, i);
          break;
        }
      }
    }
    return;
  }
  close();
}

void PhoneMenuView::wheelEvent(QWheelEvent* event) {
  // One wheel event is one step, whatever its angle. Events without vertical movement are ignored.
  if (event->angleDelta().y() != 0) handleKey(event->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down);
}

void PhoneMenuView::openLevel(PhoneMenu* menu, int parentLevel, int parentItem) {
  // The menu may refill itself here: read it only afterwards.
  menu->notifyOpening();
  Level level;
  level.menu = menu;
  const QSize size = levelSize(*menu, &level.scrolls);
  int x = 0;
  int y = 0;
  if (parentLevel < 0) {
    // QRect::right() and bottom() are the last pixel inside, hence the + 1. In an area 240 wide
    // starting at 0, a menu 100 wide opened from the right starts at 140 and ends flush with the
    // edge.
    x = right_ ? area_.right() + 1 - size.width() : area_.left();
    y = area_.bottom() + 1 - size.height();
  } else {
    const QRect parent = levelRect(parentLevel);
    // Take an area 240 wide with the parent at 140 to 239. A submenu 90 wide fits on the left at
    // 50. One 150 wide fits on neither side, so it starts at 240 - 150 - 10 = 80 and leaves the
    // parent's last 10 pixels in view.
    const int toLeft = parent.left() - size.width();
    const int toRight = parent.right() + 1;
    const bool leftFits = toLeft >= area_.left();
    const bool rightFits = toRight + size.width() <= area_.right() + 1;
    // Beside the parent, towards the middle of the window first; over it
    // when neither side has the room.
    if (right_ && leftFits) {
      x = toLeft;
    } else if (rightFits) {
      x = toRight;
    } else if (leftFits) {
      x = toLeft;
    } else {
      x = right_ ? parent.right() + 1 - size.width() - kSubmenuOffset : parent.left() + kSubmenuOffset;
    }
    // Going up by the border puts the first row level with the parent's item when no scroll strip
    // lies between. The parent's item must be in sight, or its rectangle would be empty; activate
    // scrolls to it first.
    y = itemRect(parentLevel, parentItem).top() - kBorder;
  }
  // Keeps the level inside the area. levelSize never returns more than the area's size, so the
  // upper bound cannot fall below the lower one, which std::clamp requires.
  x = std::clamp(x, area_.left(), area_.right() + 1 - size.width());
  y = std::clamp(y, area_.top(), area_.bottom() + 1 - size.height());
  level.rect = QRect(QPoint(x, y), size);
  level.highlighted = firstChoosable(*menu);
  // The vector may move its levels here, so references to a level taken before this call are no
  // longer valid.
  levels_.push_back(level);
  update();
}

QSize PhoneMenuView::levelSize(const PhoneMenu& menu, bool* scrolls) const {
  const QFontMetricsF metrics(font_);
  int textWidth = 0;
  int height = 2 * kBorder;
  for (int i = 0; i < menu.count(); ++i) {
    const PhoneMenuItem& item = menu.item(i);
    // Rounded up: a text a fraction of a pixel too wide would be elided.
    if (!item.separator)
      textWidth = std::max(textWidth, static_cast<int>(std::ceil(metrics.horizontalAdvance(item.text))));
    height += rowHeight(item);
  }
  // A longest text of 60 gives 2 + 12 + 60 + 4 + 10 = 88. The check and arrow columns are counted
  // even when no item uses them, so texts line up in every menu.
  const int width = 2 * kBorder + kCheckColumn + textWidth + kTextRightPadding + kArrowColumn;
  *scrolls = height > area_.height();
  return {std::min(width, area_.width()), std::min(height, area_.height())};
}

QRect PhoneMenuView::itemsViewport(const Level& level) const {
  const QRect inside = level.rect.adjusted(kBorder, kBorder, -kBorder, -kBorder);
  return level.scrolls ? inside.adjusted(0, kScrollStripHeight, 0, -kScrollStripHeight) : inside;
}

int PhoneMenuView::rowHeight(const PhoneMenuItem& item) const {
  return item.separator ? kSeparatorHeight : itemHeight_;
}

// The last item shown whole from level.first on; level.first - 1 when not even one fits.
int PhoneMenuView::lastShown(const Level& level) const {
  // With 50 pixels of room and rows of 20, 5, 20 and 20, the sums are 20, 25, 45 and 65, so the
  // third row is the last one shown.
  const int room = itemsViewport(level).height();
  int used = 0;
  int last = level.first - 1;
  for (int i = level.first; i < level.menu->count(); ++i) {
    used += rowHeight(level.menu->item(i));
    if (used > room) break;
    last = i;
  }
  return last;
}

void PhoneMenuView::keepHighlightShown(Level& level) {
  if (level.highlighted < 0) return;
  // Scrolls by the least amount: up until the highlight is the first row, or down until it is the
  // last whole one. The loop below stops at the highlight itself, so it ends even when no row
  // fits.
  if (level.highlighted < level.first) level.first = level.highlighted;
  while (level.highlighted > lastShown(level) && level.first < level.highlighted) ++level.first;
}

void PhoneMenuView::moveHighlight(int step) {
  Level& level = levels_.back();
  const int count = level.menu->count();
  if (level.highlighted < 0) return;
  int index = level.highlighted;
  for (int tried = 0; tried < count; ++tried) {
    // Adding count keeps the remainder from going negative: from item 0 of 3, a step of -1 gives
    // 2. Separators and disabled items are passed over, and a lone choosable item is reached again
    // after a full round.
    index = (index + step + count) % count;
    if (level.menu->item(index).choosable()) break;
  }
  level.highlighted = index;
  keepHighlightShown(level);
  update();
}

void PhoneMenuView::activate(int level, int index) {
  // Submenus above this level go first, so that a newly opened one lands directly on its parent.
  levels_.resize(static_cast<size_t>(level) + 1);
  Level& at = levels_.back();
  at.highlighted = index;
  keepHighlightShown(at);
  const PhoneMenuItem& item = at.menu->item(index);
  if (item.submenu != nullptr) {
    openLevel(item.submenu, level, index);
    return;
  }
  // The menu closes before the action runs: the action may open a page or
  // close the one that owns the menu.
  QPointer<PhoneMenu> menu = at.menu;
  // Clears the stack, which ends the life of the level that at refers to. Only the guarded copy
  // and the index may be used from here on.
  close();
  if (menu) menu->choose(index);
}

void PhoneMenuView::closeLevel() {
  // The last level goes through close, which also removes the key filter and hides the view.
  if (levels_.size() <= 1) {
    close();
    return;
  }
  levels_.pop_back();
  update();
}

bool PhoneMenuView::menusAlive() const {
  // A guarded pointer turns null when its menu is deleted. One lost submenu is enough to make the
  // whole stack unusable.
  return std::all_of(levels_.begin(), levels_.end(), [](const Level& level) { return !level.menu.isNull(); });
}

QPoint PhoneMenuView::logicalPoint(const QPointF& device) const {
  // The position is relative to this widget. At zoom 2 the device point (101, 41) becomes (50,
  // 20), and adding the area's corner turns it into the parent's coordinates.
  const QPoint point = device.toPoint();
  return QPoint(point.x() / zoom_, point.y() / zoom_) + area_.topLeft();
}

void PhoneMenuView::paintLevel(QPainter& painter, int index) const {
  const Level& level = levels_[static_cast<size_t>(index)];
  painter.setClipping(false);
  painter.fillRect(level.rect, kBackground);
  painter.setPen(kBorderColor);
  painter.setBrush(Qt::NoBrush);
  // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's width and
  // height, so both are reduced by one to stay inside.
  painter.drawRect(level.rect.adjusted(0, 0, -1, -1));

  const QRect viewport = itemsViewport(level);
  if (level.scrolls) {
    const QRect inside = level.rect.adjusted(kBorder, kBorder, -kBorder, -kBorder);
    const QRect above(inside.left(), inside.top(), inside.width(), kScrollStripHeight);
    const QRect below(inside.left(), viewport.bottom() + 1, inside.width(), kScrollStripHeight);
    painter.fillRect(above, kScrollStrip);
    painter.fillRect(below, kScrollStrip);
    const int mid = inside.center().x();
    // The strips keep their place at either end of the list; only the arrows come and go, so the
    // rows do not jump while scrolling.
    if (moreAbove(index)) {
      drawTriangle(painter,
                   QPolygon({QPoint(mid - 4, above.bottom() - 1), QPoint(mid + 4, above.bottom() - 1),
                             QPoint(mid, above.top() + 1)}),
                   kScrollArrow);
    }
    if (moreBelow(index)) {
      drawTriangle(painter,
                   QPolygon({QPoint(mid - 4, below.top() + 1), QPoint(mid + 4, below.top() + 1),
                             QPoint(mid, below.bottom() - 1)}),
                   kScrollArrow);
    }
  }

  painter.setClipRect(viewport);
  const QFontMetricsF metrics(font_);
  for (int i = level.first; i <= lastShown(level); ++i) {
    const PhoneMenuItem& item = level.menu->item(i);
    const QRect row = itemRect(index, i);
    if (item.separator) {
      painter.setPen(kSeparatorColor);
      const int y = row.center().y();
      painter.drawLine(row.left() + 2, y, row.right() - 2, y);
      continue;
    }
    const bool lit = i == level.highlighted;
    if (lit) painter.fillRect(row, kHighlight);
    // Disabled wins over highlighted. The tick and the submenu arrow use the same colour as the
    // text, so they stay readable on the highlight.
    const QColor ink = !item.enabled ? kDisabledTextColor : lit ? kHighlightText : kTextColor;
    if (item.checkable && item.checked) {
      const int y = row.center().y();
      const int x = row.left() + 2;
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QPen(ink, 1.5));
      painter.drawPolyline(QPolygon({QPoint(x, y), QPoint(x + 3, y + 3), QPoint(x + 8, y - 3)}));
      painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (item.submenu != nullptr) {
      const int y = row.center().y();
      const int x = row.right() - kArrowColumn + 3;
      drawTriangle(painter, QPolygon({QPoint(x, y - 3), QPoint(x, y + 3), QPoint(x + 3, y)}), ink);
    }
    const QRect text = textRect(index, i);
    painter.setPen(ink);
    // The text is cut with an ellipsis only when levelSize had to limit the menu to the area's
    // width.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(item.text, Qt::ElideRight, text.width()));
  }
  painter.setClipping(false);
}

}  // namespace cadenzo::dialogs
