/*
 * Turns a host and port into a list of socket addresses without letting a slow resolver hold the
 * caller. A literal address is converted on the calling thread; a name goes to a detached thread
 * that shares a PendingLookup with the caller. The caller polls for the answer, a stop or the
 * deadline, and the done and abandoned flags, both under the lock, settle who owns the answer.
 */
#include "net/name_lookup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace cadenzo::net {
namespace {

addrinfo streamHints(int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | flags;
  return hints;
}

// Shared by the waiting caller and the lookup thread; whichever is last to
// let go of the answer frees it.
struct PendingLookup {
  std::mutex lock;  // guards everything below
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;
  int status = EAI_FAIL;
  addrinfo* answer = nullptr;
};

constexpr auto kStopCheck = std::chrono::milliseconds(10);

}  // namespace

LookupResult lookUpHost(const std::string& host, uint16_t port, const std::atomic<bool>& stop, uint32_t limitMs,
                        AddressList& found, LookupFunction lookup) {
  found.reset();
  if (stop.load()) return LookupResult::kStopped;
  const std::string service = std::to_string(port);
  const addrinfo literal = streamHints(AI_NUMERICHOST);
  addrinfo* answer = nullptr;
  if (::getaddrinfo(host.c_str(), service.c_str(), &literal, &answer) == 0) {
    found.reset(answer);
    return LookupResult::kOk;
  }

  auto pending = std::make_shared<PendingLookup>();
  try {
    // Everything is captured by value, because the detached thread can outlive this call and its
    // arguments.
    std::thread([pending, host, service, lookup] {
      const addrinfo hints = streamHints(0);
      addrinfo* list = nullptr;
      const int status = lookup(host.c_str(), service.c_str(), &hints, &list);
      // Taken after the lookup has returned; holding it during the lookup would block the waiting
      // caller.
      std::lock_guard<std::mutex> hold(pending->lock);
      if (pending->abandoned) {
        if (status == 0 && list != nullptr) freeaddrinfo(list);
        return;
      }
      pending->status = status;
      pending->answer = status == 0 ? list : nullptr;
      pending->done = true;
      pending->finished.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return LookupResult::kError;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  std::unique_lock<std::mutex> hold(pending->lock);
  for (;;) {
    // Tested before stop and deadline, so an answer that is already there is delivered even when
    // time has just run out.
    if (pending->done) {
      if (pending->status != 0 || pending->answer == nullptr) return LookupResult::kError;
      found.reset(pending->answer);
      pending->answer = nullptr;
      return LookupResult::kOk;
    }
    const bool stopped = stop.load();
    if (stopped || std::chrono::steady_clock::now() >= deadline) {
      // Set under the lock with done still false, so the thread is certain to see it and free its
      // own list.
      pending->abandoned = true;
      return stopped ? LookupResult::kStopped : LookupResult::kTimedOut;
    }
    // Setting stop does not signal this condition variable, so the wait is cut into short steps to
    // notice it.
    pending->finished.wait_for(hold, kStopCheck);
  }
}

}  // namespace cadenzo::net
