// The command line of the player program:
//   cadenzo --help | --version
//   cadenzo [--screen WxH] [--zoom N]
//           [--screenshot-every SECONDS --screenshot-dir DIR]
//           [--screenshot PATH] [--quit-after SECONDS] [--] [FILE|FOLDER|PLAYLIST|URL]...
#pragma once

#include <QSize>
#include <string>
#include <vector>

namespace cadenzo::ui {

// Limits of --screen and --zoom, so that the window stays within what a
// window system takes (at most 32767 device pixels a side).
inline constexpr int kMinScreenWidth = 176;
inline constexpr int kMinScreenHeight = 220;
inline constexpr int kMaxScreenSide = 2048;
inline constexpr int kMaxZoom = 16;
// Screenshot and quit delays, seconds.
inline constexpr double kMinDelaySeconds = 0.05;
inline constexpr double kMaxDelaySeconds = 86400;

struct ProgramOptions {
  QSize screen{176, 220};  // logical screen W × H
  int zoom = 0;            // 0: the largest that fits the desktop (defaultZoom)
  // Screenshot series: every screenshotEverySeconds into screenshotDir (both or neither).
  double screenshotEverySeconds = 0;
  std::string screenshotDir;
  // One screenshot when the program quits after quitAfterSeconds (needs it).
  std::string screenshotPath;
  double quitAfterSeconds = 0;  // 0: run until closed
  // --help and --version end the parse; the rest of the command line is not read.
  bool help = false;
  bool version = false;
  std::vector<std::string> paths;  // bytes as the shell gave them
};

// arguments without the program name. False, with a message for the user,
// on an unknown option, a missing or malformed value, or a value out of range.
bool parseProgramOptions(const std::vector<std::string>& arguments, ProgramOptions& options, std::string& error);

// The largest integer zoom at which screenHeight fits 80% of desktopHeight;
// at least 1, at most kMaxZoom.
int defaultZoom(int screenHeight, int desktopHeight);

// The text of --help.
const char* programUsage();
// The text of --version.
std::string programVersionText();

}  // namespace cadenzo::ui
