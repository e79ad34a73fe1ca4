// A timer that fires once, armed by the lyrics timeline for a moment it has
// computed from the player's position. The window implements it with a Qt
// timer; tests with a fake clock. Whoever implements it calls the timeline's
// handler when it fires.
#pragma once

#include <cstdint>

namespace cadenzo::lyrics {

class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  // Fires once after delayMs (0: as soon as the event loop runs); arming
  // again replaces the earlier moment.
  virtual void arm(int32_t delayMs) = 0;
  // Nothing fires until the next arm.
  virtual void cancel() = 0;
};

}  // namespace cadenzo::lyrics
