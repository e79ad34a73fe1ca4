/*
 * Drives the player engine both through its C functions and directly as an object, using a null
 * audio backend so that no sound device is needed. Calls such as play start a playback thread and
 * return, and the thread reports each change of state as a notification. Tests therefore wait for
 * a notification before they judge a run that ends by itself, while stop has finished the run when
 * it returns. In a state notification wParam is the new state and lParam is 1 when an error ended
 * the run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "cadenzo/map.h"
#include "engine/player_engine.h"
#include "engine/write_path_limits.h"
#include "tests/engine/notifications.h"
#include "tests/engine/tone_decoder.h"
#include "tests/support/engine_handle.h"

namespace cadenzo::test {
namespace {

// The engine takes ownership of its decoders, and here it gets just the tone decoder. That one
// opens names such as "tone:8000:1:300", meaning 8000 Hz, one channel and 300 ms, so the tests
// need no audio files.
std::unique_ptr<PlayerEngine> makeToneEngine() {
  std::vector<std::unique_ptr<engine::LocalDecoder>> decoders;
  decoders.push_back(std::make_unique<ToneDecoder>());
  return std::make_unique<PlayerEngine>(std::move(decoders));
}

class EngineTest : public ::testing::Test {
 protected:
  // The last argument overwrites an existing value. That matters because the output failure test
  // sets another backend, which would otherwise stay in force for the tests that follow in the
  // same process.
  void SetUp() override { setenv("CADENZO_AUDIO", "null", 1); }
};

// Every command must be harmless on an engine with no source: those that report success return 0,
// the getters return their resting values, and the notification target hears nothing.
TEST_F(EngineTest, NothingOpenAnswersWithoutActing) {
  Notifications notes;
  NotifyTarget target = notes.target();
  const EngineHandle engine = createEngine();
  ASSERT_NE(engine.get(), nullptr);
  mapSetNotifyWindow(engine.get(), &target);

  EXPECT_EQ(mapPlay(engine.get()), 0);
  EXPECT_EQ(mapSeek(engine.get(), 0), 0);
  EXPECT_EQ(mapSeek(engine.get(), 1000), 0);
  EXPECT_EQ(mapForward(engine.get(), 5000), 0);
  EXPECT_EQ(mapRewind(engine.get(), 5000), 0);
  mapPause(engine.get());
  mapStop(engine.get());
  EXPECT_EQ(mapGetState(engine.get()), PLAY_STOPPED);
  EXPECT_EQ(mapGetPosition(engine.get()), 0);
  EXPECT_EQ(mapGetDuration(engine.get()), 0);
  EXPECT_EQ(mapGetStreamPhase(engine.get()), STREAM_IDLE);

  // Filled with 7 instead of 0, so that a call which cleared the structure would be noticed.
  StreamInfo info{7, 7, 7, 7, 7, 7};
  mapGetStreamInfo(engine.get(), &info);
  EXPECT_EQ(info.mpegVersion, 7) << "left untouched when nothing is open";
  EXPECT_EQ(info.duration, 7);
  TagInfo tag{};
  EXPECT_EQ(mapGetTag(engine.get(), &tag), 0);

  // No decoder of this build accepts anything yet: the engine stays closed.
  EXPECT_EQ(mapOpenFile(engine.get(), "/etc/hostname"), 0);
  EXPECT_EQ(mapOpenFile(engine.get(), "/no/such/file.mp3"), 0);
  EXPECT_EQ(mapIsPlayable(engine.get(), "/etc/hostname"), 0);
  EXPECT_EQ(mapPlay(engine.get()), 0);
  EXPECT_EQ(notes.count(), 0u) << "nothing is announced when nothing happens";
}

TEST_F(EngineTest, DefaultOutputOptions) {
  const EngineHandle engine = createEngine();
  OutputOptions options{};
  mapGetOutputOptions(engine.get(), &options);
  EXPECT_EQ(options.priority, 2);
  EXPECT_EQ(options.bufferLen, 500);
  EXPECT_EQ(options.prebuffer, 10);
  EXPECT_EQ(options.scanCompletely, 0);
  EXPECT_EQ(options.fade, 0);
  EXPECT_EQ(options.suppressZeroSamples, 0);
  EXPECT_EQ(options.alwaysOpenDev, 0);
}

struct RefusedOptions {
  const char* name;
  int32_t bufferLen;
  int32_t prebuffer;
};

class OutputOptionsRefusal : public ::testing::TestWithParam<RefusedOptions> {};

TEST_P(OutputOptionsRefusal, KeepsThePreviousOptions) {
  const EngineHandle engine = createEngine();
  // Differs from the engine's defaults in several fields, so the comparison at the end also
  // catches a refusal that falls back to the defaults instead of keeping these options.
  OutputOptions accepted{2, 800, 30, 1, 0, 1, 0};
  ASSERT_EQ(mapSetOutputOptions(engine.get(), &accepted), 1);
  OutputOptions refused = accepted;
  refused.bufferLen = GetParam().bufferLen;
  refused.prebuffer = GetParam().prebuffer;
  // A valid change sent along with the bad value. It must be dropped too, because options are
  // taken as a whole or not at all.
  refused.scanCompletely = 0;
  EXPECT_EQ(mapSetOutputOptions(engine.get(), &refused), 0);
  OutputOptions now{};
  mapGetOutputOptions(engine.get(), &now);
  EXPECT_EQ(std::memcmp(&now, &accepted, sizeof now), 0);
}

// Each row keeps one field valid and puts the other a single unit past its limit. The accepted
// ranges are thus 0 to 100 for the prebuffer and 10 to 30000 ms for the buffer.
INSTANTIATE_TEST_SUITE_P(Engine, OutputOptionsRefusal,
                         ::testing::Values(RefusedOptions{"Prebuffer101", 800, 101},
                                           RefusedOptions{"PrebufferNegative", 800, -1},
                                           RefusedOptions{"BufferBelow10ms", 9, 30},
                                           RefusedOptions{"BufferAbove30s", 30001, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WritePathLimits, PrebufferThresholdInFrames) {
  struct Case {
    int32_t bufferLenMs;
    int32_t rate;
    int32_t percent;
    int64_t frames;
  };
  // The buffer length is turned into whole frames first, then the percentage is taken, and both
  // divisions cut the fraction. The last row shows the order: 333 ms at 22050 Hz is 7342.65, cut
  // to 7342, and 33 % of that is 2422.86, cut to 2422. A single division at the end would give
  // 2423. The product of 48700 and 44100 is 2147670000, just above the largest signed 32-bit
  // number.
  const Case cases[] = {
      {500, 44100, 10, 2205},
      {10, 8000, 100, 80},
      {500, 44100, 0, 0},
      {30000, 44100, 100, 1323000},
      // bufferLen × rate passes 32 bits from here on.
      {48700, 44100, 100, 2147670},
      {30000, 96000, 100, 2880000},
      {30000, 768000, 100, 23040000},
      {333, 22050, 33, 2422},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::prebufferThresholdFrames(c.bufferLenMs, c.rate, c.percent), c.frames)
        << c.bufferLenMs << " ms " << c.rate << " Hz " << c.percent << " %";
  }
}

TEST(WritePathLimits, TailWindowIsTheLastTenSeconds) {
  struct Case {
    uint64_t reached;
    uint64_t total;
    int32_t rate;
    bool inWindow;
  };
  constexpr uint64_t k32 = uint64_t{1} << 32;
  // The window opens at total - 10 * rate and includes that frame: for 200000 frames at 10000 Hz
  // it starts at 100000, so 99999 is still outside. A track shorter than ten seconds has no window
  // at all; subtracting without that check would wrap around in unsigned arithmetic. The rows
  // around 2^32 fail if either count is cut to 32 bits.
  const Case cases[] = {
      {100000, 200000, 10000, true},
      {99999, 200000, 10000, false},
      {0, 100000, 10000, true},
      {99999, 99999, 10000, false},  // shorter than ten seconds
      {k32 - 24000, k32 + 40000, 8000, true},
      {k32 - 40001, k32 + 40000, 8000, false},
      {k32 + 39999, k32 + 40000, 8000, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::inTailWindow(c.reached, c.total, c.rate), c.inWindow) << c.reached << " of " << c.total;
  }
}

TEST_F(EngineTest, PreampGainFromSliderCode) {
  struct Case {
    int32_t code;
    int32_t stored;  // codes outside 0..64 are limited to it
    int32_t gain;
  };
  // A higher code means a lower gain: code 0 gives ten times the gain of code 31, and code 62
  // about a tenth of it. Codes beyond either end behave exactly like the end itself, including the
  // extremes of int32_t.
  const Case cases[] = {{0, 0, 2560},  {31, 31, 256}, {62, 62, 25},   {64, 64, 22},         {-100, 0, 2560},
                        {-1, 0, 2560}, {65, 64, 22},  {1000, 64, 22}, {INT32_MIN, 0, 2560}, {INT32_MAX, 64, 22}};
  const EngineHandle engine = createEngine();
  for (const Case& c : cases) {
    EqualizerSettings eq{};
    // The preamp gain is expected to follow its code even while the equalizer is switched off.
    eq.enable = 0;
    eq.preamp = c.code;
    mapSetEqualizer(engine.get(), &eq);
    EXPECT_EQ(engine->preampGain(), c.gain) << "code " << c.code;
    EqualizerSettings back{};
    mapGetEqualizer(engine.get(), &back);
    EXPECT_EQ(back.preamp, c.stored) << "code " << c.code;
  }
}

TEST_F(EngineTest, SettersLimitEveryValueToItsRange) {
  const EngineHandle engine = createEngine();
  // Each band is limited on its own to 0..64, so bad neighbours do not disturb the valid 31 and 7.
  // The call takes the rest and does not refuse the whole structure, unlike the output options.
  EqualizerSettings eq{1, 40, {-100, -1, 0, 31, 64, 65, 1000, INT32_MIN, INT32_MAX, 7}};
  mapSetEqualizer(engine.get(), &eq);
  EqualizerSettings back{};
  mapGetEqualizer(engine.get(), &back);
  const EqualizerSettings limited{1, 40, {0, 0, 0, 31, 64, 64, 64, 0, 64, 7}};
  EXPECT_EQ(std::memcmp(&back, &limited, sizeof back), 0);

  struct EffectCase {
    int32_t effect;
    EffectParams set;
    EffectParams expected;  // the surround reports delay 0; the chorus keeps what the caller passed
  };
  // The fields are enable, delay and rate. Rates are limited to 0..100 for all four effects, and
  // delays to 0..MAP_EFFECT_DELAY_MAX_MS for the reverb and the echo.
  const EffectCase cases[] = {
      {MAP_EFFECT_REVERB, {1, 150, 1000}, {1, 150, 100}},
      {MAP_EFFECT_REVERB, {1, -5, -5}, {1, 0, 0}},
      {MAP_EFFECT_ECHO, {1, INT32_MAX, INT32_MAX}, {1, MAP_EFFECT_DELAY_MAX_MS, 100}},
      {MAP_EFFECT_ECHO, {1, 200, 32}, {1, 200, 32}},
      {MAP_EFFECT_SURROUND, {1, 0, 250}, {1, 0, 100}},
      {MAP_EFFECT_SURROUND, {1, 0, INT32_MIN}, {1, 0, 0}},
      {MAP_EFFECT_CHORUS, {1, 9, 500}, {1, 9, 100}},
      {MAP_EFFECT_CHORUS, {1, 9, -20}, {1, 9, 0}},
      {MAP_EFFECT_CHORUS, {1, 9, 40}, {1, 9, 40}},
  };
  for (const EffectCase& c : cases) {
    mapSetEffect(engine.get(), c.effect, &c.set);
    // The 7s are replaced by every effect. The 9 tells the two delay rules apart: the surround
    // must overwrite it with 0, while the chorus must leave it alone.
    EffectParams got{7, 9, 7};
    mapGetEffect(engine.get(), c.effect, &got);
    EXPECT_EQ(got.enable, c.expected.enable) << "effect " << c.effect << " rate " << c.set.rate;
    EXPECT_EQ(got.delay, c.expected.delay) << "effect " << c.effect << " delay " << c.set.delay;
    EXPECT_EQ(got.rate, c.expected.rate) << "effect " << c.effect << " rate " << c.set.rate;
  }

  // The explicit int32_t gives the middle pair the same type as the others, which a braced list in
  // a range-for needs.
  for (const auto& [level, stored] :
       {std::pair{-3, 0}, std::pair{25, int32_t{MAP_BASS_BOOST_MAX}}, std::pair{12, 12}}) {
    mapSetBassBoost(engine.get(), level);
    EXPECT_EQ(mapGetBassBoost(engine.get()), stored) << level;
  }
}

TEST_F(EngineTest, StreamAddressesAndStreamRules) {
  Notifications notes;
  NotifyTarget target = notes.target();
  const EngineHandle engine = createEngine();
  mapSetNotifyWindow(engine.get(), &target);
  for (const char* refused : {"HTTP://radio.example/stream", "https://radio.example/", "ftp://x", "http:/x", ""}) {
    EXPECT_EQ(mapOpenStream(engine.get(), refused), 0) << refused;
    EXPECT_EQ(engine->sourceKind(), SOURCE_NONE);
  }
  // Opening succeeds and the phase is ready before any play, and this test never starts one. The
  // checks below therefore describe an open stream that is not running.
  ASSERT_EQ(mapOpenStream(engine.get(), "http://127.0.0.1:9/stream"), 1);
  EXPECT_EQ(engine->sourceKind(), SOURCE_STREAM);
  EXPECT_EQ(mapGetStreamPhase(engine.get()), STREAM_READY);
  mapPause(engine.get());
  EXPECT_EQ(notes.count(), 0u) << "pause on a stream posts nothing";
  EXPECT_EQ(mapGetState(engine.get()), PLAY_STOPPED);
  EXPECT_EQ(mapGetPosition(engine.get()), 0);
  EXPECT_EQ(mapGetDuration(engine.get()), 0);
  // Even a seek to 0 is refused, although for a file it would be the plainest seek there is.
  EXPECT_EQ(mapSeek(engine.get(), 0), 0) << "streams never seek";
  EXPECT_EQ(mapGetStreamBufferFill(engine.get()), 0);
  mapClose(engine.get());
  EXPECT_EQ(mapGetStreamPhase(engine.get()), STREAM_IDLE);
}

TEST_F(EngineTest, StreamingOptionsRefusalsAndRoundTrip) {
  const EngineHandle engine = createEngine();
  StreamingOptions options{};
  mapGetStreamingOptions(engine.get(), &options);
  EXPECT_EQ(options.bufferBlocks, 32);
  EXPECT_EQ(options.prebufferBlocks, 16);
  EXPECT_STREQ(options.userAgent, "Unknown");

  StreamingOptions set{};
  // It is the pool of one block that gets this refused: a prebuffer of 1 with a larger pool is
  // accepted further down.
  set.bufferBlocks = 1;
  set.prebufferBlocks = 1;
  EXPECT_EQ(mapSetStreamingOptions(engine.get(), &set), 0);

  set.bufferBlocks = 8;
  // More than the pool of 8 can hold. This is lowered to 8 and the call still succeeds, where too
  // small a pool makes it fail.
  set.prebufferBlocks = 50;  // clamped to the pool
  set.useProxy = 1;
  std::strcpy(set.proxy, "proxy.example:3128");
  std::strcpy(set.userAgent, "Cadenzo/0.1");
  ASSERT_EQ(mapSetStreamingOptions(engine.get(), &set), 1);
  StreamingOptions back{};
  mapGetStreamingOptions(engine.get(), &back);
  EXPECT_EQ(back.bufferBlocks, 8);
  EXPECT_EQ(back.prebufferBlocks, 8);
  EXPECT_EQ(back.useProxy, 1);
  EXPECT_STREQ(back.proxy, "proxy.example:3128");
  EXPECT_STREQ(back.userAgent, "Cadenzo/0.1");

  // The call reports success even though this one field is ignored, so a caller that needs the
  // value in force has to read it back.
  set.prebufferBlocks = 1;  // below 2: the reader keeps its old value
  ASSERT_EQ(mapSetStreamingOptions(engine.get(), &set), 1);
  mapGetStreamingOptions(engine.get(), &back);
  EXPECT_EQ(back.prebufferBlocks, 8);
}

// A short tone plays to its natural end, which must announce exactly Starting, Playing and
// Stopped, with no error flag on the last.
TEST_F(EngineTest, RunAnnouncesStatesAndEndsStopped) {
  auto engine = makeToneEngine();
  Notifications notes;
  NotifyTarget target = notes.target();
  engine->setNotifyTarget(&target);
  ASSERT_TRUE(engine->openFile("tone:8000:1:300"));
  StreamInfo info{};
  ASSERT_TRUE(engine->streamInfo(info));
  EXPECT_EQ(info.sampleRate, 8000);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.duration, 300);
  ASSERT_TRUE(engine->play());
  EXPECT_FALSE(engine->play()) << "already Starting or Playing";
  // Nobody calls stop here. The playback thread ends the run by itself, so the test has to wait
  // before it can look at the complete list.
  ASSERT_TRUE(notes.waitForState(PLAY_STOPPED));
  const auto states = notes.states();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].wParam, static_cast<uintptr_t>(PLAY_STARTING));
  EXPECT_EQ(states[1].wParam, static_cast<uintptr_t>(PLAY_PLAYING));
  EXPECT_EQ(states[2].wParam, static_cast<uintptr_t>(PLAY_STOPPED));
  EXPECT_EQ(states[2].lParam, 0) << "a natural end is no error";
  EXPECT_EQ(engine->position(), 0);

  // Playing again after a natural end starts from the beginning.
  notes.clear();
  ASSERT_TRUE(engine->play());
  ASSERT_TRUE(notes.waitForState(PLAY_STOPPED));
  EXPECT_EQ(notes.states().size(), 3u);
}

TEST_F(EngineTest, SeekBoundsAndPositionAfterStop) {
  auto engine = makeToneEngine();
  ASSERT_TRUE(engine->openFile("tone:44100:2:5000"));
  EXPECT_EQ(engine->duration(), 5000);
  // Valid targets run from 0 to duration - 1. Past the end is refused, while a target before the
  // start is moved to 0 and accepted, as the seek to -5 below shows.
  EXPECT_FALSE(engine->seek(5000)) << "exactly the duration is past the end";
  ASSERT_TRUE(engine->seek(2500));
  EXPECT_EQ(engine->position(), 2500);
  EXPECT_FALSE(engine->atStart());
  ASSERT_TRUE(engine->seek(-5));
  EXPECT_EQ(engine->position(), 0);
  EXPECT_TRUE(engine->atStart());
  // Relative to the current position, which the seek before has just set to 0.
  ASSERT_TRUE(engine->forward(1200));
  EXPECT_EQ(engine->position(), 1200);
  ASSERT_TRUE(engine->rewind(5000)) << "a rewind before the start lands on 0";
  EXPECT_EQ(engine->position(), 0);

  // Starts the run away from 0, so the final position can be 0 only because stop put it there.
  ASSERT_TRUE(engine->seek(3000));
  ASSERT_TRUE(engine->play());
  engine->stop();
  EXPECT_EQ(engine->state(), PLAY_STOPPED);
  EXPECT_EQ(engine->position(), 0) << "stop rewinds";
}

// The position is what the device has played, in both output modes: never
// ahead of the null backend's own count, never backwards while playing,
// standing while paused, and starting again from a seek's target and from 0
// after a stop.
class HeardPosition : public EngineTest, public ::testing::WithParamInterface<int32_t> {};

// One run is taken through play, pause, resume, seek and stop, and the reported position is
// compared with the backend's own count at each poll.
TEST_P(HeardPosition, FollowsTheDeviceStandsWhilePausedRestartsOnSeekAndStop) {
  auto engine = makeToneEngine();
  Notifications notes;
  NotifyTarget target = notes.target();
  engine->setNotifyTarget(&target);
  OutputOptions options = engine->outputOptions();
  // Set before the run starts, because setOutputOptions is refused while one is active.
  options.alwaysOpenDev = GetParam();
  ASSERT_TRUE(engine->setOutputOptions(options));
  ASSERT_TRUE(engine->openFile("tone:44100:2:20000"));
  ASSERT_TRUE(engine->play());
  int32_t last = 0;
  // Polls until the position reaches ms and checks every reading on the way. It also waits for the
  // backend to report a position, so it cannot succeed without having compared the two at least
  // once.
  auto playsOnTo = [&](int32_t ms) {
    return notes.waitFor([&] {
      const int32_t position = engine->position();
      // Read second: the device has played at least as much by then.
      const std::optional<double> heard = engine->backendPositionMs();
      EXPECT_GE(position, last) << "the position ran backwards";
      if (heard) {
        EXPECT_LE(position, *heard) << "the position ran ahead of what the device played";
      }
      last = position;
      return position >= ms && heard.has_value();
    });
  };
  ASSERT_TRUE(playsOnTo(300));

  engine->pause();
  const int32_t paused = engine->position();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(engine->position(), paused) << "the position ran on while paused";
  // The backend counts in fractions of a millisecond while position gives whole ones, so a
  // difference below 1 ms is allowed. If the backend has no position, -1 keeps the difference
  // negative.
  EXPECT_LT(engine->backendPositionMs().value_or(-1) - paused, 1.0) << "audio played on while paused";
  // The same call resumes: pause works as a toggle.
  engine->pause();
  ASSERT_TRUE(playsOnTo(paused + 100));

  ASSERT_TRUE(engine->seek(10000));
  EXPECT_EQ(engine->position(), 10000);
  // Raises the lower limit to the target, so that a reading from before the seek would count as
  // running backwards.
  last = 10000;
  ASSERT_TRUE(playsOnTo(10100));

  engine->stop();
  EXPECT_EQ(engine->position(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engine, HeardPosition, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return std::string(info.param ? "AlwaysOpen" : "Direct");
                         });

TEST_F(EngineTest, PauseResumeAndOptionsWhilePaused) {
  auto engine = makeToneEngine();
  Notifications notes;
  NotifyTarget target = notes.target();
  engine->setNotifyTarget(&target);
  ASSERT_TRUE(engine->openFile("tone:8000:2:20000"));
  ASSERT_TRUE(engine->play());
  // play returns before the output is running, so the test waits for Playing to be sure that it
  // pauses a run in progress.
  ASSERT_TRUE(notes.waitForState(PLAY_PLAYING));
  engine->pause();
  EXPECT_EQ(engine->state(), PLAY_PAUSED);
  OutputOptions options = engine->outputOptions();
  // The options are the ones already in force, so it is the active run that causes the refusal and
  // not a bad value. A paused run counts as active.
  EXPECT_FALSE(engine->setOutputOptions(options)) << "refused while a run is active";
  EXPECT_TRUE(engine->play()) << "play while paused resumes";
  EXPECT_EQ(engine->state(), PLAY_PLAYING);
  engine->stop();
  const auto states = notes.states();
  // Starting and Playing come first, so the pause is at index 2 and the resume at index 3. The
  // list is complete here because stop waits for the run to end.
  ASSERT_GE(states.size(), 5u);
  EXPECT_EQ(states[2].wParam, static_cast<uintptr_t>(PLAY_PAUSED));
  EXPECT_EQ(states[3].wParam, static_cast<uintptr_t>(PLAY_PLAYING));
  EXPECT_EQ(states.back().wParam, static_cast<uintptr_t>(PLAY_STOPPED));
  EXPECT_EQ(states.back().lParam, 0) << "a user stop is no error";
}

// mapStop holds the command lock while it waits for the playback thread, and
// the thread needs that lock once to prepare the output. A stop that lands in
// between must neither deadlock nor report an error.
TEST_F(EngineTest, StopDuringOutputPreparationNeverDeadlocks) {
  auto engine = makeToneEngine();
  Notifications notes;
  NotifyTarget target = notes.target();
  engine->setNotifyTarget(&target);
  ASSERT_TRUE(engine->openFile("tone:44100:2:10000"));
  {
    // Hold the command lock across play and stop, so the thread is sure to
    // be waiting for it when the stop arrives.
    platform::CriticalSectionScope hold(engine->commandLock());
    ASSERT_TRUE(engine->play());
    // Gives the playback thread time to reach the lock and block there. The stop must then get it
    // to finish even though this thread does not let go of the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine->stop();
  }
  EXPECT_EQ(engine->state(), PLAY_STOPPED);
  EXPECT_EQ(notes.states().back().lParam, 0);
  for (int i = 0; i < 300; ++i) {
    notes.clear();
    ASSERT_TRUE(engine->play()) << "iteration " << i;
    // Yielding in every third round varies how far the playback thread has got when the stop
    // arrives, so the stops hit different points of its start.
    if (i % 3 == 1) std::this_thread::yield();
    engine->stop();
    ASSERT_EQ(engine->state(), PLAY_STOPPED) << "iteration " << i;
    const auto states = notes.states();
    ASSERT_FALSE(states.empty());
    // Only the last state is fixed. How many come before it depends on how far the run got before
    // the stop.
    EXPECT_EQ(states.back().wParam, static_cast<uintptr_t>(PLAY_STOPPED));
    EXPECT_EQ(states.back().lParam, 0) << "iteration " << i;
  }
}

TEST_F(EngineTest, OutputFailureEndsTheRunWithTheErrorFlag) {
  // Replaces the value from SetUp, and has to come before play, which is when the output gets
  // opened.
  setenv("CADENZO_AUDIO", "no-such-backend", 1);
  auto engine = makeToneEngine();
  Notifications notes;
  NotifyTarget target = notes.target();
  engine->setNotifyTarget(&target);
  ASSERT_TRUE(engine->openFile("tone:8000:1:1000"));
  // play still reports success, because the output is opened later, on the playback thread. The
  // failure can be seen only in the notifications: Playing never comes, and Stopped carries the
  // error flag.
  ASSERT_TRUE(engine->play());
  ASSERT_TRUE(notes.waitForState(PLAY_STOPPED));
  const auto states = notes.states();
  ASSERT_EQ(states.size(), 2u) << "Starting, then Stopped";
  EXPECT_EQ(states[1].lParam, 1);
  // The run has already ended by itself, and a stop after that must still return.
  engine->stop();
}

}  // namespace
}  // namespace cadenzo::test
