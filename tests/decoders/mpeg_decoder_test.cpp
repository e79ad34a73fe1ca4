/*
 * Checks the MPEG decoder against libmad driven directly: equalizer gains, PCM writing, frames
 * split over several output blocks, bad input, and a holder that recreates decoders with stored
 * settings. The helpers play the part of the caller: they advance by the bytes used after a frame,
 * step one byte after an error, and pass n = 0 while a frame still has output pending. Whole-file
 * tests compare the joined blocks with a plain decode sample for sample. Tests of pending output
 * run two decoders over the same bytes, because a frame's PCM depends on the frames decoded before
 * it.
 */
#include "decoders/mpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "decoders/mpeg_pcm.h"
#include "tests/support/plain_mad_decode.h"

namespace cadenzo::test {
namespace {

using decoders::MpegDecoder;
using decoders::MpegDecoderHolder;
using Bytes = std::vector<uint8_t>;

// 1.0 in libmad's fixed point, which has 28 fraction bits. kCapped is the same scale: 2132258619 /
// 2^28 is about 7.943, close to the largest factor of just under 8 that fits a signed 32-bit
// value.
constexpr int32_t kUnity = 0x10000000;
constexpr int32_t kCapped = 2132258619;  // +18 dB

// Code 31 is the neutral position for the preamp and for the bands. Lower codes boost and higher
// ones cut, so tests start from here and move single codes.
EqualizerSettings flatEq(int32_t enable = 1) {
  EqualizerSettings eq{};
  eq.enable = enable;
  eq.preamp = 31;
  for (int32_t& band : eq.bands) band = 31;
  return eq;
}

// A missing fixture is reported but does not stop the test, and an empty buffer is returned.
// Callers therefore assert that the plain decode is not empty, since two empty results would
// compare equal.
Bytes fixture(const std::string& name) {
  const Bytes bytes = plainMadReadFile(std::string(CADENZO_FIXTURES) + "/mpeg/" + name);
  EXPECT_FALSE(bytes.empty()) << "missing fixture mpeg/" << name;
  return bytes;
}

// The data as the engine's loop hands it over at the end of a file.
Bytes withGuard(Bytes data) {
  // libmad needs MAD_BUFFER_GUARD readable bytes after a frame before it decodes it. Without the
  // zeros the last frame of a file would end in kNeedInput and its PCM would be absent from every
  // comparison.
  data.insert(data.end(), MAD_BUFFER_GUARD, 0);
  return data;
}

std::vector<int16_t> as16(const Bytes& pcm) {
  std::vector<int16_t> out(pcm.size() / 2);
  // An empty vector may return a null data pointer, and memcpy must not be given one even for zero
  // bytes.
  if (!out.empty()) std::memcpy(out.data(), pcm.data(), out.size() * 2);
  return out;
}

// Signed 24-bit values out of 32-bit PCM.
std::vector<int32_t> as24(const Bytes& pcm) {
  std::vector<int32_t> out(pcm.size() / 4);
  for (size_t i = 0; i < out.size(); ++i) {
    int32_t v;
    std::memcpy(&v, pcm.data() + 4 * i, 4);
    // The arithmetic shift drops the unused low byte and keeps the sign: bytes 00 FF FF FF read as
    // -256 and become -1.
    out[i] = v >> 8;
  }
  return out;
}

// What one run of decodeAll produced. The PCM is the joined output of all calls, while channels
// holds the count reported for the last frame decoded.
struct Decoded {
  Bytes pcm;
  int32_t channels = 0;
  int frames = 0;  // kFrameDone or kOutputFull results with input
  int recoverable = 0;
  int unrecoverable = 0;
};

// Decodes a whole buffer as the engine's loop does: one output block of
// `room` bytes per call, n = 0 after kOutputFull to flush the pending frames,
// a byte skipped after an error, a fresh decoder after an unrecoverable one.
Decoded decodeAll(const Bytes& file, const EqualizerSettings& eq, uint32_t room = 1 << 16, int32_t bits = 16,
                  int32_t channels = 2) {
  Decoded run;
  const Bytes data = withGuard(file);
  auto decoder = std::make_unique<MpegDecoder>();
  decoder->applyEqualizer(eq);
  // The bytes from `room` on are filled with a marker, and the first of them is checked after each
  // call. A write one byte too long then fails the test without leaving the allocation.
  Bytes block(room + 16, 0xA5);
  size_t consumed = 0;
  bool partial = false;
  // The bound turns a decoder that makes no progress into a test failure rather than an endless
  // loop. It leaves several calls per input byte, enough for errors skipped singly and frames
  // spread over small blocks.
  for (size_t calls = 0; calls < 4 * data.size() + 1000; ++calls) {
    const uint32_t n = partial ? 0 : static_cast<uint32_t>(data.size() - consumed);
    uint32_t used = 0, written = 0;
    const MpegDecoder::Result result =
        decoder->decode(data.data() + consumed, n, block.data(), room, bits, channels, false, used, written);
    EXPECT_LE(used, n);
    EXPECT_LE(written, room);
    EXPECT_EQ(block[room], 0xA5) << "wrote past the block";
    run.pcm.insert(run.pcm.end(), block.begin(), block.begin() + written);
    switch (result) {
      case MpegDecoder::kFrameDone:
      case MpegDecoder::kOutputFull:
        // A frame is counted only on the call that consumed its input. With room for 4000 bytes, a
        // 1152-sample stereo frame at 16 bits takes two calls, 1000 and then 152 sample frames,
        // but counts once.
        if (n > 0) {
          ++run.frames;
          run.channels = decoder->channels();
        }
        consumed += used;
        partial = result == MpegDecoder::kOutputFull;
        break;
      case MpegDecoder::kUnrecoverable:
        ++run.unrecoverable;
        // The new decoder starts without equalizer settings, so they are applied again before the
        // next call. Otherwise everything after the error would be decoded flat.
        decoder = std::make_unique<MpegDecoder>();
        decoder->applyEqualizer(eq);
        consumed += 1;
        break;
      case MpegDecoder::kRecoverable:
        ++run.recoverable;
        consumed += 1;
        break;
      // The normal end: fewer bytes remain than a frame and its guard need. It must not answer a
      // flush, because a flush needs no input.
      case MpegDecoder::kNeedInput: EXPECT_FALSE(partial); return run;
    }
  }
  ADD_FAILURE() << "the decode never asked for more input";
  return run;
}

// ---------------------------------------------------------------------------
// Sub-band gains

TEST(MpegSubbandGains, NeutralCodesGiveExactlyUnity) {
  // With the equalizer off or all codes at 31 the gain must be exactly 1.0, with no rounding
  // residue.
  for (int32_t enable : {0, 1}) {
    for (int32_t gain : decoders::subbandGains(flatEq(enable))) EXPECT_EQ(gain, kUnity);
  }
}

// Boosts one band at a time and looks at all 32 sub-bands, so a sub-band assigned to the wrong
// band, to two bands or to none shows up.
TEST(MpegSubbandGains, EachBandCoversItsSubbands) {
  struct Span {
    int first, last;
  };
  // Inclusive ranges that cover 0 to 31 without gap or overlap. The widths are six times 1, then
  // 2, 4, 8 and 12, which adds up to 32.
  const Span spans[10] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 7}, {8, 11}, {12, 19}, {20, 31}};
  for (int band = 0; band < 10; ++band) {
    EqualizerSettings eq = flatEq();
    eq.bands[band] = 0;
    const auto gains = decoders::subbandGains(eq);
    for (int k = 0; k < 32; ++k) {
      const bool inBand = k >= spans[band].first && k <= spans[band].last;
      EXPECT_EQ(gains[k], inBand ? kCapped : kUnity) << "band " << band + 1 << " sub-band " << k;
    }
  }
}

// Preamp and first-band codes with the fixed-point gain they must give; the other bands stay
// neutral.
struct GainCase {
  int32_t preamp;
  int32_t band1;
  int32_t expected;  // sub-band 0
};

class MpegGainCodes : public ::testing::TestWithParam<GainCase> {};

// Preamp and band add up in decibels. For codes 64 and 0, -20.63 + 20 gives -0.63 dB, a factor of
// about 0.9295, and 0.9295 * 2^28 is close to the expected 249513384.
TEST_P(MpegGainCodes, GainOfSubbandZero) {
  EqualizerSettings eq = flatEq();
  eq.preamp = GetParam().preamp;
  eq.bands[0] = GetParam().band1;
  const auto gains = decoders::subbandGains(eq);
  EXPECT_EQ(gains[0], GetParam().expected);
  // The preamp alone reaches the other sub-bands.
  EqualizerSettings preampOnly = flatEq();
  preampOnly.preamp = GetParam().preamp;
  EXPECT_EQ(gains[31], decoders::subbandGains(preampOnly)[0]);
}

// The values follow 20 - code * 40 / 63 dB for each code, except that 31 counts as 0 dB instead of
// the +0.32 dB the formula gives. Code 50 gives 20 - 31.75 = -11.75 dB. The sum is capped before
// it becomes a factor, and codes outside 0 to 63 follow the same line.
INSTANTIATE_TEST_SUITE_P(Codes, MpegGainCodes,
                         ::testing::Values(GainCase{0, 0, kCapped},      // +40 dB asked, capped at +18
                                           GainCase{31, 0, kCapped},     // +20 dB, capped
                                           GainCase{-5, 31, kCapped},    // below the slider range
                                           GainCase{31, 63, 26843546},   // -20 dB
                                           GainCase{31, 62, 28879250},   // -19.37 dB
                                           GainCase{64, 0, 249513384},   // -20.63 + 20 dB
                                           GainCase{31, 30, 299542828},  // +0.95 dB: 31 alone is neutral
                                           GainCase{31, 32, 258801544},  // -0.32 dB
                                           GainCase{50, 31, 69428581},   // preamp -11.75 dB
                                           GainCase{1000, 31, 0}));      // far below: silence

// ---------------------------------------------------------------------------
// PCM writing

struct PcmCase {
  mad_fixed_t sample;
  int32_t bits;
  Bytes expected;
};

class MpegPcmWriting : public ::testing::TestWithParam<PcmCase> {};

// The returned size, the bytes and the first byte after them are checked together. A null right
// channel selects mono, so one sample takes exactly one sample width.
TEST_P(MpegPcmWriting, RoundsClipsAndStoresOneSample) {
  const PcmCase& c = GetParam();
  Bytes out(8, 0xA5);
  EXPECT_EQ(decoders::writeMadSamples(out.data(), &c.sample, nullptr, 1, c.bits), c.expected.size());
  EXPECT_EQ(Bytes(out.begin(), out.begin() + c.expected.size()), c.expected);
  EXPECT_EQ(out[c.expected.size()], 0xA5);
}

// One step at 16 bits is 1 << 13, since 28 fraction bits become 15. Halves round upward for
// negative values too: -0x1000 + 0x1000 is 0, while -0x1001 + 0x1000 is -1 and shifts down to -1.
// At 8 bits the step is 1 << 21 and at 24 bits 1 << 5. Adding the half to 0x7FFFFFFF would
// overflow 32 bits, so that case needs a clip first or a wider sum.
INSTANTIATE_TEST_SUITE_P(Samples, MpegPcmWriting,
                         ::testing::Values(
                             // 16 bits: 1.0 clips to 32767; half an LSB (1 << 12) rounds up.
                             PcmCase{0x10000000, 16, {0xFF, 0x7F}}, PcmCase{-0x10000000, 16, {0x00, 0x80}},
                             PcmCase{0x7FFFFFFF, 16, {0xFF, 0x7F}}, PcmCase{INT32_MIN, 16, {0x00, 0x80}},
                             PcmCase{0, 16, {0x00, 0x00}}, PcmCase{0x1000, 16, {0x01, 0x00}},
                             PcmCase{0x0FFF, 16, {0x00, 0x00}}, PcmCase{-0x1000, 16, {0x00, 0x00}},
                             PcmCase{-0x1001, 16, {0xFF, 0xFF}}, PcmCase{0x08000000, 16, {0x00, 0x40}},
                             // 8 bits unsigned around 128.
                             PcmCase{0, 8, {0x80}}, PcmCase{0x10000000, 8, {0xFF}}, PcmCase{-0x10000000, 8, {0x00}},
                             PcmCase{0x100000, 8, {0x81}}, PcmCase{0xFFFFF, 8, {0x80}}, PcmCase{-0x100001, 8, {0x7F}},
                             // 24 bits in three bytes.
                             PcmCase{0x10000000, 24, {0xFF, 0xFF, 0x7F}}, PcmCase{-0x10000000, 24, {0x00, 0x00, 0x80}},
                             PcmCase{0x10, 24, {0x01, 0x00, 0x00}}, PcmCase{0x0F, 24, {0x00, 0x00, 0x00}},
                             PcmCase{-0x11, 24, {0xFF, 0xFF, 0xFF}},
                             // 32 bits: the 24-bit value in the upper three bytes.
                             PcmCase{0x10000000, 32, {0x00, 0xFF, 0xFF, 0x7F}},
                             PcmCase{-0x10000000, 32, {0x00, 0x00, 0x00, 0x80}},
                             PcmCase{0x10, 32, {0x00, 0x01, 0x00, 0x00}}, PcmCase{-0x11, 32, {0x00, 0xFF, 0xFF, 0xFF}},
                             // Widths the engine never asks for are written as 16 bits.
                             PcmCase{0x10000000, 12, {0xFF, 0x7F}}, PcmCase{0x1000, 0, {0x01, 0x00}}));

TEST(MpegPcmWriting, InterleavesLeftThenRight) {
  const mad_fixed_t left[3] = {0x2000, 0x4000, 0x6000};      // 1, 2, 3 at 16 bits
  const mad_fixed_t right[3] = {-0x2000, -0x4000, -0x6000};  // -1, -2, -3
  for (int32_t bits : {8, 16, 24, 32}) {
    Bytes stereo(64, 0xA5), mono(64, 0xA5);
    const uint32_t bytes = uint32_t(bits) / 8;
    EXPECT_EQ(decoders::writeMadSamples(stereo.data(), left, right, 3, bits), 6 * bytes);
    EXPECT_EQ(decoders::writeMadSamples(mono.data(), left, nullptr, 3, bits), 3 * bytes);
    EXPECT_EQ(stereo[6 * bytes], 0xA5);
    EXPECT_EQ(mono[3 * bytes], 0xA5);
    // Each sample is also written alone and must reappear at its interleaved place. At 24 bits the
    // right sample of frame 1 starts at byte (2 * 1 + 1) * 3 = 9.
    for (int i = 0; i < 3; ++i) {
      Bytes l(8), r(8);
      decoders::writeMadSamples(l.data(), &left[i], nullptr, 1, bits);
      decoders::writeMadSamples(r.data(), &right[i], nullptr, 1, bits);
      EXPECT_TRUE(std::equal(l.begin(), l.begin() + bytes, stereo.begin() + (2 * i) * bytes)) << bits;
      EXPECT_TRUE(std::equal(r.begin(), r.begin() + bytes, stereo.begin() + (2 * i + 1) * bytes)) << bits;
      EXPECT_TRUE(std::equal(l.begin(), l.begin() + bytes, mono.begin() + i * bytes)) << bits;
    }
  }
  // Compares with literal numbers too, because the loop above only compares the writer with
  // itself.
  Bytes out(12);
  decoders::writeMadSamples(out.data(), left, right, 3, 16);
  EXPECT_EQ(as16(out), (std::vector<int16_t>{1, -1, 2, -2, 3, -3}));
}

// ---------------------------------------------------------------------------
// Whole files against the plain libmad decode

struct FileCase {
  const char* name;
  int32_t channels;
  uint32_t frameLength;  // sample frames per MPEG frame
};

// Fixture names with the channel count and frame length that turn a number of frames into a number
// of samples.
class MpegFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(MpegFiles, EqualizerOffMatchesThePlainDecodeExactly) {
  const Bytes file = fixture(GetParam().name);
  const std::vector<int16_t> plain = plainMadDecode(file);
  ASSERT_FALSE(plain.empty());
  // Blocks that split frames at odd places must not change a sample.
  for (uint32_t room : {1u << 16, 4000u, 1002u}) {
    const Decoded run = decodeAll(file, flatEq(0), room, 16, GetParam().channels);
    EXPECT_EQ(run.channels, GetParam().channels);
    EXPECT_EQ(run.unrecoverable, 0);
    EXPECT_EQ(plain.size(), size_t(run.frames) * GetParam().frameLength * GetParam().channels);
    EXPECT_TRUE(as16(run.pcm) == plain) << "room " << room;
  }
}

// A file that switches between mono and stereo frames plays at the channel
// count the output was opened with, whatever the frames hold.
struct MixCase {
  const char* name;
  int32_t outputChannels;
  int frames;
};

class MpegChannelMix : public ::testing::TestWithParam<MixCase> {};

TEST_P(MpegChannelMix, EveryFrameIsMixedToTheOutputChannels) {
  const Bytes file = fixture(GetParam().name);
  const int32_t channels = GetParam().outputChannels;
  const std::vector<int16_t> expected = plainMadDecodeAs(file, static_cast<unsigned>(channels));
  // Pins the size of the reference before it is used: 40 frames to stereo give 40 * 1152 * 2 =
  // 92160 samples, even though half of the frames in a mixed file are mono.
  ASSERT_EQ(expected.size(), size_t(GetParam().frames) * 1152 * static_cast<size_t>(channels));
  for (uint32_t room : {1u << 16, 4000u, 1002u}) {
    const Decoded run = decodeAll(file, flatEq(0), room, 16, channels);
    EXPECT_EQ(run.unrecoverable, 0);
    EXPECT_EQ(run.frames, GetParam().frames);
    EXPECT_TRUE(as16(run.pcm) == expected) << "room " << room;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, MpegChannelMix,
    // 20 mono and 20 stereo frames; files of one kind throughout.
    ::testing::Values(MixCase{"mono-then-stereo.mp3", 1, 40}, MixCase{"stereo-then-mono.mp3", 2, 40},
                      MixCase{"mono-then-stereo.mp3", 2, 40}, MixCase{"stereo-then-mono.mp3", 1, 40},
                      MixCase{"mpeg1-l3-cbr128-stereo-44100.mp3", 1, 78}, MixCase{"mpeg1-l3-mono-44100.mp3", 2, 79}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
      // The output channel count is part of the name because the same file appears with both
      // counts, and googletest requires unique names. It also accepts only letters, digits and
      // underscores, hence the replacement above.
      return name + "_to_" + std::to_string(info.param.outputChannels);
    });

// The plain decode with every sub-band sample of every time slot multiplied
// as the equalizer does it: the sample cut to 16 fraction bits, the gain to 12.
std::vector<int16_t> modelledDecode(const Bytes& file, int32_t gain) {
  // Rounds the gain from 28 to 12 fraction bits: unity becomes 4096 and kCapped becomes 32536.
  // With a sample of 16 fraction bits the product has 28 again, so no further shift is needed.
  const int64_t gain12 = (int64_t{gain} + 32768) >> 16;
  std::vector<int16_t> out;
  plainMadDecodeEach(
      file, [&](const mad_pcm& pcm) { plainMadAppend16(pcm, out); },
      [&](mad_frame& frame) {
        const mad_header& h = frame.header;
        const int channels = h.mode == MAD_MODE_SINGLE_CHANNEL ? 1 : 2;
        // Time slots per frame, each holding 32 sub-band samples: 12 slots make 384 output
        // samples, 18 make 576 and 36 make 1152. Slots beyond this count are not part of the
        // frame.
        const int slots = h.layer == MAD_LAYER_I                                     ? 12
                          : h.layer == MAD_LAYER_III && (h.flags & MAD_FLAG_LSF_EXT) ? 18
                                                                                     : 36;
        for (int ch = 0; ch < channels; ++ch) {
          for (int slot = 0; slot < slots; ++slot) {
            for (mad_fixed_t& sample : frame.sbsample[ch][slot]) {
              // The product needs 64 bits. A sample of 1.0 becomes 65536, and 65536 * 32536 =
              // 2132279296 still fits 32 bits, but a slightly larger sample at this gain does not
              // and is clamped rather than wrapped.
              const int64_t v = ((int64_t{sample} + 2048) >> 12) * gain12;
              // Written back into the frame because libmad's synthesis builds the PCM from
              // sbsample; the change has to be made before that step.
              sample = mad_fixed_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
            }
          }
        }
      });
  return out;
}

TEST_P(MpegFiles, EqualizerIsTheReducedPrecisionMultiply) {
  const Bytes file = fixture(GetParam().name);
  const std::vector<int16_t> plain = plainMadDecode(file);
  ASSERT_FALSE(plain.empty());
  struct Level {
    int32_t preamp;
    int32_t gain;
  };
  // With all bands at 31 the preamp alone sets one gain for all sub-bands, so a single factor
  // describes the whole decode. The three levels are unity, a cut and the capped boost.
  for (const Level level : {Level{31, kUnity}, Level{50, 69428581}, Level{0, kCapped}}) {
    EqualizerSettings eq = flatEq(1);
    eq.preamp = level.preamp;
    const std::vector<int16_t> equalized = as16(decodeAll(file, eq, 1 << 16, 16, GetParam().channels).pcm);
    EXPECT_TRUE(equalized == modelledDecode(file, level.gain)) << "preamp " << level.preamp;
    if (level.preamp == 31) {
      // At 0 dB the cut precision is noise far below the 16-bit step.
      ASSERT_EQ(equalized.size(), plain.size());
      int worst = 0;
      // Even at unity the enabled equalizer drops the low 12 bits of each sub-band sample, an
      // error of up to 2048, or a quarter of a 16-bit step, before synthesis sums the sub-bands.
      // Exact equality with the plain decode is therefore expected only when it is off.
      for (size_t i = 0; i < plain.size(); ++i) worst = std::max(worst, std::abs(equalized[i] - plain[i]));
      EXPECT_LE(worst, 4);
    }
  }
}

// Synthesis is linear, so muting all bands but one, for each band in turn,
// must add up to the unmuted output: every sub-band of every time slot of
// every channel gets its own band's gain exactly once.
TEST_P(MpegFiles, BandsPartitionTheSubbandsOfEverySlot) {
  const Bytes file = fixture(GetParam().name);
  // The 32-bit format is used for its 24 significant bits. At 16 bits the rounding of the separate
  // parts would hide small errors in the split.
  const std::vector<int32_t> whole = as24(decodeAll(file, flatEq(1), 1 << 16, 32, GetParam().channels).pcm);
  ASSERT_FALSE(whole.empty());
  std::vector<int64_t> sum(whole.size(), 0);
  for (int band = 0; band < 10; ++band) {
    EqualizerSettings eq = flatEq(1);
    // Code 1000 asks for about -615 dB, which becomes a gain of exactly 0, so the muted bands
    // leave nothing behind in the sum.
    for (int32_t& b : eq.bands) b = 1000;  // gain 0
    eq.bands[band] = 31;
    const std::vector<int32_t> part = as24(decodeAll(file, eq, 1 << 16, 32, GetParam().channels).pcm);
    // The loop below indexes both vectors with one counter, so a differing length must stop the
    // test here.
    ASSERT_EQ(part.size(), whole.size());
    for (size_t i = 0; i < part.size(); ++i) sum[i] += part[i];
  }
  int64_t worst = 0;
  for (size_t i = 0; i < whole.size(); ++i) worst = std::max(worst, std::abs(sum[i] - whole[i]));
  EXPECT_LE(worst, 8) << "in 24-bit steps";  // eleven roundings of half a step each
}

// Supplies the fixtures for all the MpegFiles tests. The 576 entries are low-sampling-rate Layer
// III files with 18 time slots, and the Layer II file takes the path with 36.
INSTANTIATE_TEST_SUITE_P(Fixtures, MpegFiles,
                         ::testing::Values(FileCase{"mpeg1-l3-cbr128-stereo-44100.mp3", 2, 1152},
                                           FileCase{"mpeg1-l3-mono-44100.mp3", 1, 1152},
                                           FileCase{"mpeg2-l3-22050.mp3", 2, 576},
                                           FileCase{"mpeg25-l3-8000.mp3", 1, 576},
                                           FileCase{"mpeg1-l3-vbr-stereo-44100.mp3", 2, 1152},
                                           FileCase{"id3v2-large.mp3", 2, 1152},  // a tag to skip first
                                           FileCase{"mpeg1-l2-stereo-44100.mp2", 2, 1152}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

// ---------------------------------------------------------------------------
// Output blocks that end inside a frame

// Decodes frames of `data` from `offset` until one has been decoded whole
// into a large block; returns that frame's PCM.
Bytes nextFrame(MpegDecoder& decoder, const Bytes& data, size_t& offset, int32_t bits) {
  // Large enough for the biggest frame, 1152 sample frames of two channels at 4 bytes each, so
  // kOutputFull cannot be a correct result here.
  Bytes out(1152 * 8);
  for (;;) {
    uint32_t used = 0, written = 0;
    const auto result = decoder.decode(data.data() + offset, uint32_t(data.size() - offset), out.data(),
                                       uint32_t(out.size()), bits, 2, false, used, written);
    if (result == MpegDecoder::kFrameDone) {
      offset += used;
      out.resize(written);
      return out;
    }
    // googletest's ASSERT macros return without a value and cannot be used in a function that
    // returns one. The failure is recorded first, then an empty frame ends the loop.
    EXPECT_EQ(result, MpegDecoder::kRecoverable);
    if (result != MpegDecoder::kRecoverable) return {};
    offset += 1;
  }
}

// One output block size to test. The extra bytes are either 0 or one short of another sample
// frame: 3 of 4, 1 of 2, 5 of 6 and 7 of 8. They must stay unwritten.
struct SplitCase {
  int32_t bits;
  uint32_t roomFrames;  // room of each block, in sample frames
  uint32_t extraBytes;  // plus a partial frame's worth of bytes
};

class MpegPendingFrames : public ::testing::TestWithParam<SplitCase> {};

TEST_P(MpegPendingFrames, TailOfAFrameGoesFirstIntoTheNextBlocks) {
  const SplitCase& c = GetParam();
  const Bytes data = withGuard(fixture("mpeg1-l3-cbr128-stereo-44100.mp3"));
  const uint32_t frameBytes = 2 * uint32_t(c.bits) / 8;
  const uint32_t room = c.roomFrames * frameBytes + c.extraBytes;
  // Both decoders get the same history. Layer III frames can take data from earlier frames, and
  // synthesis overlaps them, so a decoder started at this frame would give other samples.
  MpegDecoder whole, split;
  size_t wholeAt = 0, splitAt = 0;
  for (int i = 0; i < 5; ++i) {  // past the encoder's silent first frames
    nextFrame(whole, data, wholeAt, c.bits);
    nextFrame(split, data, splitAt, c.bits);
  }
  ASSERT_EQ(wholeAt, splitAt);
  const Bytes reference = nextFrame(whole, data, wholeAt, c.bits);
  ASSERT_EQ(reference.size(), 1152 * frameBytes);

  Bytes joined;
  Bytes block(room + 16, 0xA5);
  uint32_t used = 0, written = 0;
  auto result = split.decode(data.data() + splitAt, uint32_t(data.size() - splitAt), block.data(), room, c.bits, 2,
                             false, used, written);
  EXPECT_EQ(result, MpegDecoder::kOutputFull);
  // The input of the frame is consumed in full on the first call, although only part of its output
  // fits. The rest waits inside the decoder, and later calls need no input for it.
  EXPECT_EQ(used, wholeAt - splitAt);
  EXPECT_EQ(written, c.roomFrames * frameBytes);
  // For a room of 1000 sample frames, 1152 - 1000 = 152 remain pending.
  EXPECT_EQ(split.pendingFrames(), 1152 - c.roomFrames);
  EXPECT_EQ(block[room], 0xA5);
  joined.insert(joined.end(), block.begin(), block.begin() + written);
  int blocks = 1;
  // The limit lies above the 1152 calls that the smallest room, one sample frame per block, needs.
  while (result == MpegDecoder::kOutputFull && blocks < 2000) {
    result = split.decode(data.data() + splitAt + used, 0, block.data(), room, c.bits, 2, false, used, written);
    EXPECT_EQ(used, 0u);
    EXPECT_LE(written, room);
    EXPECT_EQ(block[room], 0xA5);
    joined.insert(joined.end(), block.begin(), block.begin() + written);
    ++blocks;
  }
  EXPECT_EQ(result, MpegDecoder::kFrameDone);
  EXPECT_EQ(split.pendingFrames(), 0u);
  // The number of blocks rounded up: 2 for a room of 1000, 12 for 100 and 1152 for 1. An extra
  // empty block at the end would fail here.
  EXPECT_EQ(blocks, int((1152 + c.roomFrames - 1) / c.roomFrames));
  EXPECT_TRUE(joined == reference);
}

INSTANTIATE_TEST_SUITE_P(Blocks, MpegPendingFrames,
                         ::testing::Values(SplitCase{16, 1000, 0}, SplitCase{16, 1000, 3}, SplitCase{16, 100, 0},
                                           SplitCase{8, 1000, 1}, SplitCase{24, 1000, 5}, SplitCase{32, 1000, 7},
                                           SplitCase{32, 1, 0}));

TEST(MpegPendingFrames, PendingFramesPrecedeTheNextFrameInTheSameCall) {
  const Bytes data = withGuard(fixture("mpeg1-l3-cbr128-stereo-44100.mp3"));
  MpegDecoder whole, split;
  size_t wholeAt = 0, splitAt = 0;
  for (int i = 0; i < 5; ++i) {
    nextFrame(whole, data, wholeAt, 16);
    nextFrame(split, data, splitAt, 16);
  }
  Bytes reference = nextFrame(whole, data, wholeAt, 16);
  const Bytes second = nextFrame(whole, data, wholeAt, 16);
  reference.insert(reference.end(), second.begin(), second.end());

  // Room for two whole stereo frames at 16 bits, so the second call can hold the pending tail and
  // a complete new frame.
  Bytes block(4 * 1152 * 2);
  uint32_t used = 0, written = 0;
  ASSERT_EQ(split.decode(data.data() + splitAt, uint32_t(data.size() - splitAt), block.data(), 1000 * 4, 16, 2, false,
                         used, written),
            MpegDecoder::kOutputFull);
  Bytes joined(block.begin(), block.begin() + written);
  splitAt += used;
  ASSERT_EQ(split.decode(data.data() + splitAt, uint32_t(data.size() - splitAt), block.data(), uint32_t(block.size()),
                         16, 2, false, used, written),
            MpegDecoder::kFrameDone);
  // The 152 sample frames left from the first call come before the 1152 new ones: 1304 * 4 = 5216
  // bytes. A caller may thus pass new input while output is pending, and the order is kept.
  EXPECT_EQ(written, (152 + 1152) * 4u);
  joined.insert(joined.end(), block.begin(), block.begin() + written);
  EXPECT_TRUE(joined == reference);
  EXPECT_EQ(splitAt + used, wholeAt);
}

TEST(MpegDecoderOptions, HalfRateHalvesTheFramesItIsAskedFor) {
  const Bytes data = withGuard(fixture("mpeg1-l3-cbr128-stereo-44100.mp3"));
  MpegDecoder decoder;
  Bytes block(1152 * 4);
  size_t at = 0;
  // The counter moves only when a frame is done. A byte skipped after an error therefore retries
  // with the same rate, and the rate alternates from one decoded frame to the next on a single
  // decoder.
  for (int frames = 0; frames < 6 && at < data.size();) {
    const bool halfRate = frames % 2 == 0;
    uint32_t used = 0, written = 0;
    const auto result = decoder.decode(data.data() + at, uint32_t(data.size() - at), block.data(),
                                       uint32_t(block.size()), 16, 2, halfRate, used, written);
    if (result != MpegDecoder::kFrameDone) {
      ASSERT_EQ(result, MpegDecoder::kRecoverable);
      ++at;
      continue;
    }
    // Half rate gives 576 * 4 = 2304 bytes and full rate 4608. An option that stuck from the
    // previous call would give the wrong size on the next frame.
    EXPECT_EQ(written, (halfRate ? 576 : 1152) * 4u);
    at += used;
    ++frames;
  }
}

// ---------------------------------------------------------------------------
// Bad input

TEST(MpegBadInput, GarbageIsSkippedByteByByteWithoutCrashing) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    Bytes garbage(32768);
    uint32_t x = seed * 2654435761u;
    for (uint8_t& b : garbage) {
      // Unsigned arithmetic wraps, so a seed gives the same bytes on each run and a failure can be
      // repeated. The top byte is taken because the low bits of such a generator repeat after
      // short periods.
      x = x * 1664525u + 1013904223u;
      b = uint8_t(x >> 24);
    }
    if (seed == 4) {  // sync-like runs everywhere: headers that lead nowhere
      // An MPEG sync word begins with eight set bits followed by three more, so each 0xFF can
      // start a false header if the next byte happens to fit.
      for (size_t i = 0; i + 1 < garbage.size(); i += 7) garbage[i] = 0xFF;
    }
    const Decoded run = decodeAll(garbage, flatEq(1), 4000);
    // Most of the 32768 bytes must be skipped singly. Chance frames are allowed, but the PCM may
    // not exceed one full stereo frame for each of them.
    EXPECT_GT(run.recoverable, 20000) << "seed " << seed;
    EXPECT_LE(run.pcm.size(), size_t(run.frames) * 1152 * 4);
  }
}

TEST(MpegBadInput, TextWithoutSyncIsRecoverableUntilTooShort) {
  const std::string text = "no audio here, only words";
  const Bytes data(text.begin(), text.end());
  MpegDecoder decoder;
  Bytes block(4096);
  for (size_t at = 0; at < data.size(); ++at) {
    // Starting from 9 shows that the decoder itself sets both counts to 0 when it returns without
    // a frame.
    uint32_t used = 9, written = 9;
    const auto result = decoder.decode(data.data() + at, uint32_t(data.size() - at), block.data(),
                                       uint32_t(block.size()), 16, 2, false, used, written);
    // The text has 25 bytes and the guard is 8, so offsets 0 to 17 report a recoverable error and
    // offsets 18 to 24 ask for more input.
    const bool shorterThanGuard = data.size() - at < MAD_BUFFER_GUARD;
    EXPECT_EQ(result, shorterThanGuard ? MpegDecoder::kNeedInput : MpegDecoder::kRecoverable) << at;
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(written, 0u);
  }
}

TEST(MpegBadInput, TruncatedFrameAsksForMoreInput) {
  const Bytes data = withGuard(fixture("mpeg1-l3-cbr128-stereo-44100.mp3"));
  // Where the first frame lies.
  size_t start = 0;
  // Filled by the probe as its count of used bytes. On kFrameDone it holds the length of the frame
  // found at `start`.
  uint32_t length = 0;
  {
    MpegDecoder probe;
    Bytes block(1152 * 4);
    for (; start < data.size(); ++start) {
      uint32_t written = 0;
      const auto result = probe.decode(data.data() + start, uint32_t(data.size() - start), block.data(),
                                       uint32_t(block.size()), 16, 2, false, length, written);
      if (result == MpegDecoder::kFrameDone) break;
      ASSERT_EQ(result, MpegDecoder::kRecoverable);
    }
  }
  // Keeps the cuts in rising order and inside the frame: half the length must be more than the 10
  // bytes of the cut before it.
  ASSERT_GT(length, 100u);
  struct Cut {
    size_t bytes;
    MpegDecoder::Result expected;
  };
  // A complete frame alone is not enough: with 7 of the 8 guard bytes it still waits, and the
  // eighth makes it decodable. The first cut is even shorter than the guard.
  const Cut cuts[] = {{4, MpegDecoder::kNeedInput},
                      {10, MpegDecoder::kNeedInput},
                      {length / 2, MpegDecoder::kNeedInput},
                      {length, MpegDecoder::kNeedInput},
                      {length + MAD_BUFFER_GUARD - 1, MpegDecoder::kNeedInput},
                      {length + MAD_BUFFER_GUARD, MpegDecoder::kFrameDone}};
  for (const Cut& cut : cuts) {
    // Exactly sized copies, so a read past the end would leave the allocation.
    const Bytes part(data.begin() + start, data.begin() + start + cut.bytes);
    MpegDecoder decoder;
    Bytes block(1152 * 4);
    uint32_t used = 0, written = 0;
    EXPECT_EQ(decoder.decode(part.data(), uint32_t(part.size()), block.data(), uint32_t(block.size()), 16, 2, false,
                             used, written),
              cut.expected)
        << "cut at " << cut.bytes;
    // While waiting, the decoder consumes nothing and writes nothing, so the caller can come back
    // with the same bytes and more after them.
    EXPECT_EQ(used, cut.expected == MpegDecoder::kFrameDone ? length : 0u);
    EXPECT_EQ(written, cut.expected == MpegDecoder::kFrameDone ? 1152 * 4u : 0u);
    EXPECT_EQ(decoder.pendingFrames(), 0u);
  }
}

TEST(MpegBadInput, NullInputIsUnrecoverable) {
  MpegDecoder decoder;
  Bytes block(64);
  uint32_t used = 0, written = 0;
  EXPECT_EQ(decoder.decode(nullptr, 100, block.data(), uint32_t(block.size()), 16, 2, false, used, written),
            MpegDecoder::kUnrecoverable);
  // With n = 0 the call is a flush that needs no input, so a null pointer is accepted. As nothing
  // is pending, it reports the frame as done.
  EXPECT_EQ(decoder.decode(nullptr, 0, block.data(), uint32_t(block.size()), 16, 2, false, used, written),
            MpegDecoder::kFrameDone);
}

// ---------------------------------------------------------------------------
// Holder

// PCM of the first frames, decoded by `decoder`.
Bytes firstFrames(MpegDecoder& decoder, const Bytes& data, int frames) {
  // Reads from the start of the data each time, so results are comparable only between decoders
  // that have not decoded anything yet.
  Bytes out;
  size_t at = 0;
  for (int i = 0; i < frames; ++i) {
    const Bytes pcm = nextFrame(decoder, data, at, 16);
    out.insert(out.end(), pcm.begin(), pcm.end());
  }
  return out;
}

TEST(MpegDecoderHolder, EveryNewInstanceGetsTheCurrentSettings) {
  const Bytes data = withGuard(fixture("mpeg1-l3-cbr128-stereo-44100.mp3"));
  EqualizerSettings quiet = flatEq(1);
  // Code 55 asks for 20 - 34.92 = -14.92 dB. The last band at +20 dB lifts sub-bands 20 to 31 to
  // about +5.08 dB, so both preamp and bands have to be carried over.
  quiet.preamp = 55;
  quiet.bands[9] = 0;
  MpegDecoder plain, reference;
  reference.applyEqualizer(quiet);
  const Bytes unequalized = firstFrames(plain, data, 8);
  const Bytes expected = firstFrames(reference, data, 8);
  // If the settings did not change the PCM, the comparisons below could not tell whether they had
  // been applied.
  ASSERT_FALSE(unequalized == expected);

  MpegDecoderHolder holder;
  EXPECT_EQ(holder.current(), nullptr);
  holder.create();
  ASSERT_NE(holder.current(), nullptr);
  EXPECT_TRUE(firstFrames(*holder.current(), data, 8) == unequalized) << "defaults: equalizer off";

  holder.setEqualizer(quiet);  // applies to the live instance at once
  // The live instance has already decoded eight frames and carries their state. Only a new one can
  // match the reference, which started from nothing.
  holder.renew();
  ASSERT_NE(holder.current(), nullptr);
  EXPECT_TRUE(firstFrames(*holder.current(), data, 8) == expected) << "renew keeps the settings";

  holder.destroy();
  EXPECT_EQ(holder.current(), nullptr);
  holder.setEqualizer(flatEq(0));  // no instance: only stored
  // Two calls without an instance: the later settings must be the ones that create applies.
  holder.setEqualizer(quiet);
  holder.create();
  EXPECT_TRUE(firstFrames(*holder.current(), data, 8) == expected) << "create applies the stored settings";
}

TEST(MpegDecoderHolder, SetEqualizerReachesTheLiveInstance) {
  const Bytes data = withGuard(fixture("mpeg1-l3-cbr128-stereo-44100.mp3"));
  EqualizerSettings quiet = flatEq(1);
  quiet.preamp = 55;
  MpegDecoder reference;
  reference.applyEqualizer(quiet);
  const Bytes expected = firstFrames(reference, data, 8);

  MpegDecoderHolder holder;
  holder.create();
  // No renew follows, so the settings have to reach the decoder that already exists. They are set
  // before its first frame, as for the reference.
  holder.setEqualizer(quiet);
  EXPECT_TRUE(firstFrames(*holder.current(), data, 8) == expected);
}

// The user-interface thread moves the sliders while the playback thread
// decodes; each frame sees some mix of the two settings, never a torn gain.
TEST(MpegDecoderHolder, SettingsChangeWhileDecoding) {
  const Bytes file = fixture("mpeg1-l3-cbr128-stereo-44100.mp3");
  const Bytes data = withGuard(file);
  EqualizerSettings loud = flatEq(1), quiet = flatEq(1);
  loud.bands[0] = 10;
  quiet.preamp = 60;
  MpegDecoderHolder holder;
  holder.create();
  std::atomic<bool> done{false};
  std::thread sliders([&] {
    // Alternates between the two settings without pause until the decode ends, so changes can fall
    // at any point within a frame.
    for (int i = 0; !done.load(); ++i) holder.setEqualizer(i % 2 ? loud : quiet);
  });
  Bytes block(1152 * 4);
  size_t at = 0;
  int frames = 0;
  for (;;) {
    uint32_t used = 0, written = 0;
    const auto result = holder.current()->decode(data.data() + at, uint32_t(data.size() - at), block.data(),
                                                 uint32_t(block.size()), 16, 2, false, used, written);
    if (result == MpegDecoder::kNeedInput) break;
    if (result == MpegDecoder::kFrameDone) {
      // Gains change sample values but not their number, so the frame size holds whichever
      // settings are in force. The sample values depend on timing and are not compared.
      EXPECT_EQ(written, 1152 * 4u);
      ++frames;
      at += used;
    } else {
      ASSERT_EQ(result, MpegDecoder::kRecoverable);
      ++at;
    }
  }
  // The flag must be set before the join, or the slider loop would not end. The join in turn keeps
  // that thread from using the holder after it is destroyed.
  done = true;
  sliders.join();
  EXPECT_EQ(size_t(frames) * 1152 * 2, plainMadDecode(file).size());
}

}  // namespace
}  // namespace cadenzo::test
