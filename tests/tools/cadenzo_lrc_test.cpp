// cadenzo-lrc as a user runs it: the user's lyrics settings, the timeline
// format, the window at given positions and the exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/registry.h"
#include "tests/support/legacy_text.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_home.h"

namespace cadenzo::test {
namespace {

constexpr const char* kSettingsKey = "Software\\Brightfern\\Cadenzo\\MP3";

// Lets the shell take paths with spaces, such as "Artist - Song.ogg", as one argument; the text
// must not contain a single quote itself.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs the tool with its own settings folder; `args` are already quoted.
ToolRun runLrc(const std::string& home, const std::string& args) {
  // CADENZO_HOME is set for this one command, overriding the folder the test binary itself runs
  // with. Error output is dropped, so tests see only standard output and the exit status.
  const std::string command =
      "env CADENZO_HOME=" + quoted(home) + " LC_ALL=C.UTF-8 " + CADENZO_LRC + " " + args + " 2>/dev/null";
  return runTool(command);
}

// An empty optional means the value is not written at all, which differs from storing 0 or an
// empty string. Tests fill the members by position, so their order matters.
struct Settings {
  std::optional<uint32_t> useFolder;
  std::optional<std::string> folder;
  std::optional<uint32_t> encode;
};

// A settings folder whose registry holds only the given lyrics values.
std::string homeWith(const Settings& settings) {
  const std::string home = freshFolder("home");
  platform::RegistryStore registry(home + "/registry.reg");
  registry.createKey(kSettingsKey);
  if (settings.useFolder) registry.setDword(kSettingsKey, "UseFolder", *settings.useFolder);
  if (settings.folder) registry.setString(kSettingsKey, "LyricsFolder", *settings.folder);
  if (settings.encode) registry.setDword(kSettingsKey, "LyricsEncode", *settings.encode);
  // The tool is a separate process and reads the settings from disk, so a failed save must stop
  // the test instead of letting it run with defaults.
  if (!registry.save()) throw std::runtime_error("cannot save " + registry.filePath());
  return home;
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class CadenzoLrc : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts with an empty music folder
  // and a registry without lyrics values.
  std::string music = freshFolder("music");
  std::string home = homeWith({});
};

// Covers sorting by time, a line with two timings printed twice, and the backtick that parts text
// from translation. Times are rounded to hundredths (62.346 s becomes 01:02.35) and minutes run
// past 59 without an hour field.
TEST_F(CadenzoLrc, PrintsEveryTimingInTimingOrder) {
  writeFile(music + "/Song.lrc",
            "[ti:Song]\n[00:05.5]b`trans\n[00:01]a\n[01:02.346]c\n[120:00]late\n[00:03][00:04]twice\n");
  const ToolRun run = runLrc(home, quoted(music + "/Song.mp3"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "00:01.00\ta\t\n"
            "00:03.00\ttwice\t\n"
            "00:04.00\ttwice\t\n"
            "00:05.50\tb\ttrans\n"
            "01:02.35\tc\t\n"
            "120:00.00\tlate\t\n");
}

// The offset is in milliseconds and is subtracted: 0.75 s becomes -1.25 and 1 s becomes -1.00.
// 1.996 s lands at -0.004, which rounds to zero and must print without a sign.
TEST_F(CadenzoLrc, NegativeTimesHaveASignUnlessTheyRoundToZero) {
  writeFile(music + "/Song.lrc", "[offset:2000]\n[00:01]x\n[00:01.996]y\n[00:02.004]z\n[00:00.75]w\n");
  const ToolRun run = runLrc(home, quoted(music + "/Song.lrc"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "-00:01.25\tw\t\n-00:01.00\tx\t\n00:00.00\ty\t\n00:00.00\tz\t\n");
}

// Word times are written for the first timing and move along with the others: at 40 s the word at
// 20.50 becomes 40.50. When only one half of a line has word times, the other half is repeated as
// plain text in its extra column. The unfinished "<1:2" stays ordinary text and adds no columns.
TEST_F(CadenzoLrc, KaraokeLinesAddTheirWordTimesAtEachTiming) {
  writeFile(music + "/Song.lrc",
            "[00:12.00]<00:12.00>Every <00:12.40>line`<00:12.10>Chaque <00:12.50>ligne\n"
            "[00:20][00:40]<00:20.00>La <00:20.50>la\n"
            "[00:30]plain`<00:30.20>word\n"
            "[00:35]<1:2\n");
  const ToolRun run = runLrc(home, quoted(music + "/Song.mp3") + " --at 40.2");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "@40.2\n00:40.00\tLa la\t\t<00:40.00>La <00:40.50>la\t\n");
  EXPECT_EQ(runLrc(home, quoted(music + "/Song.mp3")).out,
            "00:12.00\tEvery line\tChaque ligne\t<00:12.00>Every <00:12.40>line\t<00:12.10>Chaque <00:12.50>ligne\n"
            "00:20.00\tLa la\t\t<00:20.00>La <00:20.50>la\t\n"
            "00:30.00\tplain\tword\tplain\t<00:30.20>word\n"
            "00:35.00\t<1:2\t\n"
            "00:40.00\tLa la\t\t<00:40.00>La <00:40.50>la\t\n");
}

// A lyrics file that is found but has no timings is still a success, unlike a missing file, which
// exits with 1.
TEST_F(CadenzoLrc, FileWithoutTimedLinesPrintsNothing) {
  writeFile(music + "/Song.lrc", "[ar:x]\nplain text\n");
  const ToolRun run = runLrc(home, quoted(music + "/Song.ogg"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

// name becomes part of the test's name, so it has to be unique in the suite and made of letters
// and digits.
struct ExitCase {
  const char* name;
  std::string args;  // "@" stands for the music folder
  int status;
};

class CadenzoLrcExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(CadenzoLrcExit, Is) {
  const std::string music = freshFolder("music");
  writeFile(music + "/Song.lrc", "[00:01]a\n");
  std::string args = GetParam().args;
  // Replaces each "@", since TwoPaths needs the folder twice.
  for (size_t at; (at = args.find('@')) != std::string::npos;) args.replace(at, 1, music);
  EXPECT_EQ(runLrc(homeWith({}), args).status, GetParam().status) << args;
}

// Status 0 means a lyrics file was found, 1 that there is none for the path, and 2 that the
// command line could not be used. The code page 1234 and the word "gbk" both count as the latter.
INSTANTIATE_TEST_SUITE_P(Tools, CadenzoLrcExit,
                         ::testing::Values(ExitCase{"Found", "@/Song.mp3", 0},
                                           ExitCase{"FoundWithOptions", "@/Song.mp3 --encoding 936 --at 1", 0},
                                           ExitCase{"NoLyricsFile", "@/Other.mp3", 1},
                                           ExitCase{"NoLyricsFileWithAt", "@/Other.mp3 --at 1", 1},
                                           ExitCase{"NoPath", "", 2}, ExitCase{"TwoPaths", "@/Song.mp3 @/Song.mp3", 2},
                                           ExitCase{"EncodingWithoutValue", "@/Song.mp3 --encoding", 2},
                                           ExitCase{"UnknownCodePage", "@/Song.mp3 --encoding 1234", 2},
                                           ExitCase{"CodePageNotANumber", "@/Song.mp3 --encoding gbk", 2},
                                           ExitCase{"AtNotANumber", "@/Song.mp3 --at soon", 2},
                                           ExitCase{"AtWithoutValue", "@/Song.mp3 --at", 2},
                                           ExitCase{"UnknownOption", "@/Song.mp3 --fast", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file holds GBK bytes, so code page 936 in the settings reads them correctly and 950 does
// not. With the 950 settings left in place, --encoding 936 has to give the right text again.
TEST_F(CadenzoLrc, EncodingComesFromTheSettingsAndTheOptionOverridesIt) {
  writeFile(music + "/Song.lrc", encodeText("[00:01]你问我爱你有多深`How deep\n", "GBK"));
  const std::string expected = "00:01.00\t你问我爱你有多深\tHow deep\n";
  EXPECT_EQ(runLrc(homeWith({{}, {}, 936}), quoted(music + "/Song.mp3")).out, expected);
  const std::string big5Home = homeWith({{}, {}, 950});
  EXPECT_NE(runLrc(big5Home, quoted(music + "/Song.mp3")).out, expected);
  EXPECT_EQ(runLrc(big5Home, quoted(music + "/Song.mp3") + " --encoding 936").out, expected);
}

// Both folders hold a file of the same name with different text, so the output tells which one was
// read. The settings folder works with or without a trailing slash; an empty folder name or
// UseFolder 0 falls back to the file beside the audio.
TEST_F(CadenzoLrc, LyricsFolderFromTheSettings) {
  const std::string lyrics = freshFolder("lyrics");
  writeFile(music + "/Artist - Song.lrc", "[00:01]beside\n");
  writeFile(lyrics + "/Artist - Song.lrc", "[00:01]folder\n");
  const std::string audio = quoted(music + "/Artist - Song.ogg");
  EXPECT_EQ(runLrc(homeWith({1, lyrics + "/", {}}), audio).out, "00:01.00\tfolder\t\n");
  EXPECT_EQ(runLrc(homeWith({1, lyrics, {}}), audio).out, "00:01.00\tfolder\t\n");
  EXPECT_EQ(runLrc(homeWith({1, "", {}}), audio).out, "00:01.00\tbeside\t\n");
  EXPECT_EQ(runLrc(homeWith({0, lyrics + "/", {}}), audio).out, "00:01.00\tbeside\t\n");
}

// A window begins with the line in effect at the position, or with the first line when none has
// started yet, and holds at most six lines. At 2.5 that is l2 to l7, at 6 only l6 to l8 are left,
// and at 100 just the last line. Windows come in the order of the options, not sorted by position.
TEST_F(CadenzoLrc, AtPrintsTheWindowForEachPosition) {
  std::string lrc;
  // The "0" in front of the seconds keeps them at two digits, so the count has to stay below 10.
  for (int s = 1; s <= 8; ++s)
    lrc += "[00:0" + std::to_string(s) + "]l" + std::to_string(s) + "`c" + std::to_string(s) + "\n";
  writeFile(music + "/Song.lrc", lrc);
  const ToolRun run = runLrc(home, quoted(music + "/Song.mp3") + " --at 0.4 --at 6 --at 100 --at 2.5");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "@0.4\n"
            "00:01.00\tl1\tc1\n00:02.00\tl2\tc2\n00:03.00\tl3\tc3\n"
            "00:04.00\tl4\tc4\n00:05.00\tl5\tc5\n00:06.00\tl6\tc6\n"
            "@6\n"
            "00:06.00\tl6\tc6\n00:07.00\tl7\tc7\n00:08.00\tl8\tc8\n"
            "@100\n"
            "00:08.00\tl8\tc8\n"
            "@2.5\n"
            "00:02.00\tl2\tc2\n00:03.00\tl3\tc3\n00:04.00\tl4\tc4\n"
            "00:05.00\tl5\tc5\n00:06.00\tl6\tc6\n00:07.00\tl7\tc7\n");
}

// Each position is still echoed, so the output has one heading per --at even when its window is
// empty.
TEST_F(CadenzoLrc, AtWithoutTimedLinesPrintsOnlyThePositions) {
  writeFile(music + "/Song.lrc", "untimed\n");
  const ToolRun run = runLrc(home, quoted(music + "/Song.mp3") + " --at 5 --at 0");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "@5\n@0\n");
}

}  // namespace
}  // namespace cadenzo::test
