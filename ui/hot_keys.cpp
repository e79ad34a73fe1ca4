#include "ui/hot_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "commands/command_table.h"
#include "dialogs/virtual_keys.h"

namespace cadenzo::ui {
namespace {

QEvent::Type hotKeyEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// The stand-in for WM_HOTKEY: posted to the HotKeys object, so that presses
// queued before the first is handled can be dropped in one go.
class HotKeyEvent : public QEvent {
 public:
  explicit HotKeyEvent(uint16_t code) : QEvent(hotKeyEventType()), code(code) {}
  const uint16_t code;
};

}  // namespace

HotKeys::HotKeys(QWidget* window, HotKeyHooks hooks) : QObject(window), window_(window), hooks_(std::move(hooks)) {
  qApp->installEventFilter(this);
}

HotKeys::~HotKeys() {
  if (qApp) qApp->removeEventFilter(this);
}

void HotKeys::registerKeyMap(const settings::KeyMap& map) {
  if (registered_) return;
  map_ = map;
  registered_ = true;
  unregisteredForMenu_ = false;
}

void HotKeys::unregisterKeyMap() { registered_ = false; }

void HotKeys::windowActivationChanged(bool active, const settings::KeyMap& map, int32_t releaseKeyMap) {
  if (releaseKeyMap != 1) return;
  if (active) {
    registerKeyMap(map);
  } else {
    unregisterKeyMap();
  }
}

void HotKeys::unregisterForMenu() {
  if (!registered_) return;
  unregisterKeyMap();
  unregisteredForMenu_ = true;
}

bool HotKeys::keyPressedInWindow(const QKeyEvent& event) {
  if (!unregisteredForMenu_) return false;
  registerKeyMap(map_);
  return postIfMapped(event);
}

bool HotKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  // While a popup is open its keys are its own; while a page is up, the page's.
  // An open soft-key menu takes its keys before they get here.
  if (QApplication::activePopupWidget() || !belongsToWindow(watched) || modalPageUp()) return false;
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (!registered_) return keyPressedInWindow(key);
  return postIfMapped(key);
}

bool HotKeys::event(QEvent* event) {
  if (event->type() != hotKeyEventType()) return QObject::event(event);
  handleHotKey(static_cast<HotKeyEvent*>(event)->code);
  return true;
}

bool HotKeys::belongsToWindow(QObject* object) const {
  for (auto* widget = qobject_cast<QWidget*>(object); widget; widget = widget->parentWidget()) {
    if (widget == window_) return true;
  }
  return false;
}

bool HotKeys::modalPageUp() const { return hooks_.modalPageUp && hooks_.modalPageUp(); }

bool HotKeys::postIfMapped(const QKeyEvent& event) {
  const dialogs::PhoneKey key = dialogs::phoneKey(event.key(), event.modifiers());
  if (key.code == 0) return false;
  const settings::KeyMapping* entry = firstEntry(key.code);
  if (!entry || (entry->flags & dialogs::kKeyModifierMask) != (key.flags & dialogs::kKeyModifierMask)) return false;
  QCoreApplication::postEvent(this, new HotKeyEvent(key.code));
  return true;
}

void HotKeys::handleHotKey(uint16_t code) {
  // A held or bouncing key has queued more of these: they act as this one.
  QCoreApplication::removePostedEvents(this, hotKeyEventType());
  if (modalPageUp()) return;
  const settings::KeyMapping* entry = firstEntry(code);
  if (!entry || !commands::isMappable(entry->command)) return;
  const int command = entry->command;
  QMetaObject::invokeMethod(
      this,
      [this, command] {
        if (hooks_.command) hooks_.command(command);
      },
      Qt::QueuedConnection);
  if (hooks_.keyActed) hooks_.keyActed();
}

const settings::KeyMapping* HotKeys::firstEntry(uint16_t code) const {
  for (const settings::KeyMapping& entry : map_) {
    if (entry.keyCode == code) return &entry;
  }
  return nullptr;
}

}  // namespace cadenzo::ui
