// The engine's notifications as Qt events: the engine calls the target's
// post() from any of its threads; the event reaches the receiver on the
// user-interface thread through the receiver's event queue.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <cstdint>

#include "cadenzo/map.h"

namespace cadenzo::ui {

class PlayerEvent : public QEvent {
 public:
  // One registered event type per message, so that the queued state messages
  // can be removed on their own.
  static QEvent::Type stateType();   // WM_MAP_STATE
  static QEvent::Type levelsType();  // WM_MAP_LEVELS
  static QEvent::Type titleType();   // WM_MAP_TITLE

  PlayerEvent(QEvent::Type type, uint32_t message, uintptr_t wParam, intptr_t lParam, QString title = {});

  uint32_t message() const { return message_; }
  uintptr_t wParam() const { return wParam_; }
  intptr_t lParam() const { return lParam_; }
  // WM_MAP_TITLE: the text as it was when posted (wParam is then stale).
  const QString& title() const { return title_; }

 private:
  uint32_t message_;
  uintptr_t wParam_;
  intptr_t lParam_;
  QString title_;
};

// Hands the engine a NotifyTarget that posts PlayerEvents to the receiver.
// Must outlive the engine's use of the target (clear it with
// mapSetNotifyWindow(engine, nullptr) first).
class PlayerEventBridge {
 public:
  explicit PlayerEventBridge(QObject* receiver) : receiver_(receiver) {}
  PlayerEventBridge(const PlayerEventBridge&) = delete;
  PlayerEventBridge& operator=(const PlayerEventBridge&) = delete;

  const NotifyTarget* target() const { return &target_; }
  // Every queued WM_MAP_STATE of the receiver is dropped; user-interface thread.
  void discardStateMessages();

  // The target's post(): any thread. Unknown messages are dropped.
  static void post(void* bridge, uint32_t message, uintptr_t wParam, intptr_t lParam);

 private:
  QObject* receiver_;  // immutable; not owned
  NotifyTarget target_{&PlayerEventBridge::post, this};
};

}  // namespace cadenzo::ui
