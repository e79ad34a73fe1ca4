// The engine's notifications on their way to the window's event queue.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <cstring>
#include <thread>
#include <vector>

#include "ui/player_events.h"

namespace cadenzo::ui {
namespace {

// Follows messages from PlayerEventBridge::post to the receiver's customEvent. A post only queues
// an event; nothing is seen until sendPostedEvents delivers it, and the tests use that gap to
// reuse buffers, discard messages or post from another thread. Receiver stores what each event
// held in a Seen, in order of arrival.
struct Seen {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  QString title;
};

class Receiver : public QObject {
 public:
  std::vector<Seen> seen;

 protected:
  void customEvent(QEvent* event) override {
    // The cast holds because these tests send the receiver no custom events but the bridge's.
    const auto& e = static_cast<const PlayerEvent&>(*event);
    // Fields are copied out because Qt deletes a posted event once it is delivered.
    seen.push_back({e.message(), e.wParam(), e.lParam(), e.title()});
  }
};

TEST(PlayerEvents, StreamTitleIsCopiedWhenPosted) {
  Receiver receiver;
  PlayerEventBridge bridge(&receiver);
  char buffer[64];
  std::strcpy(buffer, "Artist \xe2\x80\x93 First title");
  // For a title message wParam carries the address of the sender's characters.
  bridge.post(&bridge, WM_MAP_TITLE, reinterpret_cast<uintptr_t>(buffer), 0);
  // The sender reuses its buffer for the next title before the window looks.
  std::strcpy(buffer, "Second");
  bridge.post(&bridge, WM_MAP_TITLE, reinterpret_cast<uintptr_t>(buffer), 0);
  // A title read only at delivery would now come out as a run of x.
  std::memset(buffer, 'x', sizeof buffer - 1);
  QCoreApplication::sendPostedEvents(&receiver);
  ASSERT_EQ(receiver.seen.size(), 2u);
  EXPECT_EQ(receiver.seen[0].title, QString::fromUtf8("Artist \xe2\x80\x93 First title"));
  EXPECT_EQ(receiver.seen[1].title, QStringLiteral("Second"));
}

TEST(PlayerEvents, ANullTitleGivesAnEmptyText) {
  Receiver receiver;
  PlayerEventBridge bridge(&receiver);
  bridge.post(&bridge, WM_MAP_TITLE, 0, 0);
  QCoreApplication::sendPostedEvents(&receiver);
  ASSERT_EQ(receiver.seen.size(), 1u);
  EXPECT_TRUE(receiver.seen[0].title.isEmpty());
}

TEST(PlayerEvents, DiscardDropsOnlyQueuedStateMessages) {
  Receiver receiver;
  PlayerEventBridge bridge(&receiver);
  bridge.post(&bridge, WM_MAP_STATE, PLAY_STARTING, 0);
  bridge.post(&bridge, WM_MAP_LEVELS, 40, 60);
  bridge.post(&bridge, WM_MAP_STATE, PLAY_STOPPED, 1);
  bridge.post(&bridge, 12345, 1, 1);  // not an engine message: dropped
  // Takes out both state messages queued so far and leaves the levels between them. Of five posts,
  // the levels and the later PLAY_PLAYING arrive.
  bridge.discardStateMessages();
  bridge.post(&bridge, WM_MAP_STATE, PLAY_PLAYING, 0);
  QCoreApplication::sendPostedEvents(&receiver);
  ASSERT_EQ(receiver.seen.size(), 2u);
  EXPECT_EQ(receiver.seen[0].message, static_cast<uint32_t>(WM_MAP_LEVELS));
  EXPECT_EQ(receiver.seen[0].wParam, 40u);
  EXPECT_EQ(receiver.seen[0].lParam, 60);
  EXPECT_EQ(receiver.seen[1].message, static_cast<uint32_t>(WM_MAP_STATE));
  EXPECT_EQ(receiver.seen[1].wParam, static_cast<uintptr_t>(PLAY_PLAYING));
}

TEST(PlayerEvents, PostsFromEngineThreadsArriveInOrderOnTheReceiversThread) {
  Receiver receiver;
  PlayerEventBridge bridge(&receiver);
  const NotifyTarget* target = bridge.target();
  std::thread engine([target] {
    // The engine side knows only a function pointer and the target it passes back as first
    // argument.
    for (uintptr_t i = 0; i < 100; ++i) target->post(target->target, WM_MAP_LEVELS, i, 0);
    target->post(target->target, WM_MAP_STATE, PLAY_STOPPED, 1);
  });
  // After the join all 100 + 1 posts are queued, so one delivery pass sees them all.
  engine.join();
  QCoreApplication::sendPostedEvents(&receiver);
  ASSERT_EQ(receiver.seen.size(), 101u);
  // wParam holds the loop counter, so a lost or reordered post shows up here.
  for (uintptr_t i = 0; i < 100; ++i) EXPECT_EQ(receiver.seen[i].wParam, i);
  EXPECT_EQ(receiver.seen.back().message, static_cast<uint32_t>(WM_MAP_STATE));
  EXPECT_EQ(receiver.seen.back().lParam, 1);
}

}  // namespace
}  // namespace cadenzo::ui
