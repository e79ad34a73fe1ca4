// A monotonic clock that moves only when the test says, for code that takes
// a platform::SteadyNow. Copies share one time.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/heard_clock.h"

namespace cadenzo::test {

class FakeSteadyClock {
 public:
  platform::SteadyNow now() const {
    auto ns = ns_;
    return [ns] { return platform::SteadyTime(std::chrono::nanoseconds(ns->load())); };
  }
  platform::SteadyTime at(std::chrono::milliseconds sinceStart) const {
    return platform::SteadyTime(kStart + sinceStart);
  }
  void advance(std::chrono::nanoseconds by) { *ns_ += by.count(); }

 private:
  static constexpr std::chrono::nanoseconds kStart = std::chrono::seconds(1000);
  std::shared_ptr<std::atomic<int64_t>> ns_ = std::make_shared<std::atomic<int64_t>>(kStart.count());
};

}  // namespace cadenzo::test
