#include "dialogs/step_slider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <set>
#include <vector>

#include "dialogs/page.h"

namespace cadenzo::dialogs {
namespace {

// A slider set up the way a page does it: range, steps, then the value.
void setUp(StepSlider& slider, int32_t minimum, int32_t maximum, int32_t steps) {
  slider.setRange(minimum, maximum);
  slider.setStepCount(steps);
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kBar = StepSlider::kBarColor;

QImage picture(StepSlider& slider) { return slider.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The columns of one row that have the given colour.
std::vector<int> columnsOf(const QImage& image, int y, QRgb color) {
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixel(x, y) == color) columns.push_back(x);
  }
  return columns;
}

std::vector<int> rowsOf(const QImage& image, int x, QRgb color) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    if (image.pixel(x, y) == color) rows.push_back(y);
  }
  return rows;
}

std::vector<int> run(int from, int to) {  // from..to-1
  std::vector<int> values;
  for (int v = from; v < to; ++v) values.push_back(v);
  return values;
}

// Shows a window and makes it active, so that a slider in it can hold the focus.
void showActive(QWidget& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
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
  setUp(slider, 0, 64, 31);
  slider.setValue(31);
  EXPECT_EQ(slider.step(), 15);
  EXPECT_EQ(slider.value(), 30);

  std::vector<int32_t> expected;
  for (int v = 0; v <= 30; v += 2) expected.push_back(v);
  for (int v = 33; v <= 64; v += 2) expected.push_back(v);
  expected.back() = 64;  // 33, 35, … 61, then the top step lands on 64
  ASSERT_EQ(expected.size(), 32u);
  slider.resize(100, 20);
  slider.setValue(0);
  for (int32_t step = 0; step <= 31; ++step) {
    ASSERT_EQ(slider.step(), step);
    EXPECT_EQ(slider.value(), expected[step]) << "step " << step;
    QTest::keyClick(&slider, Qt::Key_Right);
  }
  EXPECT_EQ(slider.step(), 31);
}

TEST(StepSliderValues, RangeEndsAndUnsetSteps) {
  StepSlider slider;
  EXPECT_EQ(slider.value(), 0);  // no steps yet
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
  Qt::Key down, up;
};

class StepSliderKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(StepSliderKeys, MoveOneStepAndReportOnlyChanges) {
  const KeyCase& c = GetParam();
  StepSlider slider;
  slider.resize(c.size);
  setUp(slider, 0, 6, 6);
  QSignalSpy spy(&slider, &StepSlider::stepChanged);

  QTest::keyClick(&slider, c.down);  // already at the lowest step
  EXPECT_EQ(slider.step(), 0);
  EXPECT_EQ(spy.count(), 0);

  for (int expected = 1; expected <= 6; ++expected) {
    QTest::keyClick(&slider, c.up);
    EXPECT_EQ(slider.step(), expected);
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

struct OrientationCase {
  QSize size;
  bool horizontal;
};

TEST(StepSliderOrientation, LowerThanWideIsHorizontal) {
  const OrientationCase cases[] = {{{100, 20}, true}, {{20, 100}, false}, {{30, 30}, false}, {{31, 30}, true}};
  for (const auto& c : cases) {
    for (int zoom : {1, 3}) {
      StepSlider slider;
      slider.setZoom(zoom);
      slider.resize(c.size * zoom);
      // Setting the range or the steps decides it, from the size the slider has then.
      setUp(slider, 0, 5, 5);
      EXPECT_EQ(slider.horizontal(), c.horizontal) << c.size.width() << "x" << c.size.height() << " zoom " << zoom;
    }
  }
}

TEST(StepSliderOrientation, FollowsAResizeAndTheKeysFollowIt) {
  StepSlider slider;
  slider.resize(100, 20);
  setUp(slider, 0, 5, 5);
  slider.show();
  ASSERT_TRUE(slider.horizontal());
  QTest::keyClick(&slider, Qt::Key_Down);  // a focus move on a horizontal slider
  EXPECT_EQ(slider.step(), 0);
  slider.resize(20, 100);
  EXPECT_FALSE(slider.horizontal());
  QTest::keyClick(&slider, Qt::Key_Down);
  EXPECT_EQ(slider.step(), 1);

  // A hidden slider has its resize event only when shown; its keys follow its size already.
  slider.hide();
  slider.resize(100, 20);
  QTest::keyClick(&slider, Qt::Key_Right);
  EXPECT_TRUE(slider.horizontal());
  EXPECT_EQ(slider.step(), 2);
}

struct BarCase {
  const char* name;
  QSize size;
  int32_t minimum, maximum, steps, margin, step;
  std::vector<int> barColumns;  // on the first bar row
  std::vector<int> barRows;     // in the first bar column
};

void PrintTo(const BarCase& c, std::ostream* out) { *out << c.name; }

class StepSliderBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(StepSliderBar, CoversTheStepsShareOfTheTrack) {
  const BarCase& c = GetParam();
  StepSlider slider;
  slider.resize(c.size);
  setUp(slider, c.minimum, c.maximum, c.steps);
  slider.setMargin(c.margin);
  slider.setShowTicks(false);
  // Reach the step with keys: the equalizer's top step is no value setValue can give.
  const Qt::Key up = slider.horizontal() ? Qt::Key_Right : Qt::Key_Down;
  while (slider.step() < c.step) QTest::keyClick(&slider, up);
  ASSERT_EQ(slider.step(), c.step);

  const QImage image = picture(slider);
  ASSERT_EQ(image.size(), c.size);
  const int firstRow = c.barRows.empty() ? 0 : c.barRows.front();
  const int firstColumn = c.barColumns.empty() ? 0 : c.barColumns.front();
  EXPECT_EQ(columnsOf(image, firstRow, kBar), c.barColumns);
  EXPECT_EQ(rowsOf(image, firstColumn, kBar), c.barRows);
  // Nothing else is drawn: the rest is white.
  const auto barPixels = static_cast<size_t>(
      std::count_if(reinterpret_cast<const QRgb*>(image.constBits()),
                    reinterpret_cast<const QRgb*>(image.constBits()) + image.width() * image.height(),
                    [](QRgb p) { return (p & 0xFFFFFF) == (kBar & 0xFFFFFF); }));
  const auto whitePixels = static_cast<size_t>(
      std::count_if(reinterpret_cast<const QRgb*>(image.constBits()),
                    reinterpret_cast<const QRgb*>(image.constBits()) + image.width() * image.height(),
                    [](QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF; }));
  EXPECT_EQ(barPixels, c.barColumns.size() * c.barRows.size());
  EXPECT_EQ(barPixels + whitePixels, static_cast<size_t>(image.width() * image.height()));
}

INSTANTIATE_TEST_SUITE_P(Steps, StepSliderBar,
                         ::testing::Values(
                             // 100 × 3 ÷ 5 = 60 columns; centre 20 ÷ 2 + 0.5 = 10.5, so rows 10 and 11.
                             BarCase{"horizontal_step3", {100, 20}, 0, 5, 5, 0, 3, run(0, 60), {10, 11}},
                             BarCase{"horizontal_step5_full", {100, 20}, 0, 5, 5, 0, 5, run(0, 100), {10, 11}},
                             BarCase{"horizontal_step0_empty", {100, 20}, 0, 5, 5, 0, 0, {}, {}},
                             // Margin 10: left 10, width 80, 10 + 80 × 3 ÷ 5 = 58; height 21: centre 11.
                             BarCase{"horizontal_margin", {100, 21}, 0, 5, 5, 10, 3, run(10, 58), {11, 12}},
                             // Equalizer steps: step value 2, 4 + 92 × 31 × 2 ÷ 64 = 93.125.
                             BarCase{"horizontal_equalizer_top", {100, 20}, 0, 64, 31, 4, 31, run(4, 93), {10, 11}},
                             // Vertical, centre 14 ÷ 2 + 0.5 = 7.5: columns 5..8; the track runs 4..95.
                             BarCase{"vertical_step0_full", {14, 100}, 0, 64, 31, 4, 0, run(5, 9), run(4, 96)},
                             BarCase{"vertical_top_step_empty", {14, 100}, 0, 64, 31, 4, 31, {}, {}},
                             // 4 + 92 × 15 × 2 ÷ 62 = 48.5.
                             BarCase{"vertical_step15", {14, 100}, 0, 64, 31, 4, 15, run(5, 9), run(48, 96)},
                             BarCase{"vertical_odd_width", {15, 60}, 0, 5, 5, 0, 2, run(6, 10), run(24, 60)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StepSliderPainting, TickMarksAtEachStepAndTheRightEdge) {
  const struct {
    const char* name;
    QSize size;
    int32_t maximum, steps, margin;
    bool ticks;
    std::vector<int> columns;
  } cases[] = {
      // 5 + 40 × i ÷ 6 for i = 0..5, and 5 + 40 − 1.
      {"six_steps", {50, 20}, 6, 6, 5, true, {5, 11, 18, 25, 31, 38, 44}},
      {"five_steps", {100, 20}, 5, 5, 0, true, {0, 20, 40, 60, 80, 99}},
      {"switched_off", {50, 20}, 6, 6, 5, false, {}},
  };
  for (const auto& c : cases) {
    StepSlider slider;
    slider.resize(c.size);
    setUp(slider, 0, c.maximum, c.steps);
    slider.setMargin(c.margin);
    slider.setShowTicks(c.ticks);
    const QImage image = picture(slider);
    // Centre 10.5: the ticks cover rows 14, 15 and 16.
    for (int y = 0; y < image.height(); ++y) {
      const bool tickRow = c.ticks && y >= 14 && y <= 16;
      EXPECT_EQ(columnsOf(image, y, kBlack), tickRow ? c.columns : std::vector<int>{}) << c.name << " row " << y;
    }
  }
}

TEST(StepSliderPainting, FocusFrameOnlyWithTheFocus) {
  QWidget window;
  window.resize(200, 200);
  auto* slider = new StepSlider(&window);
  auto* other = new StepSlider(&window);
  slider->setGeometry(0, 0, 40, 20);
  other->setGeometry(0, 50, 40, 20);
  for (StepSlider* s : {slider, other}) {
    setUp(*s, 0, 5, 5);
    s->setShowTicks(false);
  }
  showActive(window);
  other->setFocus();
  ASSERT_FALSE(slider->hasFocus());
  QImage image = picture(*slider);
  EXPECT_EQ(columnsOf(image, 0, kBlack), std::vector<int>{});
  EXPECT_EQ(rowsOf(image, 0, kBlack), std::vector<int>{});

  slider->setFocus();
  ASSERT_TRUE(slider->hasFocus());
  image = picture(*slider);
  // A dashed ring round the outermost pixels, and nothing black inside it.
  const auto onRing = [&](int x, int y) { return x == 0 || y == 0 || x == 39 || y == 19; };
  int black = 0, ringWhite = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      const QRgb p = image.pixel(x, y);
      if (onRing(x, y)) {
        black += p == kBlack;
        ringWhite += p == kWhite;
      } else {
        EXPECT_NE(p, kBlack) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(image.pixel(0, 0), kBlack);  // the frame starts at the top-left corner
  EXPECT_GT(black, 40);                  // more than half of the 116 ring pixels
  EXPECT_GT(ringWhite, 10);              // dashed, not solid
  for (int x : {0, 39}) EXPECT_FALSE(rowsOf(image, x, kBlack).empty()) << "side " << x;
  for (int y : {0, 19}) EXPECT_FALSE(columnsOf(image, y, kBlack).empty()) << "edge " << y;

  other->setFocus();
  EXPECT_EQ(columnsOf(picture(*slider), 0, kBlack), std::vector<int>{});
}

TEST(StepSliderPainting, ZoomScalesEveryLogicalPixel) {
  StepSlider slider;
  slider.setZoom(3);
  slider.resize(300, 60);
  setUp(slider, 0, 5, 5);
  slider.setValue(3);
  const QImage image = picture(slider);
  // Logical bar: columns 0..59, rows 10..11; logical tick at column 20, rows 14..16.
  EXPECT_EQ(columnsOf(image, 30, kBar), run(0, 180));
  EXPECT_EQ(rowsOf(image, 100, kBar), run(30, 36));
  EXPECT_EQ(rowsOf(image, 61, kBlack), run(42, 51));
  EXPECT_EQ(columnsOf(image, 45, kBlack),
            (std::vector<int>{0, 1, 2, 60, 61, 62, 120, 121, 122, 180, 181, 182, 240, 241, 242, 297, 298, 299}));
}

TEST(StepSliderPainting, SharedBackgroundPictureAtTheTopLeft) {
  QImage background(10, 8, QImage::Format_RGB32);
  background.fill(qRgb(200, 0, 0));
  StepSlider first, second;
  for (StepSlider* s : {&first, &second}) {
    s->resize(30, 20);
    s->setShowTicks(false);
  }
  StepSlider::setBackgroundImage(background, &first);
  for (StepSlider* s : {&first, &second}) {
    const QImage image = picture(*s);
    EXPECT_EQ(image.pixel(9, 7), qRgb(200, 0, 0));
    EXPECT_EQ(image.pixel(10, 7), kWhite);
    EXPECT_EQ(image.pixel(9, 8), kWhite);
  }
  StepSlider::setBackgroundImage(QImage());
  EXPECT_EQ(picture(first).pixel(0, 0), kWhite);
}

TEST(StepSliderPainting, UnsetOrOddSetUpsPaintWithoutFault) {
  // No steps, an empty range, a margin wider than the slider, more steps than values.
  const struct {
    int32_t minimum, maximum, steps, margin;
  } cases[] = {{0, 0, 0, 0},  {0, 5, 0, 0},      {3, 3, 4, 0},
               {0, 5, 5, 80}, {0, 2, 100000, 0}, {0, 1000000000, 2000000000, 1}};
  for (const auto& c : cases) {
    for (QSize size : {QSize(60, 20), QSize(20, 60)}) {
      StepSlider slider;
      slider.resize(size);
      setUp(slider, c.minimum, c.maximum, c.steps);
      slider.setMargin(c.margin);
      slider.setValue(c.maximum);
      QTest::keyClick(&slider, slider.horizontal() ? Qt::Key_Right : Qt::Key_Down);
      EXPECT_EQ(picture(slider).size(), size);
    }
  }
}

// Sends a left-button press, moves and a release at logical positions.
void drag(StepSlider& slider, std::vector<QPoint> points) {
  QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, points.front());
  for (size_t i = 1; i < points.size(); ++i) {
    QMouseEvent move(QEvent::MouseMove, points[i], slider.mapToGlobal(points[i]), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
  }
  QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, points.back());
}

void turnWheel(StepSlider& slider, int angle) {
  QWheelEvent wheel(QPointF(5, 5), slider.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angle), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&slider, &wheel);
}

TEST(StepSliderPointer, ClickAndDragSetTheNearestStep) {
  const struct {
    const char* name;
    QSize size;
    int zoom;
    int32_t maximum, steps, margin;
    std::vector<QPoint> points;
    std::vector<int> reported;
  } cases[] = {
      // Steps every 20 pixels; 69 is nearer step 3 (60), 71 nearer step 4 (80).
      {"click", {100, 20}, 1, 5, 5, 0, {{69, 10}}, {3}},
      {"click_past_half", {100, 20}, 1, 5, 5, 0, {{71, 10}}, {4}},
      {"click_step0_unchanged", {100, 20}, 1, 5, 5, 0, {{5, 10}}, {}},
      {"drag", {100, 20}, 1, 5, 5, 0, {{25, 10}, {28, 10}, {85, 10}, {500, 10}}, {1, 4, 5}},
      {"drag_back_below_left_end", {100, 20}, 1, 5, 5, 0, {{99, 10}, {-40, 10}}, {5, 0}},
      // Zoom 3: logical x 23 is step 1 of a margin-3 track 94 wide (3 + 18.8).
      {"zoomed", {300, 60}, 3, 5, 5, 3, {{69, 30}}, {1}},
      // Vertical equalizer: the bar's top for step s is 4 + 92 × s × 2 ÷ 62.
      {"vertical_near_top", {14, 100}, 1, 64, 31, 4, {{7, 6}}, {1}},
      {"vertical_middle", {14, 100}, 1, 64, 31, 4, {{7, 48}}, {15}},
      {"vertical_bottom", {14, 100}, 1, 64, 31, 4, {{7, 99}}, {31}},
  };
  for (const auto& c : cases) {
    StepSlider slider;
    slider.setZoom(c.zoom);
    slider.resize(c.size);
    setUp(slider, 0, c.maximum, c.steps);
    slider.setMargin(c.margin);
    QSignalSpy spy(&slider, &StepSlider::stepChanged);
    drag(slider, c.points);
    std::vector<int> reported;
    for (const auto& args : spy) reported.push_back(args.at(0).toInt());
    EXPECT_EQ(reported, c.reported) << c.name;
    EXPECT_EQ(slider.step(), c.reported.empty() ? 0 : c.reported.back()) << c.name;
  }
}

TEST(StepSliderPointer, WheelMovesOneStepPerNotch) {
  const struct {
    const char* name;
    QSize size;
    std::vector<int> angles;
    std::vector<int> reported;
  } cases[] = {
      // Away from the user: right on a horizontal slider, up (a lower step) on a vertical one.
      {"horizontal_away", {100, 20}, {120, 120}, {3, 4}},
      {"horizontal_toward", {100, 20}, {-120}, {1}},
      {"vertical_away", {20, 100}, {120}, {1}},
      {"vertical_toward", {20, 100}, {-240}, {4}},
      {"fine_steps_add_up", {100, 20}, {40, 40, 40, 40}, {3}},
      {"past_the_end", {100, 20}, {120 * 100}, {5}},
  };
  for (const auto& c : cases) {
    StepSlider slider;
    slider.resize(c.size);
    setUp(slider, 0, 5, 5);
    slider.setValue(2);
    QSignalSpy spy(&slider, &StepSlider::stepChanged);
    for (int angle : c.angles) turnWheel(slider, angle);
    std::vector<int> reported;
    for (const auto& args : spy) reported.push_back(args.at(0).toInt());
    EXPECT_EQ(reported, c.reported) << c.name;
  }
}

// Records the keys that reach it from the sliders inside.
class KeyRecorder : public Page {
 public:
  KeyRecorder() : Page("Sliders") { resize(200, 200); }
  std::vector<int> keys;
  int backs = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    keys.push_back(event->key());
    Page::keyPressEvent(event);
  }
  void backPressed() override { ++backs; }
};

TEST(StepSliderFocus, ArrowsAcrossTheSliderMoveTheFocusWithinThePage) {
  QWidget outside;  // a focusable widget of the same window, outside the page
  outside.resize(300, 300);
  auto* before = new QWidget(&outside);
  before->setFocusPolicy(Qt::StrongFocus);
  auto* page = new KeyRecorder;
  page->setParent(&outside);
  auto* after = new QWidget(&outside);
  after->setFocusPolicy(Qt::StrongFocus);

  StepSlider* sliders[3];
  for (int i = 0; i < 3; ++i) {
    sliders[i] = new StepSlider(page);
    setUp(*sliders[i], 0, 5, 5);
  }
  sliders[0]->setGeometry(0, 0, 100, 20);    // horizontal
  sliders[1]->setGeometry(0, 30, 14, 100);   // vertical
  sliders[2]->setGeometry(20, 30, 100, 20);  // horizontal
  showActive(outside);

  const struct {
    int from;
    Qt::Key key;
    int to;
  } cases[] = {
      {0, Qt::Key_Down, 1},
      {1, Qt::Key_Right, 2},
      {2, Qt::Key_Up, 1},
      {1, Qt::Key_Left, 0},
      // The ends wrap round inside the page instead of leaving it.
      {2, Qt::Key_Down, 0},
      {0, Qt::Key_Up, 2},
  };
  for (const auto& c : cases) {
    sliders[c.from]->setFocus();
    QTest::keyClick(sliders[c.from], c.key);
    EXPECT_TRUE(sliders[c.to]->hasFocus()) << c.from << " key " << c.key << " to " << c.to;
    for (StepSlider* s : sliders) EXPECT_EQ(s->step(), 0);
  }
  EXPECT_TRUE(page->keys.empty());
}

TEST(StepSliderFocus, PageKeysPassAndOtherKeysAreSwallowed) {
  KeyRecorder page;
  auto* slider = new StepSlider(&page);
  auto* second = new StepSlider(&page);
  slider->setGeometry(0, 0, 100, 20);
  second->setGeometry(0, 30, 100, 20);
  setUp(*slider, 0, 5, 5);
  showActive(page);
  slider->setFocus();

  const struct {
    Qt::Key key;
    bool reachesPage;
  } cases[] = {
      {Qt::Key_Escape, true}, {Qt::Key_Backspace, true}, {Qt::Key_F1, true},      {Qt::Key_F2, true},
      {Qt::Key_Return, true}, {Qt::Key_Enter, true},     {Qt::Key_A, false},      {Qt::Key_Space, false},
      {Qt::Key_Tab, false},   {Qt::Key_Backtab, false},  {Qt::Key_PageUp, false}, {Qt::Key_Home, false},
  };
  for (const auto& c : cases) {
    page.keys.clear();
    QTest::keyClick(slider, c.key);
    EXPECT_EQ(page.keys, c.reachesPage ? std::vector<int>{c.key} : std::vector<int>{}) << c.key;
    EXPECT_TRUE(slider->hasFocus()) << c.key;
    EXPECT_EQ(slider->step(), 0) << c.key;
  }
  EXPECT_EQ(page.backs, 2);  // Escape and Backspace went on to the page's Back
}

}  // namespace
}  // namespace cadenzo::dialogs
