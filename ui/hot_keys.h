// The player window's hot keys: the key map registered as keys that act
// whatever widget of the window has the focus. An application-wide event
// filter stands in for the system's hot keys; it acts only on key presses
// that reach the player window or a widget inside it, so other windows and
// programs keep their keys. User interface thread only.
//
// The window wires it up as follows:
// - at creation registerKeyMap(settings.keyMap); on close unregisterKeyMap();
// - on QEvent::WindowActivate / WindowDeactivate windowActivationChanged();
// - whenever a soft-key popup opens unregisterForMenu() (SoftKeyMenuHooks);
// - after the "Mapping" page returns 1: unregisterKeyMap(), then
//   registerKeyMap(settings.keyMap), so the new map acts;
// - the hooks below receive the commands and tell whether a page is up.
#pragma once

#include <QObject>
#include <functional>

#include "settings/key_mapping.h"

class QKeyEvent;
class QWidget;

namespace cadenzo::ui {

struct HotKeyHooks {
  // A mapped key's command, called from the event loop after the key was
  // handled (as a posted command): the window dispatches it.
  std::function<void(int command)> command;
  // True while a modal page is up: keys then reach the page untouched, and a
  // hot key already queued is dropped.
  std::function<bool()> modalPageUp;
  // A mapped key has sent its command: with "DispAutoOn" 1 the window turns
  // the display on and repaints.
  std::function<void()> keyActed;
};

class HotKeys : public QObject {
  Q_OBJECT

 public:
  // window: the player window, also the parent; its child widgets and pages
  // count as the window. Installs the filter on the application.
  HotKeys(QWidget* window, HotKeyHooks hooks);
  ~HotKeys() override;

  // Takes a copy of the map; does nothing while registered (the flag keeps
  // it from registering twice). Clears the menu flag.
  void registerKeyMap(const settings::KeyMap& map);
  // Does nothing while unregistered.
  void unregisterKeyMap();
  bool isRegistered() const { return registered_; }

  // The window became active or inactive. With "ReleaseKeyMap" 1 the map is
  // registered while the window is active and unregistered otherwise; with
  // any other value the registration does not follow activation.
  void windowActivationChanged(bool active, const settings::KeyMap& map, int32_t releaseKeyMap);

  // A popup of the menus is about to open: the keys must move through the
  // menu. Unregisters and records that this was for a menu.
  void unregisterForMenu();
  bool unregisteredForMenu() const { return unregisteredForMenu_; }

  // A key reached the playlist list view. When the map was unregistered for
  // a menu it is registered again, and a mapped key acts as a hot key: true,
  // the key is used up. Otherwise false: the list view handles it. The filter
  // already does this for every key that reaches a widget of the window (in
  // some display modes the list view is hidden and cannot have the focus),
  // so a list view only sees keys for which this gives false.
  bool keyPressedInWindow(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool belongsToWindow(QObject* object) const;
  bool modalPageUp() const;
  // Posts a hot-key event when the first entry with the key's code has the
  // key's modifiers; true when posted.
  bool postIfMapped(const QKeyEvent& event);
  void handleHotKey(uint16_t code);
  const settings::KeyMapping* firstEntry(uint16_t code) const;

  QWidget* window_;  // not owned; the parent
  HotKeyHooks hooks_;
  settings::KeyMap map_;  // the map last registered
  bool registered_ = false;
  bool unregisteredForMenu_ = false;
};

}  // namespace cadenzo::ui
