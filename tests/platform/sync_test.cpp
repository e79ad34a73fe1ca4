/*
 * Exercises the lock, event, thread priority and tick helpers, using second threads where the
 * effect shows only from outside. The lock tests balance enter against leave and read the hold
 * count in between, while tryEnter on another thread tells whether the lock is really free. Helper
 * threads are joined before their results are read.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/thread_priority.h"

namespace cadenzo::platform {
namespace {

TEST(CriticalSection, ReentrantForItsOwnerAndCountsHolds) {
  CriticalSection section;
  section.enter();
  section.enter();
  EXPECT_EQ(section.holdCount(), 2);
  // Starts as true, so the check below passes only if the other thread ran and was refused.
  std::atomic<bool> otherGotIt{true};
  std::thread other([&] {
    otherGotIt = section.tryEnter();
    if (otherGotIt) section.leave();
  });
  other.join();
  EXPECT_FALSE(otherGotIt) << "held by this thread";
  section.leave();
  section.leave();
  EXPECT_EQ(section.holdCount(), 0);
  section.leave();  // not held: must not unlock anything
  EXPECT_EQ(section.holdCount(), 0);
  std::thread again([&] {
    otherGotIt = section.tryEnter();
    if (otherGotIt) section.leave();
  });
  again.join();
  EXPECT_TRUE(otherGotIt);
}

TEST(CriticalSection, ScopeReleasedEarlyDoesNotReleaseTwice) {
  CriticalSection section;
  section.enter();  // an outer hold that must survive the scope
  {
    CriticalSectionScope scope(section);
    EXPECT_EQ(section.holdCount(), 2);
    // Takes the count from 2 to 1. The scope's destructor must then do nothing, or the outer hold
    // would go to 0.
    scope.release();
    EXPECT_EQ(section.holdCount(), 1);
  }
  EXPECT_EQ(section.holdCount(), 1);
  section.leave();
}

TEST(ManualResetEvent, StaysSignalledAndWakesEveryWaiter) {
  ManualResetEvent event(false);
  EXPECT_FALSE(event.waitFor(1));
  std::atomic<int> woke{0};
  std::thread a([&] {
    event.wait();
    ++woke;
  });
  std::thread b([&] {
    event.wait();
    ++woke;
  });
  // The threads may not have reached wait yet. As the event stays set, a late one passes too and
  // join cannot hang.
  event.set();
  a.join();
  b.join();
  EXPECT_EQ(woke, 2);
  EXPECT_TRUE(event.isSet()) << "manual reset: still set after waking waiters";
  EXPECT_TRUE(event.waitFor(0));
  event.reset();
  EXPECT_FALSE(event.isSet());
  EXPECT_TRUE(ManualResetEvent(true).isSet());
}

TEST(ThreadPriority, LevelsMapToNiceValuesInOrder) {
  for (int level = 0; level < 7; ++level) {
    EXPECT_LT(niceForPriority(level), niceForPriority(level + 1)) << level;
  }
  EXPECT_EQ(niceForPriority(kPriorityNormal), 0);
  EXPECT_EQ(niceForPriority(-1), 0);
  EXPECT_EQ(niceForPriority(99), 0);
  // Best effort on a scratch thread; must never fail loudly.
  std::thread([] {
    setCurrentThreadPriority(kPriorityTimeCritical);
    setCurrentThreadPriority(kPriorityBelowNormal);
    setCurrentThreadPriority(kPriorityNormal);
  }).join();
}

TEST(TickCount, IsMonotonic) {
  const uint32_t before = tickCountMs();
  sleepMs(2);
  // Unsigned 32-bit subtraction survives a counter wrap: from 0xFFFFFFFF to 1 gives 2.
  EXPECT_GE(static_cast<uint32_t>(tickCountMs() - before), 1u);
}

}  // namespace
}  // namespace cadenzo::platform
