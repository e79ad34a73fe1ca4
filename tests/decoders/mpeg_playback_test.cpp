// MPEG files through the whole engine: what comes out equals the plain libmad
// decoding, seeks land on the right frame, bad data never ends a run early.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/player_engine.h"
#include "tests/engine/notifications.h"
#include "tests/support/plain_mad_decode.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_file.h"

namespace cadenzo::test {
namespace {

std::string mpegFixture(const std::string& name) { return std::string(CADENZO_FIXTURES) + "/mpeg/" + name; }

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string writeAll(const std::vector<uint8_t>& bytes, const std::string& name) {
  const std::string path = freshFolder("mpeg") + "/" + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

class MpegPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = notes_.target();
    engine_.setNotifyTarget(&target_);
  }
  void scanCompletely(bool on) {
    OutputOptions options = engine_.outputOptions();
    options.scanCompletely = on;
    ASSERT_TRUE(engine_.setOutputOptions(options));
  }
  // Plays what is open into a WAVE file; returns it, or nothing when the run
  // ended with the error flag.
  WavFile playToWav() {
    const std::string out = freshFolder("out") + "/out.wav";
    setenv("CADENZO_AUDIO", ("wav-fast:" + out).c_str(), 1);
    notes_.clear();
    EXPECT_TRUE(engine_.play());
    EXPECT_TRUE(notes_.waitForState(PLAY_STOPPED));
    if (notes_.states().back().lParam != 0) return {};
    return readWavFile(out);
  }
  std::vector<int16_t> playToFile() { return playToWav().samples16(); }

  Notifications notes_;
  NotifyTarget target_{};
  PlayerEngine engine_;
};

class MpegFixture : public MpegPlayback, public ::testing::WithParamInterface<const char*> {};

TEST_P(MpegFixture, EqualizerOffEqualsThePlainDecode) {
  ASSERT_TRUE(engine_.openFile(mpegFixture(GetParam())));
  EXPECT_EQ(engine_.sourceKind(), SOURCE_MPEG);
  const std::vector<int16_t> plain = plainMadDecode(readAll(mpegFixture(GetParam())));
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(playToFile(), plain);
}

INSTANTIATE_TEST_SUITE_P(Decoders, MpegFixture,
                         ::testing::Values("mpeg1-l3-cbr128-stereo-44100.mp3", "mpeg1-l3-vbr-stereo-44100.mp3",
                                           "mpeg1-l3-mono-44100.mp3", "mpeg2-l3-22050.mp3", "mpeg25-l3-8000.mp3",
                                           "mpeg25-l3-stereo-11025.mp3", "mpeg1-l2-stereo-44100.mp2", "id3v2-large.mp3",
                                           "id3v2-larger-than-audio.mp3", "apev2-at-end.mp3",
                                           "vbr-without-header-22050.mp3", "lame-info-cbr.mp3", "xing-32-frames.mp3",
                                           "riff-wrapped.wav"));

// A file whose frames switch between mono and stereo plays at the channels
// of its first frame: as long as its parts together, each frame mixed.
struct MixedCase {
  const char* name;
  uint16_t channels;
};

class MpegMixedChannels : public MpegPlayback, public ::testing::WithParamInterface<MixedCase> {};

TEST_P(MpegMixedChannels, PlaysAtTheFirstFramesChannelsForTheSumOfItsParts) {
  const std::string file = mpegFixture(GetParam().name);
  ASSERT_TRUE(engine_.openFile(file));
  // 20 frames of each: 46080 sample frames, 1044 ms.
  EXPECT_EQ(engine_.duration(), 1044);
  const WavFile out = playToWav();
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.channels, GetParam().channels);
  EXPECT_EQ(out.frames(), 40u * 1152);
  EXPECT_EQ(out.samples16(), plainMadDecodeAs(readAll(file), GetParam().channels));
}

INSTANTIATE_TEST_SUITE_P(Decoders, MpegMixedChannels,
                         ::testing::Values(MixedCase{"mono-then-stereo.mp3", 1}, MixedCase{"stereo-then-mono.mp3", 2}),
                         [](const auto& info) {
                           return std::string(info.param.channels == 1 ? "MonoThenStereo" : "StereoThenMono");
                         });

// Tags at either end are not audio: the length is the audio's, and a seek
// close to its end lands and plays the last frames.
class MpegTaggedEnd : public MpegPlayback, public ::testing::WithParamInterface<const char*> {};

TEST_P(MpegTaggedEnd, SeekNearTheEndPlaysTheLastFrames) {
  const std::string file = mpegFixture(GetParam());
  ASSERT_TRUE(engine_.openFile(file));
  // 21 frames of 1152 samples at 44100 Hz.
  EXPECT_EQ(engine_.duration(), 548);
  ASSERT_TRUE(engine_.seek(500));
  EXPECT_EQ(engine_.position(), 500);
  // Frame 19 holds 500 ms; the fresh decoder may lose it to the bit
  // reservoir, never the last frame.
  const std::vector<int16_t> after = playToFile();
  EXPECT_GE(after.size(), 1152u * 2);
  EXPECT_LE(after.size(), 2u * 1152 * 2);
}

INSTANTIATE_TEST_SUITE_P(Decoders, MpegTaggedEnd, ::testing::Values("id3v2-larger-than-audio.mp3", "apev2-at-end.mp3"),
                         [](const auto& info) {
                           return std::string(info.param[0] == 'i' ? "Id3v2LargerThanTheAudio" : "Apev2AtTheEnd");
                         });

TEST_F(MpegPlayback, FreeFormatIsRefused) {
  EXPECT_FALSE(engine_.openFile(mpegFixture("free-format.mp3")));
  EXPECT_EQ(engine_.sourceKind(), SOURCE_NONE);
  EXPECT_EQ(engine_.duration(), 0);
}

// After a seek the decoder starts afresh, so the first frame or two can be
// lost to the bit reservoir and the first decoded frame differs while the
// synthesis warms up; from the second decoded frame on, the output is the
// plain decode of a frame at or just after the target frame.
struct SeekCase {
  const char* name;
  bool scanCompletely;
  int32_t ms;
};

class MpegSeek : public MpegPlayback, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(MpegSeek, LandsOnTheFrameHoldingTheTarget) {
  const std::string file = mpegFixture("mpeg1-l3-cbr128-stereo-44100.mp3");
  scanCompletely(GetParam().scanCompletely);
  ASSERT_TRUE(engine_.openFile(file));
  const int32_t ms = GetParam().ms;
  ASSERT_TRUE(engine_.seek(ms));
  EXPECT_EQ(engine_.position(), ms);
  const std::vector<int16_t> plain = plainMadDecode(readAll(file));
  const std::vector<int16_t> after = playToFile();
  const size_t frameSamples = 1152 * 2;
  const size_t g = static_cast<size_t>(44100.0 * ms / 1000) / 1152;
  ASSERT_GE(after.size(), 2 * frameSamples);
  const std::vector<int16_t> second(after.begin() + frameSamples, after.begin() + 2 * frameSamples);
  int landedAt = -1;
  for (size_t k = 0; k < 4 && (g + k + 1) * frameSamples <= plain.size(); ++k) {
    if (std::equal(second.begin(), second.end(), plain.begin() + (g + k) * frameSamples)) {
      landedAt = static_cast<int>(k);
      break;
    }
  }
  EXPECT_GE(landedAt, 1) << "the second decoded frame lies at or after frame " << g + 1;
  EXPECT_LE(landedAt, 3);
}

INSTANTIATE_TEST_SUITE_P(Decoders, MpegSeek,
                         ::testing::Values(SeekCase{"QuickOpen", false, 1000}, SeekCase{"QuickOpenEarly", false, 100},
                                           SeekCase{"CompleteScan", true, 1000},
                                           SeekCase{"CompleteScanLate", true, 1800}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MpegPlayback, FailedSeekLeavesThePosition) {
  // Twenty real frames, then a long stretch without any sync: the quick open
  // measures the file by its size, but nothing past the frames can be found.
  std::vector<uint8_t> bytes = readAll(mpegFixture("mpeg1-l3-cbr128-stereo-44100.mp3"));
  bytes.resize(20 * 417);
  bytes.resize(bytes.size() + 200000, 0);
  ASSERT_TRUE(engine_.openFile(writeAll(bytes, "short.mp3")));
  ASSERT_TRUE(engine_.seek(200));
  EXPECT_FALSE(engine_.seek(engine_.duration() / 2));
  EXPECT_EQ(engine_.position(), 200);
}

TEST_F(MpegPlayback, GarbageBetweenFramesAndATruncatedEndPlayThrough) {
  const std::vector<uint8_t> clean = readAll(mpegFixture("mpeg1-l3-cbr128-stereo-44100.mp3"));
  const size_t plainFrames = plainMadDecode(clean).size() / 2;
  std::vector<uint8_t> bytes(clean.begin(), clean.begin() + 40 * 417);
  uint32_t seed = 7;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes.push_back(static_cast<uint8_t>(seed >> 24));
  }
  bytes.insert(bytes.end(), clean.begin() + 40 * 417, clean.end() - 200);  // the last frame cut short
  ASSERT_TRUE(engine_.openFile(writeAll(bytes, "garbage.mp3")));
  const std::vector<int16_t> out = playToFile();
  ASSERT_FALSE(out.empty()) << "the run ends normally";
  EXPECT_GE(out.size() / 2, plainFrames - 3 * 1152) << "at most the frames next to the damage are lost";
}

TEST_F(MpegPlayback, TagWithoutAudioIsRefused) {
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x10, 0};  // 2048 bytes of tag body
  tag.resize(10 + 2048, 0);
  const std::string path = writeAll(tag, "tag-only.mp3");
  EXPECT_FALSE(engine_.openFile(path));
  EXPECT_EQ(engine_.sourceKind(), SOURCE_NONE);
}

}  // namespace
}  // namespace cadenzo::test
