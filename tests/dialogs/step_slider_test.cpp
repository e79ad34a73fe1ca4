/*
 * Checks a slider that stores a step and derives its value from it. A value set from outside is
 * turned into a step and read back through the range, so it may come back smaller when there are
 * fewer steps than values. Keys move the step by one and emit stepChanged only when it really
 * moved.
 */
#include "dialogs/step_slider.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <vector>

namespace cadenzo::dialogs {
namespace {

// A slider set up the way a page does it: range, steps, then the value.
void setUp(StepSlider& slider, int32_t minimum, int32_t maximum, int32_t steps) {
  slider.setRange(minimum, maximum);
  slider.setStepCount(steps);
}

TEST(StepSliderValues, SmallRangeRoundTripsEveryValue) {
  StepSlider slider;
  setUp(slider, 0, 5, 5);
  for (int32_t v = 0; v <= 5; ++v) {
    slider.setValue(v);
    EXPECT_EQ(slider.step(), v);
    EXPECT_EQ(slider.value(), v);
  }
}

TEST(StepSliderValues, EqualizerRangeSkipsValues) {
  StepSlider slider;
  // 64 values over 31 steps is about 2.06 per step, and fractions are cut. Value 31 gives 31 * 31
  // / 64 = 15.02, so step 15, which reads back as 15 * 64 / 31 = 30.97, so 30.
  setUp(slider, 0, 64, 31);
  slider.setValue(31);
  EXPECT_EQ(slider.step(), 15);
  EXPECT_EQ(slider.value(), 30);

  std::vector<int32_t> expected;
  for (int v = 0; v <= 30; v += 2) expected.push_back(v);
  // Step 16 is 33.03, so the sequence jumps from 30 to 33 and stays odd from there. The loop ends
  // on 63, which is then replaced by the range's end.
  for (int v = 33; v <= 64; v += 2) expected.push_back(v);
  expected.back() = 64;  // 33, 35, … 61, then the top step lands on 64
  ASSERT_EQ(expected.size(), 32u);
  slider.resize(100, 20);
  slider.setValue(0);
  for (int32_t step = 0; step <= 31; ++step) {
    ASSERT_EQ(slider.step(), step);
    EXPECT_EQ(slider.value(), expected[step]) << "step " << step;
    // The last press comes at step 31 and has nowhere to go, which the check after the loop
    // confirms.
    QTest::keyClick(&slider, Qt::Key_Right);
  }
  EXPECT_EQ(slider.step(), 31);
}

TEST(StepSliderValues, RangeEndsAndUnsetSteps) {
  StepSlider slider;
  EXPECT_EQ(slider.value(), 0);  // no steps yet
  // Without a step count there is nothing to map the value to, so the step stays at 0.
  slider.setValue(40);
  EXPECT_EQ(slider.step(), 0);
  setUp(slider, 0, 100, 10);
  EXPECT_EQ(slider.rangeMin(), 0);
  EXPECT_EQ(slider.rangeMax(), 100);
  EXPECT_EQ(slider.stepCount(), 10);
  slider.setValue(-30);
  EXPECT_EQ(slider.step(), 0);
  slider.setValue(70);
  EXPECT_EQ(slider.step(), 7);
  // A narrower range pulls the step in.
  slider.setRange(0, 5);
  EXPECT_EQ(slider.step(), 5);
}

struct KeyCase {
  const char* name;
  QSize size;
  // The keys that lower and raise the step, which need not be the arrows of those names: in the
  // vertical case Key_Up lowers it.
  Qt::Key down, up;
};

class StepSliderKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(StepSliderKeys, MoveOneStepAndReportOnlyChanges) {
  const KeyCase& c = GetParam();
  StepSlider slider;
  // No orientation is set anywhere in the test; the wide or tall shape is all that tells the two
  // cases apart.
  slider.resize(c.size);
  setUp(slider, 0, 6, 6);
  QSignalSpy spy(&slider, &StepSlider::stepChanged);

  QTest::keyClick(&slider, c.down);  // already at the lowest step
  EXPECT_EQ(slider.step(), 0);
  EXPECT_EQ(spy.count(), 0);

  for (int expected = 1; expected <= 6; ++expected) {
    QTest::keyClick(&slider, c.up);
    EXPECT_EQ(slider.step(), expected);
    // Has to hold before the next line, since last() needs a recorded signal.
    ASSERT_EQ(spy.count(), expected);
    EXPECT_EQ(spy.last().at(0).toInt(), expected);
  }
  QTest::keyClick(&slider, c.up);  // past the top step
  EXPECT_EQ(slider.step(), 6);
  EXPECT_EQ(spy.count(), 6);

  QTest::keyClick(&slider, c.down);
  EXPECT_EQ(slider.step(), 5);
  EXPECT_EQ(spy.count(), 7);
}

INSTANTIATE_TEST_SUITE_P(Orientations, StepSliderKeys,
                         ::testing::Values(KeyCase{"horizontal", {100, 20}, Qt::Key_Left, Qt::Key_Right},
                                           KeyCase{"vertical", {14, 100}, Qt::Key_Up, Qt::Key_Down}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cadenzo::dialogs
