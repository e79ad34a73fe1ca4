/*
 * Paints the title strip and the soft-key bar itself and leaves the space between them to child
 * widgets: the main view and the pages stacked over it. The page stack decides what the strips
 * show: the top page's title and keys, or the window title and the main keys when the stack is
 * empty. Clicks on the bar, F1 and F2, and presses reported by the menu view meet in
 * pressSoftKey(). showPage() takes a page over from its parent and hidePage() hands it back.
 * Layout is computed in logical pixels and multiplied by zoom_ where Qt expects widget pixels.
 */
#include "ui/phone_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/view_fonts.h"
#include "ui/zoomed_canvas.h"

namespace cadenzo::ui {
namespace {

const QColor kTitleStripColor(16, 40, 80);
const QColor kSoftKeyBarColor(40, 40, 40);
const QColor kSoftKeyEdgeColor(96, 96, 96);
const QColor kStripTextColor(Qt::white);
// Font sizes and margins are logical pixels, since paintEvent() scales the painter.
constexpr int kTitleFontPx = 10;
constexpr int kSoftKeyFontPx = 12;
constexpr int kSoftKeyMarginPx = 4;

}  // namespace

PhoneWindow::PhoneWindow(QSize screen, int zoom, QWidget* parent)
    : QWidget(parent),
      screen_(screen),
      zoom_(std::max(1, zoom)),
      mainView_(new ZoomedCanvas(zoom_, this)),
      menuView_(new dialogs::PhoneMenuView(zoom_, textFont(), this)) {
  // A 240 × 320 screen at zoom 2 gives a fixed 480 × 640 window. zoom_ is at least 1, which the
  // division in mousePressEvent() depends on.
  setFixedSize(screen_.width() * zoom_, screen_.height() * zoom_);
  setWindowTitle(QStringLiteral("Cadenzo"));
  setFocusPolicy(Qt::StrongFocus);
  mainView_->setLogicalGeometry(mainViewRect());
  // Menus may cover the title strip, as on the phone, but never the bar.
  menuView_->setArea(QRect(0, 0, screen_.width(), screen_.height() - kSoftKeyBarHeight));
  menuView_->softKeyPressed = [this](bool right) { pressSoftKey(right); };
}

// Runs before QWidget's destructor, which deletes the remaining children and would take borrowed
// pages with them. Each hidePage() removes one entry, so the loop ends; onPagesChanged, if set, is
// still called.
PhoneWindow::~PhoneWindow() {
  // A page still up belongs to whoever runs its exec(); give it back.
  while (!pages_.empty()) hidePage(pages_.back().page);
}

// For a 240 × 320 screen: 320 − 26 − 13 = 281 rows, starting at y 13.
QRect PhoneWindow::mainViewRect() const {
  return {0, kTitleStripHeight, screen_.width(), screen_.height() - kSoftKeyBarHeight - kTitleStripHeight};
}

void PhoneWindow::setMainSoftKeys(dialogs::SoftKey left, dialogs::SoftKey right) {
  mainLeft_ = std::move(left);
  mainRight_ = std::move(right);
  repaintStrips();
}

const dialogs::SoftKey& PhoneWindow::softKey(bool right) const {
  if (const dialogs::Page* page = topPage()) return right ? page->rightSoftKey() : page->leftSoftKey();
  return right ? mainRight_ : mainLeft_;
}

// With a menu opened from the right key, F2 only closes it, while F1 closes it and then goes on to
// the left key's own menu or action.
void PhoneWindow::pressSoftKey(bool right) {
  if (menuView_->isOpen()) {
    const bool sameKey = menuView_->openedFromRight() == right;
    menuView_->close();
    if (sameKey) return;
  }
  const dialogs::SoftKey& key = softKey(right);
  if (key.menu == nullptr) {
    // The action may close the page that owns the key: copy it first.
    const dialogs::SoftKey copy = key;
    dialogs::Page::press(copy);
    return;
  }
  menuView_->open(key.menu, right);
}

void PhoneWindow::showPage(dialogs::Page* page) {
  if (page == nullptr) return;
  // A menu belongs to the soft keys of what was on top.
  menuView_->close();
  // The old parent is stored before setParent() below replaces it; hidePage() needs it.
  pages_.push_back({page, page->parentWidget()});
  page->setParent(this);
  page->setZoom(zoom_);
  page->setScreenSize(screen_);
  // The main view's geometry is already in widget pixels, so it is not scaled again.
  page->setGeometry(mainView_->geometry());
  connect(page, &dialogs::Page::softKeysChanged, this, &PhoneWindow::repaintStrips);
  // setParent() leaves a widget hidden, so the page must be shown explicitly.
  page->show();
  page->raise();
  page->setFocus();
  repaintStrips();
  // Called last, when the stack, focus and strips are up to date, so the callback can query
  // topPage().
  if (onPagesChanged) onPagesChanged();
}

// The page may sit anywhere in the stack, not just on top; one that is not in it is ignored, so a
// second call is harmless.
void PhoneWindow::hidePage(dialogs::Page* page) {
  const auto found = std::find_if(pages_.begin(), pages_.end(), [page](const ShownPage& p) { return p.page == page; });
  if (found == pages_.end()) return;
  menuView_->close();
  // Copied out first, because erase() invalidates found.
  QWidget* parent = found->parent;
  pages_.erase(found);
  disconnect(page, &dialogs::Page::softKeysChanged, this, &PhoneWindow::repaintStrips);
  page->hide();
  page->setParent(parent);
  if (dialogs::Page* top = topPage()) {
    top->setFocus();
  } else {
    setFocus();
  }
  repaintStrips();
  if (onPagesChanged) onPagesChanged();
}

// The right half takes the spare pixel of an odd width: 241 splits into 120 and 121, leaving no
// gap.
QRect PhoneWindow::softKeyRect(bool right) const {
  const int half = screen_.width() / 2;
  const int top = screen_.height() - kSoftKeyBarHeight;
  return right ? QRect(half, top, screen_.width() - half, kSoftKeyBarHeight) : QRect(0, top, half, kSoftKeyBarHeight);
}

// update() takes widget pixels. For a 240 × 320 screen at zoom 2 it marks 26 rows at the top and
// 52 rows from y 588.
void PhoneWindow::repaintStrips() {
  update(0, 0, width(), kTitleStripHeight * zoom_);
  update(0, (screen_.height() - kSoftKeyBarHeight) * zoom_, width(), kSoftKeyBarHeight * zoom_);
}

void PhoneWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.scale(zoom_, zoom_);
  const int w = screen_.width();
  const QRect title(0, 0, w, kTitleStripHeight);
  painter.fillRect(title, kTitleStripColor);
  QFont font = this->font();
  font.setPixelSize(kTitleFontPx);
  painter.setFont(font);
  painter.setPen(kStripTextColor);
  const dialogs::Page* page = topPage();
  painter.drawText(title.adjusted(kSoftKeyMarginPx, 0, -kSoftKeyMarginPx, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   page != nullptr ? page->title() : windowTitle());

  const QRect bar(0, screen_.height() - kSoftKeyBarHeight, w, kSoftKeyBarHeight);
  painter.fillRect(bar, kSoftKeyBarColor);
  painter.setPen(kSoftKeyEdgeColor);
  painter.drawLine(bar.topLeft(), bar.topRight());
  font.setPixelSize(kSoftKeyFontPx);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(kStripTextColor);
  painter.drawText(softKeyRect(false).adjusted(kSoftKeyMarginPx, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   softKey(false).text);
  painter.drawText(softKeyRect(true).adjusted(0, 0, -kSoftKeyMarginPx, 0), Qt::AlignRight | Qt::AlignVCenter,
                   softKey(true).text);
}

// Integer division maps every widget pixel of a zoomed block to one logical pixel: at zoom 2,
// (479, 600) becomes (239, 300), inside the right key of a 240 × 320 screen. A key without text
// does not take the click, which then goes to QWidget.
void PhoneWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint device = event->position().toPoint();
  const QPoint logical(device.x() / zoom_, device.y() / zoom_);
  if (event->button() == Qt::LeftButton) {
    for (bool right : {false, true}) {
      if (softKeyRect(right).contains(logical) && !softKey(right).text.isEmpty()) {
        pressSoftKey(right);
        return;
      }
    }
  }
  QWidget::mousePressEvent(event);
}

void PhoneWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 || event->key() == Qt::Key_F2) {
    pressSoftKey(event->key() == Qt::Key_F2);
    return;
  }
  QWidget::keyPressEvent(event);
}

void PhoneWindow::changeEvent(QEvent* event) {
  // The strip shows the window title while no page is up, so a new title needs a repaint.
  if (event->type() == QEvent::WindowTitleChange) repaintStrips();
  QWidget::changeEvent(event);
}

}  // namespace cadenzo::ui
