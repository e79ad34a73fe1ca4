// The engine's own costs: the whole write path over a WAVE file with and
// without every effect, and the time from mapPlay until sound comes out.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/bench_effects.h"
#include "bench/bench_wave_file.h"
#include "cadenzo/map.h"

namespace {

std::string benchFolder() {
  static const std::string folder = [] {
    char templ[] = "/tmp/cadenzo-bench-XXXXXX";
    const char* made = mkdtemp(templ);
    const std::string path = made != nullptr ? made : "/tmp";
    setenv("CADENZO_HOME", path.c_str(), 1);
    return path;
  }();
  return folder;
}

struct StopWatch {
  std::atomic<bool> stopped{false};
  static void post(void* self, uint32_t id, uintptr_t wParam, intptr_t) {
    if (id == WM_MAP_STATE && wParam == PLAY_STOPPED) static_cast<StopWatch*>(self)->stopped = true;
  }
};

// Renders 10 s of 44.1 kHz stereo through the whole engine into wav-fast;
// the work runs on the playback thread, so wall time is what counts.
void renderWritePath(benchmark::State& state, bool effects) {
  const std::string input = cadenzo::bench::writeBenchWave(benchFolder() + "/in.wav", 10);
  setenv("CADENZO_AUDIO", ("wav-fast:" + benchFolder() + "/out.wav").c_str(), 1);
  PlayerEngine* engine = mapCreate();
  StopWatch watch;
  const NotifyTarget target{&StopWatch::post, &watch};
  mapSetNotifyWindow(engine, &target);
  if (effects) cadenzo::bench::enableAllEffects(engine);
  if (!mapOpenFile(engine, input.c_str())) {
    state.SkipWithError("cannot open the benchmark file");
    mapDestroy(engine);
    return;
  }
  const double frames = 10.0 * 44100;
  for (auto _ : state) {
    watch.stopped = false;
    mapPlay(engine);
    while (!watch.stopped) std::this_thread::sleep_for(std::chrono::microseconds(200));
    mapStop(engine);
  }
  state.counters["ns_per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                         benchmark::Counter::OneK::kIs1000);
  mapDestroy(engine);
}

void BM_WritePathNoEffects(benchmark::State& state) { renderWritePath(state, false); }
void BM_WritePathAllEffects(benchmark::State& state) { renderWritePath(state, true); }

// mapPlay until the null device has played its first millisecond (the
// position leaves 0): output preparation, prebuffer, device start.
void BM_PlayToDeviceStart(benchmark::State& state) {
  const std::string input = cadenzo::bench::writeBenchWave(benchFolder() + "/start.wav", 3);
  setenv("CADENZO_AUDIO", "null", 1);
  PlayerEngine* engine = mapCreate();
  if (!mapOpenFile(engine, input.c_str())) {
    state.SkipWithError("cannot open the benchmark file");
    mapDestroy(engine);
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    mapPlay(engine);
    while (mapGetPosition(engine) == 0) std::this_thread::yield();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    mapStop(engine);
  }
  mapDestroy(engine);
}

BENCHMARK(BM_WritePathNoEffects)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePathAllEffects)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayToDeviceStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
