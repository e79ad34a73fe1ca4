// The playlist is never lost: entries whose files are missing right now stay,
// a playlist that cannot be read is not saved over, relative entries belong to
// their playlist's folder, odd file names survive a save, and a file dialog
// left with nothing chosen changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "playlist/playlist_file.h"
#include "tests/playlist/model_harness.h"
#include "tests/support/unreadable_files.h"

namespace cadenzo::test {
namespace {

using Outcome = HeldDecoder::Outcome;
using playlist::PlaylistModel;

class KeepTest : public PlaylistModelTest {
 protected:
  std::string defaultPlaylist() const { return PlaylistModel::getDefaultPlaylistPath(); }
  void writeDefaultPlaylist(const std::vector<std::string>& paths) {
    platform::makeFolders(platform::userFolder());
    std::string text = "#EXTM3U\n";
    for (const std::string& p : paths) text += p + "\n";
    writeText(defaultPlaylist(), text);
  }
  std::vector<std::string> entryPaths() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < model_->getEntryCount(); ++i) out.push_back(model_->getEntry(i)->path);
    return out;
  }
  std::vector<std::string> savedPaths(const std::string& file) const {
    std::vector<std::string> out;
    if (const auto saved = playlist::readM3u(file)) {
      for (const auto& entry : *saved) out.push_back(entry.path);
    }
    return out;
  }
};

// ------------------------------------------------------------ missing files

struct MissingCase {
  const char* name;
  int missing;  // of ten, every other one first
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

using MissingFilesTest = CaseTest<MissingCase, KeepTest>;

// A music folder on a drive that is not mounted yet must not cost the user the
// entries, and an all-missing playlist must not be deleted at quit.
TEST_P(MissingFilesTest, DefaultPlaylistSurvivesAStartAndAQuit) {
  const MissingCase& c = GetParam();
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) paths.push_back(tone("t" + std::to_string(i) + ".wav"));
  const int removalOrder[] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  for (int i = 0; i < c.missing; ++i) {
    ASSERT_EQ(std::remove(paths[static_cast<size_t>(removalOrder[i])].c_str()), 0);
  }
  writeDefaultPlaylist(paths);

  model_->startWithDefaultPlaylist();
  EXPECT_EQ(entryPaths(), paths);
  expectRowsInStep();
  EXPECT_TRUE(model_->shutdown());
  EXPECT_EQ(savedPaths(defaultPlaylist()), paths);
}

INSTANTIATE_TEST_SUITE_P(Playlist, MissingFilesTest,
                         ::testing::Values(MissingCase{"HalfMissing", 5}, MissingCase{"AllMissing", 10}), CaseName());

TEST_F(KeepTest, PlayingAMissingEntryIsAFailedOpenThatKeepsIt) {
  const std::string gone = path("gone.wav");
  writeDefaultPlaylist({tone("a.wav"), gone});
  model_->startWithDefaultPlaylist();
  EXPECT_FALSE(model_->playEntry(1));
  EXPECT_EQ(model_->getCurrentIndex(), 1);
  EXPECT_EQ(state(), PLAY_STOPPED);
  EXPECT_EQ(model_->getEntryCount(), 2);
  EXPECT_EQ(model_->getDisplayTitle(1), "gone");
}

// Only the user empties the playlist: a start that added nothing (a mistyped
// path on the command line) leaves the saved default playlist alone.
TEST_F(KeepTest, DefaultPlaylistIsDeletedOnlyWhenTheUserEmptiedIt) {
  const std::string a = tone("a.wav");
  writeDefaultPlaylist({a});
  model_->startWithPaths({path("typo.wav")});
  ASSERT_EQ(model_->getEntryCount(), 0);
  EXPECT_TRUE(model_->shutdown());
  EXPECT_EQ(savedPaths(defaultPlaylist()), std::vector<std::string>{a});

  PlaylistModel next(engine_.get(), settings_, &host_);
  host_.attach(&next);
  next.startWithDefaultPlaylist();
  ASSERT_EQ(next.getEntryCount(), 1);
  ASSERT_TRUE(next.deleteEntry(0));
  EXPECT_TRUE(next.shutdown());
  EXPECT_NE(access(defaultPlaylist().c_str(), F_OK), 0) << "emptied by the user: no file";
  host_.attach(model_.get());
}

// The entry to resume may be on a drive that is not there yet: its place is
// kept for the next start instead of being reset to the start of the track.
TEST_F(KeepTest, ResumeOfAMissingEntryKeepsItsPlace) {
  writeDefaultPlaylist({tone("a.wav"), path("gone.wav")});
  settings_.resume = 1;
  settings_.resumeTrack = 1;
  settings_.resumeTime = 61000;
  model_->startWithDefaultPlaylist();
  EXPECT_EQ(model_->getCurrentIndex(), 1);
  EXPECT_TRUE(model_->shutdown());
  EXPECT_EQ(settings_.resumeTrack, 1);
  EXPECT_EQ(settings_.resumeTime, 61000);
}

// ------------------------------------------------------------ end of a track

struct SkipCase {
  const char* name;
  int32_t repeat;
  std::vector<bool> present;  // entry 0 plays first and ends by itself
  bool removeFirstAfterStart;
  int32_t expectedCurrent;
  bool expectPlaying;
};
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

using SkipTest = CaseTest<SkipCase, KeepTest>;

TEST_P(SkipTest, AMissingNextEntryIsPassedOver) {
  const SkipCase& c = GetParam();
  for (size_t i = 0; i < c.present.size(); ++i) {
    const std::string p = path("s" + std::to_string(i) + ".held");
    held(p.substr(p.rfind('/') + 1));
    ASSERT_TRUE(model_->addFile(p));
    if (!c.present[i]) {
      ASSERT_EQ(std::remove(p.c_str()), 0);
    }
  }
  settings_.repeat = c.repeat;
  ASSERT_TRUE(model_->playEntry(0));
  if (c.removeFirstAfterStart) {
    ASSERT_EQ(std::remove(path("s0.held").c_str()), 0);
  }
  held_->finish(Outcome::kEnd);
  const int starts = host_.startsPosted();
  ASSERT_TRUE(host_.deliverTrackEnd());

  EXPECT_EQ(model_->getCurrentIndex(), c.expectedCurrent);
  EXPECT_EQ(host_.startsPosted(), starts + (c.expectPlaying ? 1 : 0));
  EXPECT_EQ(model_->getEntryCount(), static_cast<int32_t>(c.present.size())) << "no entry is dropped";
  if (!c.expectPlaying) {
    EXPECT_EQ(state(), PLAY_STOPPED);
  }
  model_->stop();
}

INSTANTIATE_TEST_SUITE_P(
    Playlist, SkipTest,
    ::testing::Values(SkipCase{"NextMissingPlaysTheOneAfter", 0, {true, false, true}, false, 2, true},
                      SkipCase{"TwoMissingInARow", 0, {true, false, false, true}, false, 3, true},
                      // Nothing after it opens: the end of the playlist as usual.
                      SkipCase{"RestMissingWithRepeatNoneOpensFirst", 0, {true, false, false}, false, 0, false},
                      SkipCase{"RepeatAllGoesRoundOnce", 1, {true, false, false}, false, 0, true},
                      // Every entry is gone: one round of tries, then it stops.
                      SkipCase{"RepeatAllWithNothingLeftStops", 1, {true, false, false}, true, 0, false}),
    CaseName());

// ------------------------------------------------------------ unreadable files

TEST_F(KeepTest, UnreadableDefaultPlaylistIsLeftAsItWas) {
  const std::string text = "#EXTM3U\n" + tone("a.wav") + "\n";
  platform::makeFolders(platform::userFolder());
  writeText(defaultPlaylist(), text);
  ASSERT_EQ(chmod(defaultPlaylist().c_str(), 0), 0);
  {
    FilePermissionsEnforced enforced;
    ASSERT_TRUE(enforced.enforced());
    testing::internal::CaptureStderr();
    model_->startWithDefaultPlaylist();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(model_->getEntryCount(), 0);
    EXPECT_NE(said.find("cannot read playlist " + defaultPlaylist() + ": Permission denied"), std::string::npos)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "said once: " << said;
    // What the user adds in this run cannot replace the file either.
    ASSERT_TRUE(model_->addFile(tone("b.wav")));
    EXPECT_TRUE(model_->shutdown());
  }
  struct stat info {};
  ASSERT_EQ(stat(defaultPlaylist().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0u);
  std::string now;
  ASSERT_TRUE(platform::readWholeFile(defaultPlaylist(), now));
  EXPECT_EQ(now, text);
}

// ------------------------------------------------------------ relative entries

// The working folder has nothing to do with a playlist: "a.wav" in a playlist
// is the one beside it, even when the working folder holds another a.wav.
TEST_F(KeepTest, RelativeEntriesBelongToThePlaylistsFolder) {
  platform::makeFolders(path("list"));
  platform::makeFolders(path("cwd"));
  const std::string own = writeTone(path("list/a.wav"), 300);
  writeTone(path("cwd/a.wav"), 100);
  writeText(path("list/list.m3u"), "a.wav\n");
  char* saved = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(path("cwd").c_str()), 0);

  EXPECT_TRUE(model_->loadPlaylistFile(path("list/list.m3u")));
  EXPECT_EQ(entryPaths(), std::vector<std::string>{own});
  EXPECT_TRUE(model_->playEntry(0));
  EXPECT_EQ(model_->getEntry(0)->streamInfo.duration, 300);
  model_->stop();
  ASSERT_TRUE(model_->savePlaylistFile(path("list/list.m3u")));
  model_->clearPlaylist();
  EXPECT_TRUE(model_->loadPlaylistFile(path("list/list.m3u")));
  EXPECT_EQ(entryPaths(), std::vector<std::string>{own});

  ASSERT_EQ(chdir(saved), 0);
  free(saved);
}

// ------------------------------------------------------------ odd names

TEST_F(KeepTest, NamesWithLineBreaksOrInvalidUtf8SurviveASaveAndALoad) {
  const std::vector<std::string> names = {"line\nfeed.wav", "carriage\rreturn.wav", "latin1 \xE9t\xE9.wav",
                                          "50% off.wav", "plain.wav"};
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(tone(name));
  addAll(paths);
  const std::string list = path("list.m3u");
  ASSERT_TRUE(model_->savePlaylistFile(list));

  std::string text;
  ASSERT_TRUE(platform::readWholeFile(list, text));
  EXPECT_TRUE(platform::isValidUtf8(text)) << text;
  // Two lines an entry; the names that could not stand on a line are URIs.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 2 * static_cast<long>(names.size())) << text;
  EXPECT_NE(text.find("\nplain.wav\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n50% off.wav\n"), std::string::npos) << "written as before: " << text;

  model_->clearPlaylist();
  ASSERT_TRUE(model_->loadPlaylistFile(list));
  EXPECT_EQ(entryPaths(), paths);
  EXPECT_EQ(model_->getDisplayTitle(0), "line feed");
}

// ------------------------------------------------------------ file dialog

struct DoneCase {
  const char* name;
  bool add;
};
void PrintTo(const DoneCase& c, std::ostream* os) { *os << c.name; }

using NothingChosenTest = CaseTest<DoneCase, KeepTest>;

TEST_P(NothingChosenTest, ChangesNothing) {
  addAll({held("a.held"), held("b.held")});
  ASSERT_TRUE(model_->playEntry(1));
  ASSERT_TRUE(host_.deliverThrough(PLAY_PLAYING));
  const int starts = host_.startsPosted();
  model_->openFiles({}, GetParam().add);
  EXPECT_EQ(model_->getEntryCount(), 2);
  EXPECT_EQ(model_->getCurrentIndex(), 1);
  EXPECT_EQ(state(), PLAY_PLAYING);
  EXPECT_EQ(host_.startsPosted(), starts);
  model_->stop();
}

INSTANTIATE_TEST_SUITE_P(Playlist, NothingChosenTest,
                         ::testing::Values(DoneCase{"OpenFile", false}, DoneCase{"AddFile", true}), CaseName());

}  // namespace
}  // namespace cadenzo::test
