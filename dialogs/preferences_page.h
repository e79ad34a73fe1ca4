// The "Preferences" page: seven check boxes, each showing one setting.
// "Done" writes them all back, "Cancel" writes nothing. User interface
// thread only.
#pragma once

#include <functional>
#include <vector>

#include "dialogs/page.h"
#include "settings/settings.h"

class QCheckBox;
class QVBoxLayout;

namespace cadenzo::dialogs {

class PreferencesPage : public Page {
  Q_OBJECT

 public:
  // One check box: its text, the object name tests find it by, the setting.
  struct Preference {
    const char* text;
    const char* name;
    int32_t settings::Settings::*value;
  };
  static const std::vector<Preference>& preferences();

  // settings: not owned, must outlive the page. backlightChanged is called
  // with the new value when "Done" changes "AlwaysTurnOnBackLight".
  PreferencesPage(settings::Settings& settings, std::function<void(bool on)> backlightChanged,
                  QWidget* parent = nullptr);

  QCheckBox* box(const char* name) const;

  // The soft keys' actions.
  void done();

 protected:
  void zoomChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  settings::Settings& settings_;
  std::function<void(bool)> backlightChanged_;
  QVBoxLayout* layout_;
  std::vector<QCheckBox*> boxes_;  // in preferences() order
};

}  // namespace cadenzo::dialogs
