// The player window as a window: activation (the key map follows it), edge
// snapping on move, the time of the last user input, and pointer input on the
// main view.
#include <QEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "platform/sync.h"
#include "ui/edge_snap.h"
#include "ui/hot_keys.h"
#include "ui/main_view_geometry.h"
#include "ui/main_window.h"
#include "ui/zoomed_canvas.h"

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
  // The view's children (the list, the panes) pass on what they leave.
  if (watched == mainView() && !shutDown_ && viewPointerEvent(event)) return true;
  return PhoneWindow::eventFilter(watched, event);
}

bool MainWindow::viewPointerEvent(QEvent* event) {
  const int zoom = mainView()->zoom();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      const QPoint at = mouse->position().toPoint() / zoom;
      switch (pointerTargetAt(at)) {
        case PointerTarget::Time: toggleTimeReverse(); return true;
        case PointerTarget::PeakMeter: toggleDrawPeek(); return true;
        case PointerTarget::SeekBar:
          seekDragging_ = true;
          seekToViewX(at.x());
          return true;
        case PointerTarget::None: return false;
      }
      return false;
    }
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (!seekDragging_ || !(mouse->buttons() & Qt::LeftButton)) return false;
      seekToViewX(static_cast<int>(mouse->position().x()) / zoom);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!seekDragging_) return false;
      seekDragging_ = false;
      return true;
    case QEvent::Wheel: {
      // One volume step per notch (120); finer wheels add up to one.
      wheelRemainder_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
      while (std::abs(wheelRemainder_) >= 120) {
        const bool up = wheelRemainder_ > 0;
        wheelRemainder_ += up ? -120 : 120;
        changeVolume(up);
      }
      return true;
    }
    default: return false;
  }
}

void MainWindow::seekToViewX(int viewX) {
  const int32_t duration = mapGetDuration(engine_.get());
  if (drawn_.isStream || duration <= 0) return;
  // The player refuses a seek to the very end.
  model_.seekTo(std::min(seekBarPositionMs(viewX, duration), duration - 1));
  timeline_.reschedule();
  refreshView();
}

void MainWindow::toggleTimeReverse() {
  settings_.timeReverse = settings_.timeReverse != 0 ? 0 : 1;
  refreshView();
}

void MainWindow::toggleDrawPeek() { setDrawPeek(settings_.drawPeek == 0); }

void MainWindow::setDrawPeek(bool on) {
  settings_.drawPeek = on ? 1 : 0;
  mapSetLevelMeter(engine_.get(), settings_.drawPeek);
  // Levels from before the meter went off are stale when it comes back.
  peakLeft_ = peakRight_ = 0;
  refreshView();
}

bool MainWindow::belongsToWindow(const QObject* object) const {
  for (const QObject* at = object; at != nullptr; at = at->parent()) {
    if (at == this) return true;
  }
  return false;
}

}  // namespace cadenzo::ui
