#include "dialogs/equalizer_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "commands/key_codes.h"
#include "dialogs/step_slider.h"
#include "dialogs/virtual_keys.h"
#include "settings/effect_preset.h"
#include "settings/settings.h"

namespace cadenzo::dialogs {
namespace {

constexpr int32_t kLevelMax = MAP_EQ_LEVEL_MAX;  // the sliders run 0..64
constexpr int32_t kSliderSteps = 31;
constexpr int kSliderMargin = 4;  // logical pixels free at both ends of a track
constexpr int32_t kResetBand = 31;
constexpr int32_t kResetPreamp = 32;

// Logical pixels.
constexpr int kPageMargin = 2;
constexpr int kRowGap = 2;
constexpr int kColumnGap = 1;  // at least this much between two sliders or two names
constexpr int kMaxSliderWidth = 24;

// One name under each slider; the phone's single label line does not fit
// under sliders on a 176-pixel screen at a readable size.
constexpr const char* kBandNames[EqualizerPage::kSliderCount] = {"Pr", "60", "170", "310", "600", "1K",
                                                                 "3K", "6K", "12K", "14K", "16K"};

// The sliders' background in logical pixels (the slider scales it with its
// zoom): a dotted line at the neutral level and a mark at each quarter of
// the track, at both edges.
QImage sliderBackground(QSize logical) {
  QImage image(logical, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  const int top = kSliderMargin;
  const int length = logical.height() - 2 * kSliderMargin;
  const int right = logical.width() - 1;
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  for (int quarter = 0; quarter <= 4; ++quarter) {
    const int y = top + length * quarter / 4;
    painter.drawLine(0, y, 2, y);
    painter.drawLine(right - 2, y, right, y);
  }
  // Code 31 is 0 dB; smaller codes, higher up, boost.
  const int neutral = top + length * 31 / kLevelMax;
  painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine));
  painter.drawLine(0, neutral, right, neutral);
  return image;
}

}  // namespace

EqualizerPage::EqualizerPage(PlayerEngine* engine, std::string& presetName, std::vector<settings::PresetFile> presets,
                             QWidget* parent)
    : Page("Equalizer", parent),
      engine_(engine),
      presetName_(presetName),
      presets_(std::move(presets)),
      enableBox_(new QCheckBox("Equalizer", this)),
      presetsLabel_(new QLabel("Presets:", this)),
      presetList_(new QComboBox(this)) {
  enableBox_->setObjectName("enable");
  enableBox_->installEventFilter(this);
  connect(enableBox_, &QCheckBox::clicked, this, &EqualizerPage::enableClicked);

  for (int i = 0; i < kSliderCount; ++i) {
    auto* slider = new StepSlider(this);
    slider->setObjectName(i == 0 ? QStringLiteral("preamp") : QStringLiteral("band%1").arg(i));
    slider->setRange(0, kLevelMax);
    slider->setStepCount(kSliderSteps);
    slider->setMargin(kSliderMargin);
    slider->setShowTicks(false);
    connect(slider, &StepSlider::stepChanged, this, [this, i] { sliderMoved(i); });
    sliders_[static_cast<size_t>(i)] = slider;
    auto* name = new QLabel(kBandNames[i], this);
    name->setObjectName(QStringLiteral("name%1").arg(i));
    name->setAlignment(Qt::AlignCenter);
    bandLabels_[static_cast<size_t>(i)] = name;
  }

  presetsLabel_->setObjectName("presetsLabel");
  presetList_->setObjectName("presets");
  presetList_->addItem(kUserDefined);
  for (const settings::PresetFile& preset : presets_) presetList_->addItem(QString::fromStdString(preset.name));
  const auto stored = settings::findPreset(presets_, presetName_);
  presetList_->setCurrentIndex(stored ? static_cast<int>(*stored) + 1 : 0);
  presetList_->installEventFilter(this);
  connect(presetList_, &QComboBox::activated, this, &EqualizerPage::choosePreset);

  // The sliders hand the focus on along this chain.
  QWidget* previous = enableBox_;
  for (StepSlider* slider : sliders_) {
    setTabOrder(previous, slider);
    previous = slider;
  }
  setTabOrder(previous, presetList_);
  setFocusProxy(enableBox_);
  setSoftKeys({"Done", nullptr, [this] { done(); }}, {"Reset", nullptr, [this] { reset(); }});
  showEngineSettings();
  zoomChanged();
}

// The background is shared by every slider of the program; the other pages
// show their sliders plain.
EqualizerPage::~EqualizerPage() { StepSlider::setBackgroundImage(QImage()); }

void EqualizerPage::open(PageHost* host, PlayerEngine* engine, settings::Settings& settings) {
  EqualizerPage page(engine, settings.presetName, settings::listPresets());
  page.exec(host);
}

void EqualizerPage::choosePreset(int index) {
  if (index < 0 || index >= presetList_->count()) return;
  presetList_->setCurrentIndex(index);
  if (index != 0) settings::applyPreset(presets_[static_cast<size_t>(index - 1)].path, engine_);
  showEngineSettings();
}

void EqualizerPage::reset() {
  presetList_->setCurrentIndex(0);
  EqualizerSettings equalizer{};
  mapGetEqualizer(engine_, &equalizer);
  equalizer.preamp = kResetPreamp;
  std::fill(std::begin(equalizer.bands), std::end(equalizer.bands), kResetBand);
  mapSetEqualizer(engine_, &equalizer);
  showEngineSettings();
}

void EqualizerPage::done() {
  const int index = presetList_->currentIndex();
  presetName_ = index > 0 ? presets_[static_cast<size_t>(index - 1)].name : std::string();
  finish(1);
}

// Only the moved slider's code changes: a slider cannot show most codes
// exactly, and reading the others back would shift bands the user never
// touched (a preset's 33 would become 30).
void EqualizerPage::sliderMoved(int index) {
  presetList_->setCurrentIndex(0);
  EqualizerSettings equalizer{};
  mapGetEqualizer(engine_, &equalizer);
  const int32_t value = sliders_[static_cast<size_t>(index)]->value();
  if (index == 0) {
    equalizer.preamp = kLevelMax - value;
  } else {
    equalizer.bands[index - 1] = value;
  }
  mapSetEqualizer(engine_, &equalizer);
}

void EqualizerPage::enableClicked(bool checked) {
  EqualizerSettings equalizer{};
  mapGetEqualizer(engine_, &equalizer);
  equalizer.enable = checked ? 1 : 0;
  mapSetEqualizer(engine_, &equalizer);
  showEngineSettings();
}

void EqualizerPage::showEngineSettings() {
  EqualizerSettings equalizer{};
  mapGetEqualizer(engine_, &equalizer);
  enableBox_->setChecked(equalizer.enable != 0);
  for (int i = 0; i < kSliderCount; ++i) {
    const int32_t value = i == 0 ? kLevelMax - equalizer.preamp : equalizer.bands[i - 1];
    StepSlider* slider = sliders_[static_cast<size_t>(i)];
    // Setting a value truncates to the step below it; a slider that already
    // reports the value stays where the user put it.
    if (slider->value() != value) slider->setValue(value);
  }
}

void EqualizerPage::zoomChanged() {
  fitCheckBox(*enableBox_);
  for (StepSlider* slider : sliders_) slider->setZoom(zoom());
  layOut();
}

void EqualizerPage::resizeEvent(QResizeEvent* event) {
  Page::resizeEvent(event);
  layOut();
}

void EqualizerPage::showEvent(QShowEvent* event) {
  Page::showEvent(event);
  showEngineSettings();
}

void EqualizerPage::changeEvent(QEvent* event) {
  Page::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) showEngineSettings();
}

// Top to bottom: the box; the sliders in eleven equal columns; their names,
// in two staggered rows when one row has no room; "Presets:" and the list.
// Columns and sliders sit on whole logical pixels so they scale sharply.
void EqualizerPage::layOut() {
  const int z = zoom();
  const int margin = scaled(kPageMargin);

  const QSize box = enableBox_->sizeHint();
  enableBox_->setGeometry(margin, margin, std::min(box.width(), width() - 2 * margin), box.height());

  const QSize label = presetsLabel_->sizeHint();
  const int rowHeight = std::max(presetList_->sizeHint().height(), label.height());
  const int rowTop = height() - margin - rowHeight;
  presetsLabel_->setGeometry(margin, rowTop, label.width(), rowHeight);
  const int listLeft = margin + label.width() + scaled(kRowGap);
  presetList_->setGeometry(listLeft, rowTop, std::max(0, width() - margin - listLeft), rowHeight);

  const int across = width() / z - 2 * kPageMargin;  // logical
  const int column = across / kSliderCount;
  const int sliderWidth = std::clamp(column - kColumnGap, 1, kMaxSliderWidth);
  int widestName = 0;
  for (const QLabel* name : bandLabels_) widestName = std::max(widestName, name->sizeHint().width());
  const int nameRows = widestName + scaled(kColumnGap) <= scaled(column) ? 1 : 2;
  const int nameHeight = bandLabels_[0]->sizeHint().height();
  const int namesTop = rowTop - scaled(kRowGap) - nameRows * nameHeight;

  const int sliderTop = (enableBox_->geometry().bottom() + 1 + scaled(kRowGap) + z - 1) / z;  // logical, rounded up
  const int sliderBottom = (namesTop - scaled(kColumnGap)) / z;
  // Taller than wide, or the slider would lie down.
  const int sliderHeight = std::max(sliderBottom - sliderTop, sliderWidth + 1);

  for (int i = 0; i < kSliderCount; ++i) {
    const int left = kPageMargin + i * across / kSliderCount;
    const int right = kPageMargin + (i + 1) * across / kSliderCount;
    const int sliderLeft = left + (right - left - sliderWidth) / 2;
    sliders_[static_cast<size_t>(i)]->setGeometry(scaled(sliderLeft), scaled(sliderTop), scaled(sliderWidth),
                                                  scaled(sliderHeight));
    QLabel* name = bandLabels_[static_cast<size_t>(i)];
    const int nameWidth = name->sizeHint().width();
    const int centre = scaled(sliderLeft) + scaled(sliderWidth) / 2;
    const int nameLeft = std::clamp(centre - nameWidth / 2, 0, std::max(0, width() - nameWidth));
    name->setGeometry(nameLeft, namesTop + (i % nameRows) * nameHeight, nameWidth, nameHeight);
  }
  makeSliderBackground();
}

void EqualizerPage::makeSliderBackground() {
  const QSize logical = sliders_[0]->size() / zoom();
  if (logical.isEmpty()) return;
  StepSlider::setBackgroundImage(sliderBackground(logical));
  for (StepSlider* slider : sliders_) slider->update();
}

bool EqualizerPage::focusNextPrevChild(bool next) {
  std::vector<QWidget*> ring{enableBox_};
  ring.insert(ring.end(), sliders_.begin(), sliders_.end());
  ring.push_back(presetList_);
  const auto at = std::find(ring.begin(), ring.end(), focusWidget());
  if (at == ring.end()) {
    ring.front()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  const auto size = static_cast<std::ptrdiff_t>(ring.size());
  const std::ptrdiff_t index = ((at - ring.begin()) + (next ? 1 : size - 1)) % size;
  ring[static_cast<size_t>(index)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool EqualizerPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (watched != enableBox_ && watched != presetList_)) {
    return Page::eventFilter(watched, event);
  }
  const auto* press = static_cast<QKeyEvent*>(event);
  const int key = press->key();
  if (key == Qt::Key_Up) return focusNextPrevChild(false);
  if (key == Qt::Key_Down) return focusNextPrevChild(true);
  if (watched == enableBox_) {
    if (key == Qt::Key_Left) return focusNextPrevChild(false);
    if (key == Qt::Key_Right) return focusNextPrevChild(true);
    if (phoneKey(key, press->modifiers()).code == commands::kVkAction) {
      enableBox_->click();
      return true;
    }
    return false;
  }
  if (key == Qt::Key_Left || key == Qt::Key_Right) {
    const int index = presetList_->currentIndex() + (key == Qt::Key_Right ? 1 : -1);
    if (index >= 0 && index < presetList_->count()) choosePreset(index);
    return true;
  }
  if (phoneKey(key, press->modifiers()).code == commands::kVkAction) {
    presetList_->showPopup();
    return true;
  }
  return false;
}

}  // namespace cadenzo::dialogs
