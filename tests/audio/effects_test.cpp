/*
 * Tests the surround, 3D chorus, echo/reverb and bass boost effects by running synthetic PCM
 * through them in place and comparing the result with worked-out numbers. The inputs are noise,
 * sines, constants and single impulses. Small factories wrap a configured effect in a common
 * callable, so the shared tests can loop over unlike classes, while the later sections drive the
 * classes directly. Parameters go in through set() or setLevel(), and the chorus, delay and bass
 * effects also need start() with the track format before they change data. The last test shares
 * its effect objects between a playback thread and the main thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/bass_boost_filter.h"
#include "audio/chorus_effect.h"
#include "audio/delay_effect.h"
#include "audio/surround_effect.h"

namespace cadenzo::audio {
namespace {

// Many expected positions below are frame counts at this rate, such as 4410 frames for 100 ms, so
// changing it invalidates those tables.
constexpr int32_t kRate = 44100;

// Gives a view into the vector's own storage, so process() edits the samples in place. The pointer
// is good only until the vector reallocates.
uint8_t* bytes(std::vector<int16_t>& v) { return reinterpret_cast<uint8_t*>(v.data()); }
// Lengths passed to process() are in bytes, two for each 16-bit sample, not in samples or frames.
uint32_t byteLength(const std::vector<int16_t>& v) { return static_cast<uint32_t>(v.size() * 2); }

// Deterministic noise over most of the 16-bit range.
std::vector<int16_t> noise16(size_t samples) {
  // The seed is fixed, so calls with equal sizes return equal data. The unsigned arithmetic wraps
  // by definition, and the upper 16 bits of the state, 0 to 65535, shift down to -32768 to 32767.
  std::vector<int16_t> v(samples);
  uint32_t state = 12345;
  for (auto& s : v) {
    state = state * 1664525u + 1013904223u;
    s = static_cast<int16_t>(static_cast<int32_t>(state >> 16) - 32768);
  }
  return v;
}

// Builds interleaved samples. With rightToo false the channels after the first stay at zero, which
// exposes any leak between channels. The amplitude must not exceed 32767 or the rounded value no
// longer fits the sample type.
std::vector<int16_t> sine16(uint32_t frames, int channels, double hz, double amplitude, bool rightToo = true) {
  std::vector<int16_t> v(static_cast<size_t>(frames) * channels, 0);
  for (uint32_t f = 0; f < frames; ++f) {
    const auto s = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * f / kRate)));
    for (int c = 0; c < channels; ++c) v[static_cast<size_t>(f) * channels + c] = (c == 0 || rightToo) ? s : 0;
  }
  return v;
}

// Processes in blocks of `chunkFrames` frames, the way the playback thread hands them over.
template <typename Effect>
void processInChunks(Effect& effect, std::vector<int16_t>& v, int channels, uint32_t chunkFrames) {
  // Counted in samples, so a block always starts on a frame boundary. chunkFrames must be above
  // zero, or the loop below never advances.
  const size_t chunk = static_cast<size_t>(chunkFrames) * channels;
  for (size_t at = 0; at < v.size(); at += chunk) {
    // The last block is shorter when the chunk size does not divide the buffer: 1000 stereo frames
    // in chunks of 333 give three full blocks and one of a single frame.
    const size_t n = std::min(chunk, v.size() - at);
    effect.process(16, bytes(v) + at * 2, static_cast<uint32_t>(n * 2));
  }
}

// ---- Every effect: a processor built with typical parameters, or a way it must stay inactive.

using Processor = std::function<void(int32_t bits, uint8_t* data, uint32_t length)>;

// make builds a new effect at each call, so no history carries over from one test or channel count
// to the next.
struct EffectCase {
  std::string name;
  std::function<Processor(int32_t channels)> make;
};

// The lambda holds the shared_ptr by value, so the effect lives as long as the returned Processor
// or a copy of it, even after the factory's own pointer is gone.
template <typename Effect>
Processor hold(std::shared_ptr<Effect> e) {
  return [e](int32_t bits, uint8_t* data, uint32_t length) { e->process(bits, data, length); };
}

Processor surround(EffectParams p) {
  auto e = std::make_shared<SurroundEffect>();
  e->set(p);
  return hold(e);
}

// Sets the parameters first and then starts the effect. Passing an odd sample rate here is how the
// inactive cases reach start() with a format it must refuse.
Processor chorus(EffectParams p, int32_t sampleRate = kRate) {
  auto e = std::make_shared<ChorusEffect>();
  e->set(p);
  e->start(sampleRate);
  return hold(e);
}

// One class serves both effects: feedForward true gives the echo, with a single repeat, and false
// gives the reverb, whose repeats feed later ones.
Processor delay(bool feedForward, EffectParams p, int32_t channels, int32_t sampleRate = kRate) {
  auto e = std::make_shared<DelayEffect>(feedForward);
  e->set(p);
  e->start(channels, sampleRate);
  return hold(e);
}

Processor bass(int32_t level, int32_t channels, int32_t sampleRate = kRate) {
  auto e = std::make_shared<BassBoostFilter>();
  e->setLevel(level);
  e->start(channels, sampleRate);
  return hold(e);
}

// Built once on first use and shared by the tests that loop over it. Surround and chorus ignore
// the channel argument, so callers must skip them for mono.
const std::vector<EffectCase>& activeEffects() {
  static const std::vector<EffectCase> cases = {
      {"surround",
       [](int32_t) {
         return surround({1, 0, 100});
       }},
      {"chorus",
       [](int32_t) {
         return chorus({1, 0, 100});
       }},
      {"echo",
       [](int32_t ch) {
         return delay(true, {1, 10, 50}, ch);
       }},
      {"reverb",
       [](int32_t ch) {
         return delay(false, {1, 10, 50}, ch);
       }},
      {"bass", [](int32_t ch) { return bass(20, ch); }},
  };
  return cases;
}

TEST(EffectsTest, EightBitSilenceStaysCentred) {
  for (const auto& effect : activeEffects()) {
    for (int32_t channels : {1, 2}) {
      if (channels == 1 && (effect.name == "surround" || effect.name == "chorus")) continue;  // stereo only
      SCOPED_TRACE(effect.name + " channels " + std::to_string(channels));
      const Processor process = effect.make(channels);
      std::vector<uint8_t> block(4000, 128);
      // The block is fed back in each round, so a rounding bias of even one step would show at
      // once. Silence in 8-bit unsigned PCM is 128, not 0. Thirty rounds of 4000 bytes make 60000
      // stereo frames, against 441 frames for the 10 ms delay.
      for (int round = 0; round < 30; ++round) {  // well past every delay line
        process(8, block.data(), static_cast<uint32_t>(block.size()));
        for (uint8_t b : block) ASSERT_EQ(b, 128);
      }
    }
  }
}

TEST(EffectsTest, PartialTrailingFrameIsLeftAlone) {
  for (const auto& effect : activeEffects()) {
    SCOPED_TRACE(effect.name);
    const Processor process = effect.make(2);
    auto v = noise16(2 * 512 + 1);  // 512 stereo frames and one lone sample
    const auto before = v;
    process(16, bytes(v), byteLength(v));
    EXPECT_EQ(v.back(), before.back());
    // Guards against passing merely because nothing ran. The 512 frames outlast the 441-frame
    // delay of the echo and reverb, so their first repeats already fall inside this single call.
    EXPECT_NE(std::vector<int16_t>(v.begin(), v.end() - 1), std::vector<int16_t>(before.begin(), before.end() - 1));
  }
}

struct InactiveCase {
  const char* name;
  std::function<Processor()> make;
};

// Each case is disabled, has a zero or negative strength or delay, lacks a start, was stopped, or
// was given a format that cannot be used. In all of them the data must come back bit for bit the
// same, in both sample widths.
TEST(EffectsTest, InactiveEffectsLeaveDataUntouched) {
  const std::vector<InactiveCase> cases = {
      {"surround disabled",
       [] {
         return surround({0, 0, 100});
       }},
      {"surround width 0",
       [] {
         return surround({1, 0, 0});
       }},
      {"surround negative width",
       [] {
         return surround({1, 0, -40});
       }},
      {"chorus disabled",
       [] {
         return chorus({0, 0, 50});
       }},
      {"chorus depth 0",
       [] {
         return chorus({1, 0, 0});
       }},
      {"chorus negative depth",
       [] {
         return chorus({1, 0, -50});
       }},
      {"chorus not started",
       [] {
         auto e = std::make_shared<ChorusEffect>();
         e->set({1, 0, 50});
         return hold(e);
       }},
      {"chorus stopped",
       [] {
         auto e = std::make_shared<ChorusEffect>();
         e->set({1, 0, 50});
         e->start(kRate);
         e->stop();
         return hold(e);
       }},
      {"chorus rate 3",
       [] {
         return chorus({1, 0, 50}, 3);
       }},
      {"chorus rate 0",
       [] {
         return chorus({1, 0, 50}, 0);
       }},
      {"chorus absurd rate",
       [] {
         return chorus({1, 0, 50}, INT32_MAX);
       }},
      {"echo disabled",
       [] {
         return delay(true, {0, 10, 50}, 2);
       }},
      {"echo rate 0",
       [] {
         return delay(true, {1, 10, 0}, 2);
       }},
      {"echo delay 0",
       [] {
         return delay(true, {1, 0, 50}, 2);
       }},
      {"echo negative delay",
       [] {
         return delay(true, {1, -10, 50}, 2);
       }},
      {"echo negative rate",
       [] {
         return delay(true, {1, 10, -50}, 2);
       }},
      {"echo shorter than a sample",
       [] {
         // One millisecond at 500 Hz is half a sample, which leaves a delay line of length 0.
         return delay(true, {1, 1, 50}, 1, 500);
       }},
      {"echo absurd format",
       [] {
         // Multiplying these values overflows 32 bits, so the line size has to be judged before
         // anything is allocated from it.
         return delay(true, {1, 10, 50}, INT32_MAX, INT32_MAX);
       }},
      {"reverb no track",
       [] {
         auto e = std::make_shared<DelayEffect>(false);
         e->set({1, 10, 50});
         return hold(e);
       }},
      {"reverb stopped",
       [] {
         auto e = std::make_shared<DelayEffect>(false);
         e->set({1, 10, 50});
         e->start(2, kRate);
         e->stop();
         return hold(e);
       }},
      {"bass level 0", [] { return bass(0, 2); }},
      {"bass level -3", [] { return bass(-3, 2); }},
      {"bass no track",
       [] {
         auto e = std::make_shared<BassBoostFilter>();
         e->setLevel(20);
         return hold(e);
       }},
      {"bass stopped",
       [] {
         auto e = std::make_shared<BassBoostFilter>();
         e->setLevel(20);
         e->start(2, kRate);
         e->stop();
         return hold(e);
       }},
      {"bass rate below the shelf", [] { return bass(20, 2, 200); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Processor process = c.make();
    auto v = noise16(2 * 4096);
    const auto before = v;
    // Three rounds push 12288 frames through, far more than the 441 frames of a 10 ms delay, so a
    // line that was filling unseen would have time to come out.
    for (int round = 0; round < 3; ++round) process(16, bytes(v), byteLength(v));
    EXPECT_EQ(v, before);
    std::vector<uint8_t> v8(4096);
    // 37 is odd, so i * 37 taken modulo 256 runs through all 256 byte values, and the 4096 bytes
    // repeat that cycle 16 times.
    for (size_t i = 0; i < v8.size(); ++i) v8[i] = static_cast<uint8_t>(i * 37);
    const auto before8 = v8;
    process(8, v8.data(), static_cast<uint32_t>(v8.size()));
    EXPECT_EQ(v8, before8);
  }
}

// ---- Surround

struct SurroundCase {
  int32_t bits;
  int32_t width;
  int32_t left, right;
  int32_t wantLeft, wantRight;
};

// GoogleTest finds this by argument-dependent lookup and prints its text for a failing parameter
// in place of raw bytes. It must stay in the same namespace as the struct.
void PrintTo(const SurroundCase& c, std::ostream* os) {
  *os << c.bits << "-bit width " << c.width << " L " << c.left << " R " << c.right;
}

class SurroundTest : public testing::TestWithParam<SurroundCase> {};

TEST_P(SurroundTest, MixesTheDifferenceAndAttenuates) {
  const auto& c = GetParam();
  SurroundEffect effect;
  effect.set({1, 0, c.width});
  if (c.bits == 16) {
    std::vector<int16_t> v = {static_cast<int16_t>(c.left), static_cast<int16_t>(c.right)};
    effect.process(16, bytes(v), byteLength(v));
    EXPECT_EQ(v[0], c.wantLeft);
    EXPECT_EQ(v[1], c.wantRight);
  } else {
    std::vector<uint8_t> v = {static_cast<uint8_t>(c.left), static_cast<uint8_t>(c.right)};
    effect.process(8, v.data(), 2);
    EXPECT_EQ(v[0], c.wantLeft);
    EXPECT_EQ(v[1], c.wantRight);
  }
}

// The wanted values add width percent of L - R to the left, subtract it from the right, then
// attenuate. At width 25 the gain is 90 %: 1000 and 0 become 1250 and -250, then 1125 and -225.
// 8-bit input is first centred on 128: at width 100 the gain is 66 %, so 200 and 128 mean 72 and
// 0, become 144 and -72, and end as 128 + 95 = 223 and 128 - 47 = 81.
INSTANTIATE_TEST_SUITE_P(Cases, SurroundTest,
                         testing::Values(SurroundCase{16, 100, 10000, 10000, 6600, 6600},  // centre only attenuated
                                         SurroundCase{16, 25, 10000, 10000, 9000, 9000},
                                         SurroundCase{16, 20, 10000, 10000, 9200, 9200},
                                         SurroundCase{16, 250, 10000, 10000, 6600, 6600},  // width capped at 100
                                         SurroundCase{16, 25, 1000, 0, 1125, -225},
                                         SurroundCase{16, 20, -7, 0, -7, 0},                   // truncation toward zero
                                         SurroundCase{16, 100, 32767, -32768, 32767, -32768},  // clamped
                                         SurroundCase{8, 100, 200, 128, 223, 81}, SurroundCase{8, 100, 255, 0, 255, 0},
                                         SurroundCase{8, 100, 128, 128, 128, 128}));

// The width is limited to 0 to 100 when stored, so get() returns what is in force and not what was
// asked for. A delay passed to surround is dropped and reads back as 0.
TEST(SurroundEffectTest, GetReportsTheLimitedWidthAndNoDelay) {
  SurroundEffect effect;
  EXPECT_EQ(effect.get().rate, 20);
  effect.set({1, 300, 150});
  EffectParams p = effect.get();
  EXPECT_EQ(p.enable, 1);
  EXPECT_EQ(p.delay, 0);
  EXPECT_EQ(p.rate, 100);
  effect.set({0, 0, -1});
  p = effect.get();
  EXPECT_EQ(p.enable, 0);
  EXPECT_EQ(p.rate, 0);
}

// ---- 3D chorus

struct ChorusConstantCase {
  int32_t sampleRate;
  int32_t depth;
  int32_t bits;
  int32_t input;  // 16-bit sample, or 8-bit byte
  int32_t want;   // x × (1 − depth/100) × gain/100 in the effect's integer steps
};

void PrintTo(const ChorusConstantCase& c, std::ostream* os) {
  *os << c.sampleRate << " Hz depth " << c.depth << " " << c.bits << "-bit input " << c.input;
}

class ChorusConstantTest : public testing::TestWithParam<ChorusConstantCase> {};

TEST_P(ChorusConstantTest, ConstantInputSettlesOnceTheLineIsFull) {
  const auto& c = GetParam();
  ChorusEffect effect;
  effect.set({1, 0, c.depth});
  effect.start(c.sampleRate);
  // A second and a quarter of input plus 20 frames, so that even the 4 Hz case has frames left to
  // check: 5 + 20 = 25 frames, of which 4 to 24 are compared.
  const uint32_t frames = static_cast<uint32_t>(c.sampleRate) * 5 / 4 + 20;
  const uint32_t settled = static_cast<uint32_t>(c.sampleRate);  // the ring holds one sample less
  if (c.bits == 16) {
    std::vector<int16_t> v(frames * 2, static_cast<int16_t>(c.input));
    processInChunks(effect, v, 2, 1000);
    for (uint32_t i = settled * 2; i < v.size(); ++i) ASSERT_EQ(v[i], c.want) << "sample " << i;
  } else {
    std::vector<uint8_t> v(frames * 2, static_cast<uint8_t>(c.input));
    effect.process(8, v.data(), static_cast<uint32_t>(v.size()));
    for (uint32_t i = settled * 2; i < v.size(); ++i) ASSERT_EQ(v[i], c.want) << "sample " << i;
  }
}

// With a constant input the delayed sample equals the current one, so the sweep cannot show and
// only the integer steps count. For -12345 at depth 2, the delayed part is -246 after truncation,
// the difference is -12099, and 99 % of that is -11978. For the byte 200 the centred 72 loses 36,
// and 81 % of 36 is 29, giving 157.
INSTANTIATE_TEST_SUITE_P(Cases, ChorusConstantTest,
                         testing::Values(ChorusConstantCase{kRate, 50, 16, 10000, 4050},    // gain 81
                                         ChorusConstantCase{kRate, 20, 16, 10000, 7360},    // gain 92
                                         ChorusConstantCase{kRate, 2, 16, -12345, -11978},  // gain 99
                                         ChorusConstantCase{kRate, 100, 16, 10000, 0},
                                         ChorusConstantCase{kRate, 50, 8, 200, 157},
                                         ChorusConstantCase{8000, 50, 16, 10000, 4050},
                                         ChorusConstantCase{4, 50, 16, 10000, 4050},  // smallest usable line
                                         ChorusConstantCase{5, 50, 16, 10000, 4050},
                                         ChorusConstantCase{7, 20, 16, 10000, 7360}));

TEST(ChorusEffectTest, ImpulseReturnsInvertedWithTheChannelsHalfASweepApart) {
  ChorusEffect effect;
  effect.set({1, 0, 100});  // gain 66
  effect.start(kRate);
  std::vector<int16_t> v(2 * 1000, 0);
  v[0] = v[1] = 25600;
  // Blocks of 333 frames put the left return at frames 265 and 266 in the first call and the right
  // return at 348 and 349 in the second, so the line and the sweep position must survive between
  // calls.
  processInChunks(effect, v, 2, 333);
  // Left reads 6 ms back, right 6 ms plus half the 2 ms swing; both interpolate
  // across the end of the ring (entry S - 2 and then entry 0).
  const std::map<uint32_t, int16_t> wantLeft = {{0, 16896}, {265, -16302}, {266, -660}};
  const std::map<uint32_t, int16_t> wantRight = {{0, 16896}, {348, -3828}, {349, -13002}};
  for (uint32_t f = 0; f < 1000; ++f) {
    ASSERT_EQ(v[f * 2], wantLeft.contains(f) ? wantLeft.at(f) : 0) << "left frame " << f;
    ASSERT_EQ(v[f * 2 + 1], wantRight.contains(f) ? wantRight.at(f) : 0) << "right frame " << f;
  }
}

TEST(ChorusEffectTest, ResetSilencesTheLine) {
  ChorusEffect effect;
  effect.set({1, 0, 100});
  effect.start(kRate);
  // These 100 frames are fewer than the 265 the left channel reads back, so at reset() their
  // returns are all still waiting in the line. The 1000 silent frames that follow are long enough
  // to bring them out if any remain.
  std::vector<int16_t> v(2 * 100, 25600);
  effect.process(16, bytes(v), byteLength(v));
  effect.reset();
  std::vector<int16_t> silence(2 * 1000, 0);
  effect.process(16, bytes(silence), byteLength(silence));
  EXPECT_EQ(silence, std::vector<int16_t>(2 * 1000, 0));
}

// Unlike surround's get(), this one fills the caller's struct and leaves its delay field alone, so
// 1234 survives both calls and the 99 given to set() never appears.
TEST(ChorusEffectTest, GetFillsEnableAndDepthAndKeepsTheDelay) {
  ChorusEffect effect;
  EffectParams p{7, 1234, 7};
  effect.get(p);
  EXPECT_EQ(p.enable, 0);
  EXPECT_EQ(p.delay, 1234);
  EXPECT_EQ(p.rate, 50);
  effect.set({1, 99, 40});
  effect.get(p);
  EXPECT_EQ(p.enable, 1);
  EXPECT_EQ(p.delay, 1234);
  EXPECT_EQ(p.rate, 40);
  for (const auto& [depth, stored] : {std::pair{500, 100}, std::pair{INT32_MAX, 100}, std::pair{-1, 0}}) {
    effect.set({1, 0, depth});
    effect.get(p);
    EXPECT_EQ(p.rate, stored) << depth;
  }
}

// ---- Echo and reverb

struct LineCase {
  int32_t channels, sampleRate, delayMs;
  uint32_t wantLength;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.channels << " ch " << c.sampleRate << " Hz " << c.delayMs << " ms";
}

class DelayLineTest : public testing::TestWithParam<LineCase> {};

// The length counts interleaved samples: channels × rate × delay / 1000, plus one. Stereo at 100
// ms gives 8820 + 1. A length of 0 means no line and an inactive effect, which is also the state
// after stop().
TEST_P(DelayLineTest, LineLengthFollowsTheFormat) {
  const auto& c = GetParam();
  for (bool feedForward : {false, true}) {
    DelayEffect effect(feedForward);
    effect.set({1, c.delayMs, 20});
    effect.start(c.channels, c.sampleRate);
    EXPECT_EQ(effect.lineLength(), c.wantLength);
    effect.stop();
    EXPECT_EQ(effect.lineLength(), 0u);
  }
}

// The two odd counts fit rounding down to a multiple of 16 and adding 1 before the usual extra
// sample: 2205 becomes 2192 + 1 + 1 = 2194, and 11 becomes 0 + 1 + 1 = 2. Even counts are kept
// whole, so stereo repeats stay on their own channel.
INSTANTIATE_TEST_SUITE_P(Cases, DelayLineTest,
                         testing::Values(LineCase{1, kRate, 50, 2194},  // 2205 is odd: 2192 + 1, plus 1
                                         LineCase{2, kRate, 100, 8821}, LineCase{1, kRate, 100, 4411},
                                         LineCase{1, 8000, 1, 9},
                                         LineCase{1, 11025, 1, 2},               // 11 keeps only its added 1
                                         LineCase{1, 500, 1, 0},                 // under one sample
                                         LineCase{2, kRate, INT32_MAX, 882001},  // delay capped at 10 s
                                         LineCase{2, kRate, -100, 0}, LineCase{6, 48000, 10000, 2880001},
                                         LineCase{8, 96000, 10000, 0},  // over the line cap
                                         LineCase{INT32_MAX, INT32_MAX, 100, 0}, LineCase{-2, kRate, 100, 0},
                                         LineCase{2, -kRate, 100, 0}));

struct RepeatCase {
  const char* name;
  bool feedForward;
  int32_t channels;
  int32_t delayMs;
  std::map<uint32_t, int16_t> wantLeft;  // frame → sample; every other sample is silent
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class DelayRepeatTest : public testing::TestWithParam<RepeatCase> {};

TEST_P(DelayRepeatTest, ImpulseRepeatsAtTheDelay) {
  const auto& c = GetParam();
  DelayEffect effect(c.feedForward);
  effect.set({1, c.delayMs, 20});
  effect.start(c.channels, kRate);
  // Reaches 100 frames past the fourth 100 ms repeat at frame 17640, so the table must list every
  // audible repeat up to there.
  const uint32_t frames = 4 * 4410 + 100;
  std::vector<int16_t> v(static_cast<size_t>(frames) * c.channels, 0);
  // Only the left sample of the first frame is set. In stereo the right channel must then stay
  // silent throughout, which fails if the line length puts repeats on the wrong channel.
  v[0] = 30000;
  processInChunks(effect, v, c.channels, 777);
  for (uint32_t f = 0; f < frames; ++f) {
    const int16_t want = c.wantLeft.contains(f) ? c.wantLeft.at(f) : 0;
    ASSERT_EQ(v[static_cast<size_t>(f) * c.channels], want) << "frame " << f;
    if (c.channels == 2) {
      ASSERT_EQ(v[f * 2 + 1], 0) << "right, frame " << f;
    }
  }
}

// Repeats arrive one sample less than the line length later: 2194 - 1 = 2193 for mono at 50 ms.
// The reverb takes 20 % of the previous repeat and truncates, so 48 leads to 9, then 1, then 0,
// and the tail ends by itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, DelayRepeatTest,
    testing::Values(RepeatCase{"echo", true, 2, 100, {{0, 30000}, {4410, 6000}}},
                    RepeatCase{"reverb",
                               false,
                               2,
                               100,  // 20 %, 4 %, ... of the impulse
                               {{0, 30000}, {4410, 6000}, {8820, 1200}, {13230, 240}, {17640, 48}}},
                    RepeatCase{"echo_mono_odd", true, 1, 50, {{0, 30000}, {2193, 6000}}},
                    RepeatCase{
                        "reverb_mono_odd",
                        false,
                        1,
                        50,
                        {{0, 30000}, {2193, 6000}, {4386, 1200}, {6579, 240}, {8772, 48}, {10965, 9}, {13158, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DelayEffectTest, EightBitRepeatsKeepTheirSign) {
  for (bool feedForward : {true, false}) {
    DelayEffect effect(feedForward);
    effect.set({1, 100, 20});
    effect.start(2, kRate);
    std::vector<uint8_t> v(2 * 5000, 128);
    v[0] = 28;   // −100 × 256
    v[1] = 228;  // +100 × 256
    effect.process(8, v.data(), static_cast<uint32_t>(v.size()));
    // The centred values -100 and +100 return at 20 % as -20 and +20, hence 108 and 148. Treating
    // the bytes as unsigned would push both repeats the same way.
    EXPECT_EQ(v[2 * 4410], 108);
    EXPECT_EQ(v[2 * 4410 + 1], 148);
  }
}

struct InterruptCase {
  const char* name;
  std::function<void(DelayEffect&)> interrupt;
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

// Runs each interruption for both echo and reverb. Every one of them must empty the delay line,
// even a set() that repeats the values already in force.
class DelayInterruptTest : public testing::TestWithParam<std::tuple<bool, InterruptCase>> {};

TEST_P(DelayInterruptTest, RepeatsRestartFromSilence) {
  const auto& [feedForward, c] = GetParam();
  DelayEffect effect(feedForward);
  effect.set({1, 100, 20});
  effect.start(2, kRate);
  // Only 1000 frames are played, less than the shortest delay used here (2205 frames), so the
  // repeat is still pending when the interruption comes.
  std::vector<int16_t> v(2 * 1000, 0);
  v[0] = 30000;
  effect.process(16, bytes(v), byteLength(v));
  c.interrupt(effect);
  std::vector<int16_t> rest(2 * 20000, 0);
  processInChunks(effect, rest, 2, 1024);
  EXPECT_EQ(rest, std::vector<int16_t>(2 * 20000, 0));
  // The effect still works afterwards.
  rest.assign(2 * 20000, 0);
  rest[0] = 30000;
  processInChunks(effect, rest, 2, 1024);
  // Read back from the effect because some interruptions change the delay or rate. At 100 ms the
  // line is 8821, so sample 8820 is the left of frame 4410 and holds 6000. After new_delay it is
  // sample 4410, and after new_rate the value is 9000. The check on line keeps line - 1 from
  // wrapping or landing on the impulse itself.
  const uint32_t line = effect.lineLength();
  ASSERT_GT(line, 1u);
  EXPECT_EQ(rest[line - 1], 30000 * effect.get().rate / 100);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelayInterruptTest,
    testing::Combine(testing::Bool(),
                     testing::Values(InterruptCase{"same_parameters",
                                                   [](DelayEffect& e) {
                                                     e.set({1, 100, 20});
                                                   }},
                                     InterruptCase{"new_delay",
                                                   [](DelayEffect& e) {
                                                     e.set({1, 50, 20});
                                                   }},
                                     InterruptCase{"new_rate",
                                                   [](DelayEffect& e) {
                                                     e.set({1, 100, 30});
                                                   }},
                                     InterruptCase{"off_and_on",
                                                   [](DelayEffect& e) {
                                                     e.set({0, 100, 20});
                                                     e.set({1, 100, 20});
                                                   }},
                                     InterruptCase{"seek", [](DelayEffect& e) { e.clearHistory(); }},
                                     InterruptCase{"new_track", [](DelayEffect& e) { e.start(2, kRate); }})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) ? "echo_" : "reverb_") + std::get<1>(info.param).name;
    });

TEST(DelayEffectTest, GetReportsWhatWasStored) {
  DelayEffect effect(true);
  EffectParams p = effect.get();
  EXPECT_EQ(p.enable, 0);
  EXPECT_EQ(p.delay, 100);
  EXPECT_EQ(p.rate, 20);
  effect.set({1, 20000, -5});
  p = effect.get();
  EXPECT_EQ(p.enable, 1);
  EXPECT_EQ(p.delay, DelayEffect::kMaxDelayMs);
  EXPECT_EQ(p.rate, 0);
  effect.set({1, 150, 1000});  // limited to 100 %: repeats as loud as the input clamp, never wrap
  p = effect.get();
  EXPECT_EQ(p.delay, 150);
  EXPECT_EQ(p.rate, 100);
  effect.start(1, kRate);
  std::vector<int16_t> v(2 * 6615, 0);
  v[0] = 20000;
  // Placed where the first sample's repeat lands, so the two add up: 20000 + 100 % of 20000 =
  // 40000, which must saturate at 32767. The index comes from lineLength() because 6615 is odd and
  // gets rounded.
  v[effect.lineLength() - 1] = 20000;
  effect.process(16, bytes(v), byteLength(v));
  EXPECT_EQ(v[effect.lineLength() - 1], 32767);
}

// ---- Bass boost

TEST(BassBoostFilterTest, LevelIsClamped) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {{25, 20}, {-3, 0},         {0, 0},        {7, 7},
                                                          {20, 20}, {INT32_MAX, 20}, {INT32_MIN, 0}};
  // One filter takes all the levels in turn, so a rejected or clamped value must also replace the
  // level stored before it.
  BassBoostFilter filter;
  EXPECT_EQ(filter.level(), 0);
  for (const auto& [set, want] : cases) {
    filter.setLevel(set);
    EXPECT_EQ(filter.level(), want) << "set " << set;
  }
}

TEST(BassBoostFilterTest, CompensationFollowsTheLevel) {
  // The three values fit 100 × 10^(-level / 50) cut to a whole percent: level 20 gives 39.8, level
  // 10 gives 63.1 and level 1 gives 95.5. Before start() the compensation stays at 100, meaning no
  // attenuation.
  const std::vector<std::pair<int32_t, int32_t>> cases = {{20, 39}, {10, 63}, {1, 95}};
  for (const auto& [level, want] : cases) {
    BassBoostFilter filter;
    EXPECT_EQ(filter.compensation(), 100);
    filter.setLevel(level);
    filter.start(2, kRate);
    EXPECT_EQ(filter.compensation(), want) << "level " << level;
  }
}

struct GainCase {
  int32_t level;
  double hz;
  double amplitude;
  double wantRatio;  // output peak over input peak, compensation included
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << "level " << c.level << " " << c.hz << " Hz"; }

class BassBoostGainTest : public testing::TestWithParam<GainCase> {};

TEST_P(BassBoostGainTest, SineComesOutScaled) {
  const auto& c = GetParam();
  BassBoostFilter filter;
  filter.setLevel(c.level);
  filter.start(2, kRate);
  auto v = sine16(kRate, 2, c.hz, c.amplitude);
  processInChunks(filter, v, 2, 4096);
  int32_t peakLeft = 0, peakRight = 0;
  // Peaks are taken from the second half of the one-second signal, when the filter's start-up
  // transient has died away. Both channels carry the same input, so their peaks must match
  // exactly.
  for (size_t f = kRate / 2; f < kRate; ++f) {
    peakLeft = std::max(peakLeft, std::abs(int32_t{v[f * 2]}));
    peakRight = std::max(peakRight, std::abs(int32_t{v[f * 2 + 1]}));
  }
  EXPECT_NEAR(peakLeft / c.amplitude, c.wantRatio, 0.015);
  EXPECT_EQ(peakLeft, peakRight);
}

// At 5000 Hz, far above the boosted range, only the compensation is left, 0.39 or 0.63. The 50 Hz
// rows use a smaller amplitude so that the boost does not reach the clamp: 5000 × 1.396 is about
// 6980.
INSTANTIATE_TEST_SUITE_P(Cases, BassBoostGainTest,
                         testing::Values(GainCase{20, 5000, 20000, 0.39}, GainCase{10, 5000, 20000, 0.63},
                                         GainCase{20, 50, 5000, 1.396},  // +11 dB at 50 Hz, then 39 %
                                         GainCase{10, 50, 5000, 1.178}));

TEST(BassBoostFilterTest, ChannelsNeverShareHistory) {
  for (int32_t bits : {16, 8}) {
    BassBoostFilter filter;
    filter.setLevel(20);
    filter.start(2, kRate);
    if (bits == 16) {
      auto v = sine16(8000, 2, 60, 30000, false);
      filter.process(16, bytes(v), byteLength(v));
      for (size_t f = 0; f < 8000; ++f) ASSERT_EQ(v[f * 2 + 1], 0) << "frame " << f;
    } else {
      std::vector<uint8_t> v(2 * 8000, 128);
      // The sine swings by 120 around 128, so the bytes stay within 8 to 248 and the cast never
      // wraps. The right channel keeps the silent value 128.
      for (size_t f = 0; f < 8000; ++f) v[f * 2] = static_cast<uint8_t>(128 + std::lround(120 * std::sin(f * 0.01)));
      filter.process(8, v.data(), static_cast<uint32_t>(v.size()));
      for (size_t f = 0; f < 8000; ++f) ASSERT_EQ(v[f * 2 + 1], 128) << "frame " << f;
    }
  }
}

TEST(BassBoostFilterTest, LoudBassAtTheShelfPeakClipsInsteadOfWrapping) {
  // About 4.2× near 87 Hz at level 20: a full-scale sine there leaves the 32-bit range.
  BassBoostFilter filter;
  filter.setLevel(20);
  filter.start(1, kRate);
  auto v = sine16(kRate, 1, 87, 32767);
  processInChunks(filter, v, 1, 4096);
  // The input itself moves by at most about 406 per sample (32767 × 2π × 87 / 44100), and 4.2
  // times that is about 1700. A wrapped sample would jump by tens of thousands, so 2000 separates
  // the two. The peak check then shows that the output really reached the clamp.
  for (size_t i = 1; i < v.size(); ++i) ASSERT_LT(std::abs(v[i] - v[i - 1]), 2000) << "sample " << i;
  EXPECT_EQ(*std::max_element(v.begin(), v.end()), 32767);
}

TEST(BassBoostFilterTest, SeekAndLevelChangeForgetThePast) {
  const std::vector<std::pair<const char*, std::function<void(BassBoostFilter&)>>> cases = {
      {"clearHistory", [](BassBoostFilter& f) { f.clearHistory(); }},
      {"setLevel", [](BassBoostFilter& f) { f.setLevel(19); }},
      {"start", [](BassBoostFilter& f) { f.start(2, kRate); }},
  };
  for (const auto& [name, forget] : cases) {
    SCOPED_TRACE(name);
    BassBoostFilter filter;
    filter.setLevel(20);
    filter.start(2, kRate);
    // 2000 frames of 80 Hz are about 3.6 cycles, so the sine stops in mid-swing and the filter
    // holds non-zero history. Any of it left after forget() would ring on into the silent block.
    auto loud = sine16(2000, 2, 80, 30000);
    filter.process(16, bytes(loud), byteLength(loud));
    forget(filter);
    std::vector<int16_t> silence(2 * 2000, 0);
    filter.process(16, bytes(silence), byteLength(silence));
    EXPECT_EQ(silence, std::vector<int16_t>(2 * 2000, 0));
  }
}

// ---- Threads: the user interface changes parameters while the playback thread processes.

TEST(EffectsTest, ParameterChangesDuringProcessingLeaveWorkingEffects) {
  SurroundEffect surroundEffect;
  ChorusEffect chorusEffect;
  BassBoostFilter bassFilter;
  DelayEffect echo(true);
  DelayEffect reverb(false);
  std::atomic<bool> done{false};
  std::thread playback([&] {
    auto block = noise16(2 * 1024);
    // Runs at least 50 rounds even if the main thread finishes first, so the restart, clear and
    // stop branches are each reached several times. After a stop the four effects stay inactive
    // until the next multiple of 16: stopped in round 23, started again in round 32.
    for (int round = 0; !done.load() || round < 50; ++round) {
      if (round % 16 == 0) {
        chorusEffect.start(kRate);
        bassFilter.start(2, kRate);
        echo.start(2, kRate);
        reverb.start(2, kRate);
      }
      chorusEffect.process(16, bytes(block), byteLength(block));
      surroundEffect.process(16, bytes(block), byteLength(block));
      bassFilter.process(16, bytes(block), byteLength(block));
      echo.process(16, bytes(block), byteLength(block));
      reverb.process(16, bytes(block), byteLength(block));
      if (round % 5 == 0) {
        chorusEffect.reset();
        bassFilter.clearHistory();
        echo.clearHistory();
        reverb.clearHistory();
      }
      if (round % 23 == 0) {
        chorusEffect.stop();
        bassFilter.stop();
        echo.stop();
        reverb.stop();
      }
    }
  });
  for (int i = 0; i < 300; ++i) {
    // Every third step disables the effects, while delay runs over 10 to 49 and rate over 10 to
    // 69, so the line is resized and dropped while the other thread may be using it. No output is
    // compared here, since it depends on the timing.
    const EffectParams p{i % 3 == 0 ? 0 : 1, 10 + i % 40, 10 + i % 60};
    surroundEffect.set(p);
    chorusEffect.set(p);
    bassFilter.setLevel(i % 21);
    echo.set(p);
    reverb.set(p);
    EffectParams q{};
    chorusEffect.get(q);
    (void)surroundEffect.get();
    (void)echo.get();
    (void)bassFilter.level();
  }
  // The flag must be set before join(), or the playback loop never ends. The thread holds
  // references to locals of this test, so it has to be joined before they go out of scope.
  done = true;
  playback.join();

  // The playback thread may have left the echo stopped, so it is configured and started anew. Its
  // repeat must then come out as usual: 20 % of 30000 at frame 4410.
  echo.set({1, 100, 20});
  echo.start(2, kRate);
  std::vector<int16_t> v(2 * 5000, 0);
  v[0] = 30000;
  echo.process(16, bytes(v), byteLength(v));
  EXPECT_EQ(v[2 * 4410], 6000);
}

}  // namespace
}  // namespace cadenzo::audio
