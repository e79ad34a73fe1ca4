// How exactly the player window switches lyric lines and ends a sentence
// repeat, timed by the audio backend's own count of frames consumed. Plays a
// generated track with 60 timed lines through the real window (Qt offscreen,
// the real-time "wav:" backend) with precise switching, then on the lyrics
// tick alone, then repeats one sentence; prints median, 95th percentile and
// maximum of (switch time - line time) and of (time of the return to A - B),
// in signed ms, late positive.
// Usage: lyrics_timing [--seconds N] [--repeats N]
//   --seconds N  length of the track, so of each switching run (default 180)
//   --repeats N  returns to A measured (default 10)
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_wave_file.h"
#include "commands/command_table.h"
#include "engine/player_engine.h"
#include "ui/main_window.h"

namespace {

constexpr int kLines = 60;
constexpr int kDefaultSeconds = 180;
constexpr int kDefaultRepeats = 10;
constexpr int32_t kFirstLineMs = 1500;
// Gaps between lines, ms, in turn: short and long ones, three under a second.
// They add up to 29 s, so 60 lines fill 176 s of the 180.
constexpr int32_t kGapsMs[] = {450, 4200, 800, 5500, 2350, 3900, 650, 6100, 1700, 3350};
// The sentence that is repeated: the line with the 2.35 s gap.
constexpr int kRepeatedLine = 4;
// Beyond the track's own length, before a run counts as hung.
constexpr int kSlackMs = 30000;

struct Options {
  int seconds = kDefaultSeconds;
  int repeats = kDefaultRepeats;
};

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    int* value = std::strcmp(argv[i], "--seconds") == 0   ? &options.seconds
                 : std::strcmp(argv[i], "--repeats") == 0 ? &options.repeats
                                                          : nullptr;
    if (value == nullptr || i + 1 == argc) return false;
    *value = std::atoi(argv[++i]);
    if (*value < 1) return false;
  }
  return true;
}

// Line times, ms, as many of the pattern as fit before the track's last two
// seconds (all 60 in three minutes); a shorter track gets fewer lines.
std::vector<int32_t> lineTimes(int seconds) {
  std::vector<int32_t> times;
  const int32_t lastMs = seconds * 1000 - 2000;
  for (int32_t t = kFirstLineMs, i = 0; i < kLines && t <= lastMs; t += kGapsMs[i % std::size(kGapsMs)], ++i) {
    times.push_back(t);
  }
  return times;
}

bool writeLrc(const std::string& path, const std::vector<int32_t>& times) {
  std::ofstream out(path);
  for (size_t i = 0; i < times.size(); ++i) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", times[i] / 60000, times[i] / 1000 % 60, times[i] % 1000 / 10);
    out << tag << "line " << i + 1 << "\n";
  }
  return static_cast<bool>(out);
}

struct Summary {
  double median = 0, p95 = 0, max = 0, min = 0;
};

// Linear interpolation between the closest ranks.
double percentile(const std::vector<double>& sorted, double p) {
  const double rank = p * static_cast<double>(sorted.size() - 1);
  const size_t below = static_cast<size_t>(std::floor(rank));
  const size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (sorted[above] - sorted[below]) * (rank - static_cast<double>(below));
}

Summary summarize(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {percentile(values, 0.5), percentile(values, 0.95), values.back(), values.front()};
}

class TimingBench {
 public:
  TimingBench(cadenzo::ui::MainWindow& window, std::vector<int32_t> times, int seconds)
      : window_(window), times_(std::move(times)), runLimitMs_(seconds * 1000 + kSlackMs) {
    window_.onLineSwitched = [this](int timing, int32_t lineMs) { lineSwitched(timing, lineMs); };
    window_.onReturningToA = [this](int32_t) { leftRangeAtMs_ = heardMs(); };
    window_.onRepeatReturn = [this](int32_t) { returned(); };
  }

  // Plays the track from its start until its last line; one lateness per
  // line switched in order (fewer when the run hung or a time was unreadable).
  std::vector<double> measureSwitches(bool precise) {
    restart(precise);
    lateness_.clear();
    measuring_ = Measuring::kSwitches;
    runUntilDone();
    measuring_ = Measuring::kNothing;
    return lateness_;
  }

  // Mark Sentence on one line once it is current, then `repeats` returns to A.
  std::vector<double> measureRepeat(int repeats) {
    restart(true);
    lateness_.clear();
    returnsLeft_ = repeats;
    measuring_ = Measuring::kRepeat;
    runUntilDone();
    measuring_ = Measuring::kNothing;
    window_.runCommand(cadenzo::commands::kCmdStop);
    return lateness_;
  }

  int unreadable() const { return unreadable_; }

 private:
  enum class Measuring { kNothing, kSwitches, kRepeat };

  // The backend's own count at this instant, on the track's timeline.
  std::optional<double> heardMs() const { return window_.engine()->backendPositionMs(); }

  void restart(bool precise) {
    window_.runCommand(cadenzo::commands::kCmdStop);
    window_.timeline().setPreciseSwitching(precise);
    expected_ = 0;
    window_.runCommand(cadenzo::commands::kCmdPlayPause);
  }

  void runUntilDone() {
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [this] { loop_.exit(1); });
    limit.start(runLimitMs_);
    loop_.exec();
  }

  void lineSwitched(int timing, int32_t /*lineMs*/) {
    // Only lines reached by playing on count; the index is that of the
    // generated times, which the LRC lists in order.
    if (measuring_ == Measuring::kNothing || timing != expected_ || static_cast<size_t>(timing) >= times_.size())
      return;
    ++expected_;
    const std::optional<double> heard = heardMs();
    if (measuring_ == Measuring::kSwitches) {
      record(heard, times_[static_cast<size_t>(timing)]);
      if (static_cast<size_t>(expected_) == times_.size()) loop_.exit(0);
    } else if (timing == kRepeatedLine) {
      // Not from inside the lookup that announced the line.
      QTimer::singleShot(0, &window_, [this] { window_.runCommand(cadenzo::commands::kCmdMarkSentence); });
    }
  }

  void returned() {
    if (measuring_ != Measuring::kRepeat) return;
    record(leftRangeAtMs_, window_.timeline().pointBMs());
    leftRangeAtMs_.reset();
    if (--returnsLeft_ == 0) loop_.exit(0);
  }

  void record(std::optional<double> heardMs, int32_t dueMs) {
    if (heardMs) {
      lateness_.push_back(*heardMs - dueMs);
    } else {
      ++unreadable_;
    }
  }

  cadenzo::ui::MainWindow& window_;
  const std::vector<int32_t> times_;
  const int runLimitMs_;
  QEventLoop loop_;
  Measuring measuring_ = Measuring::kNothing;
  int expected_ = 0;  // the next timing a run reaches by playing on
  int returnsLeft_ = 0;
  std::optional<double> leftRangeAtMs_;
  std::vector<double> lateness_;
  int unreadable_ = 0;
};

void printDetail(const char* name, const std::vector<double>& lateness, size_t wanted) {
  if (lateness.empty()) {
    std::printf("%s: no measurement (%zu wanted)\n", name, wanted);
    return;
  }
  const Summary s = summarize(lateness);
  std::printf("%s: %zu of %zu measured, earliest %.1f ms\n", name, lateness.size(), wanted, s.min);
}

std::string resultLine(const char* name, const std::vector<double>& lateness) {
  char line[128];
  if (lateness.empty()) {
    std::snprintf(line, sizeof line, "%s: median nan ms, p95 nan ms, max nan ms", name);
  } else {
    const Summary s = summarize(lateness);
    std::snprintf(line, sizeof line, "%s: median %.1f ms, p95 %.1f ms, max %.1f ms", name, s.median, s.p95, s.max);
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: lyrics_timing [--seconds N] [--repeats N]\n");
    return 2;
  }
  char folderTemplate[] = "/tmp/cadenzo-lyrics-timing-XXXXXX";
  if (mkdtemp(folderTemplate) == nullptr) {
    std::perror("lyrics_timing: temporary folder");
    return 1;
  }
  const std::string folder = folderTemplate;
  const std::string home = folder + "/home";
  std::filesystem::create_directory(home);
  // Never the user's own settings, playlist or sound card.
  setenv("CADENZO_HOME", home.c_str(), 1);
  setenv("CADENZO_AUDIO", ("wav:" + folder + "/heard.wav").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  const std::vector<int32_t> times = lineTimes(options.seconds);
  const std::string song = cadenzo::bench::writeBenchWave(folder + "/song.wav", options.seconds);
  int status = 0;
  if (song.empty() || times.empty() || !writeLrc(folder + "/song.lrc", times)) {
    std::fprintf(stderr, "lyrics_timing: cannot write the track and its lyrics in %s\n", folder.c_str());
    status = 1;
  } else {
    QApplication application(argc, argv);
    cadenzo::ui::MainWindow window(QSize(176, 220), 1);
    window.onShutDown = [] {};
    if (!window.create()) {
      std::fprintf(stderr, "lyrics_timing: the player window cannot be made\n");
      status = 1;
    } else {
      window.show();
      window.start({song});
      window.runCommand(cadenzo::commands::kCmdShowLyrics);
      TimingBench bench(window, times, options.seconds);
      std::printf("lyrics_timing: %d s track, %zu lines, backend wav (real time)\n", options.seconds, times.size());
      std::fflush(stdout);
      const std::vector<double> precise = bench.measureSwitches(true);
      printDetail("precise", precise, times.size());
      std::fflush(stdout);
      const std::vector<double> tick = bench.measureSwitches(false);
      printDetail("tick", tick, times.size());
      std::fflush(stdout);
      const std::vector<double> repeat = bench.measureRepeat(options.repeats);
      printDetail("repeat", repeat, static_cast<size_t>(options.repeats));
      if (bench.unreadable() > 0) std::printf("backend time unreadable %d times\n", bench.unreadable());
      std::printf("%s\n%s\n%s\n", resultLine("precise", precise).c_str(), resultLine("tick", tick).c_str(),
                  resultLine("repeat", repeat).c_str());
      if (precise.size() != times.size() || tick.size() != times.size() ||
          repeat.size() != static_cast<size_t>(options.repeats))
        status = 1;
      window.close();
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
