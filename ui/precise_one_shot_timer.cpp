/*
 * Runs a callback once per arm() through a reused single-shot QTimer.
 */
#include "ui/precise_one_shot_timer.h"

#include <algorithm>
#include <utility>

namespace cadenzo::ui {

PreciseOneShotTimer::PreciseOneShotTimer(std::function<void()> fired) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, std::move(fired));
}

// Restarts a pending countdown; a negative delay becomes 0, firing from the event loop.
void PreciseOneShotTimer::arm(int32_t delayMs) { timer_.start(std::max(delayMs, 0)); }

void PreciseOneShotTimer::cancel() { timer_.stop(); }

}  // namespace cadenzo::ui
