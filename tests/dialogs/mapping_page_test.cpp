/*
 * Tests the page on which keys are assigned to commands. The page reads a KeyMap into one row per
 * mappable command, and key presses in its list start, end or cancel the capture of a new key.
 * Changes stay in the rows until Done writes them to the map in row order, whereas Reset replaces
 * the map straight away. The fixture owns both the map and the page, so a test can compare the
 * stored map with the rows shown at any step.
 */
#include "dialogs/mapping_page.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include "commands/command_table.h"

namespace cadenzo::dialogs {
namespace {

using settings::KeyMap;

// Each test calls open() first, since page is null until then and the other helpers use it
// unchecked.
class MappingPageTest : public ::testing::Test {
 protected:
  void open(KeyMap initial) {
    map = std::move(initial);
    // The page works on the fixture's own map and not on the argument, so what Done and Reset
    // write can be read from map.
    page = std::make_unique<MappingPage>(map);
    page->resize(176, 194);
  }

  // Relies on the list having its rows in the order of mappableCommands(), which the first test
  // checks.
  int rowOf(int command) const {
    const auto rows = commands::mappableCommands();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].id == command) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no row for " << command;
    // After the failure is noted, row 0 keeps the callers on an existing item instead of a null
    // one.
    return 0;
  }
  QString keyOf(int command) const { return page->list()->topLevelItem(rowOf(command))->text(1); }
  void select(int command) { page->list()->setCurrentItem(page->list()->topLevelItem(rowOf(command))); }
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(page->list(), static_cast<Qt::Key>(key), modifiers);
  }

  // Declared before page so that it is destroyed after it, because the page refers to it.
  KeyMap map;
  std::unique_ptr<MappingPage> page;
};

TEST_F(MappingPageTest, ShowsEveryMappableCommandWithItsKey) {
  // Each entry holds modifier flags, a key code and a command. Play/Pause appears twice, with 13
  // ahead of 55, and the first is the one shown, as "Action".
  open({{0x01, 13, commands::kCmdPlayPause},
        {0x01, 112, commands::kCmdStop},
        {0x01, 53, commands::kCmdRepeatNone},
        {0x01, 55, commands::kCmdPlayPause}});
  EXPECT_EQ(page->title(), "Mapping");
  EXPECT_EQ(page->leftSoftKey().text, "Done");
  EXPECT_EQ(page->rightSoftKey().text, "Reset");
  EXPECT_EQ(page->hintText(), "Action = change, Back = unmap");
  QTreeWidget* list = page->list();
  EXPECT_EQ(list->headerItem()->text(0), "Action");
  EXPECT_EQ(list->headerItem()->text(1), "Key");
  const auto rows = commands::mappableCommands();
  ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(list->topLevelItem(static_cast<int>(i))->text(0), rows[i].mappingText);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
  EXPECT_EQ(keyOf(commands::kCmdPlayPause), "Action") << "a command mapped twice shows its first key";
  // 112 is shown by number and not by a key name, with its decimal digits between "0x" and "X".
  EXPECT_EQ(keyOf(commands::kCmdStop), "0x112X");
  EXPECT_EQ(keyOf(commands::kCmdNext), "None");

  // The column widths are checked after this because they depend on the list's laid-out size.
  page->show();
  const int width =
      list->width() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) - 2 * list->frameWidth();
  // Both divisions round down, so a pixel may be left over: a width of 160 gives columns of 106
  // and 53.
  EXPECT_EQ(list->columnWidth(0), width * 2 / 3);
  EXPECT_EQ(list->columnWidth(1), width / 3);
}

TEST_F(MappingPageTest, CapturedKeyMovesFromItsOldRow) {
  open(settings::resetKeyMap());
  ASSERT_EQ(keyOf(commands::kCmdMarkAB), "5");
  select(commands::kCmdNext);
  press(Qt::Key_Return);
  EXPECT_TRUE(page->isCapturing());
  EXPECT_EQ(page->hintText(), "Press Key or Press Back to cancel");
  // The keypad flag must not count as a modifier. The key is stored as plain 53 with flags 0x01,
  // matches the entry of Mark A-B and is taken from it.
  press(Qt::Key_5, Qt::KeypadModifier);
  EXPECT_FALSE(page->isCapturing());
  EXPECT_EQ(page->hintText(), "Action = change, Back = unmap");
  EXPECT_EQ(keyOf(commands::kCmdNext), "5");
  EXPECT_EQ(keyOf(commands::kCmdMarkAB), "None");
  EXPECT_EQ(keyOf(commands::kCmdPrevious), "4");
  EXPECT_EQ(map, settings::resetKeyMap()) << "only Done writes the rows back";

  // Same code, other modifiers: both keep their keys.
  select(commands::kCmdStop);
  press(Qt::Key_Return);
  // Control adds 0x08 to the flags, making 0x09. The pair of flags and code now differs from that
  // of Next, so neither row loses its key, though both show "5".
  press(Qt::Key_5, Qt::ControlModifier);
  EXPECT_EQ(keyOf(commands::kCmdStop), "5");
  EXPECT_EQ(keyOf(commands::kCmdNext), "5");

  // The spy has to exist before Done is pressed, as it records only the signals sent after its
  // creation.
  QSignalSpy finished(page.get(), &dialogs::Page::finishedWith);
  dialogs::Page::press(page->leftSoftKey());
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), 1);
  // Row order: Play/Pause, Stop, Rew, FF, Previous, Next, Volume up, Volume down.
  const KeyMap expected = {{0x01, 13, commands::kCmdPlayPause}, {0x09, 53, commands::kCmdStop},
                           {0x01, 37, commands::kCmdRewind},    {0x01, 39, commands::kCmdFastForward},
                           {0x01, 52, commands::kCmdPrevious},  {0x01, 53, commands::kCmdNext},
                           {0x01, 50, commands::kCmdVolumeUp},  {0x01, 56, commands::kCmdVolumeDown}};
  EXPECT_EQ(map, expected);
}

TEST_F(MappingPageTest, BackUnmapsOrCancelsCapturing) {
  open(settings::resetKeyMap());
  select(commands::kCmdFastForward);
  // Escape and Backspace both act as Back. Outside capturing they remove the current row's key.
  press(Qt::Key_Escape);
  EXPECT_EQ(keyOf(commands::kCmdFastForward), "None");
  select(commands::kCmdRewind);
  press(Qt::Key_Backspace);
  EXPECT_EQ(keyOf(commands::kCmdRewind), "None");
  EXPECT_FALSE(page->isFinished()) << "Back does not leave the page";

  select(commands::kCmdPlayPause);
  press(Qt::Key_Return);
  // The same key means cancel while capturing, so Play/Pause must keep its key here instead of
  // being unmapped.
  press(Qt::Key_Escape);
  EXPECT_FALSE(page->isCapturing());
  EXPECT_EQ(keyOf(commands::kCmdPlayPause), "Action");
  EXPECT_EQ(page->hintText(), "Action = change, Back = unmap");

  // A key that cannot be captured ends capturing without a change.
  press(Qt::Key_Return);
  press(Qt::Key_A);
  EXPECT_FALSE(page->isCapturing());
  EXPECT_EQ(keyOf(commands::kCmdPlayPause), "Action");

  // Without capturing, the arrows move through the rows.
  press(Qt::Key_Down);
  EXPECT_EQ(page->list()->currentItem(), page->list()->topLevelItem(1));

  page->done();
  // Row order puts Mark A-B after Next and before the volume rows.
  const KeyMap expected = {{0x01, 13, commands::kCmdPlayPause}, {0x01, 52, commands::kCmdPrevious},
                           {0x01, 54, commands::kCmdNext},      {0x01, 53, commands::kCmdMarkAB},
                           {0x01, 50, commands::kCmdVolumeUp},  {0x01, 56, commands::kCmdVolumeDown}};
  EXPECT_EQ(map, expected);
}

TEST_F(MappingPageTest, ResetReplacesTheMapAtOnce) {
  open(settings::defaultKeyMap());
  EXPECT_EQ(keyOf(commands::kCmdRewind), "None");
  // Leaves a capture pending, so the test also shows that Reset ends it and does not leave the
  // next key press to be captured.
  press(Qt::Key_Return);  // capturing on the first row
  dialogs::Page::press(page->rightSoftKey());
  EXPECT_FALSE(page->isCapturing());
  EXPECT_FALSE(page->isFinished());
  // Compared before any Done, which shows that Reset writes to the map itself and not just to the
  // rows.
  EXPECT_EQ(map, settings::resetKeyMap());
  ASSERT_EQ(map.size(), 8u);
  EXPECT_EQ(keyOf(commands::kCmdRewind), "Left");
  EXPECT_EQ(keyOf(commands::kCmdFastForward), "Right");
  EXPECT_EQ(keyOf(commands::kCmdVolumeUp), "2");
  EXPECT_EQ(keyOf(commands::kCmdVolumeDown), "8");
  EXPECT_EQ(keyOf(commands::kCmdMarkAB), "5");
  // The reset map has no key for Stop, so a row without an entry must read "None" after the
  // refill.
  EXPECT_EQ(keyOf(commands::kCmdStop), "None");
}

}  // namespace
}  // namespace cadenzo::dialogs
