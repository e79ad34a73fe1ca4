// The "Equalizer" page: the on/off box, the preamp and the ten band sliders
// over their band names, and the "Presets:" list. Every change goes to the
// engine at once, so it is heard while the page is open. "Done" keeps the
// chosen preset's name, "Reset" flattens the bands, Back closes without
// storing or undoing anything. User-interface thread only.
//
// Keys: the vertical sliders step with Up and Down and hand the focus on
// with Left and Right; the box and the list hand it on with Up and Down; the
// list changes the preset with Left and Right. The focus runs in a ring: box,
// preamp, the bands from 60 Hz to 16 kHz, list, box again.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "dialogs/page.h"
#include "settings/preset_list.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace cadenzo::settings {
class Settings;
}

namespace cadenzo::dialogs {

class StepSlider;

class EqualizerPage : public Page {
  Q_OBJECT

 public:
  static constexpr char kUserDefined[] = "User defined";
  // The preamp, then band1 ("60") to band10 ("16K").
  static constexpr int kSliderCount = 1 + MAP_EQ_BANDS;

  // engine: not owned. presetName: the stored "PresetName", not owned; it
  // picks the list entry and "Done" writes it. presets: the list's entries
  // after "User defined", in this order.
  EqualizerPage(PlayerEngine* engine, std::string& presetName, std::vector<settings::PresetFile> presets,
                QWidget* parent = nullptr);
  ~EqualizerPage() override;

  // Runs the page modally over host with every preset settings::listPresets()
  // finds; "Done" stores the chosen name in settings.presetName.
  static void open(PageHost* host, PlayerEngine* engine, settings::Settings& settings);

  QCheckBox* enableBox() const { return enableBox_; }
  // 0 the preamp, 1..10 the bands.
  StepSlider* slider(int index) const { return sliders_[static_cast<size_t>(index)]; }
  QComboBox* presetList() const { return presetList_; }

  // What the user's actions do.
  void choosePreset(int index);  // list entry; 0 is "User defined"
  void reset();
  void done();

 protected:
  void zoomChanged() override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void sliderMoved(int index);
  void enableClicked(bool checked);
  void showEngineSettings();
  void layOut();
  void makeSliderBackground();

  PlayerEngine* engine_;
  std::string& presetName_;
  std::vector<settings::PresetFile> presets_;
  QCheckBox* enableBox_;
  std::array<StepSlider*, kSliderCount> sliders_{};
  std::array<QLabel*, kSliderCount> bandLabels_{};
  QLabel* presetsLabel_;
  QComboBox* presetList_;
};

}  // namespace cadenzo::dialogs
