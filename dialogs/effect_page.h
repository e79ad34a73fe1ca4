// What the four small effect pages (Surround, Reverb, Bass boost, Volume)
// share: the hint at the top, "Done" and "Cancel", check boxes and sliders
// laid out in logical pixels, and the focus moving only among the page's own
// controls. Each change on a page is applied at once; "Cancel" puts back
// what the page kept when it opened. User interface thread only.
#pragma once

#include <QPointer>
#include <vector>

#include "cadenzo/map.h"
#include "dialogs/page.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace cadenzo::dialogs {

class StepSlider;

// How an engine effect's record and its slider's value map onto each other.
struct EffectScale {
  int32_t maximum;  // the slider's range is 0..maximum
  int32_t steps;
  int32_t (*position)(const EffectParams& params);     // the slider's value showing the record
  void (*apply)(int32_t value, EffectParams& params);  // the fields a slider value sets
};

class EffectPage : public Page {
  Q_OBJECT

 public:
  static constexpr char kHint[] = "Use Left or right key to \nadjust values";

  QLabel* hint() const { return hint_; }

  // The soft keys' actions: "Done" keeps what is in force and finishes with
  // 1; "Cancel" puts back the kept values and finishes with 0.
  void done();
  void cancel();

 protected:
  enum class Placement { Centred, Left };

  explicit EffectPage(const QString& title, QWidget* parent = nullptr);

  // Puts back what was in force when the page opened; by default the kept
  // record of every effect added with addEffect.
  virtual void restoreKept();
  // Back was let go; the bar claims Back, so by default nothing happens.
  virtual void backReleased() {}

  // A check box under the ones before it; Action toggles it.
  QCheckBox* addCheckBox(const QString& text, bool checked);
  // A horizontal slider of 0..maximum in steps, at value. Centred: on a
  // line of its own in the middle; Left: after label, in place.
  StepSlider* addSlider(int32_t maximum, int32_t steps, int32_t value, Placement placement, const QString& label = {});
  // A line "text value" whose value label the page updates.
  QLabel* addValueLine(const QString& text);
  // An engine effect as a check box for its enable and a slider under it,
  // both named name. Its record now is kept; a change is set at once.
  void addEffect(PlayerEngine* engine, int32_t effect, const QString& name, const QString& text,
                 const EffectScale& scale);

  void zoomChanged() override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct KeptEffect {
    PlayerEngine* engine;
    int32_t effect;
    EffectParams params;
  };
  struct SizedSlider {
    StepSlider* slider;
    int logicalWidth;
  };

  // Next in the focus order; the first one takes the page's focus.
  void addControl(QWidget* control);
  // A line of widgets side by side, above the stretch at the bottom.
  QBoxLayout* addLine();
  void sizeSlider(const SizedSlider& sized);

  QVBoxLayout* layout_;
  QLabel* hint_;
  std::vector<QPointer<QWidget>> controls_;  // in focus order
  std::vector<SizedSlider> sliders_;
  std::vector<QBoxLayout*> lines_;
  std::vector<KeptEffect> keptEffects_;
};

}  // namespace cadenzo::dialogs
