// Loading a large LRC file: 5000 lines carrying 10 000 time tags, the
// second tag of each line at a scattered later time, as repeated choruses
// give. Goal: a load under 20 ms, so opening a track never stalls the window.
#include <benchmark/benchmark.h>

#include <iconv.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lyrics/lyrics_store.h"

namespace {

using cadenzo::lyrics::LyricsSettings;
using cadenzo::lyrics::LyricsStore;

constexpr int kLines = 5000;

std::string tag(double seconds) {
  const int cs = static_cast<int>(seconds * 100 + 0.5);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "[%02d:%02d.%02d]", cs / 6000, cs / 100 % 60, cs % 100);
  return buffer;
}

std::string lrcText() {
  std::string text = "[ti:Benchmark]\n[ar:Cadenzo]\n[offset:120]\n";
  for (int i = 0; i < kLines; ++i) {
    const double scattered = 2500.0 + static_cast<double>((static_cast<uint64_t>(i) * 2654435761u) % kLines) * 0.5;
    text +=
        tag(i * 0.5) + tag(scattered) + "月亮代表我的心 line " + std::to_string(i) + "`The moon represents my heart\n";
  }
  return text;
}

std::string toGbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  std::string out(utf8.size() * 2, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* outPtr = out.data();
  iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// The generated files, written once and removed at exit.
struct BenchFiles {
  std::string folder;
  BenchFiles() {
    std::setlocale(LC_CTYPE, "C.UTF-8");  // the player runs in the user's (UTF-8) locale
    char templ[] = "/tmp/cadenzo-lrc-bench-XXXXXX";
    const char* made = mkdtemp(templ);
    folder = made != nullptr ? made : "/tmp";
    const std::string text = lrcText();
    std::ofstream(folder + "/utf8.lrc", std::ios::binary) << text;
    std::ofstream(folder + "/gbk.lrc", std::ios::binary) << toGbk(text);
  }
  ~BenchFiles() {
    std::error_code ignored;
    if (folder != "/tmp") std::filesystem::remove_all(folder, ignored);
  }
};

const BenchFiles& files() {
  static const BenchFiles instance;
  return instance;
}

void loadFile(benchmark::State& state, const std::string& name, int32_t codePage) {
  const std::string audio = files().folder + "/" + name + ".mp3";
  const LyricsSettings settings{false, "", codePage};
  LyricsStore store;
  for (auto _ : state) {
    if (!store.loadLyrics(audio, settings)) {
      state.SkipWithError("cannot read the benchmark file");
      return;
    }
    benchmark::DoNotOptimize(store.timings().data());
  }
  state.counters["timings"] = static_cast<double>(store.timings().size() - 1);
}

// UTF-8 text under "Default": the locale check of the "ANSI" conversion.
void BM_LoadUtf8Default(benchmark::State& state) { loadFile(state, "utf8", 0); }
// GBK under "Simplified Chinese": iconv decoding.
void BM_LoadGbk936(benchmark::State& state) { loadFile(state, "gbk", 936); }

BENCHMARK(BM_LoadUtf8Default)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGbk936)->Unit(benchmark::kMillisecond);

}  // namespace
