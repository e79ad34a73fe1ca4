/*
 * Turns the command line into ProgramOptions in one left-to-right pass, then checks the options
 * that depend on each other. Small parsers convert the values and enforce the header's limits;
 * parseProgramOptions stops at the first failure and words the message. A zoom left at 0 stands
 * for defaultZoom, which derives one from the desktop height.
 */
#include "ui/program_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "dialogs/version.h"

namespace cadenzo::ui {
namespace {

// from_chars skips no leading space and takes no plus sign. It stops at the first foreign
// character, so comparing ptr with end refuses "2x"; a number too large for int fails through ec.
bool parseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// from_chars also reads "nan" and "inf", which the tests on the value turn away. They refuse 0
// too, leaving it free to mean "not given". value may already be overwritten when the result is
// false.
bool parseSeconds(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value) && value >= kMinDelaySeconds &&
         value <= kMaxDelaySeconds;
}

bool parseScreen(const std::string& text, QSize& size) {
  // Splits at the first x, so a second one lands in the height and fails there: "320x480x2" is
  // refused.
  const size_t x = text.find_first_of("xX");
  int width = 0;
  int height = 0;
  if (x == std::string::npos || !parseInt(text.substr(0, x), width) || !parseInt(text.substr(x + 1), height)) {
    return false;
  }
  if (width < kMinScreenWidth || height < kMinScreenHeight || width > kMaxScreenSide || height > kMaxScreenSide) {
    return false;
  }
  size = QSize(width, height);
  return true;
}

}  // namespace

bool parseProgramOptions(const std::vector<std::string>& arguments, ProgramOptions& options, std::string& error) {
  options = ProgramOptions{};
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-", "-x" and an empty argument count as paths.
    if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      options.paths.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument;
    std::string value;
    bool hasValue = false;
    if (const size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasValue = true;
    }
    // Whatever follows is not looked at: the text is all that is asked for.
    if (name == "--help" || name == "--version") {
      // A bad argument before this one has already failed the parse, but the pair checks after the
      // loop are skipped.
      options.help = name == "--help";
      options.version = name == "--version";
      return true;
    }
    const bool known = name == "--screen" || name == "--zoom" || name == "--screenshot-every" ||
                       name == "--screenshot-dir" || name == "--screenshot" || name == "--quit-after";
    if (!known) {
      error = "unknown option " + name;
      return false;
    }
    if (!hasValue) {
      if (i + 1 >= arguments.size()) {
        error = name + " needs a value";
        return false;
      }
      // Takes the next argument whatever it looks like, even one starting with "--".
      value = arguments[++i];
    }
    bool good = true;
    if (name == "--screen") {
      good = parseScreen(value, options.screen);
    } else if (name == "--zoom") {
      good = parseInt(value, options.zoom) && options.zoom >= 1 && options.zoom <= kMaxZoom;
    } else if (name == "--screenshot-every") {
      good = parseSeconds(value, options.screenshotEverySeconds);
    } else if (name == "--screenshot-dir") {
      good = !value.empty();
      options.screenshotDir = value;
    } else if (name == "--screenshot") {
      good = !value.empty();
      options.screenshotPath = value;
    } else {
      good = parseSeconds(value, options.quitAfterSeconds);
    }
    if (!good) {
      error = "bad value for " + name + ": \"" + value + "\"";
      return false;
    }
  }
  // True when just one of the two was given.
  if ((options.screenshotEverySeconds > 0) != !options.screenshotDir.empty()) {
    error = "--screenshot-every and --screenshot-dir go together";
    return false;
  }
  if (!options.screenshotPath.empty() && options.quitAfterSeconds == 0) {
    error = "--screenshot needs --quit-after";
    return false;
  }
  return true;
}

int defaultZoom(int screenHeight, int desktopHeight) {
  if (screenHeight <= 0 || desktopHeight <= 0) return 1;
  // Example: 1080 * 4 / 5 = 864, and 864 / 220 gives zoom 3. The product is 64-bit so that it
  // cannot overflow; a screen taller than the 80% gives 0, which the clamp lifts to 1.
  const int zoom = static_cast<int>(static_cast<int64_t>(desktopHeight) * 4 / 5 / screenHeight);
  return std::clamp(zoom, 1, kMaxZoom);
}

const char* programUsage() {
  return "Usage: cadenzo [OPTION]... [FILE|FOLDER|PLAYLIST|URL]...\n"
         "A lyrics music player. A second start hands its files to the player of the same\n"
         "settings folder ($CADENZO_HOME), when one runs.\n"
         "\n"
         "  --screen WxH               logical screen size (default 176x220)\n"
         "  --zoom N                   integer zoom (default: the largest that fits 80% of the desktop height)\n"
         "  --screenshot-every SECONDS save a PNG of the window every SECONDS into --screenshot-dir\n"
         "  --screenshot-dir DIR       folder for the numbered screenshots (cadenzo-00001.png, ...)\n"
         "  --screenshot PATH          save a PNG of the window when --quit-after ends the program\n"
         "  --quit-after SECONDS       quit after SECONDS, saving settings as a normal exit does\n"
         "  --help                     show this text\n"
         "  --version                  show the version\n";
}

std::string programVersionText() { return std::string("cadenzo ") + kVersion + "\n"; }

}  // namespace cadenzo::ui
