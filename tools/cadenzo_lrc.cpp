// cadenzo-lrc: loads the lyrics of an audio (or LRC) path exactly as the
// player does, with the user's lyrics settings, and prints the timeline.
//
//   cadenzo-lrc AUDIO_OR_LRC [--encoding CODEPAGE] [--at SECONDS]...
//
// Each timing prints as "mm:ss.cc<TAB>lyric<TAB>comparison"; a line with
// enhanced-LRC word times adds "<TAB>lyric<TAB>comparison" with the word times
// put back as "<mm:ss.cc>" marks, as they fall at that timing. With --at, each
// position prints "@SECONDS" and then the multi-sentence window at it.
// Exit status: 0 lyrics loaded, 1 no lyrics file could be read (stderr says
// why), 2 bad arguments.
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/lyrics_lookup.h"
#include "lyrics/lyrics_store.h"
#include "lyrics/word_times.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

using cadenzo::lyrics::LyricLine;
using cadenzo::lyrics::LyricsSettings;
using cadenzo::lyrics::LyricsStore;
using cadenzo::lyrics::WordTiming;

constexpr const char* kSettingsKey = "Software\\Brightfern\\Cadenzo\\MP3";
constexpr const char* kUsage = "usage: cadenzo-lrc AUDIO_OR_LRC [--encoding CODEPAGE] [--at SECONDS]...\n";

struct Position {
  std::string text;  // as given, echoed after "@"
  double seconds = 0;
};

struct Options {
  std::string path;
  std::optional<int32_t> codePage;
  std::vector<Position> positions;
};

std::optional<int32_t> parseCodePage(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value != 0 && !cadenzo::platform::codePageToUtf8(value, "")) return std::nullopt;
  return value;
}

std::optional<double> parseSeconds(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool takesValue = arg == "--encoding" || arg == "--at";
    if (takesValue && i + 1 >= argc) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    if (arg == "--encoding") {
      options.codePage = parseCodePage(argv[++i]);
      if (!options.codePage) {
        error = std::string("unknown code page: ") + argv[i];
        return std::nullopt;
      }
    } else if (arg == "--at") {
      const std::string text = argv[++i];
      const auto seconds = parseSeconds(text);
      if (!seconds) {
        error = "not a position in seconds: " + text;
        return std::nullopt;
      }
      options.positions.push_back({text, *seconds});
    } else if (arg.starts_with("-") && arg != "-") {
      error = "unknown option: " + arg;
      return std::nullopt;
    } else if (options.path.empty()) {
      options.path = arg;
    } else {
      error = "more than one path given";
      return std::nullopt;
    }
  }
  if (options.path.empty()) {
    error = "no path given";
    return std::nullopt;
  }
  return options;
}

// The player's lyrics settings, read straight from the user's registry store.
LyricsSettings userLyricsSettings() {
  auto& registry = cadenzo::platform::RegistryStore::user();
  LyricsSettings settings;
  settings.useFolder = registry.dword(kSettingsKey, "UseFolder").value_or(0) == 1;
  settings.folder = registry.string(kSettingsKey, "LyricsFolder").value_or("");
  settings.codePage = static_cast<int32_t>(registry.dword(kSettingsKey, "LyricsEncode").value_or(0));
  return settings;
}

// mm:ss.cc rounded to hundredths; minutes grow past two digits as needed.
std::string formatTime(double seconds) {
  const double hundredths = std::round(std::fabs(seconds) * 100.0);
  const double rest = std::fmod(hundredths, 6000.0);  // exact, also for times far beyond a song
  const double minutes = (hundredths - rest) / 6000.0;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%s%02.0f:%02d.%02d", seconds < 0 && hundredths > 0 ? "-" : "", minutes,
                static_cast<int>(rest) / 100, static_cast<int>(rest) % 100);
  return buffer;
}

// text with a "<mm:ss.cc>" mark where each of its words starts, the line
// being shown at a timing of time shownAt.
std::string withWordMarks(const std::string& text, const std::vector<WordTiming>& words, const LyricLine& line,
                          double shownAt) {
  std::string out;
  size_t copied = 0;
  for (const WordTiming& word : words) {
    const size_t at = std::min(word.at, text.size());
    out.append(text, copied, at - copied);
    copied = at;
    out += "<" + formatTime(static_cast<double>(cadenzo::lyrics::wordStartMs(line, word, shownAt)) * 0.001) + ">";
  }
  return out.append(text, copied);
}

void printLine(double time, const LyricLine* line) {
  const std::string comparison = line->comparison.value_or("");
  std::printf("%s\t%s\t%s", formatTime(time).c_str(), line->text.c_str(), comparison.c_str());
  if (!line->words.empty() || !line->comparisonWords.empty()) {
    std::printf("\t%s\t%s", withWordMarks(line->text, line->words, *line, time).c_str(),
                withWordMarks(comparison, line->comparisonWords, *line, time).c_str());
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // the "ANSI" conversion starts from the locale's charset, as in the player
  std::string error;
  const auto options = parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "cadenzo-lrc: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  LyricsSettings settings = userLyricsSettings();
  if (options->codePage) settings.codePage = *options->codePage;

  LyricsStore store;
  cadenzo::lyrics::LyricsFileFailure failure;
  if (!store.loadLyrics(options->path, settings, &failure)) {
    std::fprintf(stderr, "cadenzo-lrc: cannot open %s: %s\n", failure.path.c_str(),
                 cadenzo::platform::fileProblemText(failure.why).c_str());
    return 1;
  }
  if (options->positions.empty()) {
    const auto& timings = store.timings();
    for (size_t i = 0; i + 1 < timings.size(); ++i) printLine(timings[i].time, &store.lines()[timings[i].line]);
    return 0;
  }
  for (const Position& position : options->positions) {
    std::printf("@%s\n", position.text.c_str());
    if (!cadenzo::lyrics::findLineWindow(store, position.seconds)) continue;
    const auto& window = store.window();
    for (int slot = 0; slot < window.kSlots; ++slot) {
      if (window.line[slot] != nullptr) printLine(window.time[slot], window.line[slot]);
    }
  }
  return 0;
}
