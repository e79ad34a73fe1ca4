// The "Surround" page: surround and 3D chorus, each switched by a check box
// and set by a slider of five steps (width and depth 0, 20, … 100).
#pragma once

#include "dialogs/effect_page.h"

namespace cadenzo::dialogs {

class SurroundPage : public EffectPage {
  Q_OBJECT

 public:
  // engine: not owned, must outlive the page.
  explicit SurroundPage(PlayerEngine* engine, QWidget* parent = nullptr);
  // Runs the page modally over host until it is closed.
  static void open(PageHost* host, PlayerEngine* engine);
};

}  // namespace cadenzo::dialogs
