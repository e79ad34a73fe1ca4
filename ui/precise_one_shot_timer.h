// The lyrics timeline's one-shot timers in the window: a QTimer of the
// precise kind, since the default coarse kind may fire up to 5% of the delay
// off, which for a line seconds away is far more than a listener forgives.
#pragma once

#include <QTimer>
#include <functional>

#include "lyrics/one_shot_timer.h"

namespace cadenzo::ui {

class PreciseOneShotTimer : public lyrics::OneShotTimer {
 public:
  explicit PreciseOneShotTimer(std::function<void()> fired);
  void arm(int32_t delayMs) override;
  void cancel() override;
  bool armed() const { return timer_.isActive(); }
  // Milliseconds left until it fires; -1 when not armed.
  int remainingMs() const { return timer_.remainingTime(); }

 private:
  QTimer timer_;
};

}  // namespace cadenzo::ui
