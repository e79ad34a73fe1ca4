// The player window as a window: activation (the key map follows it), edge
// snapping on move, and the time of the last user input.
#include <QEvent>
#include <QMoveEvent>
#include <QScreen>

#include "platform/sync.h"
#include "ui/edge_snap.h"
#include "ui/hot_keys.h"
#include "ui/main_window.h"

namespace cadenzo::ui {
namespace {

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu: return true;
    default: return false;
  }
}

}  // namespace

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !shutDown_) {
    active_ = isActiveWindow();
    if (hotKeys_ != nullptr) hotKeys_->windowActivationChanged(active_, settings_.keyMap, settings_.releaseKeyMap);
  }
  PhoneWindow::changeEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
  PhoneWindow::moveEvent(event);
  const QScreen* screen = this->screen();
  if (screen == nullptr || !isVisible()) return;
  const QRect frame = frameGeometry();
  const QPoint snapped = snapToEdges(frame, screen->availableGeometry());
  // Moving onto the edge comes back here with nothing left to change.
  if (snapped != frame.topLeft()) move(pos() + (snapped - frame.topLeft()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (isUserInput(event->type()) && belongsToWindow(watched)) lastActivityMs_ = platform::tickCountMs();
  return PhoneWindow::eventFilter(watched, event);
}

bool MainWindow::belongsToWindow(const QObject* object) const {
  for (const QObject* at = object; at != nullptr; at = at->parent()) {
    if (at == this) return true;
  }
  return false;
}

}  // namespace cadenzo::ui
