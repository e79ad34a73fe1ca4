// Editing the playlist: adding, duplicates, moving, deleting, sorting, and
// the list view that follows every change.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/playlist/model_harness.h"

namespace cadenzo::test {
namespace {

using playlist::PlaylistModel;
using playlist::RowState;

TEST_F(PlaylistModelTest, FirstAddOpensWithoutPlaying) {
  addAll({tone("a.wav"), tone("b.wav")});
  EXPECT_EQ(model_->getCurrentIndex(), 0);
  EXPECT_TRUE(model_->lastOpenSucceeded());
  EXPECT_EQ(sourceKind(), SOURCE_WAVE);
  EXPECT_EQ(state(), PLAY_STOPPED);
  EXPECT_EQ(host_.startsPosted(), 0);
  // Only the first add opened anything; the file's lyrics came with it.
  EXPECT_EQ(view_.currentChanges, (std::vector<int32_t>{0}));
  EXPECT_EQ(host_.lyricsFor, (std::vector<std::string>{path("a.wav")}));
  EXPECT_EQ(model_->getEntry(0)->streamInfo.duration, 100);
}

TEST_F(PlaylistModelTest, AddFileRefusesWhatIsNotPlayable) {
  mkdir(path("folder.wav").c_str(), 0755);
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing file", path("missing.wav")},
      {"folder", path("folder.wav")},
      {"empty path", ""},
  };
  for (const auto& c : cases) EXPECT_FALSE(model_->addFile(c.path)) << c.what;
  EXPECT_EQ(model_->getEntryCount(), 0);
  EXPECT_EQ(model_->getCurrentIndex(), -1);
  // A stream address is taken without looking for it.
  EXPECT_TRUE(model_->addFile("http://127.0.0.1:9/radio"));
}

// Without an engine each call has to give up before using it. next and stop return nothing, so for
// them the test is that they come back at all.
TEST_F(PlaylistModelTest, AddFileWithoutPlayerIsRefused) {
  PlaylistModel noPlayer(nullptr, settings_);
  EXPECT_FALSE(noPlayer.addFile(tone("a.wav")));
  EXPECT_FALSE(noPlayer.openEntry(0));
  EXPECT_FALSE(noPlayer.playEntry(-1));
  noPlayer.next();
  noPlayer.stop();
  EXPECT_EQ(noPlayer.getEntryCount(), 0);
}

TEST_F(PlaylistModelTest, CaseOnlyDuplicates) {
  // Two files whose names differ only in letter case (this file system keeps both).
  const std::string lower = tone("song.wav");
  const std::string upper = tone("SONG.WAV");
  const struct {
    int32_t addExisting;
    std::string second;
    int32_t expectedCount;
  } cases[] = {
      {0, lower, 1},
      {0, upper, 1},
      {1, lower, 2},
      {1, upper, 2},
  };
  for (const auto& c : cases) {
    // Clearing must also forget the paths, or the first add of the next round would be refused.
    model_->clearPlaylist();
    settings_.addExisting = c.addExisting;
    EXPECT_TRUE(model_->addFile(lower));
    // isDuplicate tells whether the setting would refuse the path, not whether it is in the list:
    // with addExisting 1 it is false even for the path just added.
    EXPECT_EQ(model_->isDuplicate(c.second), c.addExisting == 0);
    EXPECT_EQ(model_->addFile(c.second), c.expectedCount == 2);
    EXPECT_EQ(model_->getEntryCount(), c.expectedCount) << c.addExisting << " " << c.second;
  }
}

TEST_F(PlaylistModelTest, DuplicateTestForgetsDeletedAndClearedEntries) {
  const std::string a = tone("a.wav");
  addAll({a, tone("b.wav")});
  ASSERT_TRUE(model_->deleteEntry(0));
  EXPECT_TRUE(model_->addFile(a)) << "a deleted path can be added again";
  model_->clearPlaylist();
  EXPECT_TRUE(model_->addFile(a));
  // With AddExisting two entries stand under one path; deleting one keeps the other a duplicate.
  settings_.addExisting = 1;
  EXPECT_TRUE(model_->addFile(a));
  settings_.addExisting = 0;
  // The two equal paths stand at 0 and 1. The path may not be forgotten with this deletion, since
  // the one at 0 remains. addExisting had to go back to 0 first, because isDuplicate is false
  // otherwise.
  ASSERT_TRUE(model_->deleteEntry(1));
  EXPECT_TRUE(model_->isDuplicate(a));
}

TEST_F(PlaylistModelTest, DuplicateTestFoldsNonAsciiLetters) {
  const std::string name = tone("\xC3\x84rger.wav");  // "Ärger"
  addAll({name});
  // The capital is C3 84 and the small letter C3 A4, so folding has to work on characters and not
  // on ASCII bytes alone. No file with the small letter is made: paths are compared, not files. A
  // plain A is another letter and does not match.
  EXPECT_TRUE(model_->isDuplicate(path("\xC3\xA4rger.wav")));
  EXPECT_FALSE(model_->isDuplicate(path("Arger.wav")));
}

TEST_F(PlaylistModelTest, MovesFollowTheCurrentEntry) {
  addAll({tone("a.wav"), tone("b.wav"), tone("c.wav")});
  // The rows run on one list, each starting from the order the previous one left. From b, a, c,
  // moving 2 up swaps c with the current a, which goes from 1 to 2; the next move up of 2 brings
  // it back to 1.
  const struct {
    const char* what;
    bool up;
    int32_t index;
    bool taken;
    std::vector<std::string> order;
    int32_t current;  // the current entry starts as a.wav at 0
  } cases[] = {
      {"up refuses the first", true, 0, false, {"a.wav", "b.wav", "c.wav"}, 0},
      {"down refuses the last", false, 2, false, {"a.wav", "b.wav", "c.wav"}, 0},
      {"down moves the current entry", false, 0, true, {"b.wav", "a.wav", "c.wav"}, 1},
      {"up onto the current entry", true, 2, true, {"b.wav", "c.wav", "a.wav"}, 2},
      {"up of the current entry", true, 2, true, {"b.wav", "a.wav", "c.wav"}, 1},
      {"out of range", false, 7, false, {"b.wav", "a.wav", "c.wav"}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.up ? model_->moveUp(c.index) : model_->moveDown(c.index), c.taken) << c.what;
    EXPECT_EQ(entryNames(), c.order) << c.what;
    EXPECT_EQ(model_->getCurrentIndex(), c.current) << c.what;
    EXPECT_EQ(model_->getEntry(model_->getCurrentIndex())->path, path("a.wav")) << c.what;
  }
  expectRowsInStep();
}

// The current entry is the one playing before the deletion. Both expected values describe the list
// after it, when the entries behind the deleted one have moved down by one.
struct DeleteCase {
  const char* name;
  int32_t count;
  int32_t current;
  int32_t deleted;
  int32_t expectedCurrent;
  std::string expectedCurrentName;  // empty for none
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

using DeleteTest = CaseTest<DeleteCase>;

TEST_P(DeleteTest, CurrentEntryAfterDelete) {
  const DeleteCase& c = GetParam();
  const char* names[] = {"e0.wav", "e1.wav", "e2.wav"};
  for (int32_t i = 0; i < c.count; ++i) {
    // The current entry holds its run, so "nothing plays" is seen.
    addAll({i == c.current ? held(names[i]) : tone(names[i])});
  }
  ASSERT_TRUE(model_->playEntry(c.current));
  // The test waits for the playing message before it deletes; otherwise the state checks below
  // could meet a run that has not begun.
  ASSERT_TRUE(host_.waitQueued(PLAY_PLAYING));
  const int startsBefore = host_.startsPosted();
  // Adding and starting the entries has already reported changes; from here the list holds just
  // what the deletion causes.
  view_.currentChanges.clear();
  host_.lyrics = true;

  ASSERT_TRUE(model_->deleteEntry(c.deleted));
  EXPECT_EQ(model_->getCurrentIndex(), c.expectedCurrent);
  EXPECT_EQ(host_.startsPosted(), startsBefore) << "nothing plays after a delete";
  if (c.expectedCurrent < 0) {
    EXPECT_EQ(sourceKind(), SOURCE_NONE);
    EXPECT_FALSE(host_.lyrics) << "the lyrics are dropped with the last entry";
    return;
  }
  const std::string& p = model_->getEntry(c.expectedCurrent)->path;
  EXPECT_EQ(p.substr(p.rfind('/') + 1), c.expectedCurrentName);
  // Deleting the current 1 of three moves e2 to 1, where it is opened but not played. Deleting the
  // current 2 leaves nothing behind it, so entry 0 is opened. Deleting 0 below a current 2 changes
  // the index to 1, but the entry and its playback go on.
  if (c.deleted == c.current) {
    EXPECT_EQ(view_.currentChanges, (std::vector<int32_t>{c.expectedCurrent})) << "the new current entry was opened";
    EXPECT_TRUE(model_->lastOpenSucceeded());
    EXPECT_EQ(state(), PLAY_STOPPED);
  } else {
    EXPECT_TRUE(view_.currentChanges.empty()) << "deleting another entry opens nothing";
    EXPECT_EQ(state(), PLAY_PLAYING);
  }
}

INSTANTIATE_TEST_SUITE_P(Playlist, DeleteTest,
                         ::testing::Values(DeleteCase{"CurrentLastOpensFirst", 3, 2, 2, 0, "e0.wav"},
                                           DeleteCase{"CurrentMiddleOpensTheNext", 3, 1, 1, 1, "e2.wav"},
                                           DeleteCase{"BelowCurrentShiftsIt", 3, 2, 0, 1, "e2.wav"},
                                           DeleteCase{"AboveCurrentKeepsIt", 3, 0, 2, 0, "e0.wav"},
                                           DeleteCase{"OnlyEntryClosesThePlayer", 1, 0, 0, -1, ""}),
                         CaseName());

// 1 and -1 are the nearest indexes outside a list of one. Reads answer with null or an empty
// title, so a caller has to test the result of getEntry.
TEST_F(PlaylistModelTest, DeleteOutOfRangeIsRefused) {
  addAll({tone("a.wav")});
  EXPECT_FALSE(model_->deleteEntry(1));
  EXPECT_FALSE(model_->deleteEntry(-1));
  EXPECT_EQ(model_->getEntryCount(), 1);
  EXPECT_EQ(model_->getEntry(1), nullptr);
  EXPECT_EQ(model_->getEntry(-1), nullptr);
  EXPECT_EQ(model_->getDisplayTitle(5), "");
}

TEST_F(PlaylistModelTest, ClearPlaylistClosesThePlayer) {
  addAll({held("a.wav"), tone("b.wav")});
  ASSERT_TRUE(model_->playEntry(0));
  // Waiting makes sure a message is queued before the clear, so the later count of 0 shows that
  // the queue was emptied.
  ASSERT_TRUE(host_.waitQueued(PLAY_PLAYING));
  model_->clearPlaylist();
  EXPECT_EQ(model_->getEntryCount(), 0);
  EXPECT_EQ(model_->getCurrentIndex(), -1);
  EXPECT_EQ(sourceKind(), SOURCE_NONE);
  EXPECT_EQ(host_.queuedStates(), 0u) << "the stop's messages were discarded";
  EXPECT_TRUE(view_.rows.empty());
}

struct SortCase {
  const char* name;
  int32_t key;
  std::vector<std::string> expected;
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

using SortTest = CaseTest<SortCase>;

TEST_P(SortTest, KeepsCurrentEntryAndRowStates) {
  mkdir(path("one").c_str(), 0755);
  // The folder names tell the two orders apart: with case ignored one sorts before Two, though T
  // is the smaller byte. The ByPath case depends on this.
  mkdir(path("Two").c_str(), 0755);
  // Added in this order; "b" has no tags and sorts first by artist.
  const std::vector<std::string> added = {
      writeTaggedMp3(path("Two/a.mp3"), "Song A", "Zed"),
      writeTone(path("one/c.wav")),
      writeTaggedMp3(path("one/B.mp3"), "Song B", "abba"),
      writeTaggedMp3(path("Two/d.mp3"), "Song D", "Abba"),
  };
  addAll(added);
  ASSERT_TRUE(model_->openEntry(1));  // c.wav is current
  // Rows as the main list holds them: c.wav focused and selected, B.mp3 selected.
  host_.rows[1] = RowState{true, true};
  host_.rows[2] = RowState{true, false};
  // The host and the mirror keep row states separately, so both get the same start; otherwise they
  // would disagree before the sort began.
  for (const auto& [row, state] : host_.rows) view_.rows[static_cast<size_t>(row)].state = state;

  const SortCase& c = GetParam();
  ASSERT_TRUE(model_->sortPlaylist(c.key));
  std::vector<std::string> names = entryNames();
  EXPECT_EQ(names, c.expected);
  const int32_t current = model_->getCurrentIndex();
  ASSERT_GE(current, 0);
  EXPECT_EQ(model_->getEntry(current)->path, path("one/c.wav"));
  // Selection and focus belong to the entry, not to the row. By artist c.wav goes from row 1 to 0
  // and B.mp3 from 2 to 3, and each has to take its state along.
  for (size_t i = 0; i < names.size(); ++i) {
    const RowState state = view_.rows[i].state;
    EXPECT_EQ(state.selected, names[i] == "c.wav" || names[i] == "B.mp3") << names[i];
    EXPECT_EQ(state.focused, names[i] == "c.wav") << names[i];
  }
  expectRowsInStep();
}

// Reverse looks at no names or tags: it turns the order of adding, a, c, B, d, around.
INSTANTIATE_TEST_SUITE_P(
    Playlist, SortTest,
    ::testing::Values(SortCase{"ByFileName", playlist::kSortByFileName, {"a.mp3", "B.mp3", "c.wav", "d.mp3"}},
                      SortCase{"ByPath", playlist::kSortByPath, {"B.mp3", "c.wav", "a.mp3", "d.mp3"}},
                      // Code unit order: "Abba" < "Zed" < "abba"; no tags first.
                      SortCase{"ByArtist", playlist::kSortByArtist, {"c.wav", "d.mp3", "a.mp3", "B.mp3"}},
                      SortCase{"Reverse", playlist::kSortReverse, {"d.mp3", "B.mp3", "c.wav", "a.mp3"}}),
    CaseName());

// An empty playlist is refused even with a valid key. An unknown key has to leave the order alone,
// which b before a shows.
TEST_F(PlaylistModelTest, SortRefusesUnknownKeysAndEmptyPlaylists) {
  EXPECT_FALSE(model_->sortPlaylist(playlist::kSortByPath));
  addAll({tone("b.wav"), tone("a.wav")});
  EXPECT_FALSE(model_->sortPlaylist(2));
  EXPECT_EQ(entryNames(), (std::vector<std::string>{"b.wav", "a.wav"}));
}

TEST_F(PlaylistModelTest, DisplayTitles) {
  const std::string tagged = writeTaggedMp3(path("tagged.mp3"), "Title", "Artist");
  const std::string titleOnly = writeTaggedMp3(path("title-only.mp3"), "Only Title", "");
  const std::string plain = tone("my.song.wav");
  const std::string noDot = tone("nodot");
  // Adding opens just the first of these, yet title-only.mp3 shows its tag title, so tags are read
  // without opening the entry. A file name is cut at its last dot, giving my.song, and a title
  // without an artist gets no separator.
  addAll({tagged, titleOnly, plain, noDot});
  ASSERT_TRUE(model_->addFile(tone("given.wav"), std::string("Given Title")));
  ASSERT_TRUE(model_->addFile("http://127.0.0.1:9/a"));
  ASSERT_TRUE(model_->addFile("http://127.0.0.1:9/b", std::string("Station")));
  const std::vector<std::string> expected = {"Artist - Title", "Only Title",           "my.song", "nodot",
                                             "Given Title",    "http://127.0.0.1:9/a", "Station"};
  for (int32_t i = 0; i < model_->getEntryCount(); ++i) {
    EXPECT_EQ(model_->getDisplayTitle(i), expected[static_cast<size_t>(i)]);
  }
  // The file name is cached as the list title.
  EXPECT_EQ(model_->getEntry(2)->listTitle, "my.song");
  expectRowsInStep();
}

TEST_F(PlaylistModelTest, ListenerFollowsEveryChange) {
  mkdir(path("music").c_str(), 0755);
  writeTone(path("music/x.wav"));
  writeTone(path("music/y.wav"));
  // A title given by a playlist file gives way to the tag title once the entry is opened.
  const std::string tagged = writeTaggedMp3(path("tagged.mp3"), "Real Title", "Band");
  EXPECT_EQ(model_->addFolder(path("music")), 2);
  ASSERT_TRUE(model_->addFile(tagged, std::string("Listed Title")));
  ASSERT_TRUE(model_->addFile(tone("z.wav")));
  expectRowsInStep();
  // The list is x, y, tagged, z. Moving 3 up and then 0 down gives y, x, z, tagged, so the tagged
  // entry ends at 3, the row used below.
  ASSERT_TRUE(model_->moveUp(3));
  ASSERT_TRUE(model_->moveDown(0));
  expectRowsInStep();
  EXPECT_EQ(view_.texts()[3], "Listed Title");
  ASSERT_TRUE(model_->openEntry(3));
  EXPECT_EQ(view_.texts()[3], "Band - Real Title");
  expectRowsInStep();
  ASSERT_TRUE(model_->sortPlaylist(playlist::kSortByFileName));
  expectRowsInStep();
  // Sorted, the list is tagged, x, y, z. This removes x from the middle and the next deletion z
  // from the end, leaving tagged and y.
  ASSERT_TRUE(model_->deleteEntry(1));
  ASSERT_TRUE(model_->deleteEntry(model_->getEntryCount() - 1));
  expectRowsInStep();
  model_->clearPlaylist();
  ASSERT_TRUE(model_->addFile(tone("after.wav")));
  expectRowsInStep();
  EXPECT_EQ(view_.texts(), (std::vector<std::string>{"after"}));
}

TEST_F(PlaylistModelTest, EveryListenerHearsEachChangeUntilRemoved) {
  // Registered while the list is still empty, so it can build the same rows as view_ from the
  // changes alone.
  MirrorListener editor;
  model_->addListener(&editor);
  model_->addListener(&editor);  // a second add must not double the rows
  addAll({tone("a.wav"), tone("b.wav")});
  ASSERT_TRUE(model_->moveDown(0));
  EXPECT_EQ(editor.texts(), view_.texts());
  EXPECT_EQ(editor.texts(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(editor.currentChanges, view_.currentChanges);
  // The model is given a pointer and outlives this local listener, so the listener has to be
  // removed before the test ends. The deletion then takes b from the playlist while the removed
  // mirror still shows b, a.
  model_->removeListener(&editor);
  ASSERT_TRUE(model_->deleteEntry(0));
  EXPECT_EQ(editor.texts(), (std::vector<std::string>{"b", "a"}));
  expectRowsInStep();
}

}  // namespace
}  // namespace cadenzo::test
