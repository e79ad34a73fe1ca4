// The main view's playlist list following the model's row notifications.
#include <gtest/gtest.h>

#include "ui/playlist_list_view.h"

namespace cadenzo::ui {
namespace {

using Texts = std::vector<std::string>;

// Calls the row notifications on a PlaylistListView by hand, with no model behind it, and reads
// back texts, selection and focus. Every test starts from the rows a, b, c, d.
class PlaylistListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* text : {"a", "b", "c", "d"}) view_.rowAppended(view_.count(), text);
  }
  QWidget parent_;
  // Declared after parent_, so it is destroyed first and leaves the parent's child list; the other
  // way round the parent would delete a member.
  PlaylistListView view_{QFont(), &parent_};
};

TEST_F(PlaylistListViewTest, SwapCarriesTextSelectionAndFocus) {
  view_.selectRow(1);
  // The selection follows b from 1 to 2 and doesn't stay with the position.
  view_.rowsSwapped(1, 2);
  EXPECT_EQ(view_.rowTexts(), (Texts{"a", "c", "b", "d"}));
  EXPECT_EQ(view_.selectedRow(), 2);
  EXPECT_TRUE(view_.rowState(2).focused);
  EXPECT_FALSE(view_.rowState(1).selected);
  view_.rowsSwapped(3, 4);  // no row 4: nothing happens
  EXPECT_EQ(view_.rowTexts(), (Texts{"a", "c", "b", "d"}));
}

TEST_F(PlaylistListViewTest, ReorderRestoresEachRowsState) {
  view_.rowsReordered({{"d", {}}, {"c", {true, true}}, {"b", {}}, {"a", {}}});
  EXPECT_EQ(view_.rowTexts(), (Texts{"d", "c", "b", "a"}));
  EXPECT_EQ(view_.selectedRows(), std::vector<int>{1});
  EXPECT_TRUE(view_.rowState(1).focused);
}

TEST_F(PlaylistListViewTest, OpenedRowBecomesTheSelectedOne) {
  view_.selectRow(0);
  view_.currentRowOpened(3);
  EXPECT_EQ(view_.selectedRows(), std::vector<int>{3});
  view_.currentRowOpened(9);  // out of range: unchanged
  EXPECT_EQ(view_.selectedRow(), 3);
}

TEST_F(PlaylistListViewTest, RemoveChangeAndClear) {
  view_.rowRemoved(0);
  // After the removal, index 0 is the former b.
  view_.rowTextChanged(0, "B \xe6\xad\x8c");
  EXPECT_EQ(view_.rowTexts(), (Texts{"B \xe6\xad\x8c", "c", "d"}));
  view_.rowsCleared();
  EXPECT_EQ(view_.count(), 0);
  EXPECT_EQ(view_.selectedRow(), -1);
  // Asking for a row that is gone gives an unselected state.
  EXPECT_EQ(view_.rowState(0).selected, false);
}

}  // namespace
}  // namespace cadenzo::ui
