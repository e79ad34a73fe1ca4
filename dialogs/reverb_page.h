// The "Reverb" page: reverb and echo, each switched by a check box and set by
// a slider of six steps that moves the delay (50 to 200 ms) and the rate
// (20 to 32 %) together. Back, once let go, closes the page like "Done".
#pragma once

#include "dialogs/effect_page.h"

namespace cadenzo::dialogs {

class ReverbPage : public EffectPage {
  Q_OBJECT

 public:
  // engine: not owned, must outlive the page.
  explicit ReverbPage(PlayerEngine* engine, QWidget* parent = nullptr);
  // Runs the page modally over host until it is closed.
  static void open(PageHost* host, PlayerEngine* engine);

 protected:
  void backReleased() override;
};

}  // namespace cadenzo::dialogs
