#include "dialogs/page.h"
#include "dialogs/page_keys.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace cadenzo::dialogs {

Page::Page(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
  setFocusPolicy(Qt::StrongFocus);
  // A page hides the main view under it; nothing of it may show through.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  QFont base = font();
  base.setPixelSize(kPageFontPx);
  setFont(base);
}

Page::~Page() {
  if (loop_) loop_->exit(0);
}

void Page::setSoftKeys(SoftKey left, SoftKey right) {
  left_ = std::move(left);
  right_ = std::move(right);
  emit softKeysChanged();
}

void Page::setZoom(int zoom) {
  zoom_ = std::max(1, zoom);
  QFont base = font();
  base.setPixelSize(kPageFontPx * zoom_);
  setFont(base);
  zoomChanged();
}

void Page::setScreenSize(QSize screen) {
  screen_ = screen;
  update();
}

void Page::styleTitleLine(QLabel& label) {
  // A style sheet, as the palette alone gives way to the style's text colour.
  const QColor highlight = label.palette().color(QPalette::Highlight);
  label.setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(highlight.name()));
}

void Page::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (screen_ != QSize(240, 320)) return;
  constexpr int kRuleFromTop = 24;
  QPainter painter(this);
  painter.fillRect(0, scaled(kRuleFromTop), width(), scaled(1), palette().color(QPalette::WindowText));
}

int Page::exec(PageHost* host) {
  if (!finished_) {
    if (host) {
      host->showPage(this);
    } else {
      show();
    }
    setFocus();
    QEventLoop loop;
    loop_ = &loop;
    // finish() may already have run inside showPage.
    if (!finished_) loop.exec();
    loop_ = nullptr;
    if (host) {
      host->hidePage(this);
    } else {
      hide();
    }
  }
  return result_;
}

void Page::finish(int result) {
  if (finished_) return;
  finished_ = true;
  result_ = result;
  if (loop_) loop_->exit(result);
  emit finishedWith(result);
}

void Page::press(const SoftKey& key) {
  if (!key.menu && key.action) key.action();
}

void Page::backPressed() { finish(0); }

void Page::fitCheckBox(QCheckBox& box) const {
  constexpr int kBoxSide = 11;
  // A transparent frame keeps the box in place when the focus frame comes.
  box.setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }"
                                   "QCheckBox { border: %2px solid transparent; }"
                                   "QCheckBox:focus { border: %2px solid black; }")
                        .arg(scaled(kBoxSide))
                        .arg(scaled(1)));
  // A style sheet stops the page's font from reaching the box.
  box.setFont(font());
}

void Page::keyPressEvent(QKeyEvent* event) {
  if (isBackKey(event->key())) {
    backPressed();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace cadenzo::dialogs
