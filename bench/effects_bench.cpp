// Cost of each output-path effect on one 16 KB block of 16-bit stereo at
// 44100 Hz, every effect enabled with its usual settings. The figure to read is
// per_frame, the CPU time per sample frame. Every iteration first restores the
// block (a 16 KB copy, timed alone by BM_RestoreOnly) so each pass sees
// music-like input rather than its own output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/bass_boost_filter.h"
#include "audio/chorus_effect.h"
#include "audio/delay_effect.h"
#include "audio/surround_effect.h"

namespace {

using namespace cadenzo::audio;

constexpr int32_t kRate = 44100;
constexpr uint32_t kBlockBytes = 16384;
constexpr uint32_t kFrames = kBlockBytes / 4;

// Two unrelated tones, one per channel, so the surround and chorus have a difference to work on.
std::vector<uint8_t> musicBlock() {
  std::vector<uint8_t> block(kBlockBytes);
  for (uint32_t f = 0; f < kFrames; ++f) {
    const auto l = static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * 110 * f / kRate));
    const auto r = static_cast<int16_t>(9000 * std::sin(2 * std::numbers::pi * 1375 * f / kRate));
    std::memcpy(&block[f * 4], &l, 2);
    std::memcpy(&block[f * 4 + 2], &r, 2);
  }
  return block;
}

// Runs `process` on a freshly restored block per iteration and reports ns per sample frame.
template <typename Process>
void runBlocks(benchmark::State& state, Process&& process) {
  const std::vector<uint8_t> source = musicBlock();
  std::vector<uint8_t> block(source.size());
  for (auto _ : state) {
    std::memcpy(block.data(), source.data(), block.size());
    process(block.data(), kBlockBytes);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  // Inverted rate: CPU time per sample frame, printed with its unit (e.g. "14.7ns").
  state.counters["per_frame"] =
      benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Chain {
  ChorusEffect chorus;
  SurroundEffect surround;
  BassBoostFilter bass;
  DelayEffect echo{true};
  DelayEffect reverb{false};

  Chain() {
    chorus.set({1, 0, 50});
    chorus.start(kRate);
    surround.set({1, 0, 25});
    bass.setLevel(10);
    bass.start(2, kRate);
    echo.set({1, 100, 20});
    echo.start(2, kRate);
    reverb.set({1, 100, 20});
    reverb.start(2, kRate);
  }
};

void BM_RestoreOnly(benchmark::State& state) {
  runBlocks(state, [](uint8_t*, uint32_t) {});
}

void BM_Chorus(benchmark::State& state) {
  Chain c;
  runBlocks(state, [&](uint8_t* d, uint32_t n) { c.chorus.process(16, d, n); });
}

void BM_Surround(benchmark::State& state) {
  Chain c;
  runBlocks(state, [&](uint8_t* d, uint32_t n) { c.surround.process(16, d, n); });
}

void BM_BassBoost(benchmark::State& state) {
  Chain c;
  runBlocks(state, [&](uint8_t* d, uint32_t n) { c.bass.process(16, d, n); });
}

void BM_Echo(benchmark::State& state) {
  Chain c;
  runBlocks(state, [&](uint8_t* d, uint32_t n) { c.echo.process(16, d, n); });
}

void BM_Reverb(benchmark::State& state) {
  Chain c;
  runBlocks(state, [&](uint8_t* d, uint32_t n) { c.reverb.process(16, d, n); });
}

// The playback thread's order for a stereo block.
void BM_AllFiveInEngineOrder(benchmark::State& state) {
  Chain c;
  runBlocks(state, [&](uint8_t* d, uint32_t n) {
    c.chorus.process(16, d, n);
    c.surround.process(16, d, n);
    c.bass.process(16, d, n);
    c.echo.process(16, d, n);
    c.reverb.process(16, d, n);
  });
}

BENCHMARK(BM_RestoreOnly);
BENCHMARK(BM_Chorus);
BENCHMARK(BM_Surround);
BENCHMARK(BM_BassBoost);
BENCHMARK(BM_Echo);
BENCHMARK(BM_Reverb);
BENCHMARK(BM_AllFiveInEngineOrder);

}  // namespace
