// The player program's options and its default zoom.
#include <gtest/gtest.h>

#include "ui/program_options.h"

namespace cadenzo::ui {
namespace {

using Args = std::vector<std::string>;

// Feeds argument lists to parseProgramOptions and checks the filled ProgramOptions or the error
// text, then checks defaultZoom on its own. Each parse starts from a fresh ProgramOptions, so
// values seen afterwards are either defaults or come from that list.
TEST(ProgramOptions, ReadsEveryOption) {
  ProgramOptions o;
  std::string error;
  // A value may follow its option or be joined by "=", and whatever is no option is kept as a
  // path, in order.
  ASSERT_TRUE(
      parseProgramOptions({"--screen", "240x320", "--zoom=3", "--screenshot-every", "0.5", "--screenshot-dir",
                           "/tmp/shots", "--screenshot", "/tmp/one.png", "--quit-after", "2", "/a.mp3", "b c.ogg"},
                          o, error))
      << error;
  EXPECT_EQ(o.screen, QSize(240, 320));
  EXPECT_EQ(o.zoom, 3);
  EXPECT_DOUBLE_EQ(o.screenshotEverySeconds, 0.5);
  EXPECT_EQ(o.screenshotDir, "/tmp/shots");
  EXPECT_EQ(o.screenshotPath, "/tmp/one.png");
  EXPECT_DOUBLE_EQ(o.quitAfterSeconds, 2);
  EXPECT_EQ(o.paths, (Args{"/a.mp3", "b c.ogg"}));
}

TEST(ProgramOptions, DefaultsWithoutOptions) {
  ProgramOptions o;
  std::string error;
  ASSERT_TRUE(parseProgramOptions({}, o, error));
  EXPECT_EQ(o.screen, QSize(176, 220));
  // --zoom refuses 0, so 0 can only mean that no zoom was given.
  EXPECT_EQ(o.zoom, 0);
  EXPECT_EQ(o.quitAfterSeconds, 0);
  EXPECT_TRUE(o.paths.empty());
}

TEST(ProgramOptions, DoubleDashEndsOptions) {
  ProgramOptions o;
  std::string error;
  ASSERT_TRUE(parseProgramOptions({"--", "--zoom", "-x.mp3"}, o, error));
  EXPECT_EQ(o.zoom, 0);
  EXPECT_EQ(o.paths, (Args{"--zoom", "-x.mp3"}));
}

TEST(ProgramOptions, HelpAndVersionEndTheParse) {
  struct Case {
    Args args;
    bool help, version;
  };
  // The first of --help and --version ends the parse: what follows is not even checked, so neither
  // "--bogus" nor "--zoom 0" after it is an error.
  const Case cases[] = {
      {{"--help"}, true, false},
      {{"--version"}, false, true},
      {{"--zoom", "2", "--version", "--bogus"}, false, true},
      {{"--help", "--zoom", "0"}, true, false},
      {{"--version", "--help"}, false, true},
      {{"--", "--help"}, false, false},  // a path named so
  };
  for (const Case& c : cases) {
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(parseProgramOptions(c.args, o, error)) << c.args.front() << ": " << error;
    EXPECT_EQ(o.help, c.help) << c.args.front();
    EXPECT_EQ(o.version, c.version) << c.args.front();
  }
  EXPECT_NE(std::string(programUsage()).find("--version"), std::string::npos);
}

TEST(ProgramOptions, RefusesBadInput) {
  // Numbers must be whole, in range and free of trailing characters. Some options need a partner:
  // --screenshot-every and --screenshot-dir are each refused alone, and so is --screenshot, which
  // passes in the first test beside --quit-after.
  const Args cases[] = {
      {"--bogus"},
      {"--zoom"},
      {"--zoom", "0"},
      {"--zoom", "17"},
      {"--zoom", "2x"},
      {"--screen", "176"},
      {"--screen", "176x"},
      {"--screen", "100x220"},
      {"--screen", "176x100000"},
      {"--screen", "-176x220"},
      {"--screenshot-every", "1"},
      {"--screenshot-dir", "/tmp/x"},
      {"--screenshot-every", "0", "--screenshot-dir", "/tmp/x"},
      {"--screenshot-every", "nan", "--screenshot-dir", "/tmp/x"},
      {"--screenshot", "/tmp/a.png"},
      {"--quit-after", "-1"},
      {"--quit-after", "1e9"},
      {"--quit-after", ""},
  };
  for (const Args& args : cases) {
    ProgramOptions o;
    std::string error;
    EXPECT_FALSE(parseProgramOptions(args, o, error)) << args.front() << " " << (args.size() > 1 ? args[1] : "");
    // A refusal must also say why.
    EXPECT_FALSE(error.empty());
  }
}

TEST(ProgramOptions, DefaultZoomFitsEightyPercentOfTheDesktop) {
  struct Case {
    int screenHeight, desktopHeight, zoom;
  };
  // The result is 80 percent of the desktop height divided by the screen height, rounded down and
  // held between 1 and kMaxZoom. A height of 824 gives 659.2, just short of 3 x 220, so the zoom
  // is 2.
  const Case cases[] = {
      {220, 1080, 3},  // 864 / 220
      {220, 1440, 5},  // 1152 / 220
      {220, 825, 3},   // exactly 660 fits
      {220, 824, 2},
      {220, 200, 1},  // never below 1
      {220, 0, 1},    // no screen known
      {220, 100000, kMaxZoom},
      {320, 1080, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(defaultZoom(c.screenHeight, c.desktopHeight), c.zoom) << c.desktopHeight;
}

}  // namespace
}  // namespace cadenzo::ui
