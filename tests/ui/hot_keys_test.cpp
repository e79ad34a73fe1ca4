/*
 * Drives HotKeys with synthetic key presses on a child of the player window and checks which
 * commands come out and which keys the child still receives. A press that matches the registered
 * map is swallowed and posted; its command runs when the event loop handles it, provided no modal
 * page is up by then. Tests therefore press, drain the events and only then expect a command in
 * the recorder.
 */
#include "ui/hot_keys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <memory>

#include "command_recorder.h"
#include "commands/command_table.h"
#include "ui/command_dispatch.h"

namespace cadenzo::ui {
namespace {

using settings::KeyMap;
using settings::KeyMapping;

// Stands in for the focused playlist list view: records the keys it gets
// (QTest presses the modifier keys first; they are left out).
class KeyTarget : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control && event->key() != Qt::Key_Alt &&
        event->key() != Qt::Key_Meta) {
      keys.push_back(event->key());
    }
  }
};

// Runs the posted hot-key events, then the commands they queued.
void drainEvents() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class HotKeysTest : public ::testing::Test {
 protected:
  HotKeysTest() {
    window.resize(176, 220);
    target = new KeyTarget(&window);
    // Hooks are given by position: run a command, tell whether a modal page is up, and note that a
    // key acted. They read the fixture through this, so a test can change modal at any time.
    hotKeys = std::make_unique<HotKeys>(&window, HotKeyHooks{
                                                     [this](int command) { dispatchCommand(command, recorder); },
                                                     [this] { return modal; },
                                                     [this] { ++keysActed; },
                                                 });
  }

  // Sends a press and a release straight to the child, as if it had the focus. HotKeys has seen
  // the press when this returns, but its command waits for drainEvents().
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  }

  QWidget window;
  KeyTarget* target;  // owned by window
  test::CommandRecorder recorder;
  bool modal = false;
  int keysActed = 0;
  // Declared last so that it is destroyed first, while the window it was given and the members its
  // hooks use still exist.
  std::unique_ptr<HotKeys> hotKeys;
};

TEST_F(HotKeysTest, DefaultMapActionReachesPlayPauseAndIsSwallowed) {
  hotKeys->registerKeyMap(settings::defaultKeyMap());
  press(Qt::Key_Return);
  EXPECT_TRUE(recorder.calls.empty()) << "the command is posted, not run inside the key press";
  drainEvents();
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"playPause"});
  EXPECT_EQ(keysActed, 1);
  EXPECT_TRUE(target->keys.empty());
  press(Qt::Key_Down);  // not mapped: the list view gets it
  drainEvents();
  EXPECT_EQ(target->keys, std::vector<int>{Qt::Key_Down});
  EXPECT_EQ(recorder.calls.size(), 1u);
}

// Repeated presses of a key that arrive while the first is still unhandled are merged: 6, 6 and
// keypad 6 give one next. Once the queue is drained, the next press counts again.
TEST_F(HotKeysTest, PressesQueuedBeforeTheFirstIsHandledActOnce) {
  hotKeys->registerKeyMap(settings::resetKeyMap());
  press(Qt::Key_6);
  press(Qt::Key_6);
  press(Qt::Key_6, Qt::KeypadModifier);
  drainEvents();
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"next"});
  EXPECT_EQ(keysActed, 1);
  // A held key's auto-repeats queue up the same way.
  for (int i = 0; i < 4; ++i) {
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), /*autorep=*/true);
    QCoreApplication::sendEvent(target, &repeat);
  }
  drainEvents();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"next", "rewind"}));
  // Handled one by one, presses act each time.
  press(Qt::Key_6);
  drainEvents();
  press(Qt::Key_6);
  drainEvents();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"next", "rewind", "next", "next"}));
}

struct MapCase {
  const char* name;
  KeyMap map;
  int key;
  Qt::KeyboardModifiers modifiers;
  std::vector<std::string> calls;
  // Whether the key is kept from the child. This can be true with no calls, as when the matching
  // entry names a command that is not mappable.
  bool swallowed;
};

// The first entry for the pressed key decides alone. With 0x09 and then 0x01 for code 13, a plain
// Return stops at the first entry, fails its modifiers and passes through, although the second
// would fit.
TEST_F(HotKeysTest, WhichEntryActs) {
  const MapCase cases[] = {
      {"same key twice: the first acts",
       {{0x01, 13, commands::kCmdStop}, {0x01, 13, commands::kCmdPlayPause}},
       Qt::Key_Return,
       {},
       {"stop"},
       true},
      {"modifiers must match the first entry",
       {{0x09, 13, commands::kCmdStop}, {0x01, 13, commands::kCmdNext}},
       Qt::Key_Return,
       {},
       {},
       false},
      {"with the modifier", {{0x09, 13, commands::kCmdStop}}, Qt::Key_Return, Qt::ControlModifier, {"stop"}, true},
      {"modifier pressed, entry without", {{0x01, 53, commands::kCmdNext}}, Qt::Key_5, Qt::AltModifier, {}, false},
      {"not mappable: ignored", {{0x01, 13, commands::kCmdRepeatNone}}, Qt::Key_Return, {}, {}, true},
      {"menu-only page command: ignored", {{0x01, 56, commands::kCmdMapping}}, Qt::Key_8, {}, {}, true},
      {"F9 is #", {{0x01, 120, commands::kCmdVolumeUp}}, Qt::Key_F9, {}, {"changeVolume(up)"}, true},
      {"Shift+3 making # is #",
       {{0x01, 120, commands::kCmdVolumeDown}},
       Qt::Key_NumberSign,
       Qt::ShiftModifier,
       {"changeVolume(down)"},
       true},
      {"empty map", {}, Qt::Key_Return, {}, {}, false},
  };
  for (const MapCase& c : cases) {
    recorder.calls.clear();
    target->keys.clear();
    // A map registered over another one is ignored, so the previous case's map has to go first.
    hotKeys->unregisterKeyMap();
    hotKeys->registerKeyMap(c.map);
    press(c.key, c.modifiers);
    drainEvents();
    EXPECT_EQ(recorder.calls, c.calls) << c.name;
    EXPECT_EQ(target->keys.empty(), c.swallowed) << c.name;
  }
}

// The modal flag matters twice: at the press, when the key goes to the page, and at handling, when
// a queued hot key is dropped. The last press shows that a dropped one does not block later ones.
TEST_F(HotKeysTest, KeysReachTheModalPageAndQueuedHotKeysAreDropped) {
  hotKeys->registerKeyMap(settings::defaultKeyMap());
  modal = true;
  press(Qt::Key_Return);
  drainEvents();
  EXPECT_EQ(target->keys, std::vector<int>{Qt::Key_Return}) << "the page gets Action";
  // A press queued just before the page went up.
  modal = false;
  press(Qt::Key_Return);
  modal = true;
  drainEvents();
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(keysActed, 0);
  modal = false;
  press(Qt::Key_Return);
  drainEvents();
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"playPause"});
}

TEST_F(HotKeysTest, UnregisteredMapLetsKeysPassAndFollowsActivation) {
  press(Qt::Key_Return);
  drainEvents();
  EXPECT_EQ(target->keys, std::vector<int>{Qt::Key_Return}) << "nothing registered yet";
  const KeyMap map = settings::defaultKeyMap();
  // The last argument decides whether activation has an effect: with 1 the map follows the window,
  // with 0 it stays as it was in both directions.
  hotKeys->windowActivationChanged(true, map, 1);
  EXPECT_TRUE(hotKeys->isRegistered());
  hotKeys->windowActivationChanged(false, map, 1);
  EXPECT_FALSE(hotKeys->isRegistered());
  press(Qt::Key_Return);
  drainEvents();
  EXPECT_EQ(target->keys.size(), 2u);
  EXPECT_TRUE(recorder.calls.empty());
  // "ReleaseKeyMap" 0: activation changes nothing.
  hotKeys->registerKeyMap(map);
  hotKeys->windowActivationChanged(false, map, 0);
  EXPECT_TRUE(hotKeys->isRegistered());
  hotKeys->unregisterKeyMap();
  hotKeys->windowActivationChanged(true, map, 0);
  EXPECT_FALSE(hotKeys->isRegistered());
}

TEST_F(HotKeysTest, RegisteringTwiceKeepsTheFirstMap) {
  hotKeys->registerKeyMap({{0x01, 13, commands::kCmdStop}});
  hotKeys->registerKeyMap({{0x01, 13, commands::kCmdNext}});
  press(Qt::Key_Return);
  drainEvents();
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"stop"});
}

TEST_F(HotKeysTest, KeysOfOtherWindowsAreLeftAlone) {
  hotKeys->registerKeyMap(settings::defaultKeyMap());
  KeyTarget other;
  QTest::keyClick(&other, Qt::Key_Return);
  drainEvents();
  EXPECT_EQ(other.keys, std::vector<int>{Qt::Key_Return});
  EXPECT_TRUE(recorder.calls.empty());
}

// The state left by a menu lasts until the next key press, which registers the map before it is
// matched, so that press already counts.
TEST_F(HotKeysTest, AfterAMenuTheNextKeyRegistersAgainAndActs) {
  hotKeys->registerKeyMap(settings::defaultKeyMap());
  hotKeys->unregisterForMenu();
  EXPECT_FALSE(hotKeys->isRegistered());
  EXPECT_TRUE(hotKeys->unregisteredForMenu());
  press(Qt::Key_Return);
  drainEvents();
  EXPECT_TRUE(hotKeys->isRegistered());
  EXPECT_FALSE(hotKeys->unregisteredForMenu());
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"playPause"});
  EXPECT_TRUE(target->keys.empty());

  // An unmapped key registers again too and still reaches the list view.
  hotKeys->unregisterForMenu();
  // No drain is needed here: registering and passing the key on both happen within the press.
  press(Qt::Key_Up);
  EXPECT_TRUE(hotKeys->isRegistered());
  EXPECT_EQ(target->keys, std::vector<int>{Qt::Key_Up});

  // Unregistered for another reason (inactive window): keys stay with the list view.
  hotKeys->unregisterKeyMap();
  // With no map registered this changes nothing, so the later key press must not bring the map
  // back.
  hotKeys->unregisterForMenu();
  EXPECT_FALSE(hotKeys->unregisteredForMenu());
  QKeyEvent action(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  EXPECT_FALSE(hotKeys->keyPressedInWindow(action));
  EXPECT_FALSE(hotKeys->isRegistered());
}

}  // namespace
}  // namespace cadenzo::ui
