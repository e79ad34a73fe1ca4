/*
 * Checks the path between settings and check boxes: the page reads each setting into its box when
 * built, toggles change only the boxes, and "Done" writes them back and reports a changed
 * backlight setting to a hook. Leaving by "Cancel" or the back key skips both the writing and the
 * hook. The page works on the caller's settings object, so that object has to outlive it.
 */
#include "dialogs/preferences_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <vector>

namespace cadenzo::dialogs {
namespace {

using Preferences = std::vector<PreferencesPage::Preference>;

// Each preference holds a pointer to a member of Settings, so one loop reaches every setting the
// page knows.
void setAll(settings::Settings& settings, int32_t value) {
  for (const auto& p : PreferencesPage::preferences()) settings.*p.value = value;
}

TEST(PreferencesPage, SevenBoxesInOrderWithTheirTexts) {
  settings::Settings settings;
  PreferencesPage page(settings, nullptr);
  EXPECT_EQ(page.title(), "Preferences");
  EXPECT_EQ(page.leftSoftKey().text, "Done");
  EXPECT_EQ(page.rightSoftKey().text, "Cancel");
  // findChildren lists siblings in the order they were added to their parent, so the comparison
  // covers the order of the boxes as well as their texts.
  const QList<QCheckBox*> boxes = page.findChildren<QCheckBox*>();
  QStringList texts;
  for (QCheckBox* box : boxes) texts << box->text();
  EXPECT_EQ(texts,
            (QStringList{"Draw Peak meter", "Load previous Playlist", "Add existing files", "Save position and track",
                         "Start playback at startup", "Scroll title", "Auto turn on backlight"}));
}

// Each setting alone on (then alone off): only its own box shows it, and
// toggling only its own box and "Done" writes only it.
TEST(PreferencesPage, EachBoxReflectsAndWritesItsOwnSetting) {
  const Preferences& all = PreferencesPage::preferences();
  for (int32_t others : {0, 1}) {
    for (size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(std::string(all[i].name) + (others ? " alone off" : " alone on"));
      settings::Settings settings;
      setAll(settings, others);
      // The odd one out: 1 among zeros or 0 among ones. A box wired to a neighbour's setting would
      // show up in either pass.
      settings.*all[i].value = 1 - others;
      PreferencesPage page(settings, [](bool) {});
      for (size_t j = 0; j < all.size(); ++j) {
        ASSERT_NE(page.box(all[j].name), nullptr);
        // With the others at 0, only box i is checked; with the others at 1, every box but i is.
        // The inequality flips the first condition for the second pass.
        EXPECT_EQ(page.box(all[j].name)->isChecked(), (j == i) != (others == 1)) << all[j].name;
      }
      page.box(all[i].name)->toggle();
      page.done();
      EXPECT_EQ(page.isFinished(), true);
      // Toggling box i takes its setting back to the value of the others, so all of them must now
      // be equal. With setting 2 alone on, for instance, unchecking its box leaves all at 0.
      for (size_t j = 0; j < all.size(); ++j) EXPECT_EQ(settings.*all[j].value, others) << all[j].name;
    }
  }
}

TEST(PreferencesPage, CancelAndBackWriteNothing) {
  const struct {
    const char* how;
    std::function<void(PreferencesPage&)> close;
  } cases[] = {
      {"Cancel", [](PreferencesPage& p) { Page::press(p.rightSoftKey()); }},
      {"Back", [](PreferencesPage& p) { QTest::keyClick(&p, Qt::Key_Escape); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    settings::Settings settings;
    setAll(settings, 1);
    int backlightCalls = 0;
    PreferencesPage page(settings, [&](bool) { ++backlightCalls; });
    // Every box now differs from its setting, so writing any one of them would turn a 1 into a 0.
    for (QCheckBox* box : page.findChildren<QCheckBox*>()) box->toggle();
    c.close(page);
    EXPECT_TRUE(page.isFinished());
    for (const auto& p : PreferencesPage::preferences()) EXPECT_EQ(settings.*p.value, 1) << p.name;
    EXPECT_EQ(backlightCalls, 0);
  }
}

TEST(PreferencesPage, ActionTogglesTheFocusedBox) {
  settings::Settings settings;
  setAll(settings, 0);
  PreferencesPage page(settings, nullptr);
  QCheckBox* first = page.box("drawPeek");
  // A QCheckBox toggles on Space by itself and not on Return, so the page has to supply this. The
  // key must not finish the page either.
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_TRUE(first->isChecked());
  EXPECT_FALSE(page.isFinished());
}

// The backlight hook hears of a change of its setting only, with the new value.
TEST(PreferencesPage, DoneTellsTheBacklightHookOfAChangeOnly) {
  const struct {
    int32_t before;
    bool toggle;
    std::vector<bool> calls;
  } cases[] = {{1, true, {false}}, {0, true, {true}}, {1, false, {}}, {0, false, {}}};
  for (const auto& c : cases) {
    settings::Settings settings;
    settings.alwaysTurnOnBackLight = c.before;
    std::vector<bool> calls;
    PreferencesPage page(settings, [&](bool on) { calls.push_back(on); });
    // The hook is expected to be called from done, with the box's new state: from 1, a toggle
    // reports false. Without a toggle the list stays empty.
    if (c.toggle) page.box("alwaysTurnOnBackLight")->toggle();
    page.box("scrollTitle")->toggle();  // another change never reaches the hook
    page.done();
    EXPECT_EQ(calls, c.calls) << "before " << c.before << " toggled " << c.toggle;
  }
}

}  // namespace
}  // namespace cadenzo::dialogs
