// The "BassBoost" page: the bass boost level 0..20 on a slider, with the
// level shown beside "Value:".
#pragma once

#include "dialogs/effect_page.h"

namespace cadenzo::dialogs {

class BassBoostPage : public EffectPage {
  Q_OBJECT

 public:
  // engine: not owned, must outlive the page.
  explicit BassBoostPage(PlayerEngine* engine, QWidget* parent = nullptr);
  // Runs the page modally over host until it is closed.
  static void open(PageHost* host, PlayerEngine* engine);

  QString valueText() const;

 protected:
  void restoreKept() override;

 private:
  PlayerEngine* engine_;
  int32_t keptLevel_;
  QLabel* value_;
};

}  // namespace cadenzo::dialogs
