// Name lookups: literals at once, names through the resolver, and a resolver
// that does not answer never holds a stop or the connect limit.
#include "net/name_lookup.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cadenzo::test {
namespace {

using net::AddressList;
using net::lookUpHost;
using net::LookupResult;
using Clock = std::chrono::steady_clock;

// A resolver that answers 127.0.0.1 only once released, like one whose
// server has gone away; it counts the lookups that have ended.
struct SlowResolver {
  // Guards released, calls and ended. One condition variable serves both directions: lookups
  // announce calls and ended, the tests announce released, so each waiter checks its own predicate
  // and wake-ups use notify_all.
  std::mutex lock;
  std::condition_variable changed;
  bool released = false;
  int calls = 0;
  int ended = 0;

  // Nobody is notified here, so call it before a lookup starts: one already waiting would not wake
  // on reset(true). The counters restart so that a test counts just its own lookups.
  void reset(bool release) {
    std::lock_guard<std::mutex> hold(lock);
    released = release;
    calls = 0;
    ended = 0;
  }
};
// Global because slowLookup is a plain function with no context argument, and because an abandoned
// lookup still uses it after lookUpHost has returned.
SlowResolver slow;

int slowLookup(const char*, const char* service, const addrinfo* hints, addrinfo** found) {
  {
    std::unique_lock<std::mutex> hold(slow.lock);
    ++slow.calls;
    slow.changed.notify_all();
    slow.changed.wait(hold, [] { return slow.released; });
  }
  // The name asked for is ignored, and a literal needs no name server. Service and hints are
  // passed on, so the answer carries the port the caller wanted. The lock is not held during this
  // call.
  const int status = ::getaddrinfo("127.0.0.1", service, hints, found);
  std::lock_guard<std::mutex> hold(slow.lock);
  ++slow.ended;
  slow.changed.notify_all();
  return status;
}

// Leaves the result pointer untouched, so there is nothing for the caller to free.
int failingLookup(const char*, const char*, const addrinfo*, addrinfo**) { return EAI_NONAME; }

// An empty list gives an empty string. The address family decides which sockaddr type the entry is
// read as, and the IPv6-sized buffer has room for either text form.
std::string firstAddress(const AddressList& list) {
  char text[INET6_ADDRSTRLEN] = {};
  const addrinfo* entry = list.get();
  if (entry == nullptr) return {};
  if (entry->ai_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr, text, sizeof text);
  } else {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr, text, sizeof text);
  }
  return text;
}

// Has no null check, unlike firstAddress, so call it only after a lookup has returned kOk. Ports
// are stored in network byte order, hence ntohs.
uint16_t firstPort(const AddressList& list) {
  const addrinfo* entry = list.get();
  return ntohs(entry->ai_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_port
                                           : reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_port);
}

TEST(NameLookup, LiteralsNeedNoResolver) {
  const std::atomic<bool> stop{false};
  // One literal for each address family, so both branches of the two helpers above run.
  for (const char* literal : {"127.0.0.1", "::1"}) {
    AddressList list;
    // The failing resolver shows that literals never reach it.
    ASSERT_EQ(lookUpHost(literal, 8000, stop, 1000, list, &failingLookup), LookupResult::kOk) << literal;
    EXPECT_EQ(firstAddress(list), literal);
    EXPECT_EQ(firstPort(list), 8000);
  }
}

TEST(NameLookup, NamesGoThroughTheResolver) {
  const std::atomic<bool> stop{false};
  AddressList list;
  ASSERT_EQ(lookUpHost("localhost", 80, stop, 5000, list), LookupResult::kOk);
  EXPECT_EQ(firstPort(list), 80);
  // The list still holds the localhost addresses here, so the null check below shows that a failed
  // lookup also drops an older answer.
  EXPECT_EQ(lookUpHost("radio.example", 80, stop, 1000, list, &failingLookup), LookupResult::kError);
  EXPECT_EQ(list, nullptr);
}

TEST(NameLookup, AResolverThatDoesNotAnswerIsAbandonedOnStopAndAtTheLimit) {
  slow.reset(false);
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::unique_lock<std::mutex> hold(slow.lock);
    // Waits until the resolver has been entered; a stop set earlier could end lookUpHost before it
    // had anything to abandon.
    slow.changed.wait(hold, [] { return slow.calls == 1; });
    hold.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  AddressList list;
  Clock::time_point start = Clock::now();
  // The limit is 60 s and the check allows 1 s, so only the stop can make this pass.
  EXPECT_EQ(lookUpHost("radio.example", 80, stop, 60000, list, &slowLookup), LookupResult::kStopped);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  stopper.join();

  // With stop cleared, only the 300 ms limit can end the second lookup. The first one is still
  // blocked in slowLookup, since released is false.
  stop = false;
  start = Clock::now();
  EXPECT_EQ(lookUpHost("radio.example", 80, stop, 300, list, &slowLookup), LookupResult::kTimedOut);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(list, nullptr);

  // The abandoned lookups end later and free their answers (the leak checker
  // of the sanitizer run sees any that is not).
  std::unique_lock<std::mutex> hold(slow.lock);
  slow.released = true;
  slow.changed.notify_all();
  // Two lookups were abandoned, one by the stop and one by the limit. wait_for gives up the lock
  // so that they can proceed, and waiting here keeps them out of the next test's counts.
  EXPECT_TRUE(slow.changed.wait_for(hold, std::chrono::seconds(5), [] { return slow.ended == 2; }));
}

TEST(NameLookup, AnAnswerInTimeIsKept) {
  slow.reset(true);
  const std::atomic<bool> stop{false};
  AddressList list;
  ASSERT_EQ(lookUpHost("radio.example", 8000, stop, 5000, list, &slowLookup), LookupResult::kOk);
  EXPECT_EQ(firstAddress(list), "127.0.0.1");
  EXPECT_EQ(firstPort(list), 8000);
}

}  // namespace
}  // namespace cadenzo::test
