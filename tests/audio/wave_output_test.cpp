/*
 * Exercises WaveOutput end to end against fake devices chosen through an environment variable.
 * Most tests follow one path: configure while closed, open a format, acquire a block, fill it and
 * set its length, submit it, then poll until it has played. Pausing first keeps the queue still so
 * its counts can be checked exactly, and the file-writing backends let the tests read back what
 * the device received. The fixture owns the output under test and the small helpers at the top
 * build its input and decode its files. Later sections run the same steps in direct and
 * always-open mode, where finishing, starving and pausing differ.
 */
#include "audio/wave_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_home.h"

namespace cadenzo::audio {
namespace {

using platform::WaveHeader;

// The variable is process-wide and outlives the test that set it, so a test must set its backend
// before the open that should use it, and the fixture puts "null" back before the next one.
void useBackend(const std::string& backend) { setenv("CADENZO_AUDIO", backend.c_str(), 1); }

std::string freshWavPath(const std::string& name) { return test::freshFolder("out") + "/" + name + ".wav"; }

// Polls every millisecond; true once cond holds, false after 30 s.
bool waitUntil(const std::function<bool()>& cond) {
  // The steady clock keeps the limit right when the wall clock is changed. The limit only stops a
  // broken test from hanging, as a passing one leaves the loop on the first poll that succeeds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Sample bytes of a RIFF WAVE file: everything after the "data" chunk header
// (the size field may lag while the device still writes).
std::vector<uint8_t> readWavData(const std::string& path) {
  // A file that does not exist yet yields no bytes, so the result is empty. Polling loops can
  // therefore call this before the device has written anything.
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first chunk starts at byte 12, after "RIFF", the size field and "WAVE".
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    // Chunk sizes are little-endian. The top byte is widened to unsigned first, so that shifting
    // it by 24 cannot run into the sign bit of an int.
    const uint32_t size = bytes[pos + 4] | bytes[pos + 5] << 8 | bytes[pos + 6] << 16 | uint32_t{bytes[pos + 7]} << 24;
    if (std::memcmp(&bytes[pos], "data", 4) == 0)
      return {bytes.begin() + static_cast<std::ptrdiff_t>(pos + 8), bytes.end()};
    // Chunks are padded to an even length and the pad byte is not part of the size, so a 5-byte
    // chunk moves the position by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  return {};
}

std::vector<int16_t> toSamples16(const std::vector<uint8_t>& bytes) {
  // An odd last byte, possible while a file is still growing, is dropped: 7 bytes give 3 samples
  // and 6 bytes are copied.
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Copying bytes avoids an unaligned 16-bit store, since p may be any offset in a block.
void put16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }

// Fills `frames` frames of the block with the same frame and submits them.
void submitFrames16(WaveOutput& out, WaveHeader* block, uint32_t frames, int16_t left, int16_t right) {
  // The channel count comes from the output, so it must be open with a 16-bit format. The caller
  // makes sure that the frames fit into the block; nothing here checks it.
  const uint32_t channels = out.format().channels;
  for (uint32_t f = 0; f < frames; ++f) {
    put16(block->data + f * channels * 2, left);
    if (channels > 1) put16(block->data + f * channels * 2 + 2, right);
  }
  // The length is set before the submit, as the queue counts follow from it: 100 stereo frames are
  // 100 * 2 * 2 = 400 bytes.
  block->bufferLength = block->bytesRecorded = frames * channels * 2;
  out.submitBlock(block);
}

// Submits `frames` frames in as many blocks as needed, each at most maxFrames long.
void submitRun16(WaveOutput& out, uint32_t frames, int16_t left, int16_t right, uint32_t maxFrames = 0xFFFFFFFF) {
  // The output must be open, because blockAlign is 0 when it is closed and is the divisor here. At
  // 44.1 kHz 16-bit stereo a block holds 16384 / 4 = 4096 frames. maxFrames must be above 0, or
  // the loop below would never finish.
  const uint32_t perBlock = std::min(maxFrames, out.blockSize() / out.format().blockAlign);
  while (frames > 0) {
    const uint32_t n = std::min(frames, perBlock);
    // acquireBlock waits while the ring is full, so on a paused output the whole run has to fit
    // into the free blocks. A playing output takes runs of any length.
    submitFrames16(out, out.acquireBlock(), n, left, right);
    frames -= n;
  }
}

// Gives each test a closed output on the "null" backend. Closing in TearDown also covers tests
// that a failed ASSERT ends early, while their device is still open.
class WaveOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { useBackend("null"); }
  void TearDown() override { out.close(); }
  WaveOutput out;
};

// ------------------------------------------------------------ ring geometry

struct GeometryCase {
  int32_t rate, channels, bits, bufferMs;
  uint32_t blockSize, blockCount;
};

class WaveOutputGeometry : public WaveOutputTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(WaveOutputGeometry, BlockSizeAndCountFollowTheDataRate) {
  const GeometryCase& c = GetParam();
  // The buffer length has to be set before open, since configure refuses an open device.
  ASSERT_TRUE(out.configure(c.bufferMs, 0, 0));
  ASSERT_TRUE(out.open(c.channels, c.rate, c.bits));
  EXPECT_EQ(out.blockSize(), c.blockSize);
  EXPECT_EQ(out.blockCount(), c.blockCount);
  // The start values differ from the expected results, so a call that leaves either argument
  // untouched fails the checks.
  uint32_t capacity = 0, queued = 1;
  out.bufferStatus(capacity, queued);
  EXPECT_EQ(capacity, c.blockSize * c.blockCount);
  EXPECT_EQ(queued, 0u);
  const platform::PcmFormat f = out.format();
  // Tag 1 is uncompressed PCM in the WAVE format header.
  EXPECT_EQ(f.formatTag, 1);
  EXPECT_EQ(f.channels, c.channels);
  EXPECT_EQ(f.samplesPerSec, static_cast<uint32_t>(c.rate));
  EXPECT_EQ(f.blockAlign, c.channels * c.bits / 8);
  EXPECT_EQ(f.avgBytesPerSec, static_cast<uint32_t>(c.rate * c.channels * c.bits / 8));
  EXPECT_EQ(f.bitsPerSample, c.bits);
}

// The expected count is the buffer's bytes divided by the block size, rounded up, and at least 2.
// For 44100 Hz stereo 16-bit, 500 ms are 88200 bytes, and 88200 / 16384 = 5.4 gives 6 blocks; 10
// ms are 1764 bytes, which would need one block but still get two. The block size itself shrinks
// with the data rate, from 16384 down to 1024 bytes.
INSTANTIATE_TEST_SUITE_P(
    Formats, WaveOutputGeometry,
    ::testing::Values(GeometryCase{44100, 2, 16, 500, 16384, 6}, GeometryCase{8000, 1, 8, 500, 1024, 4},
                      GeometryCase{11025, 1, 8, 500, 1024, 6}, GeometryCase{22050, 2, 16, 500, 8192, 6},
                      GeometryCase{48000, 1, 16, 500, 8192, 6}, GeometryCase{44100, 2, 16, 10, 16384, 2},
                      GeometryCase{8000, 1, 8, 10, 1024, 2}, GeometryCase{48000, 2, 16, 10, 16384, 2},
                      // Blocks hold whole frames: 16384 rounded down to 6-byte frames.
                      GeometryCase{44100, 2, 24, 500, 16380, 9}));

// An output that was never opened already reports a geometry and a configuration, but it has no
// blocks to hand out, so acquireBlock returns null at once instead of waiting.
TEST_F(WaveOutputTest, DefaultsBeforeTheFirstOpen) {
  EXPECT_EQ(out.blockSize(), 16384u);
  EXPECT_EQ(out.blockCount(), 8u);
  int32_t ms = 0, alwaysOpen = -1, fade = -1;
  out.getConfig(ms, alwaysOpen, fade);
  EXPECT_EQ(ms, 500);
  EXPECT_EQ(alwaysOpen, 0);
  EXPECT_EQ(fade, 0);
  EXPECT_EQ(out.acquireBlock(), nullptr);
}

// Valid buffers run from 10 to 30000 ms. A refused call changes nothing, not even the two flags
// passed with it, which is why the refused calls pass 1 for both and the check still expects 0.
TEST_F(WaveOutputTest, ConfigureRefusesBuffersOutOfRangeAndOpenDevices) {
  int32_t ms = 0, alwaysOpen = 0, fade = 0;
  for (int32_t refused : {5, 9, 30001, INT32_MAX, -1}) EXPECT_FALSE(out.configure(refused, 1, 1)) << refused;
  out.getConfig(ms, alwaysOpen, fade);
  EXPECT_EQ(ms, 500);
  EXPECT_EQ(alwaysOpen, 0);
  EXPECT_EQ(fade, 0);

  EXPECT_TRUE(out.configure(10, 0, 1));
  ASSERT_TRUE(out.open(2, 44100, 16));
  // Refused because the device is open, although 500 ms is in range; the values of the accepted
  // call stay in force.
  EXPECT_FALSE(out.configure(500, 1, 0));
  out.getConfig(ms, alwaysOpen, fade);
  EXPECT_EQ(ms, 10);
  EXPECT_EQ(alwaysOpen, 0);
  EXPECT_EQ(fade, 1);

  out.close();
  EXPECT_TRUE(out.configure(30000, 0, 0)) << "the longest buffer";
  EXPECT_TRUE(out.configure(800, 1, 0));
  out.getConfig(ms, alwaysOpen, fade);
  EXPECT_EQ(ms, 800);
  EXPECT_EQ(alwaysOpen, 1);
  EXPECT_EQ(fade, 0);
}

// A format needs at least one channel, a rate above 0 and whole-byte samples, so 12 bits fail. The
// refusals leave the output closed with an empty format, yet still usable, as the last open shows.
TEST_F(WaveOutputTest, OpenRejectsFormatsItCannotFrame) {
  EXPECT_FALSE(out.open(0, 44100, 16));
  EXPECT_FALSE(out.open(2, 0, 16));
  EXPECT_FALSE(out.open(2, 44100, 12));
  EXPECT_FALSE(out.open(-1, 44100, 16));
  EXPECT_FALSE(out.isOpen());
  EXPECT_EQ(out.format().channels, 0);
  EXPECT_TRUE(out.open(1, 8000, 8));
}

// Asking again for the current format normally keeps the device. Here the backend names no device,
// so open fails and also closes what was open, leaving no format and no blocks.
TEST_F(WaveOutputTest, NoDeviceFailsEvenForTheOpenFormat) {
  ASSERT_TRUE(out.open(2, 44100, 16));
  useBackend("no-such-backend");
  EXPECT_FALSE(out.open(2, 44100, 16));
  EXPECT_FALSE(out.isOpen());
  EXPECT_EQ(out.format().channels, 0);
  EXPECT_EQ(out.acquireBlock(), nullptr);
}

// The backend is read at every real open, so a new file shows a new device.
TEST_F(WaveOutputTest, SameFormatKeepsTheDeviceAndRingOtherFormatReopens) {
  const std::string first = freshWavPath("first");
  const std::string second = freshWavPath("second");
  useBackend("wav-fast:" + first);
  ASSERT_TRUE(out.open(2, 44100, 16));
  // Paused so that the submitted block stays queued; "wav-fast" would otherwise take it at once
  // and the counts below would depend on timing.
  out.setPaused(true);
  WaveHeader* block0 = out.acquireBlock();
  submitFrames16(out, block0, 100, 1, 1);
  ASSERT_EQ(out.queuedCount(), 1u);

  useBackend("wav-fast:" + second);
  ASSERT_TRUE(out.open(2, 44100, 16));
  // The second file is created only by a real open, so its absence proves that the running device
  // was kept along with its queue.
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_EQ(out.queuedCount(), 1u);
  EXPECT_EQ(out.queuedSamples(), 100u);
  // Blocks lie next to each other in memory and are handed out in order, so the next one is block0
  // + 1. A rebuilt ring would start over at its first block.
  EXPECT_EQ(out.acquireBlock(), block0 + 1);

  // Changing the channel count forces a reopen, which drops the queued audio. Mono halves the data
  // rate to 88200 bytes per second, hence the 8192-byte blocks.
  ASSERT_TRUE(out.open(1, 44100, 16));
  EXPECT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(out.queuedCount(), 0u);
  EXPECT_EQ(out.queuedSamples(), 0u);
  EXPECT_EQ(out.blockSize(), 8192u);
  EXPECT_EQ(out.format().channels, 1);
}

// ------------------------------------------------------------ submit

TEST_F(WaveOutputTest, ZeroLengthSubmitOnlyFreesTheBlock) {
  ASSERT_TRUE(out.open(2, 44100, 16));
  out.setPaused(true);
  WaveHeader* block = out.acquireBlock();
  ASSERT_NE(block, nullptr);
  block->bytesRecorded = 0;
  out.submitBlock(block);
  EXPECT_EQ(out.queuedCount(), 0u);
  EXPECT_EQ(out.queuedSamples(), 0u);
  EXPECT_EQ(out.acquireBlock(), block);

  submitFrames16(out, block, 10, 5, 5);
  EXPECT_EQ(out.queuedCount(), 1u);
  EXPECT_EQ(out.queuedSamples(), 10u);
  EXPECT_EQ(out.acquireBlock(), block + 1);
}

// A writer may still hold a block when another thread resets the output. Submitting that block
// afterwards must not bring old audio into the new run, so it is dropped, and the ring starts
// again from its first block.
TEST_F(WaveOutputTest, BlockHandedOutBeforeResetIsNotQueuedAfterIt) {
  ASSERT_TRUE(out.open(2, 44100, 16));
  out.setPaused(true);
  WaveHeader* block0 = out.acquireBlock();
  submitFrames16(out, block0, 10, 5, 5);
  WaveHeader* block1 = out.acquireBlock();
  out.reset();
  submitFrames16(out, block1, 10, 5, 5);
  EXPECT_EQ(out.queuedCount(), 0u);
  EXPECT_EQ(out.queuedSamples(), 0u);
  EXPECT_EQ(out.acquireBlock(), block0);
}

// ------------------------------------------------------------ fade-in

struct FadeCase {
  int32_t rate, channels, bits;
  uint32_t armedFrames;  // fadeFramesLeft after open
  uint32_t step;         // gain added per frame
  uint32_t rampFrames;   // frames scaled before the gain reaches unity
};

class WaveOutputFade : public WaveOutputTest, public ::testing::WithParamInterface<FadeCase> {};

// Expected output of a faded run whose input frames all hold `value`.
int32_t fadedSample(const FadeCase& c, uint32_t frame, int32_t value) {
  // From here on the gain would be 65536 or more, so the sample passes unchanged.
  if (frame >= c.rampFrames) return value;
  const int64_t gain = int64_t{c.step} * frame;
  // Unsigned 8-bit samples are scaled around their centre of 128. The shift rounds down, not
  // towards zero: with step 11, frame 100 has gain 1100, so 228 gives (100 * 1100 >> 16) + 128 =
  // 129 and 28 gives -2 + 128 = 126.
  if (c.bits == 8) return static_cast<int32_t>(((value - 128) * gain) >> 16) + 128;
  return static_cast<int32_t>((value * gain) >> 16);
}

TEST_P(WaveOutputFade, RampResumesAcrossBlocksAndRestartsAfterReset) {
  const FadeCase& c = GetParam();
  const std::string path = freshWavPath("fade");
  useBackend("wav-fast:" + path);
  ASSERT_TRUE(out.configure(500, 0, 1));
  ASSERT_TRUE(out.open(c.channels, c.rate, c.bits));
  EXPECT_EQ(out.fadeFramesLeft(), c.armedFrames);

  // The two channels lie equally far above and below the centre, so a gain applied to the wrong
  // channel or a wrong rounding of negative values shows up.
  const int32_t high = c.bits == 8 ? 228 : 20000;  // first channel
  const int32_t low = c.bits == 8 ? 28 : -20000;   // second channel, if any
  const uint32_t frameBytes = c.channels * c.bits / 8;
  const uint32_t perBlock = out.blockSize() / frameBytes;
  // Odd piece lengths so the ramp crosses block boundaries mid-way.
  auto submitRun = [&](uint32_t frames) {
    const uint32_t pieces[] = {1000, 3, perBlock, 777};
    for (size_t i = 0; frames > 0; ++i) {
      // No piece may exceed one block, and the last one is cut to what remains.
      const uint32_t n = std::min({frames, pieces[i % 4], perBlock});
      WaveHeader* block = out.acquireBlock();
      ASSERT_NE(block, nullptr);
      for (uint32_t f = 0; f < n; ++f) {
        uint8_t* frame = block->data + f * frameBytes;
        if (c.bits == 8) {
          frame[0] = static_cast<uint8_t>(high);
          if (c.channels > 1) frame[1] = static_cast<uint8_t>(low);
        } else {
          put16(frame, static_cast<int16_t>(high));
          if (c.channels > 1) put16(frame + 2, static_cast<int16_t>(low));
        }
      }
      block->bufferLength = block->bytesRecorded = n * frameBytes;
      out.submitBlock(block);
      frames -= n;
    }
  };
  // The extra 2000 frames outlast both the ramp and the slightly longer armed count, so the
  // counter must reach 0 and the file shows unscaled audio after the ramp.
  const uint32_t run = c.rampFrames + 2000;
  submitRun(run);
  EXPECT_EQ(out.fadeFramesLeft(), 0u);
  // Reset drops audio that has not played, so the run must finish first or the file would come out
  // too short for the frame arithmetic below.
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));

  out.reset();
  EXPECT_EQ(out.fadeFramesLeft(), c.armedFrames);
  // Reset leaves the output paused, so without this the next run would never play.
  out.setPaused(false);
  submitRun(run);
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));

  // A start the engine marks as "from the beginning" is not faded.
  out.reset();
  // Must follow the reset, which arms the fade again.
  out.setFadeFramesLeft(0);
  out.setPaused(false);
  submitRun(500);
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));
  out.close();

  const std::vector<uint8_t> data = readWavData(path);
  // The file holds the three runs back to back with nothing between them: for 44100 Hz a run is
  // 32768 + 2000 = 34768 frames, so the total is 2 * 34768 + 500 = 70036 frames.
  ASSERT_EQ(data.size(), size_t{2 * run + 500} * frameBytes);
  auto sampleAt = [&](size_t frame, uint32_t channel) -> int32_t {
    const uint8_t* p = &data[frame * frameBytes + channel * (c.bits / 8)];
    if (c.bits == 8) return *p;
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
  };
  int mismatches = 0;
  for (size_t frame = 0; frame < 2 * run + 500 && mismatches < 5; ++frame) {
    // Both faded runs start their ramp at frame 0. Frames of the third run get a position past the
    // ramp, for which fadedSample returns the input unchanged.
    const uint32_t inRun = frame < 2 * run ? static_cast<uint32_t>(frame % run) : c.rampFrames;
    for (int32_t ch = 0; ch < c.channels; ++ch) {
      const int32_t expected = fadedSample(c, inRun, ch == 0 ? high : low);
      if (sampleAt(frame, ch) != expected) {
        // The outer loop stops after about five mismatches, so a wrong ramp does not print tens of
        // thousands of lines.
        ADD_FAILURE() << "frame " << frame << " channel " << ch << ": " << sampleAt(frame, ch) << " != " << expected;
        ++mismatches;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveOutputFade,
                         ::testing::Values(FadeCase{44100, 2, 16, 33075, 2, 32768},
                                           FadeCase{8000, 1, 8, 6000, 11, 5958},
                                           FadeCase{8000, 2, 16, 6000, 11, 5958}));

// Checks the expectation helper itself against hand-worked numbers. Frame 16384 has gain 32768,
// exactly half. Frame 32767 has gain 65534, so 20000 becomes 19999.4 and rounds down to 19999,
// while -20000 becomes -19999.4 and rounds down to -20000.
TEST_F(WaveOutputTest, FadeSpotValuesAt44100) {
  const FadeCase c{44100, 2, 16, 33075, 2, 32768};
  EXPECT_EQ(fadedSample(c, 0, 20000), 0);
  EXPECT_EQ(fadedSample(c, 1, -20000), -1);
  EXPECT_EQ(fadedSample(c, 16384, 20000), 10000);
  EXPECT_EQ(fadedSample(c, 32767, 20000), 19999);
  EXPECT_EQ(fadedSample(c, 32767, -20000), -20000);
  EXPECT_EQ(fadedSample(c, 32768, 20000), 20000);
}

// ------------------------------------------------------------ peak levels

struct PeakCase {
  const char* name;
  int32_t channels, bits;
  int32_t first, second;  // sample values of every frame (8-bit: unsigned bytes)
  bool meter;
  int32_t left, right;
};

class WaveOutputPeaks : public WaveOutputTest, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(WaveOutputPeaks, LevelsOfTheFinishedBlock) {
  const PeakCase& c = GetParam();
  useBackend("wav-fast:" + freshWavPath("peaks"));
  ASSERT_TRUE(out.open(c.channels, 44100, c.bits));
  out.setMeterEnabled(c.meter);
  WaveHeader* block = out.acquireBlock();
  const uint32_t sampleBytes = c.bits / 8;
  const uint32_t frameBytes = sampleBytes * c.channels;
  // One block filled to the end, so the levels come from a single block and do not depend on which
  // of several finished last.
  const uint32_t frames = out.blockSize() / frameBytes;
  for (uint32_t f = 0; f < frames; ++f) {
    for (int32_t ch = 0; ch < c.channels; ++ch) {
      uint8_t* p = block->data + f * frameBytes + ch * sampleBytes;
      const int32_t v = ch == 0 ? c.first : c.second;
      if (c.bits == 8)
        *p = static_cast<uint8_t>(v);
      else
        put16(p, static_cast<int16_t>(v));
    }
  }
  block->bufferLength = block->bytesRecorded = frames * frameBytes;
  out.submitBlock(block);
  // Levels belong to finished blocks, so the test waits until the block has left the queue before
  // it reads them.
  ASSERT_TRUE(waitUntil([&] { return out.queuedCount() == 0; }));
  EXPECT_EQ(out.peakLeft(), c.left);
  EXPECT_EQ(out.peakRight(), c.right);
  out.reset();
  EXPECT_EQ(out.peakLeft(), 0);
  EXPECT_EQ(out.peakRight(), 0);
}

// Levels are percentages of the largest positive sample, rounded down, and samples at or below the
// centre count as 0. For 8-bit, 191 lies 63 above 128, and 63 * 100 / 127 = 49.6 gives 49. Mono
// shows the same level on both sides.
INSTANTIATE_TEST_SUITE_P(Cases, WaveOutputPeaks,
                         ::testing::Values(PeakCase{"Mono16FullScale", 1, 16, 32767, 0, true, 100, 100},
                                           PeakCase{"Stereo16FullScale", 2, 16, 32767, 32767, true, 100, 100},
                                           PeakCase{"Stereo16Half", 2, 16, 32767, 16384, true, 100, 50},
                                           PeakCase{"Stereo16NegativeNotCounted", 2, 16, -32768, -1, true, 0, 0},
                                           PeakCase{"Mono8FullScale", 1, 8, 255, 0, true, 100, 100},
                                           PeakCase{"Stereo8", 2, 8, 255, 191, true, 100, 49},
                                           PeakCase{"Stereo8BelowCentreNotCounted", 2, 8, 0, 128, true, 0, 0},
                                           PeakCase{"MeterOff", 1, 16, 32767, 0, false, 0, 0}),
                         [](const ::testing::TestParamInfo<PeakCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ measureSilence

struct SilenceCase {
  const char* name;
  int32_t channels, bits;
  bool fromStart;
  std::vector<int32_t> samples;  // 16-bit signed values, or bytes for 8-bit
  uint32_t length;               // bytes handed in (0: all of them)
  uint32_t expected;
};

class WaveOutputSilence : public WaveOutputTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(WaveOutputSilence, MeasuresTheSilentRun) {
  const SilenceCase& c = GetParam();
  ASSERT_TRUE(out.open(c.channels, 44100, c.bits));
  std::vector<uint8_t> data;
  for (int32_t s : c.samples) {
    if (c.bits == 8) {
      data.push_back(static_cast<uint8_t>(s));
    } else {
      data.push_back(static_cast<uint8_t>(s & 0xFF));
      data.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
  }
  // A length shorter than the data lets a case hand in a partial frame, as the 3-byte one does.
  const uint32_t length = c.length != 0 ? c.length : static_cast<uint32_t>(data.size());
  EXPECT_EQ(out.measureSilence(c.fromStart, data.data(), length), c.expected);
}

// The result is in bytes and counts whole frames from the chosen end up to the first one with a
// loud sample in either channel. 16-bit samples are silent from -16 to 16, 8-bit ones only at 128.
// In the seventeen case the frames are (0, 0), (16, 0), (0, 17), (0, 0): two are silent, so 2 * 4
// = 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveOutputSilence,
    ::testing::Values(SilenceCase{"Stereo16AllWithin16", 2, 16, true, {0, 16, -16, 5, 0, 0, 16, -16}, 0, 16},
                      SilenceCase{"Stereo16AllWithin16FromEnd", 2, 16, false, {0, 16, -16, 5, 0, 0, 16, -16}, 0, 16},
                      SilenceCase{"Stereo16SeventeenStopsAtItsFrame", 2, 16, true, {0, 0, 16, 0, 0, 17, 0, 0}, 0, 8},
                      SilenceCase{"Stereo16MinusSeventeen", 2, 16, true, {-17, 0, 0, 0}, 0, 0},
                      SilenceCase{"Stereo16FromEndStopsAtLoudFrame", 2, 16, false, {0, 0, 0, 17, 0, 0, 0, 0}, 0, 8},
                      SilenceCase{"Mono8OnlyCentreIsSilent", 1, 8, true, {128, 128, 129, 128}, 0, 2},
                      SilenceCase{"Mono8BelowCentre", 1, 8, true, {127, 128}, 0, 0},
                      SilenceCase{"Mono8FromEnd", 1, 8, false, {129, 128, 128, 128}, 0, 3},
                      SilenceCase{"ShorterThanAFrame", 2, 16, true, {0, 0}, 3, 0},
                      // 10 bytes: the last frame is the one ending at byte 10, the loud bytes 0..1 are outside it.
                      SilenceCase{"FromEndUsesFramesEndingAtTheEnd", 2, 16, false, {1000, 0, 0, 0, 0}, 0, 8},
                      SilenceCase{"FromStartWithTrailingBytes", 2, 16, true, {0, 0, 0, 0, 1000}, 0, 8}),
    [](const ::testing::TestParamInfo<SilenceCase>& info) { return std::string(info.param.name); });

// Without an open format there is no frame size to measure with, so even a buffer of zeros counts
// as nothing silent.
TEST_F(WaveOutputTest, MeasureSilenceWithoutAFormatIsZero) {
  const uint8_t zeros[16] = {};
  EXPECT_EQ(out.measureSilence(true, zeros, sizeof zeros), 0u);
}

// ------------------------------------------------------------ applyGain

struct GainCase {
  const char* name;
  int32_t bits;
  int32_t gain;
  std::vector<int32_t> in, out;
};

class WaveOutputGain : public WaveOutputTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(WaveOutputGain, ScalesAndClamps) {
  const GainCase& c = GetParam();
  ASSERT_TRUE(out.open(1, 44100, c.bits));
  const uint32_t bytes = c.bits / 8;
  std::vector<uint8_t> data(c.in.size() * bytes);
  for (size_t i = 0; i < c.in.size(); ++i)
    for (uint32_t b = 0; b < bytes; ++b) data[i * bytes + b] = static_cast<uint8_t>(c.in[i] >> (8 * b));
  out.applyGain(data.data(), static_cast<uint32_t>(data.size()), c.gain);
  for (size_t i = 0; i < c.out.size(); ++i) {
    int32_t v = 0;
    for (uint32_t b = 0; b < bytes; ++b) v |= int32_t{data[i * bytes + b]} << (8 * b);
    // Moves the sample's top bit to bit 31 and shifts back, which spreads the sign over the upper
    // bits. 8-bit samples are unsigned and stay as read.
    if (c.bits > 8) v = static_cast<int32_t>(static_cast<uint32_t>(v) << (32 - 8 * bytes)) >> (32 - 8 * bytes);
    EXPECT_EQ(v, c.out[i]) << "sample " << i;
  }
}

// A gain of 256 is unity. Products are rounded down, so halving -1001 gives -501 and not -500, and
// results are clamped to the sample range instead of wrapping. 8-bit samples scale around 128: 200
// doubled is 72 * 2 + 128 = 272, clamped to 255, and 10 doubled would be -108, clamped to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveOutputGain,
    ::testing::Values(
        GainCase{"Sixteen_Double", 16, 512, {1000, -1000, 20000, -20000, 32767}, {2000, -2000, 32767, -32768, 32767}},
        GainCase{"Sixteen_Half", 16, 128, {1001, -1001, -32768}, {500, -501, -16384}},
        GainCase{"Sixteen_Unity", 16, 256, {1234, -32768}, {1234, -32768}},
        GainCase{"Eight_Double", 8, 512, {130, 200, 10, 128}, {132, 255, 0, 128}},
        GainCase{"Eight_Half", 8, 128, {129, 127, 255, 0}, {128, 127, 191, 64}},
        GainCase{"TwentyFour_Double", 24, 512, {1000, 8000000, -8000000}, {2000, 8388607, -8388608}}),
    [](const ::testing::TestParamInfo<GainCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ both modes

class WaveOutputModes : public WaveOutputTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(WaveOutputModes, QueuedSamplesDrainAndFinishPlaybackFollowsTheMode) {
  const int32_t alwaysOpen = GetParam();
  ASSERT_TRUE(out.configure(500, alwaysOpen, 0));
  ASSERT_TRUE(out.open(2, 44100, 16));
  out.setPaused(true);
  submitFrames16(out, out.acquireBlock(), 4096, 100, 100);
  submitFrames16(out, out.acquireBlock(), 1000, 100, 100);
  submitFrames16(out, out.acquireBlock(), 17, 100, 100);
  // Counted in frames, not in single channel values: 4096 + 1000 + 17 = 5113.
  EXPECT_EQ(out.queuedSamples(), 5113u);
  EXPECT_EQ(out.playedSamples(), 0u);
  EXPECT_FALSE(out.allPlayed());
  uint32_t capacity = 0, queuedBytes = 0;
  out.bufferStatus(capacity, queuedBytes);
  // Queued bytes count whole blocks however little each one holds, so the 17-frame block adds a
  // full 16384.
  EXPECT_EQ(queuedBytes, 3u * 16384);

  out.setPaused(false);
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));
  EXPECT_EQ(out.playedSamples(), 5113u);
  EXPECT_EQ(out.queuedSamples(), 0u);
  // Waited for separately: having heard the last frame and getting the last block back are two
  // different conditions.
  ASSERT_TRUE(waitUntil([&] { return out.queuedCount() == 0; }));

  // Direct mode closes the device when playback finishes, while always-open mode keeps it running.
  // Both clear the position, and an empty queue counts as all played.
  out.finishPlayback();
  EXPECT_EQ(out.isOpen(), alwaysOpen != 0);
  EXPECT_EQ(out.playedSamples(), 0u);
  EXPECT_TRUE(out.allPlayed());
}

TEST_P(WaveOutputModes, ResetWakesAWriterBlockedOnAFullRing) {
  ASSERT_TRUE(out.configure(500, GetParam(), 0));
  ASSERT_TRUE(out.open(2, 44100, 16));
  out.setPaused(true);
  WaveHeader* first = nullptr;
  // The output is paused, so exactly blockCount blocks can be acquired and submitted without
  // waiting; one more would block this thread.
  for (uint32_t i = 0; i < out.blockCount(); ++i) {
    WaveHeader* block = out.acquireBlock();
    if (i == 0) first = block;
    submitFrames16(out, block, 4096, 7, 7);
  }
  ASSERT_EQ(out.queuedCount(), out.blockCount());

  std::promise<void> started;
  auto writer = std::async(std::launch::async, [&] {
    started.set_value();
    return out.acquireBlock();
  });
  // Makes sure the writer thread is running before the timed wait, so that a timeout there means
  // it is blocked and not merely unscheduled.
  started.get_future().wait();
  // Nothing frees a block on a paused output, so the writer must still wait.
  EXPECT_EQ(writer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  out.reset();
  // The future from std::async waits for its thread when destroyed, so leaving the test with the
  // writer still blocked would hang here for good.
  if (writer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    out.close();  // frees the writer, so the failure does not hang the run
    FAIL() << "reset did not wake the writer";
  }
  // The woken writer gets the ring's first block, since reset rewinds the ring as well as emptying
  // it.
  EXPECT_EQ(writer.get(), first);
  EXPECT_EQ(out.queuedCount(), 0u);
  EXPECT_EQ(out.queuedSamples(), 0u);
}

TEST_P(WaveOutputModes, CloseFreesEverythingAndClearsTheFormat) {
  ASSERT_TRUE(out.configure(500, GetParam(), 0));
  ASSERT_TRUE(out.open(2, 44100, 16));
  out.setPaused(true);
  submitFrames16(out, out.acquireBlock(), 4096, 7, 7);
  submitFrames16(out, out.acquireBlock(), 4096, 7, 7);
  out.close();
  EXPECT_FALSE(out.isOpen());
  const platform::PcmFormat f = out.format();
  EXPECT_EQ(f.formatTag, 0);
  EXPECT_EQ(f.channels, 0);
  EXPECT_EQ(f.samplesPerSec, 0u);
  EXPECT_EQ(f.avgBytesPerSec, 0u);
  EXPECT_EQ(f.blockAlign, 0);
  EXPECT_EQ(f.bitsPerSample, 0);
  // Non-zero start values, so the zeros below must have been written by the call.
  uint32_t capacity = 1, queuedBytes = 1;
  out.bufferStatus(capacity, queuedBytes);
  EXPECT_EQ(capacity, 0u);
  EXPECT_EQ(queuedBytes, 0u);
  EXPECT_EQ(out.queuedCount(), 0u);
  EXPECT_EQ(out.playedSamples(), 0u);
  EXPECT_EQ(out.acquireBlock(), nullptr);
  // Accepted only because the device is really closed. It also switches the always-open case to
  // direct mode for the open that follows.
  EXPECT_TRUE(out.configure(500, 0, 0));
  // The next open always reopens, even for the same format.
  ASSERT_TRUE(out.open(2, 44100, 16));
  EXPECT_EQ(out.queuedCount(), 0u);
  EXPECT_NE(out.acquireBlock(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, WaveOutputModes, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return std::string(info.param ? "AlwaysOpen" : "Direct");
                         });

// In direct mode a reset leaves the device paused until setPaused(false), so audio submitted in
// between stays queued and the position stays at 0.
TEST_F(WaveOutputTest, DirectResetLeavesTheDevicePaused) {
  useBackend("wav-fast:" + freshWavPath("direct-reset"));
  ASSERT_TRUE(out.open(2, 44100, 16));
  submitRun16(out, 100, 1, 1);
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));
  out.reset();
  submitRun16(out, 100, 1, 1);
  // wav-fast takes a block at once unless the device is paused.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(out.queuedCount(), 1u);
  EXPECT_EQ(out.playedSamples(), 0u);
  out.setPaused(false);
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));
  EXPECT_EQ(out.playedSamples(), 100u);
}

// ------------------------------------------------------------ always-open mode

// Run-length view of a 16-bit stereo stream: (left, right, frames).
struct FrameRun {
  int16_t left, right;
  size_t frames;
};

std::vector<FrameRun> frameRuns(const std::vector<int16_t>& samples) {
  std::vector<FrameRun> runs;
  // Steps by one left and right pair and stops before an incomplete pair at the end, so an odd
  // sample count is harmless.
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    if (!runs.empty() && runs.back().left == samples[i] && runs.back().right == samples[i + 1])
      ++runs.back().frames;
    else
      runs.push_back({samples[i], samples[i + 1], 1});
  }
  return runs;
}

size_t framesOf(const std::vector<int16_t>& samples, int16_t left, int16_t right) {
  size_t n = 0;
  // Adds 1 for each frame in which both channels match, wherever it stands in the stream.
  for (size_t i = 0; i + 1 < samples.size(); i += 2) n += samples[i] == left && samples[i + 1] == right;
  return n;
}

// The device file of "wav:" holds what has been heard, in real time. The
// file grows when the device thread next asks the backend, a few
// milliseconds after the position (which runs on between those questions)
// shows the frames heard, so the test waits for the file as well.
TEST_F(WaveOutputTest, AlwaysOpenPlaysSilenceWhenStarvedPausedAndAfterReset) {
  const std::string path = freshWavPath("always-open");
  useBackend("wav:" + path);
  ASSERT_TRUE(out.configure(500, 1, 0));
  ASSERT_TRUE(out.open(2, 44100, 16));
  // 2048 frames of 4 bytes, 8192 in all, serve as the unit for the waits below. Three of them are
  // about 0.14 s of sound.
  const size_t deviceBufferBytes = 2048 * 4;
  auto heardBytes = [&] { return readWavData(path).size(); };

  // Nothing queued: the device keeps playing zeros.
  ASSERT_TRUE(waitUntil([&] { return heardBytes() >= 3 * deviceBufferBytes; }));
  submitRun16(out, 5000, 1000, -1000);
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));
  EXPECT_EQ(out.playedSamples(), 5000u);
  EXPECT_TRUE(waitUntil([&] { return framesOf(toSamples16(readWavData(path)), 1000, -1000) >= 5000u; }));
  // The wait above ends at 5000 or more, so this separate check catches frames that were played
  // twice.
  EXPECT_EQ(framesOf(toSamples16(readWavData(path)), 1000, -1000), 5000u);

  // After reset the output is paused: queued audio waits, zeros go on.
  out.reset();
  EXPECT_EQ(out.playedSamples(), 0u);
  EXPECT_EQ(out.queuedSamples(), 0u);
  submitRun16(out, 3000, 2000, -2000);
  // Measured after the submit, so the growth waited for next happens while real audio is queued
  // but held back by the pause.
  const size_t before = heardBytes();
  ASSERT_TRUE(waitUntil([&] { return heardBytes() >= before + 10 * deviceBufferBytes; }));
  EXPECT_EQ(out.queuedCount(), 1u);
  EXPECT_EQ(out.playedSamples(), 0u);

  out.setPaused(false);
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));
  EXPECT_EQ(out.playedSamples(), 3000u);
  EXPECT_TRUE(waitUntil([&] { return framesOf(toSamples16(readWavData(path)), 2000, -2000) >= 3000u; }));
  EXPECT_EQ(framesOf(toSamples16(readWavData(path)), 2000, -2000), 3000u);
  const size_t after = heardBytes();
  ASSERT_TRUE(waitUntil([&] { return heardBytes() >= after + 3 * deviceBufferBytes; }));
  out.close();

  const std::vector<FrameRun> runs = frameRuns(toSamples16(readWavData(path)));
  // Exactly five runs means each piece of audio came out unbroken: silence, the first run,
  // silence, the second run, silence. A gap inside a run, or a stray frame between two, would
  // raise the count.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].left, 0);
  EXPECT_GE(runs[0].frames, 3 * 2048u);
  EXPECT_EQ(runs[1].left, 1000);
  EXPECT_EQ(runs[1].right, -1000);
  EXPECT_EQ(runs[1].frames, 5000u);
  EXPECT_EQ(runs[2].left, 0);
  EXPECT_GE(runs[2].frames, 8 * 2048u);
  EXPECT_EQ(runs[3].left, 2000);
  EXPECT_EQ(runs[3].right, -2000);
  EXPECT_EQ(runs[3].frames, 3000u);
  EXPECT_EQ(runs[4].left, 0);
  EXPECT_EQ(runs[4].right, 0);
}

// After a reset the position starts again from 0 and counts only what came
// after.
TEST_F(WaveOutputTest, AlwaysOpenPositionCountsOnlyHeardAudioSinceReset) {
  ASSERT_TRUE(out.configure(500, 1, 0));
  ASSERT_TRUE(out.open(2, 44100, 16));
  out.setPaused(true);
  // Fills the ring while paused: 6 blocks of 4096 frames, 24576 in all. Starting only afterwards
  // leaves plenty unplayed when the reset comes.
  for (uint32_t i = 0; i < out.blockCount(); ++i) submitRun16(out, 4096, 5, 5);
  EXPECT_EQ(out.queuedSamples(), 4096u * out.blockCount());
  out.setPaused(false);

  uint32_t last = 0;
  // Resets as soon as some audio has been heard, in the middle of playback, and checks on the way
  // that the position never runs backwards.
  ASSERT_TRUE(waitUntil([&] {
    const uint32_t played = out.playedSamples();
    EXPECT_GE(played, last);
    last = played;
    return played > 0;
  }));
  out.reset();
  EXPECT_EQ(out.playedSamples(), 0u);
  submitRun16(out, 1000, 9, 9);
  out.setPaused(false);
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));
  // Exactly the new 1000 frames: neither the audio dropped by the reset nor silence played since
  // then is counted.
  EXPECT_EQ(out.playedSamples(), 1000u);
  EXPECT_EQ(out.queuedSamples(), 0u);
}

// Always-open mode on "wav:": 1 s of one frame value queued and playing until
// 0.2 s of it has been heard, then paused. The device holds what it has not
// played, so the position stands; what the file holds afterwards shows what
// was heard.
class WaveOutputAlwaysOpenHold : public WaveOutputTest {
 protected:
  // Replaces the base SetUp without calling it, so the backend is chosen here. The path member is
  // already set, as members are initialised before SetUp runs.
  void SetUp() override {
    useBackend("wav:" + path);
    // 2000 ms need 352800 / 16384, rounded up to 22 blocks. The 44100 frames take 11 of them, so
    // they can be submitted while paused without blocking.
    ASSERT_TRUE(out.configure(2000, 1, 0));
    ASSERT_TRUE(out.open(2, 44100, 16));
    out.setPaused(true);
    submitRun16(out, 44100, 3000, -3000);
    out.setPaused(false);
    // 8820 frames are 0.2 s at 44100 Hz, which leaves about 0.8 s unplayed at the pause.
    ASSERT_TRUE(waitUntil([&] { return out.playedSamples() >= 8820; }));
    out.setPaused(true);
    heardAtPause = out.playedSamples();
    // Gives the file time to catch up with the position, and gives audio that wrongly plays on
    // time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  size_t heardInFile() { return framesOf(toSamples16(readWavData(path)), 3000, -3000); }

  const std::string path = freshWavPath("always-open-hold");
  uint32_t heardAtPause = 0;
};

// The position and the file must agree at the pause. After resuming, both must reach 44100, so no
// frame is lost or repeated around the pause.
TEST_F(WaveOutputAlwaysOpenHold, PauseStopsWhatIsHeardAndResumeLosesNothing) {
  EXPECT_EQ(out.playedSamples(), heardAtPause) << "audio played on after the pause";
  EXPECT_EQ(heardInFile(), heardAtPause);
  out.setPaused(false);
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));
  EXPECT_EQ(out.playedSamples(), 44100u);
  out.close();
  EXPECT_EQ(heardInFile(), 44100u);
}

TEST_F(WaveOutputAlwaysOpenHold, ResetDropsTheAudioTheDeviceHasNotPlayed) {
  out.reset();
  EXPECT_EQ(out.playedSamples(), 0u);
  // The device plays on, silence, from the reset.
  const size_t before = readWavData(path).size();
  // Four device buffers, 32768 bytes, pass after the reset, long enough for leftover audio to
  // reach the file if the device still held some.
  ASSERT_TRUE(waitUntil([&] { return readWavData(path).size() >= before + 4 * 2048 * 4; }));
  submitRun16(out, 1000, 5, 5);
  out.setPaused(false);
  ASSERT_TRUE(waitUntil([&] { return out.allPlayed(); }));
  EXPECT_EQ(out.playedSamples(), 1000u);
  out.close();
  // The old frame value must appear exactly as often as at the pause, although most of the second
  // had been queued; the new run uses another value so the two can be told apart.
  EXPECT_EQ(heardInFile(), heardAtPause) << "audio queued before the reset was heard after it";
  EXPECT_EQ(framesOf(toSamples16(readWavData(path)), 5, 5), 1000u);
}

}  // namespace
}  // namespace cadenzo::audio
