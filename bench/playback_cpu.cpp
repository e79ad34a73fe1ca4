// CPU that real-time playback costs: plays a WAVE file on the null backend
// for SECONDS (default 10) and reports the process's CPU time per second of
// audio. Usage: playback_cpu [SECONDS] [--effects]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "bench/bench_effects.h"
#include "bench/bench_wave_file.h"
#include "cadenzo/map.h"

namespace {
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  int seconds = 10;
  bool effects = false;
  // Any argument other than --effects is taken as the seconds; text that is no number gives 0 from
  // atoi and is raised to 1.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--effects") == 0)
      effects = true;
    else
      seconds = std::max(1, std::atoi(argv[i]));
  }
  char folder[] = "/tmp/cadenzo-cpu-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  // Set before mapCreate, so that the engine starts with them in place.
  setenv("CADENZO_HOME", folder, 1);
  setenv("CADENZO_AUDIO", "null", 1);
  // Two seconds longer than the measurement: with the default, 0.5 s of start-up and 10 s measured
  // fit in 12 s, so the track does not end inside the interval.
  const std::string input = cadenzo::bench::writeBenchWave(std::string(folder) + "/in.wav", seconds + 2);

  PlayerEngine* engine = mapCreate();
  if (effects) cadenzo::bench::enableAllEffects(engine);
  if (!mapOpenFile(engine, input.c_str()) || !mapPlay(engine)) {
    std::fprintf(stderr, "playback_cpu: cannot play %s\n", input.c_str());
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past start-up
  const double cpuBefore = cpuSeconds();
  const int32_t positionBefore = mapGetPosition(engine);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = cpuSeconds() - cpuBefore;
  // The audio length is how far the position moved, in ms, not the time slept, so a stall does not
  // pass as played audio.
  const double audio = (mapGetPosition(engine) - positionBefore) / 1000.0;
  mapStop(engine);
  mapDestroy(engine);
  // 0.05 s of CPU over 10 s of audio prints 0.500 %; a position that never moved prints 0 instead
  // of dividing by zero.
  std::printf("playback_cpu: %.1f s of audio%s, %.1f ms CPU, %.3f %% of one core\n", audio,
              effects ? " with every effect" : "", cpu * 1000, audio > 0 ? cpu / audio * 100 : 0.0);
  return 0;
}
