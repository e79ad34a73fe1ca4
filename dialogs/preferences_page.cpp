/*
 * Shows on/off settings as check boxes and copies them back only when the page is confirmed. One
 * table ties each text and object name to a member of Settings, and both the constructor and done
 * walk it in the same order. Until then the changes live in the boxes alone, so cancelling has
 * nothing to undo.
 */
#include "dialogs/preferences_page.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "dialogs/page_keys.h"

namespace cadenzo::dialogs {
namespace {

constexpr int kMargin = 3;  // logical pixels around and between the lines; the longest text needs the room

using settings::Settings;

}  // namespace

const std::vector<PreferencesPage::Preference>& PreferencesPage::preferences() {
  // The row order is the order on screen and the index into boxes_. A new setting needs only a new
  // row here.
  static const std::vector<Preference> list = {
      {"Draw Peak meter", "drawPeek", &Settings::drawPeek},
      {"Load previous Playlist", "saveDefPlayList", &Settings::saveDefPlayList},
      {"Add existing files", "addExisting", &Settings::addExisting},
      {"Save position and track", "resume", &Settings::resume},
      {"Start playback at startup", "playOnStart", &Settings::playOnStart},
      {"Scroll title", "scrollTitle", &Settings::scrollTitle},
      {"Auto turn on backlight", "alwaysTurnOnBackLight", &Settings::alwaysTurnOnBackLight},
  };
  return list;
}

PreferencesPage::PreferencesPage(Settings& settings, std::function<void(bool on)> backlightChanged, QWidget* parent)
    : Page("Preferences", parent),
      settings_(settings),
      backlightChanged_(std::move(backlightChanged)),
      layout_(new QVBoxLayout(this)) {
  for (const Preference& preference : preferences()) {
    auto* box = new QCheckBox(preference.text, this);
    box->setObjectName(preference.name);
    // Any value other than 0 counts as on.
    box->setChecked(settings_.*preference.value != 0);
    // Lets eventFilter see a key before the box does.
    box->installEventFilter(this);
    layout_->addWidget(box);
    boxes_.push_back(box);
  }
  layout_->addStretch(1);
  // Focus given to the page goes to the first box, so the keys work at once.
  setFocusProxy(boxes_.front());
  setSoftKeys({"Done", nullptr, [this] { done(); }}, {"Cancel", nullptr, [this] { finish(0); }});
  // Must come after the loop, since it fits the boxes created there.
  zoomChanged();
}

QCheckBox* PreferencesPage::box(const char* name) const { return findChild<QCheckBox*>(name); }

void PreferencesPage::done() {
  // Read before the loop overwrites it. Both sides are compared as on or off, so a stored 5 that
  // becomes 1 is no change.
  const bool backlightBefore = settings_.alwaysTurnOnBackLight != 0;
  for (size_t i = 0; i < boxes_.size(); ++i) settings_.*preferences()[i].value = boxes_[i]->isChecked() ? 1 : 0;
  const bool backlightNow = settings_.alwaysTurnOnBackLight != 0;
  // Called once all settings are written, so the callback sees the new state throughout.
  if (backlightNow != backlightBefore && backlightChanged_) backlightChanged_(backlightNow);
  finish(1);
}

void PreferencesPage::zoomChanged() {
  const int margin = scaled(kMargin);
  layout_->setContentsMargins(margin, margin, margin, margin);
  layout_->setSpacing(scaled(kMargin));
  for (QCheckBox* box : boxes_) fitCheckBox(*box);
}

bool PreferencesPage::eventFilter(QObject* watched, QEvent* event) {
  // Action toggles the focused box, as the phone's centre key does.
  if (event->type() == QEvent::KeyPress) {
    auto* box = qobject_cast<QCheckBox*>(watched);
    if (box != nullptr && isActionKey(static_cast<QKeyEvent*>(event)->key())) {
      box->toggle();
      // The key stops here, so the page does not act on it as well.
      return true;
    }
  }
  return Page::eventFilter(watched, event);
}

}  // namespace cadenzo::dialogs
