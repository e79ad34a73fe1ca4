// The soft-key menu drawn inside the window: keys, clicks, scrolling,
// submenu placement and opaque drawing, at zoom 1 and 3.
#include "dialogs/phone_menu_view.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/phone_menu.h"

namespace cadenzo::dialogs {
namespace {

// Sizes here are logical pixels; the fixture multiplies them by the zoom to get device pixels.
constexpr int kWidth = 176;
constexpr int kAreaHeight = 194;  // the window above a 26-pixel soft-key bar

// A pixel size, unlike a point size, does not vary with the screen's resolution, so item widths
// stay comparable between machines.
QFont itemFont() {
  QFont font;
  font.setPixelSize(11);
  return font;
}

// A window of the phone's size holding the view, and menus that record what
// was chosen.
class MenuViewTest : public ::testing::TestWithParam<int> {
 protected:
  // The view is a child of the window and is declared after it, so it is built once the window
  // exists and destroyed first. In the other order the window would try to delete a member of the
  // fixture.
  MenuViewTest() : view(zoom(), itemFont(), &window) {
    window.resize(kWidth * zoom(), 220 * zoom());
    view.setArea(QRect(0, 0, kWidth, kAreaHeight));
  }
  int zoom() const { return GetParam(); }

  // "A", "B", -, "Sub" [ "X", "Y" ], "Off" (disabled), "C"
  PhoneMenu* smallMenu() {
    // Item indexes count the separator: A is 0, B 1, the separator 2, Sub 3, Off 4 and C 5. Digit
    // keys skip the separator, so 3 means Sub and 5 means C. The tests below depend on both
    // numberings.
    auto* menu = new PhoneMenu("Menu", &window);
    addRecorded(*menu, "A");
    addRecorded(*menu, "B");
    menu->addSeparator();
    PhoneMenu* sub = menu->addSubmenu("Sub");
    addRecorded(*sub, "X");
    addRecorded(*sub, "Y");
    addRecorded(*menu, "Off").enabled = false;
    addRecorded(*menu, "C");
    return menu;
  }
  PhoneMenu* longMenu(int items) {
    auto* menu = new PhoneMenu("Long", &window);
    for (int i = 1; i <= items; ++i) addRecorded(*menu, "Item " + std::to_string(i));
    return menu;
  }
  // The text is captured by value because the action runs long after this call has returned. The
  // returned item lets the caller change it, as smallMenu does to disable "Off".
  PhoneMenuItem& addRecorded(PhoneMenu& menu, const std::string& text) {
    return menu.addItem(QString::fromStdString(text), [this, text] { chosen.push_back(text); });
  }

  // Keys are sent to the window and not to the view, so a key test passes only when the view
  // catches keys meant for other widgets.
  void press(int key) { QTest::keyClick(&window, static_cast<Qt::Key>(key)); }
  // Item rectangles are logical and relative to the window, while a mouse event needs device
  // pixels relative to the view. A centre of (10, 20) at zoom 3 becomes (30, 60), less the view's
  // own position.
  QPoint deviceCentre(const QRect& logical) const { return logical.center() * zoom() - view.pos(); }
  void click(const QRect& logical) { QTest::mouseClick(&view, Qt::LeftButton, {}, deviceCentre(logical)); }

  QWidget window;
  PhoneMenuView view;
  std::vector<std::string> chosen;
};

// One row of the key table: the keys pressed on a freshly opened small menu, and the state they
// must leave behind.
struct KeyCase {
  const char* name;
  std::vector<int> keys;
  std::vector<std::string> chosen;
  int levels;       // open levels afterwards
  // Compared against the innermost open level, so a row that ends in the submenu gives an index
  // within the submenu. Rows that end with the menu closed hold -1, which is not compared.
  int highlighted;  // in the top level, when open
};

// Each row starts from a new menu with item 0 lit. For "down skips the separator", two presses go
// from 0 to 1 and then past 2 to 3; a third passes the disabled item 4 and lands on 5.
TEST_P(MenuViewTest, KeysMoveOpenChooseAndClose) {
  const KeyCase cases[] = {
      {"opened", {}, {}, 1, 0},
      {"down", {Qt::Key_Down}, {}, 1, 1},
      {"down skips the separator", {Qt::Key_Down, Qt::Key_Down}, {}, 1, 3},
      {"down skips a disabled item", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, {}, 1, 5},
      {"down wraps", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, {}, 1, 0},
      {"up wraps", {Qt::Key_Up}, {}, 1, 5},
      {"return chooses", {Qt::Key_Down, Qt::Key_Return}, {"B"}, 0, -1},
      {"enter chooses", {Qt::Key_Enter}, {"A"}, 0, -1},
      {"right chooses", {Qt::Key_Right}, {"A"}, 0, -1},
      {"action opens a submenu", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {}, 2, 0},
      {"right opens a submenu", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right}, {}, 2, 0},
      {"in the submenu", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, {"Y"}, 0, -1},
      {"escape closes the submenu", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Escape}, {}, 1, 3},
      {"left closes the submenu", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left}, {}, 1, 3},
      {"backspace closes the submenu", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Backspace}, {}, 1, 3},
      {"escape closes the menu", {Qt::Key_Escape}, {}, 0, -1},
      {"backspace closes the menu", {Qt::Key_Backspace}, {}, 0, -1},
      {"left closes the menu", {Qt::Key_Left}, {}, 0, -1},
      {"digit chooses", {Qt::Key_2}, {"B"}, 0, -1},
      {"digits skip separators", {Qt::Key_5}, {"C"}, 0, -1},
      {"digit opens a submenu", {Qt::Key_3}, {}, 2, 0},
      {"digit in a submenu", {Qt::Key_3, Qt::Key_2}, {"Y"}, 0, -1},
      {"digit on a disabled item", {Qt::Key_4}, {}, 1, 0},
      {"digit past the end", {Qt::Key_9}, {}, 1, 0},
      {"the soft key closes", {Qt::Key_F2}, {}, 0, -1},
      {"other keys are swallowed", {Qt::Key_A, Qt::Key_Asterisk}, {}, 1, 0},
  };
  for (const KeyCase& c : cases) {
    chosen.clear();
    // The second argument picks the side: true opens at the right edge, false at the left. The
    // menus belong to the window, so those of earlier rows stay alive until the fixture is
    // destroyed.
    view.open(smallMenu(), true);
    for (int key : c.keys) press(key);
    EXPECT_EQ(chosen, c.chosen) << c.name;
    // Stops the test on a mismatch, because the highlight is then read from level c.levels - 1,
    // which might not be open.
    ASSERT_EQ(view.levelCount(), c.levels) << c.name;
    // The window is never shown, so isVisible would be false even for an open menu. isHidden reads
    // the view's own state instead.
    EXPECT_EQ(view.isHidden(), c.levels == 0) << c.name;
    if (c.levels > 0) {
      EXPECT_EQ(view.highlighted(c.levels - 1), c.highlighted) << c.name;
    }
    view.close();
  }
}

TEST_P(MenuViewTest, KeysGoToTheMenuAndNotToTheWindow) {
  auto* edit = new QLineEdit(&window);
  view.open(smallMenu(), false);
  // The keys go straight to the line edit, as they would if it had the focus. The view has to take
  // them before the edit handles them.
  QTest::keyClicks(edit, "ab");
  EXPECT_EQ(edit->text(), "") << "the focused widget never sees a key while the menu is open";
  // The letters typed before did not move the highlight, so Return chooses the first item.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(chosen, std::vector<std::string>{"A"});
  QTest::keyClicks(edit, "ab");
  EXPECT_EQ(edit->text(), "ab") << "once closed, keys go where they did";
}

// Item rectangles are asked for anew after each open, because they depend on the levels open at
// that moment. The list of choices is not cleared between the steps, so the expected values grow.
TEST_P(MenuViewTest, ClicksChooseOpenAndCloseOutside) {
  view.open(smallMenu(), true);
  click(view.itemRect(0, 1));
  EXPECT_EQ(chosen, std::vector<std::string>{"B"});
  EXPECT_FALSE(view.isOpen());

  view.open(smallMenu(), true);
  click(view.itemRect(0, 3));
  ASSERT_EQ(view.levelCount(), 2) << "a click on a submenu item opens it";
  click(view.itemRect(1, 0));
  EXPECT_EQ(chosen, (std::vector<std::string>{"B", "X"}));

  view.open(smallMenu(), true);
  click(view.itemRect(0, 3));
  ASSERT_EQ(view.levelCount(), 2);
  const QRect parentItem = view.itemRect(0, 5);
  // Where the submenu covers item C, a click there would land in the submenu, so the check is
  // skipped. The next open then starts while the previous menu is still open and has to replace
  // it.
  if (!view.levelRect(1).intersects(parentItem)) {
    click(parentItem);
    EXPECT_EQ(chosen.back(), "C") << "a click on the parent closes the submenu and acts there";
  }
  view.open(smallMenu(), true);
  click(view.itemRect(0, 4));  // disabled: nothing happens
  EXPECT_TRUE(view.isOpen());
  click(view.itemRect(0, 2));  // the separator
  EXPECT_TRUE(view.isOpen());
  // The number of choices so far depends on whether the branch above ran, so it is remembered here
  // instead of being written as a constant.
  const size_t before = chosen.size();
  const QRect menu = view.levelRect(0);
  // A rectangle of one pixel is its own centre, so the click lands exactly 20 logical pixels left
  // of and above the menu's corner.
  click(QRect(menu.left() - 20, menu.top() - 20, 1, 1));  // outside
  EXPECT_FALSE(view.isOpen());
  EXPECT_EQ(chosen.size(), before);
}

TEST_P(MenuViewTest, ALongMenuScrollsAndKeepsTheHighlightShown) {
  constexpr int kItems = 30;
  view.open(longMenu(kItems), false);
  // Taken once and reused after scrolling: the items move inside the menu, while its frame is
  // expected to stay where it is.
  const QRect menu = view.levelRect(0);
  EXPECT_TRUE(QRect(0, 0, kWidth, kAreaHeight).contains(menu));
  // QRect's bottom is the last row inside the rectangle, so a menu that ends at the area's edge
  // has 193 here and not 194.
  EXPECT_EQ(menu.bottom(), kAreaHeight - 1) << "flush with the bar";
  EXPECT_FALSE(view.moreAbove(0));
  EXPECT_TRUE(view.moreBelow(0));
  for (int step = 1; step <= kItems; ++step) {
    press(Qt::Key_Down);
    const int lit = view.highlighted(0);
    // The highlight starts at 0, so step 1 lights item 1, step 29 the last item, and step 30 wraps
    // to 0, which also makes the menu scroll back to its top.
    EXPECT_EQ(lit, step % kItems);
    const QRect item = view.itemRect(0, lit);
    // An item scrolled out of view has an empty rectangle.
    ASSERT_FALSE(item.isEmpty()) << "item " << lit << " scrolled out of sight";
    EXPECT_TRUE(menu.contains(item)) << "item " << lit;
    if (lit == kItems - 1) {
      EXPECT_TRUE(view.moreAbove(0));
      EXPECT_FALSE(view.moreBelow(0));
    }
  }
  press(Qt::Key_Up);  // wraps to the last item
  EXPECT_FALSE(view.itemRect(0, kItems - 1).isEmpty());
  // No two shown items overlap, and none pokes out of the menu.
  int shown = 0;
  QRect previous;
  for (int i = 0; i < kItems; ++i) {
    const QRect item = view.itemRect(0, i);
    if (item.isEmpty()) continue;
    ++shown;
    EXPECT_TRUE(menu.contains(item)) << i;
    // The first shown item has no predecessor. Each later one must start on the row right after
    // the one before it, which rules out gaps as well as overlaps.
    if (!previous.isNull()) {
      EXPECT_EQ(item.top(), previous.bottom() + 1) << i;
    }
    previous = item;
  }
  // These bounds make sure that the loop compared several items and that the menu really had to
  // scroll.
  EXPECT_GT(shown, 5);
  EXPECT_LT(shown, kItems);
}

// Opens three levels from each side. "Wide" follows three plain items, so key 4 opens it, and
// "Deeper" is the second item in there, so key 2 opens that.
TEST_P(MenuViewTest, MenusAndSubmenusStayInsideTheArea) {
  for (bool right : {false, true}) {
    auto* menu = longMenu(3);
    PhoneMenu* wide = menu->addSubmenu("Wide");
    addRecorded(*wide, "Wider submenu item");
    PhoneMenu* deep = wide->addSubmenu("Deeper");
    for (int i = 0; i < 20; ++i) addRecorded(*deep, "Deep " + std::to_string(i));
    view.open(menu, right);
    const QRect root = view.levelRect(0);
    EXPECT_EQ(right ? root.right() : root.left(), right ? kWidth - 1 : 0) << "on its soft key's side";
    press(Qt::Key_4);
    press(Qt::Key_2);
    ASSERT_EQ(view.levelCount(), 3);
    // Checks the setup, not the view: root and submenu together must be wider than 176, or the
    // case without room beside the parent would go untested.
    EXPECT_GT(root.width() + view.levelRect(1).width(), kWidth) << "a submenu with no room beside its parent";
    for (int level = 0; level < 3; ++level) {
      EXPECT_TRUE(view.area().contains(view.levelRect(level))) << "level " << level << " right " << right;
    }
    const QFontMetricsF metrics(view.itemFont());
    const QString text = wide->item(0).text;
    EXPECT_LE(metrics.horizontalAdvance(text), view.textRect(1, 0).width()) << "the text fits whole";
    view.close();
  }
}

TEST_P(MenuViewTest, AMenuDeletedWhileOpenClosesItsView) {
  PhoneMenu* menu = smallMenu();
  view.open(menu, true);
  // The view has to notice the deletion by itself. The Return that follows would reach a destroyed
  // item if it still held the menu.
  delete menu;
  press(Qt::Key_Return);
  EXPECT_FALSE(view.isOpen());
  EXPECT_TRUE(chosen.empty());
}

TEST_P(MenuViewTest, AnOpeningMenuMayRefillItself) {
  auto* menu = new PhoneMenu("Bookmarks", &window);
  // The menu is empty when open is called, so the handler must have run before the level is laid
  // out and its first highlight picked. A count of 1 also shows that the signal came once.
  QObject::connect(menu, &PhoneMenu::aboutToOpen, menu, [this, menu] { addRecorded(*menu, "Filled"); });
  view.open(menu, true);
  ASSERT_EQ(menu->count(), 1);
  EXPECT_EQ(view.highlighted(0), 0);
  press(Qt::Key_1);
  EXPECT_EQ(chosen, std::vector<std::string>{"Filled"});
}

TEST_P(MenuViewTest, TheMenuIsDrawnOpaqueWhereItIs) {
  // A colour meant not to occur in the menu's own drawing, so a pixel of it inside a menu is the
  // window showing through.
  const QColor behind(255, 0, 255);
  window.setAutoFillBackground(true);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, behind);
  window.setPalette(palette);
  view.open(smallMenu(), true);
  press(Qt::Key_3);
  ASSERT_EQ(view.levelCount(), 2);
  // RGB32 makes each pixel fully opaque, which lets pixel values be compared directly with the
  // colour's rgb().
  const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), window.size());
  for (int level = 0; level < 2; ++level) {
    // Corner and size are scaled separately because QRect's right and bottom are inclusive. A
    // level at x 5, 10 wide, covers 15 to 44 at zoom 3; scaling its right edge, 14, would stop at
    // 42.
    const QRect device(view.levelRect(level).topLeft() * zoom(), view.levelRect(level).size() * zoom());
    int seen = 0;
    for (int y = device.top(); y <= device.bottom(); ++y) {
      for (int x = device.left(); x <= device.right(); ++x) {
        if (shot.pixel(x, y) == behind.rgb()) ++seen;
      }
    }
    EXPECT_EQ(seen, 0) << "pixels of the window show through level " << level;
  }
  EXPECT_EQ(shot.pixel(2, 2), behind.rgb()) << "outside the menus the view is transparent";
}

INSTANTIATE_TEST_SUITE_P(Zoom, MenuViewTest, ::testing::Values(1, 3));

TEST(PhoneMenu, ChooseRunsOnlyLeavesThatCanBeChosen) {
  PhoneMenu menu;
  int ran = 0;
  menu.addItem("Run", [&] { ++ran; });
  menu.addItem("Off", [&] { ++ran; }).enabled = false;
  menu.addSeparator();
  menu.addSubmenu("Sub");
  menu.addItem("Plain");
  // In the order the items were added: an action that runs, a disabled item, a separator, a
  // submenu and an item without an action. Only the first reports true.
  const bool results[] = {true, false, false, false, false};
  for (int i = 0; i < menu.count(); ++i) EXPECT_EQ(menu.choose(i), results[i]) << i;
  EXPECT_FALSE(menu.choose(-1));
  EXPECT_FALSE(menu.choose(menu.count()));
  EXPECT_EQ(ran, 1);
  // An action that deletes its own menu.
  auto* owned = new PhoneMenu;
  // Deleting the menu also destroys the item whose action is running, so choose must not touch the
  // menu or the stored action once the call returns.
  owned->addItem("Delete", [owned] { delete owned; });
  EXPECT_TRUE(owned->choose(0));
}

}  // namespace
}  // namespace cadenzo::dialogs
