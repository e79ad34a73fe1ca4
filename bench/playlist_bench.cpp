// Filling a large playlist: Add Folder over N small WAVE files (each file's
// tags read, each path checked against every entry for duplicates) and
// loading an M3U of N entries. Goals for N = 10 000: Add Folder under 3 s,
// the M3U under 2 s; the cost must grow no worse than quadratically.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cadenzo/map.h"
#include "playlist/playlist_model.h"
#include "settings/settings.h"
#include "tests/support/wave_builder.h"

namespace {

using cadenzo::playlist::PlaylistModel;

constexpr int kSizes[] = {1000, 3000, 10000};

// 10 ms of 8 kHz mono silence.
const cadenzo::test::Bytes& smallWave() {
  static const cadenzo::test::Bytes bytes =
      cadenzo::test::WaveBuilder().fmt(cadenzo::test::pcmFmt(1, 8000, 16)).data(cadenzo::test::Bytes(160)).bytes();
  return bytes;
}

// Per size: a folder "n<N>" of N files ("Track 00001.wav", ...) and
// "n<N>.m3u" listing them; written once, removed at exit.
struct BenchFiles {
  std::string folder;
  BenchFiles() {
    char templ[] = "/tmp/cadenzo-playlist-bench-XXXXXX";
    const char* made = mkdtemp(templ);
    folder = made != nullptr ? made : "/tmp";
    setenv("CADENZO_HOME", folder.c_str(), 1);
    setenv("CADENZO_AUDIO", "null", 1);
    for (int n : kSizes) {
      const std::string sub = folderFor(n);
      std::filesystem::create_directories(sub);
      std::ofstream m3u(sub + ".m3u", std::ios::binary);
      m3u << "#EXTM3U\n";
      for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Track %05d.wav", i);
        cadenzo::test::WaveBuilder::writeBytes(sub + "/" + name, smallWave());
        m3u << "#EXTINF:-1,Track " << i << "\n"
            << "n" << n << "/" << name << "\n";
      }
    }
  }
  ~BenchFiles() {
    std::error_code ignored;
    if (folder != "/tmp") std::filesystem::remove_all(folder, ignored);
  }
  std::string folderFor(int n) const { return folder + "/n" + std::to_string(n); }
};

const BenchFiles& files() {
  static const BenchFiles instance;
  return instance;
}

PlayerEngine* engine() {
  static PlayerEngine* const instance = [] {
    files();  // the environment first
    return mapCreate();
  }();
  return instance;
}

template <typename Fill>
void fillPlaylist(benchmark::State& state, Fill fill) {
  const int n = static_cast<int>(state.range(0));
  PlayerEngine* player = engine();  // makes the files outside the timing
  cadenzo::settings::Settings settings;
  for (auto _ : state) {
    PlaylistModel model(player, settings);
    fill(model, n);
    if (model.getEntryCount() != n) {
      state.SkipWithError("the playlist did not take every file");
      return;
    }
    state.PauseTiming();
    model.clearPlaylist();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void BM_AddFolder(benchmark::State& state) {
  fillPlaylist(state, [](PlaylistModel& model, int n) { model.addFolder(files().folderFor(n)); });
}

void BM_LoadM3u(benchmark::State& state) {
  fillPlaylist(state, [](PlaylistModel& model, int n) { model.loadPlaylistFile(files().folderFor(n) + ".m3u"); });
}

BENCHMARK(BM_AddFolder)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LoadM3u)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
