/*
 * Turns engine callbacks, which may arrive on any thread, into events in the receiver's Qt queue.
 * post() picks the event type from the message and copies title text before returning. The
 * separate type for state messages lets discardStateMessages() drop those still queued without
 * touching levels or titles.
 */
#include "ui/player_events.h"

#include <QCoreApplication>

namespace cadenzo::ui {

QEvent::Type PlayerEvent::stateType() {
  // The static is initialised once, even when threads race here, so later calls return the same
  // number.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

QEvent::Type PlayerEvent::levelsType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

QEvent::Type PlayerEvent::titleType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

PlayerEvent::PlayerEvent(QEvent::Type type, uint32_t message, uintptr_t wParam, intptr_t lParam, QString title)
    : QEvent(type), message_(message), wParam_(wParam), lParam_(lParam), title_(std::move(title)) {}

void PlayerEventBridge::discardStateMessages() {
  QCoreApplication::removePostedEvents(receiver_, PlayerEvent::stateType());
}

void PlayerEventBridge::post(void* bridge, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  auto* self = static_cast<PlayerEventBridge*>(bridge);
  QEvent::Type type;
  QString title;
  switch (message) {
    case WM_MAP_STATE: type = PlayerEvent::stateType(); break;
    case WM_MAP_LEVELS: type = PlayerEvent::levelsType(); break;
    case WM_MAP_TITLE:
      type = PlayerEvent::titleType();
      // The sender's buffer changes with its next title: copy it now.
      if (wParam != 0) title = QString::fromUtf8(reinterpret_cast<const char*>(wParam));
      break;
    default: return;
  }
  // postEvent() may be called from any thread and takes ownership of the event, which must
  // therefore be on the heap.
  QCoreApplication::postEvent(self->receiver_, new PlayerEvent(type, message, wParam, lParam, std::move(title)));
}

}  // namespace cadenzo::ui
