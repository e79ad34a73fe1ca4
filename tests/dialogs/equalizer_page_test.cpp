/*
 * Drives the equalizer page with simulated keys, wheel turns and soft keys against a real engine,
 * and checks what the page shows, what the engine holds and which preset name is stored. A test
 * sets the engine up first, then opens the page, because the page reads its controls from the
 * engine when it is shown or activated. Moves, preset choices, Reset and the box reach the engine
 * at once, while the name is written back only by Done. Slider steps and engine codes are
 * converted with truncation in both directions, so many expected numbers depend on rounding. The
 * last tests check the focus ring, the slider background and the layout at several screen sizes.
 */
#include "dialogs/equalizer_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <functional>

#include "dialogs/step_slider.h"
#include "tests/dialogs/preset_fixture.h"
#include "tests/support/engine_handle.h"
#include "tests/support/test_home.h"
#include "tests/support/text_fit.h"

namespace cadenzo::dialogs {
namespace {

using test::PresetValues;

// The step a slider of 0..64 in 31 steps takes for a value, as the slider's
// own conversion computes it.
int stepFor(int32_t value) { return static_cast<int>(value / ((64.0 / (31 * 100.0)) * 100)); }

// Another preset, sorted after "Hall", with other values everywhere.
PresetValues zenPreset() {
  // The equalizer part is off with a preamp of 28. The test of Done and Back relies on that 28
  // differing from the 31 it sets before each case.
  return {{0, 28, {40, 38, 36, 34, 32, 30, 28, 26, 24, 22}}, {0, 0, 60}, {0, 0, 80}, {0, 100, 22}, {0, 200, 32}, 3};
}

// Each test gets its own engine and a folder with two presets, so the list holds entry 0 "User
// defined", 1 "Hall" and 2 "Zen". A test that replaces the folder must do so before open(), which
// is where the presets are listed.
class EqualizerPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::freshFolder("presets");
    test::writePresetFile(folder, "Hall", test::hallPreset());
    test::writePresetFile(folder, "Zen", zenPreset());
  }
  // The engine's equalizer before the page opens.
  void setEqualizer(int32_t enable, int32_t preamp, int32_t band) {
    EqualizerSettings equalizer{enable, preamp, {}};
    // All the bands get the same code, so a single band that changes later stands out from the
    // rest.
    std::fill(std::begin(equalizer.bands), std::end(equalizer.bands), band);
    mapSetEqualizer(engine.get(), &equalizer);
  }
  // The returned reference lasts until the next open() or page.reset(), since the fixture owns the
  // page. Opening again keeps the engine as it is, so loops that open a page for each case must
  // set the engine's values themselves.
  EqualizerPage& open(const std::string& storedName = "") {
    presetName = storedName;
    // The page gets the member presetName itself, not storedName, because Done writes the chosen
    // name into it and the tests read it there afterwards.
    page = std::make_unique<EqualizerPage>(engine.get(), presetName, settings::listPresets({folder}));
    // This is the room left on a 176 by 220 screen after a 13 pixel title strip and a 26 pixel
    // soft-key bar: 220 - 13 - 26 = 181.
    page->resize(176, 181);
    page->show();
    return *page;
  }
  EqualizerSettings equalizer() const {
    EqualizerSettings equalizer{};
    mapGetEqualizer(engine.get(), &equalizer);
    return equalizer;
  }
  EffectParams effect(int32_t number) const {
    EffectParams params{};
    mapGetEffect(engine.get(), number, &params);
    return params;
  }
  void press(QWidget* widget, Qt::Key key) { QTest::keyClick(widget, key); }

  test::EngineHandle engine = test::createEngine();
  std::string presetName;
  std::string folder;
  // Declared last so that it is destroyed first, while the engine and presetName it was built with
  // still exist.
  std::unique_ptr<EqualizerPage> page;
};

TEST_F(EqualizerPageTest, ShowsTheEnginesEqualizerAndTheStoredPreset) {
  // The ten codes fall on ten different steps (6 gives 2, 12 gives 5, 31 gives 15), so a slider
  // wired to the wrong band shows a wrong step.
  EqualizerSettings start{1, 20, {0, 6, 12, 18, 24, 31, 38, 44, 50, 64}};
  mapSetEqualizer(engine.get(), &start);
  EqualizerPage& p = open("Zen");
  EXPECT_EQ(p.title(), "Equalizer");
  EXPECT_EQ(p.leftSoftKey().text, "Done");
  EXPECT_EQ(p.rightSoftKey().text, "Reset");
  EXPECT_EQ(p.enableBox()->text(), "Equalizer");
  EXPECT_TRUE(p.enableBox()->isChecked());
  // The preamp slider runs the other way round: it shows 64 minus the code. A preamp of 20 becomes
  // 44, and 44 / 2.0645 = 21.3, so step 21.
  EXPECT_EQ(p.slider(0)->step(), stepFor(64 - 20));
  for (int band = 0; band < MAP_EQ_BANDS; ++band) {
    const StepSlider* slider = p.slider(band + 1);
    EXPECT_EQ(slider->step(), stepFor(start.bands[band])) << band;
    EXPECT_EQ(slider->rangeMin(), 0);
    EXPECT_EQ(slider->rangeMax(), 64);
    EXPECT_EQ(slider->stepCount(), 31);
  }
  ASSERT_EQ(p.presetList()->count(), 3);
  EXPECT_EQ(p.presetList()->itemText(0), "User defined");
  EXPECT_EQ(p.presetList()->itemText(1), "Hall");
  EXPECT_EQ(p.presetList()->itemText(2), "Zen");
  EXPECT_EQ(p.presetList()->currentIndex(), 2);
  // Zen's own last band is 22, so a page that applied the stored preset while opening would not
  // leave 64 here.
  EXPECT_EQ(equalizer().bands[9], 64) << "opening the page changes nothing";
}

TEST_F(EqualizerPageTest, ShowingThePageAgainReadsTheEngine) {
  setEqualizer(0, 40, 40);
  EqualizerPage& p = open();
  p.hide();
  // The engine changes while the page is hidden, so the new values can only come from reading it
  // again on show. The preamp code 54 appears as 10 on the slider, which is step 4.
  setEqualizer(1, 64 - 10, 20);
  p.show();
  EXPECT_TRUE(p.enableBox()->isChecked());
  EXPECT_EQ(p.slider(0)->step(), stepFor(10));
  for (int band = 1; band <= MAP_EQ_BANDS; ++band) EXPECT_EQ(p.slider(band)->step(), stepFor(20)) << band;
}

TEST_F(EqualizerPageTest, ComingBackToTheWindowReadsTheEngine) {
  setEqualizer(0, 40, 40);
  EqualizerPage& p = open();
  QWidget other;
  other.show();
  other.activateWindow();
  // The page must really have lost activation before the engine changes. Otherwise activating it
  // again would be no change of state, and nothing would prompt the page to read the engine.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  setEqualizer(1, 40, 20);
  p.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
  EXPECT_TRUE(p.enableBox()->isChecked());
  EXPECT_EQ(p.slider(5)->step(), stepFor(20));
}

TEST_F(EqualizerPageTest, TheStoredNameFindsItsEntryByCaseInsensitivePrefix) {
  // The stored text must be a prefix of the entry, not the reverse: "ZE" finds "Zen", but
  // "Hallway" is longer than "Hall" and falls back to entry 0. An empty name also gives entry 0,
  // although it is a prefix of everything.
  const struct {
    const char* stored;
    int entry;
  } cases[] = {{"Hall", 1}, {"hall", 1}, {"ZE", 2}, {"z", 2}, {"Hallway", 0}, {"", 0}, {"Jazz", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(open(c.stored).presetList()->currentIndex(), c.entry) << c.stored;
    EXPECT_EQ(effect(MAP_EFFECT_REVERB).enable, 0) << "selecting the stored entry applies nothing";
  }
}

// Codes 40 (and a preamp's 24) sit between two steps of a slider.
struct MoveCase {
  // 0 is the preamp slider, and 1 to 10 are the bands 0 to 9.
  int slider;
  Qt::Key key;
};

class EqualizerSliderMove : public EqualizerPageTest, public ::testing::WithParamInterface<MoveCase> {};

// One key press moves a slider by one step, and the code follows by truncation. For a band at 40
// the slider starts at step 19 (19.4 cut off). Down gives step 20 and code 41 (41.3 cut off), Up
// gives step 18 and code 37.
TEST_P(EqualizerSliderMove, SelectsUserDefinedAndSetsOnlyThatCodeAtOnce) {
  setEqualizer(1, 40, 40);
  EqualizerPage& p = open("Hall");
  ASSERT_EQ(p.presetList()->currentIndex(), 1);
  StepSlider* slider = p.slider(GetParam().slider);
  const int before = stepFor(GetParam().slider == 0 ? 64 - 40 : 40);
  ASSERT_EQ(slider->step(), before);
  press(slider, GetParam().key);
  // Down raises the step and Up lowers it, so step 0 is at the top of the slider. For the preamp,
  // Up therefore makes the code larger: 40 shows as step 11, and step 10 gives 20, hence 64 - 20 =
  // 44.
  const int moved = before + (GetParam().key == Qt::Key_Down ? 1 : -1);
  ASSERT_EQ(slider->step(), moved);
  EXPECT_EQ(p.presetList()->currentIndex(), 0);
  const int32_t value = static_cast<int32_t>(moved * ((64.0 / (31 * 100.0)) * 100));
  const EqualizerSettings now = equalizer();
  EXPECT_EQ(now.enable, 1);
  EXPECT_EQ(now.preamp, GetParam().slider == 0 ? 64 - value : 40);
  // The other bands must still hold exactly 40. Writing every slider back instead of the moved one
  // would turn them into 39, because step 19 converts to 39.2.
  for (int band = 0; band < MAP_EQ_BANDS; ++band)
    EXPECT_EQ(now.bands[band], GetParam().slider == band + 1 ? value : 40) << "band " << band;
  EXPECT_EQ(slider->step(), moved) << "the slider stays where the key put it";
  // Converting the new code back would pull the slider one step away from where the key put it:
  // step 20 gives code 41, but 41 converts to step 19. So when the page refreshes from the engine,
  // a slider whose step already yields the engine's code has to stay put.
  press(p.enableBox(), Qt::Key_Space);  // the sliders are shown from the engine again
  EXPECT_EQ(equalizer().enable, 0);
  EXPECT_EQ(slider->step(), moved) << "a slider that shows the engine's code is left alone";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EqualizerSliderMove,
                         ::testing::Values(MoveCase{0, Qt::Key_Up}, MoveCase{0, Qt::Key_Down}, MoveCase{1, Qt::Key_Up},
                                           MoveCase{1, Qt::Key_Down}, MoveCase{6, Qt::Key_Down},
                                           MoveCase{10, Qt::Key_Up}, MoveCase{10, Qt::Key_Down}),
                         [](const auto& info) {
                           // The names must be unique and made of letters, digits and underscores
                           // for gtest to accept them, for example "Slider0Up".
                           return "Slider" + std::to_string(info.param.slider) +
                                  (info.param.key == Qt::Key_Up ? "Up" : "Down");
                         });

TEST_F(EqualizerPageTest, ChoosingAPresetSetsEverySliderAndTheEngineWithItsEffects) {
  // The wheel turned towards the user moves down the list.
  const auto wheel = [](QWidget* list, int angle) {
    // An angle is given in eighths of a degree, so 120 is one notch of a common wheel. The
    // negative sign means towards the user.
    QWheelEvent turn(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angle), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &turn);
  };
  // Each row reaches "Hall" by a different way: forward from entry 0 with Right or the wheel, and
  // backward from "Zen" with Left.
  const struct {
    const char* how;
    const char* stored;
    std::function<void(QComboBox*)> choose;
  } cases[] = {
      {"Right", "", [this](QComboBox* list) { press(list, Qt::Key_Right); }},
      {"Left", "Zen", [this](QComboBox* list) { press(list, Qt::Key_Left); }},
      {"wheel", "", [&](QComboBox* list) { wheel(list, -120); }},
  };
  const PresetValues hall = test::hallPreset();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // The engine is shared by all rows, so the equalizer, the effects and the bass boost are put
    // back first. Without this the values left by the previous row would satisfy the checks.
    setEqualizer(0, 31, 31);
    const EffectParams off{0, 100, 20};
    for (int32_t number : {MAP_EFFECT_REVERB, MAP_EFFECT_ECHO, MAP_EFFECT_SURROUND, MAP_EFFECT_CHORUS})
      mapSetEffect(engine.get(), number, &off);
    mapSetBassBoost(engine.get(), 0);
    EqualizerPage& p = open(c.stored);
    c.choose(p.presetList());
    EXPECT_EQ(p.presetList()->currentIndex(), 1);

    const EqualizerSettings now = equalizer();
    EXPECT_EQ(now.enable, hall.equalizer.enable);
    EXPECT_EQ(now.preamp, hall.equalizer.preamp);
    EXPECT_TRUE(p.enableBox()->isChecked());
    EXPECT_EQ(p.slider(0)->step(), stepFor(64 - hall.equalizer.preamp));
    for (int band = 0; band < MAP_EQ_BANDS; ++band) {
      EXPECT_EQ(now.bands[band], hall.equalizer.bands[band]) << band;
      EXPECT_EQ(p.slider(band + 1)->step(), stepFor(hall.equalizer.bands[band])) << band;
    }
    const struct {
      int32_t number;
      EffectParams want;
      // Surround and chorus are compared by switch and rate alone; the delay is checked just for
      // reverb and echo.
      bool hasDelay;
    } effects[] = {{MAP_EFFECT_SURROUND, hall.surround, false},
                   {MAP_EFFECT_CHORUS, hall.chorus, false},
                   {MAP_EFFECT_REVERB, hall.reverb, true},
                   {MAP_EFFECT_ECHO, hall.echo, true}};
    for (const auto& e : effects) {
      const EffectParams got = effect(e.number);
      EXPECT_EQ(got.enable, e.want.enable) << "effect " << e.number;
      EXPECT_EQ(got.rate, e.want.rate) << "effect " << e.number;
      if (e.hasDelay) {
        EXPECT_EQ(got.delay, e.want.delay) << "effect " << e.number;
      }
    }
    EXPECT_EQ(mapGetBassBoost(engine.get()), hall.bassBoost);
  }
}

// "Hall" is merely selected on opening and not applied, so the engine still holds 40 in its bands
// and no reverb. Moving to entry 0 must leave both as they are.
TEST_F(EqualizerPageTest, ChoosingUserDefinedChangesNothing) {
  setEqualizer(1, 40, 40);
  EqualizerPage& p = open("Hall");
  press(p.presetList(), Qt::Key_Left);
  EXPECT_EQ(p.presetList()->currentIndex(), 0);
  EXPECT_EQ(equalizer().bands[0], 40);
  EXPECT_EQ(effect(MAP_EFFECT_REVERB).enable, 0);
  press(p.presetList(), Qt::Key_Left);
  EXPECT_EQ(p.presetList()->currentIndex(), 0) << "the list ends at its first entry";
}

TEST_F(EqualizerPageTest, ResetFlattensTheBandsAndKeepsTheSwitch) {
  for (int32_t enable : {0, 1}) {
    SCOPED_TRACE(enable);
    // Both levels start away from the flat values, so Reset has to write them: the preamp goes
    // from 10 to 32 and the bands from 50 to 31. Running with the switch off and on shows that
    // Reset takes it over unchanged.
    setEqualizer(enable, 10, 50);
    EqualizerPage& p = open("Hall");
    Page::press(p.rightSoftKey());
    const EqualizerSettings now = equalizer();
    EXPECT_EQ(now.enable, enable);
    EXPECT_EQ(now.preamp, 32);
    for (int32_t band : now.bands) EXPECT_EQ(band, 31);
    EXPECT_EQ(p.enableBox()->isChecked(), enable != 0);
    EXPECT_EQ(p.presetList()->currentIndex(), 0);
    // The preamp's 32 and the bands' 31 are different codes but share step 15 (15.5 and 15.02 cut
    // off), so after Reset all the sliders stand level.
    EXPECT_EQ(p.slider(0)->step(), stepFor(64 - 32));
    for (int band = 1; band <= MAP_EQ_BANDS; ++band) EXPECT_EQ(p.slider(band)->step(), stepFor(31));
    EXPECT_FALSE(p.isFinished());
  }
}

TEST_F(EqualizerPageTest, TheBoxSwitchesTheEqualizerAtOnce) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    SCOPED_TRACE(key);
    setEqualizer(0, 40, 40);
    EqualizerPage& p = open();
    press(p.enableBox(), key);
    EXPECT_EQ(equalizer().enable, 1);
    EXPECT_TRUE(p.enableBox()->isChecked());
    press(p.enableBox(), key);
    EXPECT_EQ(equalizer().enable, 0);
    EXPECT_EQ(equalizer().preamp, 40) << "the levels stay";
    EXPECT_EQ(equalizer().bands[3], 40);
  }
}

TEST_F(EqualizerPageTest, DoneStoresTheChosenNameAndBackStoresNothing) {
  // The rows cover the ways a name can leave the page: cleared by "User defined", replaced by a
  // choice, completed from a prefix ("ha" is stored as "Hall"), and left alone by Back.
  const struct {
    const char* how;
    const char* stored;
    int choose;  // -1: leave the selection
    bool done;   // else Back
    const char* expected;
    int result;
  } cases[] = {
      {"User defined", "Hall", 0, true, "", 1},
      {"a preset", "", 2, true, "Zen", 1},
      {"the stored entry by prefix", "ha", -1, true, "Hall", 1},
      {"Back after choosing", "Hall", 2, false, "Hall", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    setEqualizer(0, 31, 31);
    EqualizerPage& p = open(c.stored);
    if (c.choose >= 0) p.choosePreset(c.choose);
    if (c.done) {
      Page::press(p.leftSoftKey());
    } else {
      press(p.slider(3), Qt::Key_Escape);  // a focused slider lets Back through
    }
    // This stops the test before exec() is called on a page that is still open. On a finished page
    // exec() returns the outcome, 1 for Done and 0 for Back.
    ASSERT_TRUE(p.isFinished());
    EXPECT_EQ(p.exec(nullptr), c.result);
    EXPECT_EQ(presetName, c.expected);
  }
  // Relies on the last row being the one that chooses "Zen" and goes Back. That row started with a
  // preamp of 31, so finding Zen's 28 shows that the choice took effect and outlived Back.
  EXPECT_EQ(equalizer().preamp, zenPreset().equalizer.preamp) << "Back undoes nothing";
}

TEST_F(EqualizerPageTest, APresetsFolderWithoutPresetFilesShowsOnlyUserDefined) {
  folder = test::freshFolder("no-presets");
  // None of the three entries is a preset: one has another extension, one only contains ".EQF"
  // inside its name, and one has the right ending but is a folder.
  std::ofstream(folder + "/notes.txt") << "[Cadenzo]\r\nVersion=100\r\n";
  std::ofstream(folder + "/Hall.EQF.bak") << "[Cadenzo]\r\nVersion=100\r\n";
  std::filesystem::create_directories(folder + "/Jazz.EQF");
  EqualizerPage& p = open("Hall");
  ASSERT_EQ(p.presetList()->count(), 1);
  EXPECT_EQ(p.presetList()->itemText(0), "User defined");
  EXPECT_EQ(p.presetList()->currentIndex(), 0);
  press(p.presetList(), Qt::Key_Right);
  EXPECT_EQ(p.presetList()->currentIndex(), 0);
  Page::press(p.leftSoftKey());
  // "Hall" was stored but has no entry here, so entry 0 is selected and Done replaces the name
  // with an empty one.
  EXPECT_EQ(presetName, "");
}

// Every control is reached with the phone's keys, in a ring.
TEST_F(EqualizerPageTest, ArrowKeysWalkEveryControl) {
  EqualizerPage& p = open();
  p.setFocus();
  // The ring is the box, the sliders from left to right, then the list, so slider n sits at index
  // n + 1.
  std::vector<QWidget*> ring{p.enableBox()};
  for (int i = 0; i < EqualizerPage::kSliderCount; ++i) ring.push_back(p.slider(i));
  ring.push_back(p.presetList());
  ASSERT_EQ(p.focusWidget(), p.enableBox());
  // Forward: Down from the box, Right along the sliders, Down from the list.
  for (size_t i = 0; i < ring.size(); ++i) {
    QWidget* here = ring[i];
    ASSERT_EQ(p.focusWidget(), here) << i;
    // Up and Down change a slider's value, so the way on from a slider is Right.
    const bool slider = i >= 1 && i <= EqualizerPage::kSliderCount;
    press(here, slider ? Qt::Key_Right : Qt::Key_Down);
  }
  EXPECT_EQ(p.focusWidget(), p.enableBox()) << "from the list back to the box";
  // Backward: Up from the box and the list, Left along the sliders.
  press(p.enableBox(), Qt::Key_Up);
  EXPECT_EQ(p.focusWidget(), p.presetList());
  press(p.presetList(), Qt::Key_Up);
  EXPECT_EQ(p.focusWidget(), p.slider(10));
  press(p.slider(10), Qt::Key_Left);
  EXPECT_EQ(p.focusWidget(), p.slider(9));
  // The key is sent straight to slider 1 although the focus is on slider 9. The focus then moves
  // from the slider that received the key, which saves walking all the way back.
  press(p.slider(1), Qt::Key_Left);
  EXPECT_EQ(p.focusWidget(), p.slider(0));
  press(p.slider(0), Qt::Key_Left);
  EXPECT_EQ(p.focusWidget(), p.enableBox());
  press(p.enableBox(), Qt::Key_Left);
  EXPECT_EQ(p.focusWidget(), p.presetList());
  press(p.presetList(), Qt::Key_Down);
  press(p.enableBox(), Qt::Key_Right);
  EXPECT_EQ(p.focusWidget(), p.slider(0));
}

// The marks beside a track are the page's own picture; a slider shown after
// the page has gone is plain white again.
TEST_F(EqualizerPageTest, SlidersShowTheirBackgroundOnlyWhileThePageIsUp) {
  const auto marked = [](StepSlider& slider) {
    const QImage shot = slider.grab().toImage();
    int count = 0;
    // The left edge, where neither the bar nor the focus frame is drawn.
    for (int y = 1; y < shot.height() - 1; ++y) count += shot.pixelColor(1, y) != Qt::white;
    return count;
  };
  EqualizerPage& p = open();
  EXPECT_GT(marked(*p.slider(4)), 0);
  // The page must be gone before the plain slider is created, so that a mark found on it can only
  // be something the page left behind.
  page.reset();
  StepSlider plain;
  plain.setRange(0, 64);
  plain.setStepCount(31);
  plain.resize(14, 100);
  plain.show();
  EXPECT_EQ(marked(plain), 0);
}

struct ScreenCase {
  const char* name;
  QSize screen;  // logical, the whole phone screen
  int zoom;
};

class EqualizerLayout : public EqualizerPageTest, public ::testing::WithParamInterface<ScreenCase> {};

// The page covers the main view: the screen less the title strip and the
// soft-key bar.
TEST_P(EqualizerLayout, EverythingFitsWithoutOverlap) {
  const ScreenCase& c = GetParam();
  EqualizerPage& p = open("Hall");
  p.setZoom(c.zoom);
  // The page is laid out in logical pixels and sized in real ones. The 176 by 220 screen leaves
  // 176 by 181, which at zoom 3 makes a page of 528 by 543.
  const QSize logical(c.screen.width(), c.screen.height() - 13 - 26);
  p.resize(logical * c.zoom);
  QApplication::processEvents();

  std::vector<QWidget*> controls{p.enableBox(), p.presetList(), p.findChild<QLabel*>("presetsLabel")};
  for (int i = 0; i < EqualizerPage::kSliderCount; ++i) {
    controls.push_back(p.slider(i));
    controls.push_back(p.findChild<QLabel*>(QStringLiteral("name%1").arg(i)));
  }
  for (QWidget* control : controls) {
    ASSERT_NE(control, nullptr);
    const QRect place = control->geometry();
    EXPECT_FALSE(place.isEmpty()) << control->objectName().toStdString();
    EXPECT_TRUE(p.rect().contains(place)) << control->objectName().toStdString();
    for (QWidget* other : controls) {
      if (other == control) continue;
      EXPECT_FALSE(place.intersects(other->geometry()))
          << control->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
    }
  }
  // The width of one slider's share of the page, 176 / 11 = 16 on the small phone. A name's centre
  // may then be at most 8 pixels away from its slider's centre.
  const int column = p.width() / EqualizerPage::kSliderCount;
  const QRect list = p.presetList()->geometry();
  for (int i = 0; i < EqualizerPage::kSliderCount; ++i) {
    const QRect slider = p.slider(i)->geometry();
    const QRect name = p.findChild<QLabel*>(QStringLiteral("name%1").arg(i))->geometry();
    EXPECT_FALSE(p.slider(i)->horizontal()) << i;
    EXPECT_EQ(p.slider(i)->zoom(), c.zoom);
    // QRect::bottom() is the last row inside the rectangle, so a strict comparison is enough to
    // keep the two from sharing a row.
    EXPECT_GT(name.top(), slider.bottom()) << "the name under slider " << i;
    EXPECT_LT(name.bottom(), list.top()) << i;
    EXPECT_LE(std::abs(name.center().x() - slider.center().x()), column / 2) << "name " << i << " under its slider";
    EXPECT_GE(slider.height(), p.height() / 2) << "the sliders take the room left";
    EXPECT_EQ(slider.height() % c.zoom, 0) << "whole logical pixels";
  }
  EXPECT_GE(p.slider(10)->geometry().right() - p.slider(0)->geometry().left(), p.width() * 8 / 10)
      << "the sliders spread across the page";
  test::expectTextsFit(p);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EqualizerLayout,
                         ::testing::Values(ScreenCase{"Phone", {176, 220}, 1}, ScreenCase{"PhoneZoom3", {176, 220}, 3},
                                           ScreenCase{"Qvga", {240, 320}, 1}, ScreenCase{"Vga", {480, 640}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cadenzo::dialogs
