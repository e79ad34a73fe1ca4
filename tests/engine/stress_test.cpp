// Random commands from the user interface thread while runs come and go.
// Run under the thread sanitizer in CI: no race, no deadlock, no crash, and
// the engine always ends Stopped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "decoders/mpeg_file_decoder.h"
#include "decoders/vorbis_file_decoder.h"
#include "decoders/wave_decoder.h"
#include "engine/player_engine.h"
#include "tests/engine/notifications.h"
#include "tests/engine/tone_decoder.h"

namespace cadenzo::test {
namespace {

// Draws 2500 commands from one thread and sends them to a single engine, while playback runs
// start, end and get replaced under them. Return values other than that of `play()` are ignored,
// since a command may well arrive in a state that refuses it. The checks come only after a final
// `stop()`.
TEST(EngineStress, RandomCommandsWhilePlaying) {
  // Set before the engine exists, so the choice is in place whenever the engine reads it.
  setenv("CADENZO_AUDIO", "null", 1);
  std::vector<std::unique_ptr<engine::LocalDecoder>> decoders;
  decoders.push_back(std::make_unique<ToneDecoder>());
  decoders.push_back(std::make_unique<decoders::MpegFileDecoder>());
  decoders.push_back(std::make_unique<decoders::VorbisFileDecoder>());
  decoders.push_back(std::make_unique<decoders::WaveDecoder>());
  PlayerEngine engine(std::move(decoders));
  Notifications notes;
  const NotifyTarget target = notes.target();
  engine.setNotifyTarget(&target);

  const std::string fixtures = CADENZO_FIXTURES;
  // Rates, channel counts, lengths and file kinds differ, so opening another source also changes
  // the format. The second tone has half a second of silence at each end, the third a silent tail
  // of three seconds.
  const std::string sources[] = {"tone:44100:2:30000",
                                 "tone:8000:1:3000:500:500",
                                 "tone:11025:1:12000:0:3000",
                                 fixtures + "/wave/pcm16-stereo-44100.wav",
                                 fixtures + "/wave/pcm8-mono-8000.wav",
                                 fixtures + "/acm/ima-adpcm-stereo-22050.wav",
                                 fixtures + "/mpeg/mpeg1-l3-cbr128-stereo-44100.mp3",
                                 fixtures + "/vorbis/stereo-44100.ogg"};
  // The fixed seed repeats the same commands on every run, because no draw depends on what the
  // engine returns. Only the thread timing varies.
  std::mt19937 random(20261222);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  ASSERT_TRUE(engine.openFile(sources[0]));
  int runs = 0;
  for (int op = 0; op < 2500; ++op) {
    // Repeated labels act as weights: `play()` gets 3 of 18 draws, `pause()`, `seek()` and some
    // others fewer.
    switch (pick(18)) {
      case 0:
      case 1:
      case 2:
        if (engine.play()) ++runs;
        break;
      case 3:
      case 4: engine.pause(); break;
      case 5: engine.stop(); break;
      case 6:
      // Targets run from -1000 to 33999, so some lie before the start and some past the end of
      // even the 30-second tone.
      case 7: engine.seek(pick(35000) - 1000); break;
      case 8: engine.forward(pick(3000)); break;
      case 9: engine.rewind(pick(3000)); break;
      // The argument must match the number of entries in `sources`.
      case 10: engine.openFile(sources[pick(8)]); break;
      case 11:
        // The second draw makes this about 1 step in 72, or some 35 closes in the whole test, so a
        // source is open most of the time.
        if (pick(4) == 0) engine.close();
        break;
      case 12: {
        OutputOptions options = engine.outputOptions();
        options.bufferLen = 10 + pick(800);
        // Reaches 101, one above a full 100 percent.
        options.prebuffer = pick(102);
        options.alwaysOpenDev = pick(2);
        options.fade = pick(2);
        options.suppressZeroSamples = pick(2);
        engine.setOutputOptions(options);
        break;
      }
      case 13: {
        EqualizerSettings eq{};
        eq.enable = pick(2);
        eq.preamp = pick(65);
        for (int32_t& band : eq.bands) band = pick(65);
        engine.setEqualizer(eq);
        break;
      }
      case 14:
        (void)engine.position();
        (void)engine.duration();
        break;
      case 15:
        if (pick(8) == 0) engine.closeDevice();
        break;
      case 16: {
        const EffectParams params{pick(2), pick(400), pick(120) - 10};
        engine.setEffect(pick(5), params);
        break;
      }
      case 17: engine.setBassBoost(pick(30) - 5); break;
    }
    // About one step in 50 sleeps for 0 to 19 ms, which gives runs time to advance between bursts
    // of commands.
    if (pick(50) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(pick(20)));
  }
  engine.stop();
  EXPECT_EQ(engine.state(), PLAY_STOPPED);
  // About 417 of the 2500 steps call `play()`, and more than 100 of them must succeed.
  EXPECT_GT(runs, 100) << "the sequence should start many runs";
  const auto states = notes.states();
  ASSERT_FALSE(states.empty());
  // Nothing waits here, so the Stopped notification must have been recorded by the time `stop()`
  // returns.
  EXPECT_EQ(states.back().wParam, static_cast<uintptr_t>(PLAY_STOPPED));
  engine.close();
}

}  // namespace
}  // namespace cadenzo::test
