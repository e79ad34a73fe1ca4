/*
 * Tests the file browser's logic without any window: a model is built on a real temporary folder,
 * rows are activated by index, and the returned step, the rows and the results are checked. Row
 * indices carry most of the meaning, with the parent row first, then the folders, then the
 * matching files in reverse listing order. Many tests therefore assert the row names before using
 * an index. The size text, the filter rule and the extension are tested as plain functions first,
 * since the rows are built on the same rules.
 */
#include "dialogs/file_browser_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_home.h"

namespace cadenzo::dialogs {
namespace {

namespace fs = std::filesystem;
using Kind = BrowserRow::Kind;

constexpr const char* kMp3Filter = "MP3 Files (*.MP3)";

// A folder ending with "/", holding the given entries: names ending with "/"
// become folders, the others files of sizeBytes bytes.
std::string makeFolder(const std::vector<std::string>& entries, size_t sizeBytes = 10) {
  const std::string folder = test::freshFolder("browser") + "/";
  for (const std::string& entry : entries) {
    // The parent path of "b_dir/" is "b_dir" itself, so this one call creates the folder entries
    // as well as the folders that files need. "album/inner/x.mp3" creates both levels.
    fs::create_directories(fs::path(folder + entry).parent_path());
    // An entry must not be empty, because back() needs at least one character.
    if (entry.back() != '/') std::ofstream(folder + entry, std::ios::binary) << std::string(sizeBytes, 'x');
  }
  return folder;
}

std::vector<std::string> names(const FileBrowserModel& model) {
  std::vector<std::string> result;
  for (const BrowserRow& row : model.rows()) result.push_back(row.name);
  return result;
}

struct SizeCase {
  std::uint64_t bytes;
  const char* text;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of SizeCase. It
// makes failures name the size instead of dumping the struct's bytes.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.bytes << " bytes"; }

class FileSizeText : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FileSizeText, ShowsTheNumberDirectlyFollowedByItsUnit) {
  EXPECT_EQ(fileSizeText(GetParam().bytes), GetParam().text);
}

// A unit changes only once its limit is exceeded: 1024 is still shown in B and 1025 is the first
// in KB, and likewise at 1048576. MB is the largest unit, so 5 GiB reads 5120.0MB. The ULL keeps
// that product from overflowing a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Boundaries, FileSizeText,
                         ::testing::Values(SizeCase{0, "0B"}, SizeCase{1024, "1024B"}, SizeCase{1025, "1.0KB"},
                                           SizeCase{1536, "1.5KB"}, SizeCase{1048576, "1024.0KB"},
                                           SizeCase{1048577, "1.0MB"},
                                           SizeCase{5ULL * 1024 * 1024 * 1024, "5120.0MB"}));

struct FilterCase {
  const char* filter;  // as the caller gives it, not yet upper-cased
  const char* name;
  bool listed;
};
void PrintTo(const FilterCase& c, std::ostream* out) { *out << '"' << c.filter << "\" / \"" << c.name << '"'; }

class FilterRule : public ::testing::TestWithParam<FilterCase> {};

// The extension is looked for anywhere in the filter text, not matched against its patterns. That
// is why "short.mp" is listed: "MP" occurs in "MP3 FILES (*.MP3)". An empty extension would occur
// in any text, so it is refused separately. The filter must be upper-cased by the caller, the name
// need not be.
TEST_P(FilterRule, ListsFilesWhoseExtensionOccursInTheFilterText) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(filterAllows(upperCased(c.filter), c.name), c.listed) << c.filter << " / " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, FilterRule,
    ::testing::Values(FilterCase{kMp3Filter, "song.mp3", true}, FilterCase{kMp3Filter, "SONG.MP3", true},
                      FilterCase{kMp3Filter, "short.mp", true}, FilterCase{kMp3Filter, "song.ogg", false},
                      FilterCase{kMp3Filter, "mp3", false},     // no dot
                      FilterCase{kMp3Filter, ".mp3", false},    // the only dot starts the name
                      FilterCase{kMp3Filter, "song.", false},   // empty extension
                      FilterCase{kMp3Filter, "a.b.mp3", true},  // the last dot counts
                      FilterCase{kMp3Filter, "mp3.ogg", false},
                      FilterCase{kMp3Filter, "..mp3", true},  // a dot past the first one
                      FilterCase{"Playlist (*.m3u;*.pls)", "radio.PLS", true},
                      FilterCase{"ogg vorbis (*.ogg)", "a.OgG", true},  // the filter is upper-cased too
                      FilterCase{".osk;", "theme.osk", true}, FilterCase{".osk;", "theme.bmp", false},
                      FilterCase{"Lieder (*.ä)", "lied.Ä", true}));  // upper case beyond ASCII

// A dot at the very start of a name does not begin an extension, so ".profile" has none. In "..x"
// the last dot is the second character and counts.
TEST(FileExtension, IsTheTextAfterTheLastDot) {
  EXPECT_EQ(fileExtension("a.b.c"), "c");
  EXPECT_EQ(fileExtension(".profile"), "");
  EXPECT_EQ(fileExtension("..x"), "x");
  EXPECT_EQ(fileExtension("name"), "");
}

TEST(FileBrowserModel, ListsFoldersInListingOrderThenMatchingFilesReversed) {
  // Files of 1536 bytes give "1.5KB" in each file row. "d.ogg" does not match the filter, and
  // ".hidden" and "noext" have no extension, so those three are missing from the rows.
  const std::string folder =
      makeFolder({".hidden", "a.mp3", "b_dir/", "c.MP3", "d.ogg", "e_dir/", "f.mp", "noext"}, 1536);
  FileBrowserModel model(BrowseMode::Open, kMp3Filter, folder);
  EXPECT_EQ(model.folder(), folder);
  const std::vector<BrowserRow> expected{
      {Kind::Parent, "..", "", RowImage::None},         {Kind::Folder, "b_dir", "Dir", RowImage::Folder},
      {Kind::Folder, "e_dir", "Dir", RowImage::Folder}, {Kind::File, "f.mp", "1.5KB", RowImage::File},
      {Kind::File, "c.MP3", "1.5KB", RowImage::File},   {Kind::File, "a.mp3", "1.5KB", RowImage::File}};
  EXPECT_EQ(model.rows(), expected);
  EXPECT_EQ(model.filterText(), "MP3 FILES (*.MP3)");

  FileBrowserModel ticking(BrowseMode::Open, kMp3Filter, folder, true);
  // Row 3 is the first file, after the parent row and two folders. With ticking switched on, its
  // image is an empty box instead of the file picture.
  EXPECT_EQ(ticking.rows()[3].image, RowImage::EmptyBox);

  FileBrowserModel folders(BrowseMode::Folder, kMp3Filter, folder, true);
  EXPECT_EQ(names(folders), (std::vector<std::string>{"..", "b_dir", "e_dir"})) << "folder mode lists no files";
}

TEST(FileBrowserModel, GoesUpOneLevelAtATimeToTheRootWhichHasNoParentRow) {
  const std::string start = makeFolder({"x/y/"}) + "x/y/";
  FileBrowserModel model(BrowseMode::Open, kMp3Filter, start);
  fs::path expected = fs::path(start).parent_path();  // start without its trailing "/"
  ASSERT_EQ(model.folder(), start);
  // Climbs through the real folders above the temporary one, checking each level against a path
  // computed independently. The assertions inside also end the loop if a step fails to go up.
  while (model.folder() != "/") {
    ASSERT_EQ(model.rows().at(0).kind, Kind::Parent) << model.folder();
    ASSERT_EQ(model.activate(0), BrowseStep::Refilled);
    expected = expected.parent_path();
    // The root is already "/" and must not become "//", while each other folder gets its trailing
    // slash.
    const std::string expectedText = expected == "/" ? "/" : expected.string() + "/";
    ASSERT_EQ(model.folder(), expectedText);
  }
  ASSERT_FALSE(model.rows().empty()) << "the root lists its folders";
  for (const BrowserRow& row : model.rows()) EXPECT_NE(row.kind, Kind::Parent) << row.name;

  // And down again by name.
  const std::string top = start.substr(1, start.find('/', 1));  // e.g. "tmp/"
  const auto& rows = model.rows();
  // The root's content depends on the machine, so the way down is found by name rather than by a
  // fixed index.
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const BrowserRow& r) { return r.name + "/" == top; });
  ASSERT_NE(it, rows.end());
  // The index is worked out before activate() refills the rows. Neither the iterator nor the old
  // rows are used after that.
  EXPECT_EQ(model.activate(static_cast<int>(it - rows.begin())), BrowseStep::Refilled);
  EXPECT_EQ(model.folder(), "/" + top);
}

TEST(FileBrowserModel, StartsAtTheRootWhenTheStartingFolderIsNoFolder) {
  const std::string folder = makeFolder({"sub/", "file.mp3"});
  // A usable start is tidied, so "sub//./" becomes "sub/". A missing folder, a file, an empty text
  // and a relative path all lead to the root.
  const struct {
    std::string start;
    std::string expected;
  } cases[] = {
      {folder, folder},
      {folder.substr(0, folder.size() - 1), folder},  // the trailing "/" is added
      {folder + "sub//./", folder + "sub/"},
      {folder + "missing/", "/"},
      {folder + "file.mp3", "/"},
      {"", "/"},
      {"relative/folder", "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileBrowserModel(BrowseMode::Open, kMp3Filter, c.start).folder(), c.expected) << c.start;
  }
}

TEST(FileBrowserModel, TickedFilesComeBackInListOrder) {
  const std::string folder = makeFolder({"1.mp3", "2.mp3", "3.mp3", "4.mp3", "d/"});
  FileBrowserModel model(BrowseMode::Open, kMp3Filter, folder, true);
  ASSERT_EQ(names(model), (std::vector<std::string>{"..", "d", "4.mp3", "3.mp3", "2.mp3", "1.mp3"}));
  // The rows are ticked out of order on purpose: 5, 2, 3, 4, and then 4 again, which unticks
  // "2.mp3". The results still follow the list from top to bottom: 4, 3, 1.
  for (int row : {5, 2, 3, 4}) EXPECT_EQ(model.activate(row), BrowseStep::Ticked);
  EXPECT_EQ(model.activate(4), BrowseStep::Ticked) << "a second Action unticks";
  EXPECT_EQ(model.rows()[4].image, RowImage::EmptyBox);
  EXPECT_EQ(model.done(-1), BrowseStep::Finished);
  EXPECT_EQ(model.results(), (std::vector<std::string>{folder + "4.mp3", folder + "3.mp3", folder + "1.mp3"}));

  EXPECT_EQ(model.tickAll(true), BrowseStep::Ticked);
  for (int row = 2; row < 6; ++row) EXPECT_EQ(model.rows()[static_cast<size_t>(row)].image, RowImage::TickedBox);
  EXPECT_EQ(model.tickAll(false), BrowseStep::Ticked);
  // A second untick finds nothing to change and reports None, so a step of Ticked means that at
  // least one box changed.
  EXPECT_EQ(model.tickAll(false), BrowseStep::None);
  EXPECT_EQ(model.done(-1), BrowseStep::Finished) << "Done with nothing ticked still finishes";
  // The three paths from the first Done must not survive a second Done with nothing ticked.
  EXPECT_TRUE(model.results().empty());
}

TEST(FileBrowserModel, OneFileOpenTakesOnlyAFileRow) {
  const std::string folder = makeFolder({"sub/", "song.mp3"});
  FileBrowserModel model(BrowseMode::Open, kMp3Filter, folder);
  ASSERT_EQ(names(model), (std::vector<std::string>{"..", "sub", "song.mp3"}));
  // These are no selection, the parent row, a folder, and an index just past the three rows. Done
  // refuses them all and does not enter the folder, unlike activating it.
  for (int row : {-1, 0, 1, 3}) {
    EXPECT_EQ(model.done(row), BrowseStep::None) << row;
    EXPECT_TRUE(model.results().empty());
    EXPECT_EQ(model.folder(), folder);
  }
  EXPECT_EQ(model.tickAll(true), BrowseStep::None) << "one-file rows have no tick box";
  EXPECT_EQ(model.done(2), BrowseStep::Finished);
  EXPECT_EQ(model.results(), std::vector<std::string>{folder + "song.mp3"});

  FileBrowserModel byAction(BrowseMode::Open, kMp3Filter, folder);
  EXPECT_EQ(byAction.activate(2), BrowseStep::Finished);
  EXPECT_EQ(byAction.results(), std::vector<std::string>{folder + "song.mp3"});
  EXPECT_EQ(byAction.activate(7), BrowseStep::None);
}

TEST(FileBrowserModel, SelectDirectoryTakesTheFolderFilesInListingOrder) {
  const std::string folder = makeFolder(
      {"album/02.mp3", "album/01.mp3", "album/cover.jpg", "album/disc.mp3/", "album/inner/x.mp3", "loose.mp3"});
  FileBrowserModel model(BrowseMode::Open, kMp3Filter, folder, true);
  ASSERT_EQ(names(model), (std::vector<std::string>{"..", "album", "loose.mp3"}));
  EXPECT_EQ(model.selectDirectory(2), BrowseStep::None) << "a file row is no directory";
  EXPECT_EQ(model.selectDirectory(0), BrowseStep::None) << "nor is the parent row";
  EXPECT_EQ(model.selectDirectory(1), BrowseStep::Finished);
  // These come in listing order, 01 before 02, while the rows on screen show files reversed.
  EXPECT_EQ(model.results(), (std::vector<std::string>{folder + "album/01.mp3", folder + "album/02.mp3"}));
  EXPECT_EQ(model.folder(), folder + "album/") << "the caller keeps the chosen directory";
}

TEST(FileBrowserModel, SaveAlwaysAddsThePlaylistExtensionToATypedName) {
  const std::string folder = makeFolder({"old.m3u", "radio.pls", "sub/"});
  const char* filter = "Playlist (*.m3u;*.pls)";
  // A typed name takes precedence and gets ".m3u" even if it already ends that way. With no name
  // typed, a selected file row is used under its own name, so "radio.pls" keeps its extension. Any
  // other selection asks for a name and yields no result.
  const struct {
    const char* name;
    int selectedRow;
    BrowseStep step;
    std::string path;
  } cases[] = {
      {"party", -1, BrowseStep::Finished, folder + "party.m3u"},
      {"party.m3u", 3, BrowseStep::Finished, folder + "party.m3u.m3u"},  // the name wins over the row
      {"", 3, BrowseStep::Finished, folder + "old.m3u"},                 // a picked file as it is named
      {"", 2, BrowseStep::Finished, folder + "radio.pls"},
      {"", 1, BrowseStep::NameMissing, ""},  // a folder
      {"", 0, BrowseStep::NameMissing, ""},  // the parent row
      {"", -1, BrowseStep::NameMissing, ""},
  };
  for (const auto& c : cases) {
    FileBrowserModel model(BrowseMode::Save, filter, folder);
    ASSERT_EQ(names(model), (std::vector<std::string>{"..", "sub", "radio.pls", "old.m3u"}));
    EXPECT_EQ(model.done(c.selectedRow, c.name), c.step) << c.name << " " << c.selectedRow;
    EXPECT_EQ(model.results(), c.path.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.path});
  }
  FileBrowserModel model(BrowseMode::Save, filter, folder);
  // Activating a file while saving only offers its name; the browser stays open and the results
  // stay empty until Done.
  EXPECT_EQ(model.activate(3), BrowseStep::NameChosen) << "Action on a file suggests its name";
  EXPECT_EQ(model.chosenName(), "old.m3u");
  EXPECT_TRUE(model.results().empty());
}

TEST(FileBrowserModel, FolderModeReturnsTheFolderItEndsIn) {
  const std::string folder = makeFolder({"lyrics/"});
  FileBrowserModel model(BrowseMode::Folder, "", folder);
  ASSERT_EQ(model.activate(1), BrowseStep::Refilled);
  EXPECT_EQ(model.done(-1), BrowseStep::Finished);
  // The result is the folder that was entered, with its trailing slash, and Done needs no selected
  // row. Cancelling afterwards clears it again.
  EXPECT_EQ(model.results(), std::vector<std::string>{folder + "lyrics/"});
  EXPECT_EQ(model.cancel(), BrowseStep::Cancelled);
  EXPECT_TRUE(model.results().empty());
}

TEST(FileBrowserModel, AFolderThatCannotBeListedShowsOnlyTheParentRow) {
  const std::string folder = makeFolder({"gone/a.mp3", "gone/b/"});
  FileBrowserModel model(BrowseMode::Open, kMp3Filter, folder);
  ASSERT_EQ(names(model), (std::vector<std::string>{"..", "gone"}));
  // The row for "gone" is still in the model, so it can be activated although the folder no longer
  // exists. The model enters it anyway and keeps the parent row, which is the way back out.
  fs::remove_all(folder + "gone");  // removed after it was listed
  ASSERT_EQ(model.activate(1), BrowseStep::Refilled);
  EXPECT_EQ(model.folder(), folder + "gone/");
  EXPECT_EQ(names(model), std::vector<std::string>{".."});
  EXPECT_EQ(model.activate(0), BrowseStep::Refilled);
  EXPECT_EQ(model.folder(), folder);
}

}  // namespace
}  // namespace cadenzo::dialogs
