/*
 * Tests the wave decoder by comparing decoded bytes with independently obtained reference bytes. A
 * test writes or picks a wav file, opens it in a decoder to learn its layout, and builds the
 * expected PCM from the raw data and that layout. The actual bytes come either from stepping a
 * decoder directly or from playing the file through an engine whose output device is itself a wav
 * file. Seek tests compare the remaining output with the matching tail of the same reference, so
 * both the landing frame and the samples after it are checked. The engine device is chosen through
 * a process-wide environment variable, which has to be set before an engine is built.
 */
#include "decoders/wave_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/player_engine.h"
#include "platform/acm.h"
#include "tests/engine/notifications.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_file.h"
#include "tests/support/wave_builder.h"

namespace cadenzo::test {
namespace {

using decoders::WaveDecoder;
using decoders::WaveLayout;

// Keeps the payload beside the path, so a test can work out the expected output without reading
// the file back.
struct WaveSample {
  std::string path;
  Bytes data;  // the data chunk's bytes
};

// Seeded noise makes a shifted, repeated or dropped stretch show up as a mismatch, which constant
// data would hide. The LIST chunk puts something between the format and the data, so the decoder
// has to walk the chunks to find the data. declaredSize sets the size passed for the data chunk
// apart from the bytes really written; sample.data keeps the real bytes.
WaveSample writeSample(const FmtFields& fmt, size_t dataBytes, int64_t declaredSize = -1, uint32_t seed = 5) {
  WaveSample sample;
  sample.data = noise(dataBytes, seed);
  sample.path = WaveBuilder()
                    .fmt(fmt)
                    .chunk("LIST", Bytes{'I', 'N', 'F', 'O'})
                    .data(sample.data, declaredSize)
                    .write(freshFolder("in") + "/in.wav");
  return sample;
}

// Bytes in one frame across its channels: 24-bit stereo gives 24 / 8 * 2 = 6. The division comes
// first, so this holds for sample sizes that are whole bytes.
uint32_t frameBytes(const platform::WaveFormatEx& pcm) { return pcm.bitsPerSample / 8u * pcm.channels; }

// What the data decodes to in one piece: the bytes themselves (whole frames)
// for PCM, one conversion of all of it for anything else.
Bytes referencePcm(const WaveLayout& layout, Bytes data) {
  if (layout.isPcm()) {
    // A trailing partial frame is dropped: 176403 bytes of 16-bit stereo become 176400, because 3
    // bytes do not fill a 4-byte frame.
    data.resize(data.size() - data.size() % frameBytes(layout.pcmFormat));
    return data;
  }
  std::unique_ptr<platform::AcmStream> stream;
  EXPECT_EQ(platform::AcmStream::open(stream, layout.sourceFormat, layout.pcmFormat), platform::kAcmOk);
  // EXPECT records a failure but carries on, and ASSERT cannot be used in a function that returns
  // a value, so a stream that failed to open has to be caught here before it is dereferenced.
  if (!stream) return {};
  uint32_t outBytes = 0;
  EXPECT_EQ(stream->size(static_cast<uint32_t>(data.size()), outBytes, platform::kAcmSizeSource), platform::kAcmOk);
  Bytes out(outBytes);
  // The header holds raw pointers into data and out, so neither vector may be resized until the
  // header has been unprepared.
  platform::AcmStreamHeader header;
  header.source = data.data();
  header.sourceLength = static_cast<uint32_t>(data.size());
  header.destination = out.data();
  header.destinationLength = outBytes;
  EXPECT_EQ(stream->prepareHeader(header), platform::kAcmOk);
  EXPECT_EQ(stream->convert(header), platform::kAcmOk);
  EXPECT_EQ(stream->unprepareHeader(header), platform::kAcmOk);
  // The size asked for beforehand is an allowance for the output; the conversion reports how much
  // it really wrote, and only that part is the reference.
  out.resize(header.destinationLengthUsed);
  return out;
}

// Runs decodeStep with `room` bytes at a time until the end.
Bytes decodeAll(WaveDecoder& decoder, uint32_t room) {
  Bytes out;
  Bytes buffer(room);
  // The step limit turns a decoder that never reports its end into a test failure instead of a
  // hang.
  for (int steps = 0; steps < 1000000; ++steps) {
    uint32_t produced = 0;
    const WaveDecoder::Step step = decoder.decodeStep(buffer.data(), room, produced);
    EXPECT_NE(step, WaveDecoder::Step::kError);
    EXPECT_LE(produced, room);
    // Appended before the step is examined, so bytes delivered together with the final step are
    // kept. An error also ends the loop and returns what was gathered so far, with the failure
    // already recorded.
    out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
    if (step != WaveDecoder::Step::kMore) return out;
  }
  ADD_FAILURE() << "the data never ended";
  return out;
}

// One engine whose only decoder is a WaveDecoder, playing into a wav-fast file.
class WaveEngine {
 public:
  // The variable is set before the engine is constructed, so the engine cannot pick up an older
  // device setting. It replaces the value left by an earlier WaveEngine, since the environment is
  // shared by the whole process.
  WaveEngine() : outPath_(freshFolder("out") + "/out.wav") {
    setenv("CADENZO_AUDIO", ("wav-fast:" + outPath_).c_str(), 1);
    std::vector<std::unique_ptr<engine::LocalDecoder>> decoders;
    decoders.push_back(std::make_unique<WaveDecoder>());
    engine_ = std::make_unique<PlayerEngine>(std::move(decoders));
    target_ = notes_.target();
    engine_->setNotifyTarget(&target_);
  }
  PlayerEngine& engine() { return *engine_; }

  // Plays from wherever the engine stands to the end; what the device got.
  WavFile playToEnd() {
    // Forgets notifications from an earlier run or seek; a stopped state left over from before
    // would satisfy the wait below at once, and the output would be read too early.
    notes_.clear();
    EXPECT_TRUE(engine_->play());
    EXPECT_TRUE(notes_.waitForState(PLAY_STOPPED));
    const std::vector<Message> states = notes_.states();
    EXPECT_FALSE(states.empty());
    // back() on an empty vector is undefined, and the EXPECT above does not stop the function.
    if (!states.empty()) {
      EXPECT_EQ(states.back().lParam, 0) << "the run ended with the error flag";
    }
    // Read after the stop has been reported. The caller gets this run alone, which the replay test
    // depends on when it compares each run with a single copy of the data.
    return readWavFile(outPath_);
  }

 private:
  std::string outPath_;
  // Members are destroyed in reverse order, so the engine goes first, while the target it was
  // given by address and the notifications behind it still exist.
  Notifications notes_;
  NotifyTarget target_{};
  std::unique_ptr<PlayerEngine> engine_;
};

// ------------------------------------------------------------ every format

struct PlayCase {
  const char* name;
  FmtFields fmt;
  size_t dataBytes;
  // The default leaves the declared size to the builder; another value is declared as it stands,
  // such as 1000000 for a chunk of 3000 real bytes.
  int64_t declaredSize = -1;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

// The sizes aim at boundaries. The 3 extra bytes of the 16-bit stereo case must not play. A
// 2048-byte mono IMA block gives 4089 frames, or 8178 bytes, and that case also ends with 100
// bytes of an unfinished block. With 3-byte source frames, 4096 = 3 * 1365 + 1, so a read of that
// size has to be cut back to a whole frame.
std::vector<PlayCase> playCases() {
  return {
      {"Pcm8Mono8000", pcmFmt(1, 8000, 8), 10400},
      {"Pcm8Stereo11025", pcmFmt(2, 11025, 8), 2 * 11025},
      {"Pcm16Mono22050", pcmFmt(1, 22050, 16), 2 * 22050},
      {"Pcm16Stereo44100PartialLastFrame", pcmFmt(2, 44100, 16), 4 * 44100 + 3},
      {"Pcm24Stereo48000", pcmFmt(2, 48000, 24), 6 * 48000},
      {"Pcm32Mono16000", pcmFmt(1, 16000, 32), 4 * 16000},
      {"PcmDataPastEndOfFile", pcmFmt(1, 8000, 16), 3000, 1000000},
      {"ImaMono8000Block256", imaFmt(1, 8000, 256), 256 * 40},
      // One block decodes to more than an output block holds.
      {"ImaMono8000Block2048IncompleteLastBlock", imaFmt(1, 8000, 2048), 2048 * 5 + 100},
      {"ImaStereo22050Block2048", imaFmt(2, 22050, 2048), 2048 * 12},
      {"AlawStereo8000", g711Fmt(6, 2, 8000), 2 * 8000},
      // 4096 source bytes would end inside a 3-byte frame.
      {"MulawThreeChannels44100", g711Fmt(7, 3, 44100), 3 * 44100},
      {"FloatStereo22050", floatFmt(2, 22050), 8 * 22050},
      {"Gsm8000", gsmFmt(8000), 65 * 120},
  };
}

class WaveFormatsTest : public ::testing::TestWithParam<PlayCase> {};

// The output must not depend on how the caller slices it. For the 6-byte frames of 24-bit stereo,
// 96 and 16380 are whole multiples, while 1000 and 4096 each leave 4 bytes over. Each room gets a
// new decoder, so every pass starts at the beginning of the data.
TEST_P(WaveFormatsTest, StepsInAnyRoomGiveTheWholeData) {
  const PlayCase& c = GetParam();
  const WaveSample sample = writeSample(c.fmt, c.dataBytes, c.declaredSize);
  for (uint32_t room : {96u, 1000u, 4096u, 16380u}) {
    WaveDecoder decoder;
    engine::SourceFormat format;
    uint64_t total = 0;
    ASSERT_TRUE(decoder.open(sample.path, format, total));
    const Bytes expected = referencePcm(decoder.layout(), sample.data);
    // Without this, a reference that failed to convert would be empty and would match a decoder
    // that delivered nothing.
    ASSERT_FALSE(expected.empty());
    const Bytes decoded = decodeAll(decoder, room);
    EXPECT_EQ(decoded.size(), expected.size()) << "room " << room;
    EXPECT_TRUE(decoded == expected) << "room " << room;
  }
}

TEST_P(WaveFormatsTest, PlaysThroughTheEngine) {
  const PlayCase& c = GetParam();
  const WaveSample sample = writeSample(c.fmt, c.dataBytes, c.declaredSize);
  WaveEngine player;
  ASSERT_TRUE(player.engine().openFile(sample.path));
  EXPECT_EQ(player.engine().sourceKind(), SOURCE_WAVE);

  // The engine owns its own decoder, so a second one is opened on the same file to learn the PCM
  // format and build the reference.
  WaveDecoder probe;
  engine::SourceFormat format;
  uint64_t total = 0;
  ASSERT_TRUE(probe.open(sample.path, format, total));
  const Bytes expected = referencePcm(probe.layout(), sample.data);

  const WavFile out = player.playToEnd();
  ASSERT_TRUE(out.ok);
  // Format tag 1 is plain PCM: the device receives decoded samples even when the source is
  // compressed.
  EXPECT_EQ(out.formatTag, 1);
  EXPECT_EQ(out.channels, probe.layout().pcmFormat.channels);
  EXPECT_EQ(out.rate, probe.layout().pcmFormat.samplesPerSec);
  EXPECT_EQ(out.bits, probe.layout().pcmFormat.bitsPerSample);
  EXPECT_EQ(out.data.size(), expected.size());
  EXPECT_TRUE(out.data == expected) << "the device must get exactly the decoded samples";
}

INSTANTIATE_TEST_SUITE_P(Files, WaveFormatsTest, ::testing::ValuesIn(playCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A codec block that decodes to more than the room is handed out over several
// steps; meanwhile no more source is read, so the decoded backlog stays
// within one block however long the file.
TEST(WaveDecoder, ReadsNoSourceWhileDecodedOutputFillsTheRoom) {
  const FmtFields fmt = imaFmt(1, 8000, 2048);  // 4089 frames, 8178 bytes per block
  const WaveSample sample = writeSample(fmt, 2048 * 40);
  WaveDecoder decoder;
  engine::SourceFormat format;
  uint64_t total = 0;
  ASSERT_TRUE(decoder.open(sample.path, format, total));
  // Smaller than a decoded block, so one block needs four steps: three of 2048 bytes and a last
  // one of 2034.
  constexpr uint32_t kRoom = 2048;
  constexpr uint64_t kBlockPcm = 8178;
  Bytes buffer(kRoom);
  uint64_t delivered = 0;
  for (int step = 0; step < 1000; ++step) {
    uint32_t produced = 0;
    const WaveDecoder::Step result = decoder.decodeStep(buffer.data(), kRoom, produced);
    ASSERT_NE(result, WaveDecoder::Step::kError);
    delivered += produced;
    // Integer division counts whole source blocks taken. With one block consumed and one room
    // delivered, the backlog is 8178 - 2048 = 6130 bytes. The subtraction below is unsigned, so
    // delivering more than was decoded wraps to a huge number and fails as well.
    const uint64_t decoded = decoder.dataConsumed() / 2048 * kBlockPcm;
    ASSERT_LE(decoded - delivered, kBlockPcm) << "step " << step;
    if (result == WaveDecoder::Step::kEnd) break;
  }
  // Also shows that the loop stopped at the real end: 40 blocks are 327120 bytes, which full rooms
  // deliver in 160 steps, well under the limit of 1000.
  EXPECT_EQ(delivered, 40 * kBlockPcm);
}

// ------------------------------------------------------------ real files

struct FixtureCase {
  const char* file;
  int32_t durationMs;
  int32_t channels;
  int32_t rate;
  // Bits of the decoded output, not of the stored codec: the IMA ADPCM file is listed with 16.
  int32_t bits;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class WaveFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

// Checks one file from three sides: what the engine reports about it, what a separate decoder
// reports, and the bytes that reach the device.
TEST_P(WaveFixtureTest, PlaysEveryFrame) {
  const FixtureCase& c = GetParam();
  const std::string path = std::string(CADENZO_FIXTURES) + "/wave/" + c.file;
  const WavFile input = readWavFile(path);
  ASSERT_TRUE(input.ok) << path;

  WaveEngine player;
  EXPECT_TRUE(player.engine().isPlayable(path)) << "the content test agrees with the open";
  ASSERT_TRUE(player.engine().openFile(path));
  EXPECT_EQ(player.engine().duration(), c.durationMs);
  StreamInfo info{};
  ASSERT_TRUE(player.engine().streamInfo(info));
  EXPECT_EQ(info.channels, c.channels);
  EXPECT_EQ(info.sampleRate, c.rate);

  WaveDecoder decoder;
  engine::SourceFormat format;
  uint64_t total = 0;
  ASSERT_TRUE(decoder.open(path, format, total));
  EXPECT_EQ(decoder.bitsPerSample(), c.bits);
  const Bytes expected = referencePcm(decoder.layout(), input.data);

  const WavFile out = player.playToEnd();
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.bits, c.bits);
  EXPECT_EQ(out.data.size(), expected.size());
  EXPECT_TRUE(out.data == expected);
  // For PCM the device output is also compared with the untouched file data, so this check does
  // not rest on referencePcm.
  if (decoder.layout().isPcm()) {
    EXPECT_TRUE(out.data == input.data) << "PCM plays sample for sample";
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WaveFixtureTest,
                         ::testing::Values(FixtureCase{"pcm8-mono-8000.wav", 1000, 1, 8000, 8},
                                           FixtureCase{"pcm16-stereo-44100.wav", 1000, 2, 44100, 16},
                                           FixtureCase{"pcm16-mono-22050.wav", 1000, 1, 22050, 16},
                                           FixtureCase{"pcm24-stereo-48000.wav", 500, 2, 48000, 24},
                                           // Its whole codec blocks, not the 2000 ms of whole seconds.
                                           FixtureCase{"ima-adpcm-nofact-stereo-22050.wav", 2519, 2, 22050, 16},
                                           FixtureCase{"pcm16-mono-8000-junk-first.wav", 250, 1, 8000, 16}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "pcm8-mono-8000.wav" becomes "pcm8_mono_8000_wav". The cast matters
                           // because isalnum is undefined for negative char values.
                           std::string name = info.param.file;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// A compressed file without "fact" is as long as the frames its blocks decode
// to: within one block of the 2.5 s of audio sox encoded, and a seek into its
// last half second plays from there.
TEST(WaveDecoder, FactlessLengthIsItsDecodedFrames) {
  const std::string path = std::string(CADENZO_FIXTURES) + "/wave/ima-adpcm-nofact-stereo-22050.wav";
  WaveDecoder decoder;
  engine::SourceFormat format;
  uint64_t total = 0;
  ASSERT_TRUE(decoder.open(path, format, total));
  const Bytes decoded = referencePcm(decoder.layout(), readWavFile(path).data);
  // A decoded frame is 4 bytes here: two channels of 16 bits.
  EXPECT_EQ(total, decoded.size() / 4) << "every decoded frame counts";
  const uint64_t encoded = 22050 * 5 / 2;
  // The larger value is chosen first because both are unsigned and a negative difference would
  // wrap.
  EXPECT_LT(total > encoded ? total - encoded : encoded - total, decoder.layout().framesPerCodecBlock);

  WaveEngine player;
  ASSERT_TRUE(player.engine().openFile(path));
  ASSERT_TRUE(player.engine().seek(2400)) << "2400 ms lies inside the file";
  const WavFile out = player.playToEnd();
  // This is frame 52920. With 1017-frame blocks it lies in block 52, which starts at 52884, so an
  // exact landing plays 36 frames more than total - target. The upper limit leaves room for
  // landing one block earlier.
  const uint64_t target = 2400 * 22050 / 1000;
  EXPECT_GE(out.frames(), total - target);
  EXPECT_LT(out.frames(), total - target + 2 * 1017) << "from the block that holds the target";
  // Aligned from the end, because the exact landing frame is not asked for here.
  EXPECT_TRUE(std::equal(out.data.begin(), out.data.end(), decoded.end() - static_cast<long>(out.data.size())))
      << "the end of the file plays";
}

// ------------------------------------------------------------ open

TEST(WaveDecoder, OpenFillsFormatAndLength) {
  // Ten seconds: 1764000 bytes / 4 bytes per frame = 441000 frames.
  const WaveSample tenSeconds = writeSample(pcmFmt(2, 44100, 16), 1764000);
  WaveDecoder decoder;
  engine::SourceFormat format;
  uint64_t total = 0;
  ASSERT_TRUE(decoder.open(tenSeconds.path, format, total));
  EXPECT_EQ(decoder.kind(), SOURCE_WAVE);
  EXPECT_EQ(total, 441000u);
  EXPECT_EQ(format.channels, 2);
  EXPECT_EQ(format.sampleRate, 44100);
  // In thousands of bits per second, rounded down: 176400 * 8 / 1000 = 1411.2.
  EXPECT_EQ(format.bitrate, 1411);
  EXPECT_EQ(format.mpegVersion, 0);
  EXPECT_EQ(decoder.bitsPerSample(), 16);

  const WaveSample ima = writeSample(imaFmt(2, 22050, 1024), 1024 * 30);
  ASSERT_TRUE(decoder.open(ima.path, format, total)) << "a second open replaces the first";
  EXPECT_EQ(format.channels, 2);
  EXPECT_EQ(format.sampleRate, 22050);
  EXPECT_EQ(format.bitrate, static_cast<int32_t>(imaFmt(2, 22050, 1024).avgBytes * 8 / 1000));
  EXPECT_EQ(decoder.bitsPerSample(), 16);
  // In a 1024-byte stereo block, 8 header bytes carry the first frame and the other 1016 bytes
  // carry 1016 more at 4 bits per channel, giving 1017 per block and 30510 in total.
  EXPECT_EQ(total, 30u * 1017u) << "without \"fact\": 30 blocks of 1017 frames";

  const WaveSample pcm24 = writeSample(pcmFmt(2, 48000, 24), 600);
  ASSERT_TRUE(decoder.open(pcm24.path, format, total));
  EXPECT_EQ(decoder.bitsPerSample(), 24);
}

// Covers three kinds of bad input: wrong content under a .wav name, a missing file and a folder.
// Tags are refused both by path and on an open file, since a good wave file still has none to
// give.
TEST(WaveDecoder, RefusesWhatIsNotWaveAndHasNoTag) {
  const std::string folder = freshFolder("bad");
  const std::string text = WaveBuilder::writeBytes(folder + "/text.wav", Bytes{'h', 'e', 'l', 'l', 'o'});
  const WaveSample good = writeSample(pcmFmt(1, 8000, 8), 100);
  WaveDecoder decoder;
  engine::SourceFormat format;
  uint64_t total = 0;
  EXPECT_FALSE(decoder.open(text, format, total));
  EXPECT_FALSE(decoder.open(folder + "/missing.wav", format, total));
  EXPECT_FALSE(decoder.open(folder, format, total));
  EXPECT_FALSE(decoder.probe(text));
  EXPECT_TRUE(decoder.probe(good.path));
  TagInfo tag{};
  EXPECT_FALSE(decoder.readFileTag(good.path, tag));
  ASSERT_TRUE(decoder.open(good.path, format, total));
  EXPECT_FALSE(decoder.readTag(tag));
  // Closing must take the decoder back to a state where seek reports failure, even for frame 0,
  // which was valid a moment before.
  decoder.close();
  uint64_t landed = 0;
  EXPECT_FALSE(decoder.seek(0, landed)) << "nothing open";
}

// ------------------------------------------------------------ seeking

TEST(WaveDecoder, PcmSeekLandsOnTheExactFrame) {
  const WaveSample tenSeconds = writeSample(pcmFmt(2, 44100, 16), 1764000);
  WaveDecoder decoder;
  engine::SourceFormat format;
  uint64_t total = 0;
  ASSERT_TRUE(decoder.open(tenSeconds.path, format, total));
  uint64_t landed = 0;
  ASSERT_TRUE(decoder.seek(110250, landed));  // 2500 ms
  EXPECT_EQ(landed, 110250u);
  const Bytes rest = decodeAll(decoder, 16384);
  ASSERT_EQ(rest.size(), 1764000u - 441000u);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), tenSeconds.data.begin() + 441000))
      << "2500 ms is 441000 bytes after the data start";
}

TEST(WaveDecoder, CompressedSeekLandsOnTheBlockThatHoldsTheTarget) {
  const FmtFields fmt = imaFmt(1, 8000, 256);  // 505 frames per block
  const WaveSample sample = writeSample(fmt, 256 * 40);
  WaveDecoder decoder;
  engine::SourceFormat format;
  uint64_t total = 0;
  ASSERT_TRUE(decoder.open(sample.path, format, total));
  const Bytes whole = referencePcm(decoder.layout(), sample.data);
  // The targets sit around block edges: 504 is the last frame of block 0, 506 is just inside block
  // 1, 10099 is the last of block 19, and 19999 lies in the final block, which starts at 19695.
  for (uint64_t target : {0u, 1u, 504u, 506u, 5000u, 10099u, 19999u}) {
    // Starts out larger than any target, so a seek that returns true without setting it fails the
    // checks below.
    uint64_t landed = 99999999;
    ASSERT_TRUE(decoder.seek(target, landed)) << target;
    EXPECT_EQ(landed % 505, 0u) << target;
    EXPECT_LE(landed, target);
    EXPECT_LT(target - landed, 2u * 505) << "within a block (the byte rate is rounded)";
    // The call order is seek, resetForSeek, then decodeStep. From the second target on, the
    // decoder has already run to its end, so this also covers restarting a finished decoder.
    decoder.resetForSeek();
    const Bytes rest = decodeAll(decoder, 4096);
    // Output is 16-bit mono, so frames become bytes by doubling: landing on 4545 for target 5000
    // skips 9090 bytes.
    ASSERT_EQ(rest.size(), whole.size() - landed * 2) << target;
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole.begin() + static_cast<long>(landed * 2)))
        << "the landed frame is the one that plays next, target " << target;
  }
}

TEST(WaveDecoder, SeekPastTheDataOfALongFactEndsAtOnce) {
  // "fact" claims far more frames than the data holds.
  const FmtFields fmt = imaFmt(1, 8000, 256);
  const Bytes data = noise(256 * 4);
  const std::string path = WaveBuilder().fmt(fmt).fact(8000 * 100).data(data).write(freshFolder("fact") + "/long.wav");
  WaveDecoder decoder;
  engine::SourceFormat format;
  uint64_t total = 0;
  ASSERT_TRUE(decoder.open(path, format, total));
  // The length follows the "fact" chunk, although four blocks of 505 frames hold only 2020.
  EXPECT_EQ(total, 800000u);
  uint64_t landed = 0;
  ASSERT_TRUE(decoder.seek(8000 * 50, landed));
  // Frame 400000 does not exist in the data, so the seek succeeds but lands no later than the
  // data's end, and the next decode has nothing left to deliver.
  EXPECT_LE(landed, 4u * 505);
  EXPECT_TRUE(decodeAll(decoder, 4096).empty());
}

TEST(WaveDecoder, EngineSeekPlaysFromThere) {
  const WaveSample tenSeconds = writeSample(pcmFmt(2, 44100, 16), 1764000);
  WaveEngine player;
  ASSERT_TRUE(player.engine().openFile(tenSeconds.path));
  EXPECT_EQ(player.engine().duration(), 10000);
  ASSERT_TRUE(player.engine().seek(2500));
  // Read before play is called, so the position must follow the seek itself and not wait for
  // playback.
  EXPECT_EQ(player.engine().position(), 2500);
  const WavFile out = player.playToEnd();
  ASSERT_EQ(out.data.size(), 1764000u - 441000u);
  EXPECT_TRUE(std::equal(out.data.begin(), out.data.end(), tenSeconds.data.begin() + 441000));
}

TEST(WaveDecoder, EngineSeekInCompressedDataShowsTheBlockStart) {
  const FmtFields fmt = imaFmt(1, 8000, 256);
  const WaveSample sample = writeSample(fmt, 256 * 40);  // 20200 frames
  WaveDecoder reference;
  engine::SourceFormat format;
  uint64_t total = 0;
  ASSERT_TRUE(reference.open(sample.path, format, total));
  const Bytes whole = referencePcm(reference.layout(), sample.data);

  WaveEngine player;
  ASSERT_TRUE(player.engine().openFile(sample.path));
  ASSERT_TRUE(player.engine().seek(1300));  // frame 10400, inside block 20 (10100..10604)
  const int32_t shown = player.engine().position();
  // Integer division gives 1262 ms, not the requested 1300.
  EXPECT_EQ(shown, 10100 * 1000 / 8000) << "the position is where playback really resumes";
  const WavFile out = player.playToEnd();
  // Frames times 2 bytes: 20200 of the 40400 decoded bytes are skipped.
  const size_t skipped = static_cast<size_t>(10100) * 2;
  ASSERT_EQ(out.data.size(), whole.size() - skipped);
  EXPECT_TRUE(std::equal(out.data.begin(), out.data.end(), whole.begin() + static_cast<long>(skipped)));
}

// After a run ends by itself the next one starts from the beginning again.
TEST(WaveDecoder, ReplayAfterTheEndStartsOver) {
  // PCM and a block codec are both tried, since the codec also carries conversion state from one
  // run to the next. The file is opened once per format, outside the run loop, so the second play
  // has to go back to the start without a new open or seek.
  for (const FmtFields& fmt : {pcmFmt(2, 22050, 16), imaFmt(2, 22050, 2048)}) {
    const WaveSample sample = writeSample(fmt, 2048 * 10);
    WaveEngine player;
    ASSERT_TRUE(player.engine().openFile(sample.path));
    WaveDecoder reference;
    engine::SourceFormat format;
    uint64_t total = 0;
    ASSERT_TRUE(reference.open(sample.path, format, total));
    const Bytes expected = referencePcm(reference.layout(), sample.data);
    for (int run = 0; run < 2; ++run) {
      const WavFile out = player.playToEnd();
      EXPECT_EQ(out.data.size(), expected.size()) << "run " << run << " tag " << fmt.tag;
      EXPECT_TRUE(out.data == expected) << "run " << run << " tag " << fmt.tag;
    }
  }
}

}  // namespace
}  // namespace cadenzo::test
