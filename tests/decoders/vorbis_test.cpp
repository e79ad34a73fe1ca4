// Ogg Vorbis: files through the whole engine equal Tremor's own ov_read,
// seeks land on the exact sample, files without samples or without Vorbis
// are refused, and the stream decoder, fed in pieces, gives the same PCM
// across a chain and stops at corrupt pages.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "decoders/vorbis_file_decoder.h"
#include "decoders/vorbis_links.h"
#include "decoders/vorbis_stream_decoder.h"
#include "engine/player_engine.h"
#include "tests/engine/notifications.h"
#include "tests/support/output_switch_watch.h"
#include "tests/support/plain_ov_read.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_file.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a predefined macro, clang through __has_feature. The feature
// test sits in a nested #if since a preprocessor without __has_feature could not parse the call on
// the #elif line.
#define CADENZO_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CADENZO_LSAN 1
#endif
#endif
#ifdef CADENZO_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace cadenzo::test {
namespace {

// Tremor leaks its 4-byte list of serial numbers when it opens a file of 0
// samples, and when the full open fails after the test open passed. Only
// those calls run with the leak check paused (on this thread), so it still
// covers everything else.
class TremorLeakPause {
 public:
  // Without the sanitizer the class still compiles and does nothing, so callers need no #ifdef of
  // their own.
  explicit TremorLeakPause(bool pause) : paused_(pause) {
#ifdef CADENZO_LSAN
    if (paused_) __lsan_disable();
#endif
  }
  ~TremorLeakPause() {
#ifdef CADENZO_LSAN
    // The sanitizer counts disables for each thread and stops the process on an enable without a
    // matching disable, so both ends test the same paused_ value.
    if (paused_) __lsan_enable();
#endif
  }
  // A copy would run the destructor a second time and enable the check twice for one disable.
  TremorLeakPause(const TremorLeakPause&) = delete;
  TremorLeakPause& operator=(const TremorLeakPause&) = delete;

 private:
  bool paused_;
};

using decoders::VorbisFileDecoder;
using decoders::VorbisStreamDecoder;

// CADENZO_FIXTURES is a string literal that the build has to define; there is no fallback here.
std::string vorbisFixture(const std::string& name) { return std::string(CADENZO_FIXTURES) + "/vorbis/" + name; }

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Joins little-endian byte pairs whatever the host's byte order: 0x34, 0x12 becomes 0x1234, and
// 0xff, 0xff becomes -1. An odd last byte is dropped by the division.
std::vector<int16_t> toSamples(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return out;
}

// With Vorbis as the engine's one decoder, a refused file cannot be picked up by another format.
// The vector is filled by push_back because a braced list would have to copy the unique_ptr.
std::vector<std::unique_ptr<engine::LocalDecoder>> vorbisOnly() {
  std::vector<std::unique_ptr<engine::LocalDecoder>> decoders;
  decoders.push_back(std::make_unique<VorbisFileDecoder>());
  return decoders;
}

class VorbisPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = notes_.target();
    engine_.setNotifyTarget(&target_);
  }
  // Plays what is open into a WAVE file; nothing when the run ended with the
  // error flag.
  WavFile playToFile() {
    const std::string out = freshFolder("out") + "/out.wav";
    setenv("CADENZO_AUDIO", ("wav-fast:" + out).c_str(), 1);
    // Forgets the states of an earlier run; otherwise the wait below could be met at once by the
    // old PLAY_STOPPED when a test plays twice.
    notes_.clear();
    EXPECT_TRUE(engine_.play());
    EXPECT_TRUE(notes_.waitForState(PLAY_STOPPED));
    // The last state is the stop just waited for, and its lParam carries the error flag. A failed
    // run returns a default WavFile, so a partly written file is not compared.
    if (notes_.states().empty() || notes_.states().back().lParam != 0) return {};
    return readWavFile(out);
  }

  // Order matters: members are destroyed in reverse, so the engine goes first, while the target it
  // was given and the notes behind that target still exist.
  Notifications notes_;
  NotifyTarget target_{};
  PlayerEngine engine_{vorbisOnly()};
};

// One fixture with the format the engine must report for it.
struct FileCase {
  const char* name;
  int32_t channels;
  int32_t rate;
};
// googletest finds this by argument-dependent lookup; without it a failing case would be shown as
// raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to an existing fixture. TestWithParam would bring in a
// second ::testing::Test base.
class VorbisFile : public VorbisPlayback, public ::testing::WithParamInterface<FileCase> {};

// mono-8000 plays into 2048-byte blocks, smaller than the 4096 bytes of room
// the loop otherwise waits for.
TEST_P(VorbisFile, PlaysExactlyWhatOvReadGives) {
  const std::string path = vorbisFixture(GetParam().name);
  ASSERT_TRUE(engine_.openFile(path));
  EXPECT_EQ(engine_.sourceKind(), SOURCE_VORBIS);
  StreamInfo info{};
  ASSERT_TRUE(engine_.streamInfo(info));
  EXPECT_EQ(info.channels, GetParam().channels);
  EXPECT_EQ(info.sampleRate, GetParam().rate);
  EXPECT_EQ(info.mpegVersion, 0);
  const PlainVorbis plain = plainOvRead(path);
  ASSERT_TRUE(plain.ok);
  ASSERT_FALSE(plain.pcm.empty());
  // Samples over channels gives frames, then whole milliseconds, rounded down: 88198 stereo
  // samples are 44099 frames, and 44099 × 1000 / 44100 is 999. Multiplying before dividing by the
  // rate keeps the fraction of a second.
  EXPECT_EQ(info.duration, static_cast<int32_t>(plain.pcm.size() / GetParam().channels * 1000 / GetParam().rate));

  const WavFile played = playToFile();
  ASSERT_TRUE(played.ok);
  EXPECT_EQ(played.channels, GetParam().channels);
  EXPECT_EQ(played.rate, static_cast<uint32_t>(GetParam().rate));
  EXPECT_EQ(played.bits, 16);
  EXPECT_EQ(played.samples16(), plain.pcm);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VorbisFile,
                         ::testing::Values(FileCase{"stereo-44100.ogg", 2, 44100}, FileCase{"mono-22050.ogg", 1, 22050},
                                           FileCase{"mono-8000.ogg", 1, 8000}),
                         [](const auto& info) {
                           // googletest allows only letters, digits and underscores in a test
                           // name, so the extension and the dashes go: stereo-44100.ogg becomes
                           // stereo44100.
                           std::string name = info.param.name;
                           name.erase(name.find('.'));
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

TEST_F(VorbisPlayback, NominalBitrateInKilobits) {
  ASSERT_TRUE(engine_.openFile(vorbisFixture("stereo-44100.ogg")));
  StreamInfo info{};
  ASSERT_TRUE(engine_.streamInfo(info));
  EXPECT_EQ(info.bitrate, 96);  // oggenc -q 2 at 44100 Hz stereo declares 96000 bit/s
}

TEST_F(VorbisPlayback, ReplayAfterTheEndStartsFromTheBeginning) {
  const std::string path = vorbisFixture("stereo-44100.ogg");
  ASSERT_TRUE(engine_.openFile(path));
  const PlainVorbis plain = plainOvRead(path);
  ASSERT_TRUE(plain.ok);
  EXPECT_EQ(playToFile().samples16(), plain.pcm);
  // The end of a run must put the position back to 0 by itself: the second playToFile() follows
  // with no open or seek between, and has to give the whole file again.
  EXPECT_EQ(engine_.position(), 0);
  EXPECT_EQ(playToFile().samples16(), plain.pcm);
}

// The engine asks for frame trunc(90 000 × 44100 / 1000) = 3 969 000, past
// what 32-bit arithmetic holds on the way; the file's only sound lies around
// 90 s, so a wrong frame shows in the output.
TEST_F(VorbisPlayback, SeekLandsOnTheExactFrame) {
  const std::string path = vorbisFixture("long-44100.ogg");
  ASSERT_TRUE(engine_.openFile(path));
  EXPECT_EQ(engine_.duration(), 95000);
  ASSERT_TRUE(engine_.seek(90000));
  EXPECT_EQ(engine_.position(), 90000);
  // The second argument is the frame to start from, so the reference is Tremor's own output after
  // the same seek.
  const PlainVorbis plain = plainOvRead(path, 3969000);
  ASSERT_TRUE(plain.ok);
  // One sample per frame, as the file is mono: 95 × 44100 = 4 189 500 frames, less 3 969 000,
  // leaves 220 500, the last 5 s.
  ASSERT_EQ(plain.pcm.size(), 95u * 44100 - 3969000);
  // Guards the comparison below: if the first second after the seek were silent, output from a
  // wrong frame could still match.
  ASSERT_TRUE(std::any_of(plain.pcm.begin(), plain.pcm.begin() + 44100, [](int16_t s) { return std::abs(s) > 1000; }))
      << "the fixture has its tone just after 90 s";
  EXPECT_EQ(playToFile().samples16(), plain.pcm);
}

// ---------------------------------------------------------------- chained files

// chained.ogg: 1 s of stereo at 44100 Hz, then 1 s of mono at 22050 Hz.
class VorbisChain : public VorbisPlayback {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests can index
  // linkFrames[0] and [1] without checking the size again.
  void SetUp() override {
    VorbisPlayback::SetUp();
    plain_ = plainOvRead(path_);
    ASSERT_TRUE(plain_.ok);
    ASSERT_EQ(plain_.linkFrames.size(), 2u);
    // linkFrames counts frames, while plain_.pcm holds interleaved samples. The first link is
    // stereo, so 44100 frames take up 88200 samples, and the second link begins right after them.
    firstSamples_ = static_cast<size_t>(plain_.linkFrames[0].second) * 2;
  }
  // The frame offset is added to a sample offset directly, which holds only because the second
  // link is mono.
  std::vector<int16_t> secondLink(size_t fromFrame = 0) const {
    return std::vector<int16_t>(plain_.pcm.begin() + static_cast<long>(firstSamples_ + fromFrame), plain_.pcm.end());
  }

  const std::string path_ = vorbisFixture("chained.ogg");
  PlainVorbis plain_;
  size_t firstSamples_ = 0;  // interleaved samples of the first link
};

TEST_F(VorbisChain, LengthAddsUpEachLinkAtItsOwnRate) {
  ASSERT_TRUE(engine_.openFile(path_));
  const uint64_t first = plain_.linkFrames[0].second, second = plain_.linkFrames[1].second;
  // Each link is turned into milliseconds at its own rate before adding: 1000 + 1000. Adding the
  // frames first and dividing by the first rate would give 66150 × 1000 / 44100 = 1500.
  EXPECT_EQ(engine_.duration(), static_cast<int32_t>((first * 1000 / 44100) + (second * 1000 / 22050)));
  EXPECT_EQ(engine_.duration(), 2000);
  StreamInfo info{};
  ASSERT_TRUE(engine_.streamInfo(info));
  EXPECT_EQ(info.channels, 2) << "the format shown is the first link's";
  EXPECT_EQ(info.sampleRate, 44100);
}

// Each link plays at its own rate and channel count: the output reopens at
// the boundary, and the position goes on from the first link's end.
TEST_F(VorbisChain, OutputReopensForALinkOfAnotherFormat) {
  ASSERT_TRUE(engine_.openFile(path_));
  const std::string folder = freshFolder("chain");
  OutputSwitchWatch watch(engine_, notes_, folder + "/first.wav", folder + "/second.wav");
  const NotifyTarget target = watch.target();
  // Replaces the target set in SetUp, so that the watch hears of the run. This has to come before
  // play(), or the first states could pass it by.
  engine_.setNotifyTarget(&target);
  ASSERT_TRUE(engine_.play());
  ASSERT_TRUE(watch.waitForReopen());
  // Read between waitForReopen() and release(): an exact 1000 can be expected only while the run
  // stands at the boundary.
  EXPECT_EQ(engine_.position(), 1000) << "the second link starts at 1 s";
  watch.release();
  ASSERT_TRUE(notes_.waitForState(PLAY_STOPPED));
  EXPECT_EQ(notes_.stopFlag(), 0);
  // The reopen must not show as a stop and a new start; listeners see a single run.
  EXPECT_EQ(notes_.stateSequence(), (std::vector<int>{PLAY_STARTING, PLAY_PLAYING, PLAY_STOPPED}))
      << "one run for the whole chain";

  const WavFile first = readWavFile(folder + "/first.wav");
  const WavFile second = readWavFile(folder + "/second.wav");
  ASSERT_TRUE(first.ok && second.ok);
  EXPECT_EQ(first.channels, 2);
  EXPECT_EQ(first.rate, 44100u);
  EXPECT_TRUE(first.samples16() ==
              std::vector<int16_t>(plain_.pcm.begin(), plain_.pcm.begin() + static_cast<long>(firstSamples_)));
  EXPECT_EQ(second.channels, 1);
  EXPECT_EQ(second.rate, 22050u);
  EXPECT_TRUE(second.samples16() == secondLink());
  EXPECT_EQ(engine_.position(), 0);
}

// A seek into the second link before playing: the run opens the output in
// the first link's format and reopens it at the first read.
TEST_F(VorbisChain, SeekIntoTheSecondLinkPlaysItAtItsRate) {
  ASSERT_TRUE(engine_.openFile(path_));
  ASSERT_TRUE(engine_.seek(1200));
  EXPECT_EQ(engine_.position(), 1200);
  // Both opens of the output go to the same out.wav, so what is read back must be the second link
  // alone, in its own format, with nothing left from the first open.
  const WavFile played = playToFile();
  ASSERT_TRUE(played.ok);
  EXPECT_EQ(played.channels, 1);
  EXPECT_EQ(played.rate, 22050u);
  EXPECT_TRUE(played.samples16() == secondLink(22050 / 5)) << "from 0.2 s into the second link";
}

TEST(VorbisLinks, MapTheTimeLineOntoTremorsSamples) {
  using decoders::VorbisLinks;
  // Each link is {frames, channels, rate}. On a time line at 44100 Hz the second link's 22050
  // frames stretch to 44100, the empty one adds nothing, and 4800 frames at 48000 Hz shrink to
  // 4410.
  const VorbisLinks chain({{44100, 2, 44100}, {22050, 1, 22050}, {0, 6, 48000}, {4800, 6, 48000}});
  ASSERT_FALSE(chain.empty());
  EXPECT_EQ(chain.totalFrames(), 44100u + 44100u + 4410u) << "at the first link's rate";
  // The widest link decides: 6 channels × 2 bytes.
  EXPECT_EQ(chain.maxFrameBytes(), 12u);
  struct Case {
    uint64_t frame;
    int64_t tremor;
  };
  // Inside a link the offset is scaled by the rates and rounded down. Frame 44102 is 2 into the
  // second link, so 1 of its frames: 44100 + 1. Frame 88199 is 44099 in, which halves to 22049:
  // 66149. In the last link 4409 × 48000 / 44100 is 4798.9, so 4798.
  const Case cases[] = {
      {0, 0},
      {44099, 44099},
      {44100, 44100},
      {44102, 44101},
      {88199, 66149},
      {88200, 66150},
      {88200 + 4409, 66150 + 4798},
      {88200 + 4410, -1},  // the end
  };
  for (const Case& c : cases) EXPECT_EQ(chain.toTremor(c.frame), c.tremor) << c.frame;
  EXPECT_EQ(chain.fromTremor(44101), 44102u);
  EXPECT_EQ(chain.fromTremor(66150), 88200u) << "the empty link is passed over";
  // The end itself is a valid input in this direction and gives the total, whereas toTremor()
  // answers -1 for the total.
  EXPECT_EQ(chain.fromTremor(66150 + 4800), 88200u + 4410u);

  // With one link there is nothing to scale, so both directions return the number they were given.
  const VorbisLinks single({{1000, 1, 8000}});
  for (uint64_t frame : {0u, 1u, 999u}) {
    EXPECT_EQ(single.toTremor(frame), static_cast<int64_t>(frame));
    EXPECT_EQ(single.fromTremor(static_cast<int64_t>(frame)), frame);
  }
  EXPECT_EQ(single.toTremor(1000), -1);

  // No links, no channels, no rate, or a negative length. One such link makes the whole map empty,
  // even when the link before it is sound.
  for (const std::vector<VorbisLinks::Link>& broken :
       {std::vector<VorbisLinks::Link>{}, {{100, 0, 8000}}, {{100, 1, 0}}, {{100, 1, 8000}, {-1, 1, 8000}}}) {
    EXPECT_TRUE(VorbisLinks(broken).empty());
  }
}

TEST(VorbisFileDecoder, SeekReportsWhereTremorStands) {
  VorbisFileDecoder decoder;
  engine::SourceFormat format;
  uint64_t total = 0;
  ASSERT_TRUE(decoder.open(vorbisFixture("long-44100.ogg"), format, total));
  EXPECT_EQ(total, 95u * 44100);
  // Goes far ahead, back to the start, ahead again and to the last frame, so no result can come
  // from the decoder already standing there.
  for (uint64_t target : {uint64_t{3969000}, uint64_t{0}, uint64_t{1234567}, total - 1}) {
    // Starts at 1, which is none of the targets, so a seek that succeeds without setting it fails
    // the check, for target 0 as well.
    uint64_t landed = 1;
    ASSERT_TRUE(decoder.seek(target, landed)) << target;
    EXPECT_EQ(landed, target);
  }
  uint64_t landed = 7;
  // A refused seek must leave landed untouched, hence the 7 that is checked last. UINT64_MAX is
  // tried since it would turn into -1 if it were converted to a signed 64-bit position unchecked.
  EXPECT_FALSE(decoder.seek(total + 1, landed));
  EXPECT_FALSE(decoder.seek(UINT64_MAX, landed));
  EXPECT_EQ(landed, 7u);
}

// Counts entries of Linux's /proc/self/fd. The result includes ".", ".." and the descriptor of the
// folder being read, so only the difference between two calls means anything. It is 0 when the
// folder cannot be opened.
size_t openFileCount() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// A file that must not open, with the one check that may still accept it.
struct RefusalCase {
  const char* name;
  bool testOpenAccepts;  // isVorbisFile: the headers alone are Vorbis
  bool tremorLeaks;      // see TremorLeakPause
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class VorbisRefused : public VorbisPlayback, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(VorbisRefused, NeitherOpensNorCountsAsPlayable) {
  const std::string path = GetParam().name[0] == '\0' ? "" : vorbisFixture(GetParam().name);
  const size_t filesBefore = openFileCount();
  // Lives to the end of the test, so it covers the engine's attempts as well as the bare
  // decoder's.
  const TremorLeakPause pause(GetParam().tremorLeaks);
  // Repeated on the same engine, so a descriptor left open shows in the count and a refusal that
  // disturbed the engine shows in the next round.
  for (int round = 0; round < 3; ++round) {
    VorbisFileDecoder decoder;
    engine::SourceFormat format;
    format.channels = 9;
    uint64_t total = 5;
    EXPECT_FALSE(decoder.open(path, format, total));
    EXPECT_FALSE(decoder.probe(path));
    // The one answer that differs by case: a file can pass here on its headers and still be
    // refused by probe() and open(), which need the full open to work.
    EXPECT_EQ(decoders::isVorbisFile(path), GetParam().testOpenAccepts);
    EXPECT_FALSE(engine_.openFile(path));
    EXPECT_EQ(engine_.sourceKind(), SOURCE_NONE);
    EXPECT_FALSE(engine_.isPlayable(path));
  }
  EXPECT_EQ(openFileCount(), filesBefore) << "every file opened was closed";
}

INSTANTIATE_TEST_SUITE_P(Files, VorbisRefused,
                         ::testing::Values(RefusalCase{"zero-samples.ogg", true, true},
                                           RefusalCase{"not-vorbis.ogg", false, false},
                                           RefusalCase{"vorbis-then-flac.ogg", true, true},
                                           RefusalCase{"missing.ogg", false, false}, RefusalCase{"", false, false}),
                         [](const auto& info) {
                           // googletest does not accept an empty test name. EmptyPath has no dot,
                           // so find() returns npos and substr() keeps it whole; erase() at npos
                           // would throw.
                           std::string name = info.param.name[0] == '\0' ? "EmptyPath" : info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name.substr(0, name.find('.'));
                         });

TEST(VorbisFileDecoder, AcceptedFilesCloseExactlyOnce) {
  const size_t filesBefore = openFileCount();
  for (const char* name : {"stereo-44100.ogg", "chained.ogg", "mono-8000.ogg"}) {
    const std::string path = vorbisFixture(name);
    EXPECT_TRUE(decoders::isVorbisFile(path)) << name;
    VorbisFileDecoder decoder;
    EXPECT_TRUE(decoder.probe(path)) << name;
    engine::SourceFormat format;
    uint64_t total = 0;
    EXPECT_TRUE(decoder.open(path, format, total)) << name;
    // Opened again with no close() between: the first file has to be closed by the open itself, or
    // the count at the end is too high.
    EXPECT_TRUE(decoder.open(path, format, total)) << "a second open replaces the first";
    decoder.close();
    // The second close() must do nothing, and so must the destructor that follows it.
    decoder.close();
  }
  EXPECT_EQ(openFileCount(), filesBefore);
}

// ---------------------------------------------------------------- stream decoder

// One run of the stream decoder as the stream loop drives it: input in pieces
// whenever it asks, output blocks whose room cycles through `rooms`.
struct StreamRun {
  int lastResult = 0;
  bool sawCorrupt = false;
  std::vector<uint8_t> pcm;  // every submitted block's bytes, in order
  // At each report of a new logical stream: bytes produced so far and the
  // stream's format and TITLE.
  struct Change {
    // Counted over the whole output, not within the current block.
    size_t atByte;
    VorbisStreamDecoder::Info info;
    std::string title;
  };
  std::vector<Change> changes;
  int refusedSmallBlocks = 0;  // blocks that received nothing since the pending piece did not fit
};

// oggenc writes the name in lower case.
std::string titleOf(const vorbis_comment* comments) {
  if (comments == nullptr) return {};
  for (int i = 0; i < comments->comments; ++i) {
    // Vorbis comments carry their own length, so the text is built from that and not from a
    // terminating zero.
    const std::string entry(comments->user_comments[i], static_cast<size_t>(comments->comment_lengths[i]));
    // rfind() with position 0 tests for a prefix; "title=" is 6 characters, so "title=First Song"
    // gives "First Song".
    if (entry.rfind("title=", 0) == 0) return entry.substr(6);
  }
  return {};
}

// Feeds `data` and collects the PCM until the data runs out or the decoder reports corruption.
// `pieces` and `rooms` are used in rotation and must not be empty, as rooms[0] and the remainders
// below rely on it.
StreamRun runStream(const std::vector<uint8_t>& data, const std::vector<uint32_t>& pieces,
                    const std::vector<uint32_t>& rooms) {
  StreamRun run;
  VorbisStreamDecoder decoder;
  size_t roomIndex = 0;
  std::vector<uint8_t> block(rooms[0]);
  uint32_t used = 0;  // bytes of `block` filled
  size_t fed = 0;
  size_t pieceIndex = 0;
  // Hands over the next piece, cut to the decoder's input size and to what is left of the data.
  // Returns false when nothing was left or the decoder gave no area, which ends the run.
  auto feed = [&] {
    const uint32_t want = std::min(pieces[pieceIndex++ % pieces.size()], VorbisStreamDecoder::kInputBytes);
    const size_t n = std::min<size_t>(want, data.size() - fed);
    uint8_t* area = decoder.inputArea();
    if (area == nullptr) return false;
    std::memcpy(area, data.data() + fed, n);
    decoder.inputWritten(static_cast<uint32_t>(n));
    fed += n;
    return n > 0;
  };
  // Runs after each decode(), so streamChanged() has to report a new stream once only. Bytes in
  // finished blocks plus those in the current one give the place of the change.
  auto noteChange = [&] {
    if (decoder.streamChanged()) {
      run.changes.push_back({run.pcm.size() + used, decoder.info(), titleOf(decoder.comments())});
    }
  };

  EXPECT_TRUE(feed());
  // Asked after a single piece, so each list of pieces starts with 4096, which is enough for these
  // fixtures; the odd sizes come later.
  EXPECT_TRUE(decoder.readHeaders());
  noteChange();
  // The bound turns a decoder that makes no progress into a failed comparison instead of a test
  // that hangs.
  for (int calls = 0; calls < 1000000; ++calls) {
    if (decoder.wantsInput() && !feed()) break;  // the end of the data
    const uint32_t room = static_cast<uint32_t>(block.size()) - used;
    // Taken before decode(), which changes it. Samples are counted per channel: 1024 pending in
    // stereo are 1024 × 2 × 2 = 4096 bytes.
    const uint32_t pendingBytes = decoder.pendingSamples() * 2u * static_cast<uint32_t>(decoder.info().channels);
    // An arbitrary value, so a decode() that leaves it unset shows up in the checks instead of
    // passing for 0.
    uint32_t written = 12345;
    const int result = decoder.decode(block.data() + used, room, written);
    run.lastResult = result;
    EXPECT_LE(written, room);
    // Going on would move `used` past the end of the block and make the next room wrap around.
    if (written > room) break;
    // Must come before noteChange(), which counts the bytes of this call as produced ahead of the
    // change.
    used += written;
    noteChange();
    if (result == VorbisStreamDecoder::kCorrupt) {
      run.sawCorrupt = true;
      break;
    }
    if (result == VorbisStreamDecoder::kBlockFull) {
      // `used` is still 0 after the call, so this block got nothing at all, and the pending piece
      // was larger than its room. Blocks that were partly filled first do not count.
      if (used == 0 && pendingBytes > room) ++run.refusedSmallBlocks;
      run.pcm.insert(run.pcm.end(), block.begin(), block.begin() + used);
      // Only here does the room change: the full block goes out, even when empty, and the next
      // size in the rotation takes its place.
      block.assign(rooms[++roomIndex % rooms.size()], 0);
      used = 0;
    }
  }
  // The last block is seldom full when the loop ends; what it holds was decoded before the end or
  // the damage and belongs to the output.
  run.pcm.insert(run.pcm.end(), block.begin(), block.begin() + used);
  return run;
}

struct StreamCase {
  const char* name;
  std::vector<uint32_t> pieces;
  std::vector<uint32_t> rooms;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class VorbisStream : public ::testing::TestWithParam<StreamCase> {};

// The first stream is 1 s of stereo at 44100 Hz, the second 1 s of mono at
// 22050 Hz in pages of about 20 ms; ov_read over the file crosses the link
// the same way.
TEST_P(VorbisStream, ChainDecodesLikeOvReadAndReportsEachStream) {
  const std::string path = vorbisFixture("chained.ogg");
  const PlainVorbis plain = plainOvRead(path);
  ASSERT_TRUE(plain.ok);
  ASSERT_EQ(plain.linkFrames.size(), 2u);

  const StreamRun run = runStream(readAll(path), GetParam().pieces, GetParam().rooms);
  EXPECT_FALSE(run.sawCorrupt);
  EXPECT_EQ(toSamples(run.pcm), plain.pcm);

  ASSERT_EQ(run.changes.size(), 2u);
  EXPECT_EQ(run.changes[0].atByte, 0u);
  EXPECT_EQ(run.changes[0].title, "First Song");
  EXPECT_EQ(run.changes[0].info.channels, 2);
  EXPECT_EQ(run.changes[0].info.sampleRate, 44100);
  EXPECT_EQ(run.changes[0].info.nominalBitrate, 80000);
  // A stereo frame of 16-bit samples is 4 bytes, so 44100 frames put the change at byte 176400,
  // whatever the block sizes.
  EXPECT_EQ(run.changes[1].atByte, plain.linkFrames[0].second * 4) << "reported where the first stream's PCM ends";
  EXPECT_EQ(run.changes[1].title, "Second Song");
  EXPECT_EQ(run.changes[1].info.channels, 1);
  EXPECT_EQ(run.changes[1].info.sampleRate, 22050);
}

// The PCM must not depend on how input or output is cut. In BlocksBelowAFrame the 3-byte block
// cannot hold one 4-byte stereo frame, though it can hold a 2-byte mono one; UnevenPieces cuts the
// input down to single bytes.
INSTANTIATE_TEST_SUITE_P(Pieces, VorbisStream,
                         ::testing::Values(StreamCase{"MixedBlocks", {4096}, {3000, 16384, 4096, 7001, 65536}},
                                           StreamCase{"LargeBlocks", {4096}, {65536}},
                                           // Smaller than one synthesis piece of the stereo stream: each
                                           // piece is split over blocks rather than stalling.
                                           StreamCase{"TinyBlocks", {4096}, {2048}},
                                           StreamCase{"BlocksBelowAFrame", {4096}, {3000, 3}},
                                           StreamCase{"UnevenPieces", {4096, 1, 700, 33, 2500}, {16384, 3000}}),
                         [](const auto& info) { return std::string(info.param.name); });

// An output block with 3000 bytes of room cannot take a long block's 1024
// stereo frames (4096 bytes): it receives nothing and goes out empty.
TEST(VorbisStreamDecoder, BlockTooSmallForThePendingPieceReceivesNothing) {
  const StreamRun run = runStream(readAll(vorbisFixture("stereo-44100.ogg")), {4096}, {16384, 3000});
  // Shows that the refusal really happened, many times over; the PCM check alone would pass if it
  // had not.
  EXPECT_GT(run.refusedSmallBlocks, 10);
  EXPECT_EQ(toSamples(run.pcm), plainOvRead(vorbisFixture("stereo-44100.ogg")).pcm);
}

// Where each page's body lies. Damage is made there: damage to a page's
// lacing values can make it look longer, which only reads as more to come.
struct PageBody {
  // Offset from the start of the file, not of the page.
  size_t at;
  size_t bytes;
};

// Walks the Ogg pages: 27 fixed bytes, the last of them the number of segments, then one length
// byte for each segment, then the body. Lengths of 255 and 10 mean a body of 265 bytes that starts
// 29 bytes into the page. Stops at the first place without "OggS" or with a header that is cut
// short.
std::vector<PageBody> pageBodies(const std::vector<uint8_t>& data) {
  std::vector<PageBody> pages;
  size_t at = 0;
  while (at + 27 <= data.size() && std::memcmp(&data[at], "OggS", 4) == 0) {
    const size_t segments = data[at + 26];
    if (at + 27 + segments > data.size()) break;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += data[at + 27 + i];
    pages.push_back({at + 27 + segments, body});
    at += 27 + segments + body;
  }
  return pages;
}

TEST(VorbisStreamDecoder, CorruptPageAfterTheHeadersIsReported) {
  const std::string path = vorbisFixture("stereo-44100.ogg");
  std::vector<uint8_t> data = readAll(path);
  const std::vector<PageBody> pages = pageBodies(data);
  // Leaves at least one page behind the damaged one, so the run has more data to come when it
  // meets the damage.
  ASSERT_GE(pages.size(), 6u);
  // Pages 0 and 1 hold the headers; page 4 is audio.
  for (size_t i = 0; i < 8; ++i) data[pages[4].at + pages[4].bytes / 2 + i] ^= 0x5a;

  const StreamRun run = runStream(data, {4096}, {16384});
  EXPECT_TRUE(run.sawCorrupt);
  EXPECT_EQ(run.lastResult, VorbisStreamDecoder::kCorrupt);
  const std::vector<int16_t> plain = plainOvRead(path).pcm;
  const std::vector<int16_t> got = toSamples(run.pcm);
  // Shows that decoding stopped early, and keeps std::equal below from reading past the end of
  // plain.
  ASSERT_LT(got.size(), plain.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), plain.begin())) << "what came before the damage is intact";
}

TEST(VorbisStreamDecoder, EveryCallAfterCorruptionSaysSo) {
  std::vector<uint8_t> data = readAll(vorbisFixture("mono-22050.ogg"));
  const std::vector<PageBody> pages = pageBodies(data);
  ASSERT_GE(pages.size(), 4u);
  // One changed byte is enough, as the page's checksum covers the body. Being in the last page, it
  // is met only after the audio pages before it have been taken in.
  data[pages[3].at + pages[3].bytes - 1] ^= 0xff;  // the last page, in its last byte
  VorbisStreamDecoder decoder;
  std::vector<uint8_t> out(65536);
  size_t fed = 0;
  int result = 0;
  for (int calls = 0; calls < 10000 && result != VorbisStreamDecoder::kCorrupt; ++calls) {
    if (decoder.wantsInput()) {
      const size_t n = std::min<size_t>(VorbisStreamDecoder::kInputBytes, data.size() - fed);
      // Running out of data here would mean that the damage went unnoticed.
      ASSERT_GT(n, 0u) << "the end came before the damaged page";
      std::memcpy(decoder.inputArea(), data.data() + fed, n);
      decoder.inputWritten(static_cast<uint32_t>(n));
      fed += n;
    }
    uint32_t written = 0;
    // Each call writes over the same buffer; only the result matters in this test.
    result = decoder.decode(out.data(), static_cast<uint32_t>(out.size()), written);
  }
  ASSERT_EQ(result, VorbisStreamDecoder::kCorrupt);
  // No input is fed between these calls. `written` starts at 1, so the decoder has to set it to 0
  // itself.
  for (int i = 0; i < 3; ++i) {
    uint32_t written = 1;
    EXPECT_EQ(decoder.decode(out.data(), static_cast<uint32_t>(out.size()), written), VorbisStreamDecoder::kCorrupt);
    EXPECT_EQ(written, 0u);
  }
}

// A fixture, where to start in it, and whether its first piece must pass as Vorbis.
struct HeaderCase {
  const char* name;
  size_t skip;  // bytes cut from the front
  bool accepted;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name << " from byte " << c.skip; }

class VorbisStreamHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(VorbisStreamHeaders, FirstPieceDecidesTheFormat) {
  const std::vector<uint8_t> data = readAll(vorbisFixture(GetParam().name));
  VorbisStreamDecoder decoder;
  const size_t n = std::min<size_t>(VorbisStreamDecoder::kInputBytes, data.size() - GetParam().skip);
  ASSERT_NE(decoder.inputArea(), nullptr);
  std::memcpy(decoder.inputArea(), data.data() + GetParam().skip, n);
  decoder.inputWritten(static_cast<uint32_t>(n));
  // One piece decides, with no second try. zero-samples.ogg passes here although the file decoder
  // refuses it, since only the headers are judged.
  EXPECT_EQ(decoder.readHeaders(), GetParam().accepted);
  if (GetParam().accepted) {
    EXPECT_GT(decoder.info().channels, 0);
    EXPECT_GT(decoder.info().sampleRate, 0);
  } else {
    EXPECT_EQ(decoder.info().channels, 0);
    EXPECT_TRUE(decoder.wantsInput()) << "a refused first piece is dropped";
  }
}

// Cutting 100 bytes removes the whole first page, 27 + 1 + 30 = 58 bytes, and with it the
// identification header that marks the stream as Vorbis.
INSTANTIATE_TEST_SUITE_P(Starts, VorbisStreamHeaders,
                         ::testing::Values(HeaderCase{"stereo-44100.ogg", 0, true},
                                           HeaderCase{"zero-samples.ogg", 0, true},
                                           HeaderCase{"not-vorbis.ogg", 0, false},
                                           HeaderCase{"stereo-44100.ogg", 100, false}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           // stereo-44100.ogg is listed twice and test names must be unique, so
                           // the shortened start gets a suffix.
                           return name.substr(0, name.find('.')) + (info.param.skip ? "Cut" : "");
                         });

// Headers followed by no audio are an ordinary end for a stream: runStream() still requires
// readHeaders() to succeed, and the run then ends with no PCM and no corruption.
TEST(VorbisStreamDecoder, StreamWithoutSamplesEndsQuietly) {
  const StreamRun run = runStream(readAll(vorbisFixture("zero-samples.ogg")), {4096}, {16384});
  EXPECT_FALSE(run.sawCorrupt);
  EXPECT_TRUE(run.pcm.empty());
}

}  // namespace
}  // namespace cadenzo::test
