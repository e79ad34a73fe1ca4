// The "Volume" page: the device's master volume (the software gain of the
// wave device) on a slider of ten steps, the same for both channels.
#pragma once

#include <cstdint>

#include "dialogs/effect_page.h"

namespace cadenzo::dialogs {

class VolumePage : public EffectPage {
  Q_OBJECT

 public:
  explicit VolumePage(QWidget* parent = nullptr);
  // Runs the page modally over host until it is closed.
  static void open(PageHost* host);

 protected:
  // Both channels as they were, each its own.
  void restoreKept() override;

 private:
  uint32_t keptVolume_;
};

}  // namespace cadenzo::dialogs
