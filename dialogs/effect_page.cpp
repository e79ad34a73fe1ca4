/*
 * Builds a page of effect controls that act on the engine while it is open. addEffect saves the
 * current record, adds a check box and a slider showing it, and connects both to write changes
 * straight back; "Done" therefore only closes, while "Cancel" first writes the saved records back.
 * The add functions place widgets above a trailing stretch and register them for zooming, and for
 * controls also for key filtering and the focus cycle.
 */
#include "dialogs/effect_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/page_keys.h"
#include "dialogs/step_slider.h"

namespace cadenzo::dialogs {
namespace {

// Logical pixels.
constexpr int kMargin = 6;             // around the page and between its lines
constexpr int kSliderWidth = 140;      // a slider on a line of its own
constexpr int kLineSliderWidth = 110;  // a slider after its label
constexpr int kSliderHeight = 22;      // room for the bar and the tick marks under it

}  // namespace

EffectPage::EffectPage(const QString& title, QWidget* parent)
    : Page(title, parent), layout_(new QVBoxLayout(this)), hint_(new QLabel(kHint, this)) {
  hint_->setObjectName("hint");
  layout_->addWidget(hint_);
  // This stretch must stay the last item: the add functions insert at count() - 1, just above it.
  // With the hint and the stretch the count is 2, so the first control goes to index 1, the next
  // to 2.
  layout_->addStretch(1);
  // The page filters its own events too, so Back is also handled when the page itself has the
  // focus.
  installEventFilter(this);
  setSoftKeys({"Done", nullptr, [this] { done(); }}, {"Cancel", nullptr, [this] { cancel(); }});
}

void EffectPage::done() { finish(1); }

void EffectPage::cancel() {
  restoreKept();
  finish(0);
}

// Writes whole records back, including enable. An override replaces this, so a page that overrides
// it and also uses addEffect has to call this version as well.
void EffectPage::restoreKept() {
  for (const KeptEffect& kept : keptEffects_) mapSetEffect(kept.engine, kept.effect, &kept.params);
}

void EffectPage::addEffect(PlayerEngine* engine, int32_t effect, const QString& name, const QString& text,
                           const EffectScale& scale) {
  // The record is read before any control exists, so the kept copy and the starting positions come
  // from the same state.
  EffectParams now{};
  mapGetEffect(engine, effect, &now);
  keptEffects_.push_back({engine, effect, now});
  QCheckBox* box = addCheckBox(text, now.enable != 0);
  box->setObjectName(name);
  StepSlider* slider = addSlider(scale.maximum, scale.steps, scale.position(now), Placement::Centred);
  // Box and slider share one object name; a lookup by name must also give the type.
  slider->setObjectName(name);
  // Each change reads the record afresh: only the field the control shows changes.
  connect(box, &QCheckBox::clicked, this, [engine, effect](bool checked) {
    EffectParams params{};
    mapGetEffect(engine, effect, &params);
    params.enable = checked ? 1 : 0;
    mapSetEffect(engine, effect, &params);
  });
  // apply is copied because scale is a reference that may be gone when a step changes.
  connect(slider, &StepSlider::stepChanged, this, [engine, effect, slider, apply = scale.apply] {
    EffectParams params{};
    mapGetEffect(engine, effect, &params);
    apply(slider->value(), params);
    mapSetEffect(engine, effect, &params);
  });
}

QBoxLayout* EffectPage::addLine() {
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  // layout_ takes ownership of the line; lines_ only remembers it for the spacing in zoomChanged.
  layout_->insertLayout(layout_->count() - 1, line);
  lines_.push_back(line);
  return line;
}

// The order of the calls is the order of the focus cycle, and the first control receives the focus
// given to the page.
void EffectPage::addControl(QWidget* control) {
  control->installEventFilter(this);
  if (controls_.empty()) setFocusProxy(control);
  controls_.emplace_back(control);
}

QCheckBox* EffectPage::addCheckBox(const QString& text, bool checked) {
  auto* box = new QCheckBox(text, this);
  box->setChecked(checked);
  layout_->insertWidget(layout_->count() - 1, box);
  addControl(box);
  zoomChanged();
  return box;
}

StepSlider* EffectPage::addSlider(int32_t maximum, int32_t steps, int32_t value, Placement placement,
                                  const QString& label) {
  auto* slider = new StepSlider(this);
  const SizedSlider sized{slider, placement == Placement::Centred ? kSliderWidth : kLineSliderWidth};
  // Its size first: a slider takes its orientation from it when the range and steps are set.
  sizeSlider(sized);
  slider->setRange(0, maximum);
  slider->setStepCount(steps);
  slider->setValue(value);
  if (placement == Placement::Centred) {
    layout_->insertWidget(layout_->count() - 1, slider, 0, Qt::AlignHCenter);
  } else {
    QBoxLayout* line = addLine();
    if (!label.isEmpty()) line->addWidget(new QLabel(label, this));
    line->addWidget(slider);
    line->addStretch(1);
  }
  sliders_.push_back(sized);
  addControl(slider);
  zoomChanged();
  return slider;
}

QLabel* EffectPage::addValueLine(const QString& text) {
  QBoxLayout* line = addLine();
  line->addWidget(new QLabel(text, this));
  auto* value = new QLabel(this);
  line->addWidget(value);
  line->addStretch(1);
  zoomChanged();
  return value;
}

// Runs after each added control as well as on a zoom change. Every size is worked out from its
// logical value, never from the current one, so repeated calls don't add up.
void EffectPage::zoomChanged() {
  const int margin = scaled(kMargin);
  layout_->setContentsMargins(margin, margin, margin, margin);
  layout_->setSpacing(margin);
  for (QBoxLayout* line : lines_) line->setSpacing(margin);
  for (const SizedSlider& sized : sliders_) sizeSlider(sized);
  for (QCheckBox* box : findChildren<QCheckBox*>()) fitCheckBox(*box);
}

void EffectPage::sizeSlider(const SizedSlider& sized) {
  sized.slider->setZoom(zoom());
  sized.slider->setFixedSize(scaled(sized.logicalWidth), scaled(kSliderHeight));
}

bool EffectPage::focusNextPrevChild(bool next) {
  // The page's own controls only, round and round: the main view under the page never takes the focus.
  std::vector<QWidget*> usable;
  for (const QPointer<QWidget>& control : controls_) {
    if (control && control->isEnabled()) usable.push_back(control);
  }
  // False tells Qt that the focus did not move.
  if (usable.empty()) return false;
  const auto current = std::find(usable.begin(), usable.end(), focusWidget());
  size_t index = 0;
  // When the focus is on none of the usable controls, forward enters at the first and backward at
  // the last.
  if (current == usable.end()) {
    index = next ? 0 : usable.size() - 1;
  } else {
    const size_t at = static_cast<size_t>(current - usable.begin());
    // Wraps at both ends: with three controls, forward from 2 gives 0 and backward from 0 gives (0
    // + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned index from going below zero.
    index = next ? (at + 1) % usable.size() : (at + usable.size() - 1) % usable.size();
  }
  usable[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool EffectPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
    return Page::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  // The soft-key bar claims Back: it never reaches a control, nor cancels the page.
  if (isBackKey(key->key())) {
    // Acts on the real release only, since a held key also sends auto-repeated releases; the
    // presses are swallowed without effect.
    if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) backReleased();
    return true;
  }
  auto* box = qobject_cast<QCheckBox*>(watched);
  // From here on only presses on a check box are handled, so a slider keeps its arrow keys.
  if (box == nullptr || event->type() != QEvent::KeyPress) return Page::eventFilter(watched, event);
  if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
    focusNextPrevChild(key->key() == Qt::Key_Down);
    return true;
  }
  if (isActionKey(key->key())) {
    // click() emits clicked, which addEffect's handler listens for; setChecked would change the
    // mark without telling the engine. Repeats are swallowed, or a held key would keep toggling
    // the effect.
    if (!key->isAutoRepeat()) box->click();
    return true;
  }
  return Page::eventFilter(watched, event);
}

}  // namespace cadenzo::dialogs
