// The four small effect pages on a real engine: each key on a slider or a
// check box reaches the engine (or the device volume) at once, "Cancel" puts
// back what was in force, and Back does what each page's bar makes of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

#include "cadenzo/map.h"
#include "dialogs/bass_boost_page.h"
#include "dialogs/reverb_page.h"
#include "dialogs/step_slider.h"
#include "dialogs/surround_page.h"
#include "dialogs/volume_page.h"
#include "platform/wave_device.h"

// Beside the record's own (global) namespace, where the test macros find them.
static bool operator==(const EffectParams& a, const EffectParams& b) {
  return a.enable == b.enable && a.delay == b.delay && a.rate == b.rate;
}

static std::ostream& operator<<(std::ostream& out, const EffectParams& p) {
  return out << "{enable " << p.enable << ", delay " << p.delay << ", rate " << p.rate << "}";
}

namespace cadenzo::dialogs {
namespace {

class EffectPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = mapCreate();
    volumeBefore_ = platform::WaveDevice::volume();
  }
  void TearDown() override {
    mapDestroy(engine_);
    platform::WaveDevice::setVolume(volumeBefore_);
  }

  EffectParams effect(int32_t id) const {
    EffectParams params{};
    mapGetEffect(engine_, id, &params);
    return params;
  }
  void setEffect(int32_t id, EffectParams params) { mapSetEffect(engine_, id, &params); }

  // Shown at the phone's page size; the keys go to the control with the focus.
  template <typename P>
  std::unique_ptr<P> shown(std::unique_ptr<P> page) {
    page->resize(176, 181);
    page->show();
    page->setFocus();
    return page;
  }

  static void press(QWidget* target, Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(target, key);
  }

  PlayerEngine* engine_ = nullptr;
  uint32_t volumeBefore_ = 0;
};

template <typename T>
T* child(QWidget& page, const char* name) {
  T* found = page.findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST_F(EffectPagesTest, EachPageHasItsTitleHintAndSoftKeys) {
  const struct {
    const char* title;
    std::function<std::unique_ptr<EffectPage>()> make;
  } pages[] = {
      {"Surround", [&] { return std::make_unique<SurroundPage>(engine_); }},
      {"Reverb", [&] { return std::make_unique<ReverbPage>(engine_); }},
      {"BassBoost", [&] { return std::make_unique<BassBoostPage>(engine_); }},
      {"Volume", [] { return std::make_unique<VolumePage>(); }},
  };
  for (const auto& entry : pages) {
    const std::unique_ptr<EffectPage> page = entry.make();
    EXPECT_EQ(page->title(), entry.title);
    EXPECT_EQ(page->hint()->text(), "Use Left or right key to \nadjust values") << entry.title;
    EXPECT_EQ(page->leftSoftKey().text, "Done") << entry.title;
    EXPECT_EQ(page->rightSoftKey().text, "Cancel") << entry.title;
  }
}

// Reverb and echo: the slider moves delay and rate together, from 50 ms and
// 20 % at the far left to 200 ms and 32 % at the far right.
TEST_F(EffectPagesTest, ReverbSliderEndsSetDelayAndRate) {
  const struct {
    int32_t effect;
    const char* name;
    int32_t other;
  } cases[] = {{MAP_EFFECT_REVERB, "reverb", MAP_EFFECT_ECHO}, {MAP_EFFECT_ECHO, "echo", MAP_EFFECT_REVERB}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setEffect(c.effect, {1, 100, 20});
    setEffect(c.other, {1, 125, 20});
    auto page = shown(std::make_unique<ReverbPage>(engine_));
    auto* slider = child<StepSlider>(*page, c.name);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 2) << "(100 - 50) / 25";
    press(slider, Qt::Key_Right);
    EXPECT_EQ(effect(c.effect), (EffectParams{1, 125, 26})) << "one step right";
    press(slider, Qt::Key_Right, 10);
    EXPECT_EQ(effect(c.effect), (EffectParams{1, 200, 32})) << "far right";
    press(slider, Qt::Key_Left, 10);
    EXPECT_EQ(effect(c.effect), (EffectParams{1, 50, 20})) << "far left";
    EXPECT_EQ(effect(c.other), (EffectParams{1, 125, 20})) << "the other effect is not touched";
  }
}

TEST_F(EffectPagesTest, SurroundWidthAndChorusDepthAreTwentyAStep) {
  const struct {
    int32_t effect;
    const char* name;
  } cases[] = {{MAP_EFFECT_SURROUND, "surround"}, {MAP_EFFECT_CHORUS, "chorus"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setEffect(c.effect, {0, 0, 65});
    auto page = shown(std::make_unique<SurroundPage>(engine_));
    auto* slider = child<StepSlider>(*page, c.name);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->step(), 3) << "65 / 20";
    press(slider, Qt::Key_Left, 3);
    EXPECT_EQ(effect(c.effect).rate, 0);
    for (int step = 1; step <= 5; ++step) {
      press(slider, Qt::Key_Right);
      EXPECT_EQ(effect(c.effect).rate, step * 20) << "step " << step;
    }
    EXPECT_EQ(effect(c.effect).enable, 0) << "the slider leaves the switch alone";
  }
}

// Action on a check box switches its effect at once and leaves its values.
TEST_F(EffectPagesTest, CheckBoxesSwitchTheirEffect) {
  const struct {
    int32_t effect;
    const char* name;
    int32_t delay;  // surround and chorus have none
    std::function<std::unique_ptr<EffectPage>(PlayerEngine*)> make;
  } cases[] = {
      {MAP_EFFECT_SURROUND, "surround", 0, [](PlayerEngine* e) { return std::make_unique<SurroundPage>(e); }},
      {MAP_EFFECT_CHORUS, "chorus", 0, [](PlayerEngine* e) { return std::make_unique<SurroundPage>(e); }},
      {MAP_EFFECT_REVERB, "reverb", 150, [](PlayerEngine* e) { return std::make_unique<ReverbPage>(e); }},
      {MAP_EFFECT_ECHO, "echo", 150, [](PlayerEngine* e) { return std::make_unique<ReverbPage>(e); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setEffect(c.effect, {1, c.delay, 40});
    auto page = shown(c.make(engine_));
    auto* box = child<QCheckBox>(*page, c.name);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    press(box, Qt::Key_Return);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(effect(c.effect), (EffectParams{0, c.delay, 40}));
    press(box, Qt::Key_Enter);
    EXPECT_EQ(effect(c.effect), (EffectParams{1, c.delay, 40}));
  }
}

// On a phone the focus must show: a check box with it has a black
// frame, one without it none, at every zoom.
TEST_F(EffectPagesTest, ACheckBoxShowsTheFocus) {
  for (int zoom : {1, 3}) {
    SCOPED_TRACE(zoom);
    auto page = std::make_unique<ReverbPage>(engine_);
    page->setZoom(zoom);
    page = shown(std::move(page));
    page->resize(176 * zoom, 181 * zoom);
    auto* reverb = child<QCheckBox>(*page, "reverb");
    auto* echo = child<QCheckBox>(*page, "echo");
    ASSERT_TRUE(reverb && echo);
    const auto blackOnTopRow = [](QCheckBox* box) {
      const QImage picture = box->grab().toImage();
      int black = 0;
      for (int x = 0; x < picture.width(); ++x) black += picture.pixel(x, 0) == qRgb(0, 0, 0) ? 1 : 0;
      return black;
    };
    reverb->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(reverb->hasFocus());
    EXPECT_GT(blackOnTopRow(reverb), reverb->width() / 4) << "the frame with the focus";
    EXPECT_EQ(blackOnTopRow(echo), 0) << "no frame without it";
  }
}

// "Cancel" puts back the records the page kept, whatever was changed since.
TEST_F(EffectPagesTest, CancelPutsBackWhatWasInForce) {
  const EffectParams before[] = {{1, 100, 20}, {0, 150, 30}, {1, 0, 40}, {0, 0, 60}};  // by effect number
  const struct {
    const char* page;
    std::function<std::unique_ptr<EffectPage>(PlayerEngine*)> make;
    const char* first;
    const char* second;
  } cases[] = {
      {"Surround", [](PlayerEngine* e) { return std::make_unique<SurroundPage>(e); }, "surround", "chorus"},
      {"Reverb", [](PlayerEngine* e) { return std::make_unique<ReverbPage>(e); }, "reverb", "echo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    for (int32_t id = 0; id < 4; ++id) setEffect(id, before[id]);
    auto page = shown(c.make(engine_));
    for (const char* name : {c.first, c.second}) {
      press(child<QCheckBox>(*page, name), Qt::Key_Return);
      press(child<StepSlider>(*page, name), Qt::Key_Right, 2);
    }
    bool changed = false;
    for (int32_t id = 0; id < 4; ++id) changed |= !(effect(id) == before[id]);
    EXPECT_TRUE(changed) << "the keys changed nothing";
    page->cancel();
    EXPECT_TRUE(page->isFinished());
    for (int32_t id = 0; id < 4; ++id) EXPECT_EQ(effect(id), before[id]) << "effect " << id;
  }
}

TEST_F(EffectPagesTest, BassLabelFollowsTheSliderAndTheLevelIsSetAtOnce) {
  mapSetBassBoost(engine_, 7);
  auto page = shown(std::make_unique<BassBoostPage>(engine_));
  auto* slider = child<StepSlider>(*page, "level");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), 7);
  EXPECT_EQ(page->valueText(), "7");
  const struct {
    Qt::Key key;
    int times;
    int32_t level;
  } steps[] = {{Qt::Key_Right, 1, 8}, {Qt::Key_Right, 20, 20}, {Qt::Key_Left, 5, 15}, {Qt::Key_Left, 30, 0}};
  for (const auto& s : steps) {
    press(slider, s.key, s.times);
    EXPECT_EQ(mapGetBassBoost(engine_), s.level);
    EXPECT_EQ(page->valueText(), QString::number(s.level));
  }
  press(slider, Qt::Key_Right, 3);
  page->cancel();
  EXPECT_EQ(mapGetBassBoost(engine_), 7) << "Cancel";
}

TEST_F(EffectPagesTest, VolumeSliderSetsBothChannelsAndCancelRestoresEach) {
  const uint32_t before = 0x8000 | 0x4CCCu << 16;  // left 50 %, right 30 %
  platform::WaveDevice::setVolume(before);
  auto page = shown(std::make_unique<VolumePage>());
  auto* slider = child<StepSlider>(*page, "volume");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->value(), 50) << "the louder channel";
  press(slider, Qt::Key_Right, 2);
  EXPECT_EQ(platform::WaveDevice::volume(), 45874u | 45874u << 16) << "70 % on both channels";
  press(slider, Qt::Key_Left, 9);
  EXPECT_EQ(platform::WaveDevice::volume(), 0u);
  page->cancel();
  EXPECT_EQ(platform::WaveDevice::volume(), before) << "each channel as it was";
}

// Back on Surround, Bass boost and Volume is claimed and does nothing; on
// Reverb, once let go, it closes like "Done" and keeps what was set.
TEST_F(EffectPagesTest, BackClosesOnlyTheReverbPageAndKeepsItsValues) {
  const struct {
    const char* page;
    std::function<std::unique_ptr<EffectPage>(PlayerEngine*)> make;
    int result;  // -1: still open
  } cases[] = {
      {"Surround", [](PlayerEngine* e) { return std::make_unique<SurroundPage>(e); }, -1},
      {"Reverb", [](PlayerEngine* e) { return std::make_unique<ReverbPage>(e); }, 1},
      {"BassBoost", [](PlayerEngine* e) { return std::make_unique<BassBoostPage>(e); }, -1},
      {"Volume", [](PlayerEngine*) { return std::make_unique<VolumePage>(); }, -1},
  };
  for (const auto& c : cases) {
    for (Qt::Key back : {Qt::Key_Escape, Qt::Key_Backspace}) {
      SCOPED_TRACE(std::string(c.page) + (back == Qt::Key_Escape ? " Escape" : " Backspace"));
      setEffect(MAP_EFFECT_REVERB, {1, 100, 24});
      std::unique_ptr<EffectPage> page = c.make(engine_);
      auto* reverb = page->findChild<StepSlider*>("reverb");
      QTimer::singleShot(0, page.get(), [&] {
        if (reverb != nullptr) press(reverb, Qt::Key_Right);
        QWidget* focused = page->focusWidget();
        ASSERT_NE(focused, nullptr);
        // Pressed: nothing yet, even on Reverb.
        QTest::keyPress(focused, back);
        EXPECT_FALSE(page->isFinished());
        QTest::keyRelease(focused, back);
        // A page that ignored Back is ended here, so the test cannot hang.
        if (!page->isFinished()) page->finish(-1);
      });
      EXPECT_EQ(page->exec(nullptr), c.result);
      if (reverb != nullptr) {
        EXPECT_EQ(effect(MAP_EFFECT_REVERB), (EffectParams{1, 125, 26}));
      }
    }
  }
}

// Up and Down on a check box, and on a horizontal slider, move among the
// page's own controls, round from the last to the first.
TEST_F(EffectPagesTest, UpAndDownMoveTheFocusAmongThePagesControls) {
  auto page = shown(std::make_unique<SurroundPage>(engine_));
  QWidget* order[] = {child<QCheckBox>(*page, "surround"), child<StepSlider>(*page, "surround"),
                      child<QCheckBox>(*page, "chorus"), child<StepSlider>(*page, "chorus")};
  EXPECT_EQ(page->focusWidget(), order[0]) << "the first control has the focus at opening";
  for (int i = 1; i <= 4; ++i) {
    press(page->focusWidget(), Qt::Key_Down);
    EXPECT_EQ(page->focusWidget(), order[i % 4]) << "Down to " << i % 4;
  }
  for (int i = 3; i >= 0; --i) {
    press(page->focusWidget(), Qt::Key_Up);
    EXPECT_EQ(page->focusWidget(), order[i]) << "Up to " << i;
  }
}

}  // namespace
}  // namespace cadenzo::dialogs
