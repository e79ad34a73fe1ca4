// Filling the playlist from folders and playlist files, the default playlist
// at start and exit, and the paths a start hands over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "playlist/playlist_file.h"
#include "tests/playlist/model_harness.h"

namespace cadenzo::test {
namespace {

using playlist::PlaylistModel;

// Both helpers use names relative to folder_, so a test can build its tree and state the expected
// playlist in the same short form.
class LoadTest : public PlaylistModelTest {
 protected:
  // Files (contents) and folders (a name ending in "/") below folder_.
  void make(const std::map<std::string, std::string>& tree) {
    for (const auto& [name, contents] : tree) {
      if (name.ends_with('/')) {
        platform::makeFolders(path(name));
      } else {
        // For m/sub/s.wav the last slash is at 5, so m/sub/ is created. A name without a slash
        // gives npos, which plus 1 wraps to 0, so no subfolder is named.
        platform::makeFolders(path(name.substr(0, name.rfind('/') + 1)));
        writeText(path(name), contents);
      }
    }
  }
  // Entry paths relative to folder_ ("+" where they lie elsewhere).
  std::vector<std::string> relativePaths() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < model_->getEntryCount(); ++i) {
      const std::string& p = model_->getEntry(i)->path;
      // The slash belongs to the prefix, so a neighbouring folder whose name merely begins like
      // folder_ does not match. Size plus 1 drops the slash too, while a stream address comes out
      // whole behind its plus sign.
      out.push_back(p.starts_with(folder_ + "/") ? p.substr(folder_.size() + 1) : "+" + p);
    }
    return out;
  }
};

// ------------------------------------------------------------ Add Folder

struct FolderCase {
  const char* name;
  bool subfolders;
  std::vector<std::string> plugins;
  // 0 refuses a path already in the list and 1 accepts it. The cases with 1 are the stricter ones,
  // since a file collected twice would show up twice instead of being dropped as a duplicate.
  int32_t addExisting;
  std::vector<std::string> expected;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

using AddFolderTest = CaseTest<FolderCase, LoadTest>;

// The contents are a bare x, so nothing here can be decoded and a file is taken for its name
// alone. m/noext and m/mp3 have no dot and thus no extension, and folder.mp3 is a folder to
// descend into, not an entry.
TEST_P(AddFolderTest, CollectsSortsAndDescends) {
  const FolderCase& c = GetParam();
  make({{"m/B.mp3", "x"},
        {"m/a.WAV", "x"},
        {"m/c.ogg", "x"},
        {"m/Song.Rmp", "x"},
        {"m/x.mpa", "x"},
        {"m/y.mp2", "x"},
        {"m/d.txt", "x"},
        {"m/e.flac", "x"},
        {"m/noext", "x"},
        {"m/mp3", "x"},
        {"m/folder.mp3/in.wav", "x"},
        {"m/Zeta/z.ogg", "x"},
        {"m/sub/s.wav", "x"},
        {"m/sub/deeper/q.mp3", "x"}});
  // A link back to the top: entering it again would list everything twice (or forever).
  ASSERT_EQ(symlink("..", path("m/sub/loop").c_str()), 0);
  settings_.searchSubFolders = c.subfolders ? 1 : 0;
  settings_.addExisting = c.addExisting;
  model_->setPluginExtensions(c.plugins);
  EXPECT_EQ(model_->addFolder(path("m")), static_cast<int32_t>(c.expected.size()));
  EXPECT_EQ(relativePaths(), c.expected);
}

// Letter case is ignored when files are sorted: a.WAV stands before B.mp3, though B is the smaller
// byte.
const std::vector<std::string> kTopFiles = {"m/a.WAV", "m/B.mp3", "m/c.ogg", "m/Song.Rmp", "m/x.mpa", "m/y.mp2"};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// With subfolders the six top files are followed by four more, ten in all, and the loop link adds
// none. In the plugin case flac is given twice in different letter case, yet e.flac may be listed
// just once.
INSTANTIATE_TEST_SUITE_P(
    Playlist, AddFolderTest,
    ::testing::Values(FolderCase{"BuiltInExtensionsOnly", false, {}, 0, kTopFiles},
                      // Subfolders by name in byte order ("Z" before "f"), each after its parent's files.
                      FolderCase{"SubfoldersDepthFirst",
                                 true,
                                 {},
                                 1,
                                 concat(kTopFiles,
                                        {"m/Zeta/z.ogg", "m/folder.mp3/in.wav", "m/sub/s.wav", "m/sub/deeper/q.mp3"})},
                      // An empty extension and a built-in one in other letter case are skipped.
                      FolderCase{"PluginExtensions",
                                 false,
                                 {"", "MP3", "flac", "Flac"},
                                 1,
                                 {"m/a.WAV", "m/B.mp3", "m/c.ogg", "m/e.flac", "m/Song.Rmp", "m/x.mpa", "m/y.mp2"}}),
    CaseName());

TEST_F(LoadTest, AddFolderOfNothingAddsNothing) {
  EXPECT_EQ(model_->addFolder(path("missing")), 0);
  writeText(path("file.mp3"), "x");
  EXPECT_EQ(model_->addFolder(path("file.mp3")), 0);
  EXPECT_EQ(model_->getEntryCount(), 0);
}

// ------------------------------------------------------------ playlist files

// A playlist named in a playlist stands in the list as it is, not expanded;
// a playlist naming itself therefore cannot recurse.
TEST_F(LoadTest, APlaylistEntryThatIsAPlaylistIsAnOrdinaryEntry) {
  make({{"a.wav", "x"},
        {"b.wav", "x"},
        {"sub/inner.m3u", "#EXTINF:1,Bee\n../b.wav\n"},
        {"outer.m3u", "a.wav\nsub/inner.m3u\nouter.m3u\n"},
        {"ping.pls", "[playlist]\nFile1=ping.pls\nFile2=b.wav\n"}});
  // Both settings are needed: with 0 the duplicate test alone could stop a playlist that names
  // itself, with 1 it cannot. Expanding inner.m3u would show as b.wav in the first list.
  for (int32_t addExisting : {0, 1}) {
    model_->clearPlaylist();
    settings_.addExisting = addExisting;
    ASSERT_TRUE(model_->loadPlaylistFile(path("outer.m3u")));
    EXPECT_EQ(relativePaths(), (std::vector<std::string>{"a.wav", "sub/inner.m3u", "outer.m3u"}));
    model_->clearPlaylist();
    ASSERT_TRUE(model_->loadPlaylistFile(path("ping.pls")));
    EXPECT_EQ(relativePaths(), (std::vector<std::string>{"ping.pls", "b.wav"}));
  }
}

// list.txt has a valid entry line and is refused for its extension; missing.m3u has the right
// extension but cannot be read. Neither may leave entries behind.
TEST_F(LoadTest, LoadRefusesWhatIsNoReadablePlaylist) {
  writeText(path("list.txt"), "a.wav\n");
  EXPECT_FALSE(model_->loadPlaylistFile(path("list.txt")));
  EXPECT_FALSE(model_->loadPlaylistFile(path("missing.m3u")));
  EXPECT_EQ(model_->getEntryCount(), 0);
}

// A missing file stays (its drive may come back); a folder is no entry.
TEST_F(LoadTest, AddPlaylistEntryJoinsTheFolder) {
  make({{"a.wav", "x"}, {"dir/", ""}});
  EXPECT_TRUE(model_->addPlaylistEntry(folder_, "a.wav", std::string("Title")));
  EXPECT_TRUE(model_->addPlaylistEntry("/nowhere", "http://127.0.0.1:9/s"));
  EXPECT_TRUE(model_->addPlaylistEntry(folder_, "missing.wav"));
  EXPECT_FALSE(model_->addPlaylistEntry(folder_, "dir"));
  // The duplicate test runs on the joined path with case folded, so A.WAV matches a.wav although
  // no file of that name was made.
  EXPECT_FALSE(model_->addPlaylistEntry(folder_, "A.WAV")) << "a duplicate is still refused";
  EXPECT_EQ(relativePaths(), (std::vector<std::string>{"a.wav", "+http://127.0.0.1:9/s", "missing.wav"}));
  EXPECT_EQ(model_->getEntry(0)->listTitle, "Title");
}

TEST_F(LoadTest, SavedPlaylistHoldsTitlesAndDurations) {
  addAll({held("h0.held", 3000), held("h1.held", 61500)});
  ASSERT_TRUE(model_->addFile("http://127.0.0.1:9/x"));
  // A length is known once an entry has been opened. The first add opened h0, this opens h1, and
  // the stream stays unopened and is written with -1.
  ASSERT_TRUE(model_->openEntry(1));
  ASSERT_TRUE(model_->savePlaylistFile(path("list.m3u")));
  std::string text;
  ASSERT_TRUE(platform::readWholeFile(path("list.m3u"), text));
  // Milliseconds are cut to whole seconds, not rounded: 61500 becomes 61. Files in the playlist's
  // own folder are written by bare name, so loading has to join that folder again.
  EXPECT_EQ(text,
            "#EXTM3U\n#EXTINF:3,h0\nh0.held\n#EXTINF:61,h1\nh1.held\n"
            "#EXTINF:-1,http://127.0.0.1:9/x\nhttp://127.0.0.1:9/x\n");
  // Read back, it is the same playlist.
  model_->clearPlaylist();
  ASSERT_TRUE(model_->loadPlaylistFile(path("list.m3u")));
  EXPECT_EQ(relativePaths(), (std::vector<std::string>{"h0.held", "h1.held", "+http://127.0.0.1:9/x"}));
}

// ------------------------------------------------------------ start and exit

struct StartCase {
  const char* name;
  int32_t saveDefPlayList;
  int32_t resume;
  // Counted from 0, so 0 to 2 are valid for the three entries; -1 means none is remembered.
  int32_t resumeTrack;
  int32_t playOnStart;
  int32_t expectedCurrent;
  int32_t expectedPosition;    // ms; -1 not checked
  int32_t expectedResumeTime;  // ResumeTime starts at 1000
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

using StartTest = CaseTest<StartCase, LoadTest>;

TEST_P(StartTest, DefaultPlaylistThenResume) {
  const StartCase& c = GetParam();
  held("h0.held");
  held("h1.held");
  held("h2.held");
  platform::makeFolders(platform::userFolder());
  // Absolute paths are needed because this playlist lies in the user folder, and relative entries
  // would be looked for there.
  writeText(PlaylistModel::getDefaultPlaylistPath(),
            "#EXTM3U\n" + path("h0.held") + "\n" + path("h1.held") + "\n" + path("h2.held") + "\n");
  settings_.saveDefPlayList = c.saveDefPlayList;
  settings_.resume = c.resume;
  settings_.resumeTrack = c.resumeTrack;
  settings_.resumeTime = 1000;
  settings_.playOnStart = c.playOnStart;

  model_->startWithDefaultPlaylist();
  // saveDefPlayList governs loading as well as saving: with 0 the file is on disk but stays
  // unread.
  EXPECT_EQ(model_->getEntryCount(), c.saveDefPlayList != 0 ? 3 : 0);
  EXPECT_EQ(model_->getCurrentIndex(), c.expectedCurrent);
  // Loading opened nothing: the only open is the resume step's.
  EXPECT_EQ(view_.currentChanges,
            c.expectedCurrent >= 0 ? std::vector<int32_t>{c.expectedCurrent} : std::vector<int32_t>{});
  if (c.expectedPosition >= 0) {
    EXPECT_EQ(mapGetPosition(engine_.get()), c.expectedPosition);
  }
  // A resume uses up the stored time: track 2 is opened at 1000 and the setting drops to 0. When
  // resume is off or the track is not valid, entry 0 opens at 0 and the 1000 stays.
  EXPECT_EQ(settings_.resumeTime, c.expectedResumeTime);
  EXPECT_EQ(host_.startsPosted(), c.playOnStart != 0 && c.saveDefPlayList != 0 ? 1 : 0);
  expectRowsInStep();
  model_->stop();
}

INSTANTIATE_TEST_SUITE_P(Playlist, StartTest,
                         ::testing::Values(StartCase{"WithoutResumeOpensFirst", 1, 0, 1, 0, 0, 0, 1000},
                                           StartCase{"ResumeOpensTrackAtTime", 1, 1, 2, 0, 2, 1000, 0},
                                           StartCase{"ResumeTrackAtCountIsIgnored", 1, 1, 3, 0, 0, 0, 1000},
                                           StartCase{"ResumeTrackBeyondCountIsIgnored", 1, 1, 40, 0, 0, 0, 1000},
                                           StartCase{"NoResumeTrack", 1, 1, -1, 0, 0, 0, 1000},
                                           StartCase{"PlayOnStartPlaysResumedTrack", 1, 1, 1, 1, 1, -1, 0},
                                           StartCase{"NoDefaultPlaylist", 0, 1, 1, 1, -1, -1, 1000}),
                         CaseName());

TEST_F(LoadTest, ShutdownRemembersPositionAndSavesDefaultPlaylist) {
  settings_.resume = 1;
  addAll({held("h0.held"), held("h1.held")});
  ASSERT_TRUE(model_->openEntry(1));
  // The entry is open but stopped, so the position stays at exactly 1200. Shutdown has to read it
  // before it closes the source.
  ASSERT_TRUE(model_->seekTo(1200));
  EXPECT_TRUE(model_->shutdown());
  EXPECT_EQ(settings_.resumeTrack, 1);
  EXPECT_EQ(settings_.resumeTime, 1200);
  EXPECT_EQ(sourceKind(), SOURCE_NONE);
  const auto saved = playlist::readM3u(PlaylistModel::getDefaultPlaylistPath());
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), 2u);
  EXPECT_EQ((*saved)[1].path, path("h1.held"));
  EXPECT_EQ((*saved)[1].title, "h1");

  // The next run comes back to the same place.
  PlaylistModel next(engine_.get(), settings_, &host_);
  MirrorListener view;
  next.addListener(&view);
  host_.attach(&next);
  next.startWithDefaultPlaylist();
  EXPECT_EQ(next.getEntryCount(), 2);
  EXPECT_EQ(next.getCurrentIndex(), 1);
  EXPECT_EQ(mapGetPosition(engine_.get()), 1200);
  // next is destroyed at the end of this test, so the host must point to the fixture's model again
  // before then.
  host_.attach(model_.get());
}

TEST_F(LoadTest, ShutdownWithEmptiedPlaylistLeavesNoFile) {
  platform::makeFolders(platform::userFolder());
  writeText(PlaylistModel::getDefaultPlaylistPath(), "#EXTM3U\nold.wav\n");
  const struct {
    int32_t saveDefPlayList;
    bool fileLeft;
  } cases[] = {{0, true}, {1, false}};
  // The order matters: the round with 0 has to leave the file so that the round with 1 has one to
  // delete.
  for (const auto& c : cases) {
    addAll({tone("a.wav")});
    // The playlist has to be emptied by a deletion, because one that never held an entry leaves
    // the saved file alone at shutdown.
    ASSERT_TRUE(model_->deleteEntry(0));
    settings_.saveDefPlayList = c.saveDefPlayList;
    EXPECT_TRUE(model_->shutdown());
    EXPECT_EQ(access(PlaylistModel::getDefaultPlaylistPath().c_str(), F_OK) == 0, c.fileLeft);
  }
}

TEST_F(LoadTest, StartWithPathsReplacesThePlaylistAndPlays) {
  make({{"dir/", ""}, {"list.m3u", "c.wav\n"}});
  tone("dir/b.wav");
  tone("dir/a.wav");
  tone("c.wav");
  const std::string single = tone("d.wav");
  addAll({tone("old.wav")});
  // The folder gives its files sorted, the playlist is expanded in place, and the last path is
  // dropped: a missing file is refused here, while one named inside a playlist is kept.
  model_->startWithPaths({path("dir"), path("list.m3u"), single, path("missing.wav")});
  EXPECT_EQ(relativePaths(), (std::vector<std::string>{"dir/a.wav", "dir/b.wav", "c.wav", "d.wav"}));
  EXPECT_EQ(model_->getCurrentIndex(), 0);
  EXPECT_EQ(host_.startsPosted(), 1) << "the current entry is played";
}

TEST_F(LoadTest, OpenAndAddFiles) {
  make({{"list.pls", "[playlist]\nFile1=b.wav\nTitle1=Bee\n"}});
  const std::string a = tone("a.wav");
  tone("b.wav");
  const std::string c = tone("c.wav");
  addAll({c});
  model_->openFiles({a, path("list.pls")}, true);
  EXPECT_EQ(relativePaths(), (std::vector<std::string>{"c.wav", "a.wav", "b.wav"}));
  EXPECT_EQ(host_.startsPosted(), 0) << "Add File plays nothing";
  // With false the old list goes first, so a.wav and b.wav are accepted again instead of counting
  // as duplicates. The new order is that of the arguments.
  model_->openFiles({path("list.pls"), a}, false);
  EXPECT_EQ(relativePaths(), (std::vector<std::string>{"b.wav", "a.wav"}));
  EXPECT_EQ(model_->getDisplayTitle(0), "Bee");
  EXPECT_EQ(host_.startsPosted(), 1) << "Open File plays the first";
}

}  // namespace
}  // namespace cadenzo::test
