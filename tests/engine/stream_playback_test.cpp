// Stream runs end to end: the scripted server sends a stream, the engine
// plays it into the wav-fast device, and the output is compared with what the
// engine plays from the same bytes as a local file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/player_engine.h"
#include "tests/engine/stream_test_support.h"
#include "tests/support/output_switch_watch.h"
#include "tests/support/plain_ov_read.h"

namespace cadenzo::test {
namespace {

constexpr const char* kCbr128 = "mpeg/mpeg1-l3-cbr128-stereo-44100.mp3";

// One engine, one server, one run.
class StreamRun : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = renderTarget();
    engine_ = createQuickStreamEngine();
    target_ = notes_.target();
    mapSetNotifyWindow(engine_.get(), &target_);
    setOutput(engine_.get(), 500, 10);
    // The pool holds a whole fixture, and playback starts once it has all
    // arrived, so the decoder never catches up with the network thread.
    setStreaming(engine_.get(), 128, 128);
  }

  // Plays the server's stream to its end; the output as the device got it.
  WavFile playToEnd(const std::string& path = "/stream") {
    EXPECT_EQ(mapOpenStream(engine_.get(), server_.url(path).c_str()), 1);
    EXPECT_EQ(mapPlay(engine_.get()), 1);
    EXPECT_TRUE(notes_.waitForState(PLAY_STOPPED));
    return readWavFile(out_);
  }

  ScriptedHttpServer server_;
  Notifications notes_;
  NotifyTarget target_{};
  EngineHandle engine_;
  std::string out_;
};

TEST_F(StreamRun, MpegOverIcyPlaysWhatTheFileDecodesTo) {
  const std::string audio = fileBytes(fixturePath(kCbr128));
  server_.setScript(ServerScript().send(icyHead(4000) + withIcyMetadata(audio, 4000, "Song of the Hour")));
  const WavFile got = playToEnd();
  EXPECT_EQ(notes_.stateSequence(), (std::vector<int>{PLAY_STARTING, PLAY_PLAYING, PLAY_STOPPED}));
  EXPECT_EQ(notes_.stopFlag(), 0);
  EXPECT_EQ(notes_.titles(), std::vector<std::string>{"Song of the Hour"}) << "the reader's title";

  StreamInfo info{};
  mapGetStreamInfo(engine_.get(), &info);
  EXPECT_EQ(info.mpegVersion, 1);
  EXPECT_EQ(info.mpegLayer, 3);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.sampleRate, 44100);
  EXPECT_EQ(info.bitrate, 128);
  EXPECT_EQ(info.duration, 0);
  char name[64], genre[64], url[64];
  ASSERT_EQ(mapGetStationInfo(engine_.get(), name, genre, url, sizeof name), 1);
  EXPECT_STREQ(name, "Test Radio");
  EXPECT_STREQ(genre, "Chamber");
  EXPECT_STREQ(url, "http://radio.example/");
  EXPECT_EQ(mapGetStreamPhase(engine_.get()), STREAM_READY) << "the run has ended";
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("GET /stream HTTP/1.0\r\n"), std::string::npos);
  EXPECT_NE(requests[0].find("Icy-MetaData:1\r\n"), std::string::npos);

  const WavFile local = decodeLocally(fixturePath(kCbr128));
  ASSERT_TRUE(got.ok && local.ok);
  EXPECT_EQ(got.channels, 2);
  EXPECT_EQ(got.rate, 44100u);
  EXPECT_EQ(got.bits, 16);
  EXPECT_EQ(got.frames(), local.frames());
  EXPECT_TRUE(got.data == local.data) << "sample for sample";
}

// The start of the stream is not MPEG: detection looks for the first frame
// pair within the first 4096 bytes.
struct PrefixCase {
  const char* name;
  std::string prefix;
  const char* fixture;
  bool plays;
};

std::string id3v2(size_t bodyBytes) {
  std::string tag("ID3\x03\x00\x00", 6);
  for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>((bodyBytes >> shift) & 0x7F);
  return tag + std::string(bodyBytes, 'T');
}

std::string junk(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 0xE0);
  return bytes;
}

class StreamPrefix : public StreamRun, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(StreamPrefix, MpegIsFoundBehindTagsAndJunk) {
  const PrefixCase& c = GetParam();
  const std::string bytes = c.prefix + fileBytes(fixturePath(c.fixture));
  server_.setScript(ServerScript().send(plainHead() + bytes));
  const WavFile got = playToEnd();
  if (!c.plays) {
    EXPECT_EQ(notes_.stopFlag(), 1) << "no frame pair in the first 4096 bytes";
    EXPECT_EQ(mapGetPosition(engine_.get()), 0);
    return;
  }
  EXPECT_EQ(notes_.stopFlag(), 0);
  const WavFile local = decodeLocally(writeBytes(bytes));
  ASSERT_TRUE(got.ok && local.ok);
  EXPECT_GT(local.frames(), 40000u);
  EXPECT_EQ(got.frames(), local.frames());
  EXPECT_TRUE(got.data == local.data);
}

INSTANTIATE_TEST_SUITE_P(
    Stream, StreamPrefix,
    ::testing::Values(PrefixCase{"Id3v2Tag", id3v2(700), kCbr128, true}, PrefixCase{"Junk", junk(2500), kCbr128, true},
                      PrefixCase{"HtmlText", "<html><body>not yet</body></html>\r\n", "mpeg/mpeg1-l2-stereo-44100.mp2",
                                 true},
                      PrefixCase{"TagLargerThanTheDetectionBytes", "", "mpeg/id3v2-large.mp3", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A complete file shorter than the network prebuffer: the prebuffer wait
// ends with the data, and every byte is played.
struct ShortCase {
  const char* name;
  const char* fixture;
  bool icy;
  size_t keepBytes;  // 0: the whole file
};

class StreamShort : public StreamRun, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(StreamShort, PlaysToItsEndWithoutAnError) {
  const ShortCase& c = GetParam();
  setStreaming(engine_.get(), 32, 32);
  std::string bytes = fileBytes(fixturePath(c.fixture));
  if (c.keepBytes != 0) bytes.resize(c.keepBytes);
  ASSERT_LT(bytes.size(), 32u * 2048u);
  server_.setScript(ServerScript().send((c.icy ? icyHead() : plainHead()) + bytes));
  const WavFile got = playToEnd();
  EXPECT_EQ(notes_.stateSequence(), (std::vector<int>{PLAY_STARTING, PLAY_PLAYING, PLAY_STOPPED}));
  EXPECT_EQ(notes_.stopFlag(), 0);
  EXPECT_EQ(server_.connectionCount(), 1u) << "a finished stream is not reconnected";
  const WavFile local = decodeLocally(writeBytes(bytes));
  ASSERT_TRUE(got.ok && local.ok);
  EXPECT_GT(local.frames(), 0u);
  EXPECT_EQ(got.frames(), local.frames());
  EXPECT_TRUE(got.data == local.data);
}

INSTANTIATE_TEST_SUITE_P(Stream, StreamShort,
                         ::testing::Values(ShortCase{"Mpeg25File", "mpeg/mpeg25-l3-8000.mp3", false, 0},
                                           ShortCase{"IcyMpeg25File", "mpeg/mpeg25-l3-8000.mp3", true, 0},
                                           ShortCase{"Cbr128File", kCbr128, true, 0},
                                           ShortCase{"SmallerThanOneRead", kCbr128, false, 3000},
                                           ShortCase{"OneBlockAndABit", kCbr128, true, 2100}),
                         [](const auto& info) { return std::string(info.param.name); });

// Titles of Ogg Vorbis streams come from each logical stream's comments.
struct TitleCase {
  const char* name;
  const char* fixture;
  std::vector<std::string> titles;
};

class StreamVorbis : public StreamRun, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(StreamVorbis, PostsEachLogicalStreamsTitleAndPlaysItAll) {
  const TitleCase& c = GetParam();
  const std::string bytes = fileBytes(fixturePath(c.fixture));
  server_.setScript(ServerScript().send(plainHead() + bytes));
  const WavFile got = playToEnd();
  EXPECT_EQ(notes_.titles(), c.titles);
  EXPECT_EQ(notes_.stateSequence(), (std::vector<int>{PLAY_STARTING, PLAY_PLAYING, PLAY_STOPPED}))
      << "a chained stream goes on in the same run";
  EXPECT_EQ(notes_.stopFlag(), 0);
  char title[256] = "unchanged";
  EXPECT_EQ(mapGetStreamTitle(engine_.get(), title, sizeof title), 0) << "titles are forgotten when the run ends";

  // Tremor's own file decoding of the same bytes, links included.
  const PlainVorbis plain = plainOvRead(fixturePath(c.fixture));
  ASSERT_TRUE(got.ok && plain.ok);
  EXPECT_EQ(got.bits, 16);
  EXPECT_EQ(got.samples16().size(), plain.pcm.size());
  EXPECT_TRUE(got.samples16() == plain.pcm) << "sample for sample";
}

INSTANTIATE_TEST_SUITE_P(
    Stream, StreamVorbis,
    ::testing::Values(TitleCase{"ArtistAndTitle", "vorbis/stereo-44100.ogg", {"Cadenzo Fixtures - Plucked Chord"}},
                      TitleCase{"EmptyArtist", "stream/title-only.ogg", {"Only Title"}},
                      TitleCase{"EmptyTitle", "stream/artist-only.ogg", {}},
                      TitleCase{
                          "Chained", "stream/chained-titles.ogg", {"Artist One - Song One", "Artist Two - Song Two"}},
                      TitleCase{"ControlCharacters", "stream/control-title.ogg", {"Two Lines - Bell  [2J"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A radio whose next song has another rate and channel count: the output
// reopens for it, in the same run, and the position goes on.
TEST_F(StreamRun, ChainedStreamOfAnotherFormatReopensTheOutput) {
  const std::string path = fixturePath("vorbis/chained.ogg");
  server_.setScript(ServerScript().send(plainHead() + fileBytes(path)));
  const std::string folder = freshFolder("chain");
  OutputSwitchWatch watch(*engine_, notes_, folder + "/first.wav", folder + "/second.wav");
  const NotifyTarget target = watch.target();
  mapSetNotifyWindow(engine_.get(), &target);
  ASSERT_EQ(mapOpenStream(engine_.get(), server_.url("/stream").c_str()), 1);
  ASSERT_EQ(mapPlay(engine_.get()), 1);
  ASSERT_TRUE(watch.waitForReopen());
  EXPECT_EQ(mapGetPosition(engine_.get()), 1000) << "the second song starts at 1 s";
  watch.release();
  ASSERT_TRUE(notes_.waitForState(PLAY_STOPPED));
  EXPECT_EQ(notes_.stateSequence(), (std::vector<int>{PLAY_STARTING, PLAY_PLAYING, PLAY_STOPPED}));
  EXPECT_EQ(notes_.stopFlag(), 0);
  EXPECT_EQ(notes_.titles(), (std::vector<std::string>{"First Artist - First Song", "Second Artist - Second Song"}));

  const PlainVorbis plain = plainOvRead(path);
  ASSERT_TRUE(plain.ok);
  ASSERT_EQ(plain.linkFrames.size(), 2u);
  const auto firstEnd = plain.pcm.begin() + static_cast<long>(plain.linkFrames[0].second * 2);
  const WavFile first = readWavFile(folder + "/first.wav");
  const WavFile second = readWavFile(folder + "/second.wav");
  ASSERT_TRUE(first.ok && second.ok);
  EXPECT_EQ(first.channels, 2);
  EXPECT_EQ(first.rate, 44100u);
  EXPECT_TRUE(first.samples16() == std::vector<int16_t>(plain.pcm.begin(), firstEnd));
  EXPECT_EQ(second.channels, 1);
  EXPECT_EQ(second.rate, 22050u);
  EXPECT_TRUE(second.samples16() == std::vector<int16_t>(firstEnd, plain.pcm.end()));

  StreamInfo info{};
  mapGetStreamInfo(engine_.get(), &info);
  EXPECT_EQ(info.channels, 1) << "the stream's format is the current link's";
  EXPECT_EQ(info.sampleRate, 22050);
}

// Connections that never deliver a playable stream end the run with the
// error flag; none of them is retried.
struct FailureCase {
  const char* name;
  std::function<ServerScript()> script;
  // The Ogg Vorbis loop itself refuses a stream shorter than its first read.
  bool reachesTheLoop = false;
};

class StreamFailure : public StreamRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StreamFailure, EndsTheRunWithTheErrorFlag) {
  setStreaming(engine_.get(), 32, 4);
  server_.setScript(GetParam().script());
  playToEnd();
  const std::vector<int> states = GetParam().reachesTheLoop
                                      ? std::vector<int>{PLAY_STARTING, PLAY_PLAYING, PLAY_STOPPED}
                                      : std::vector<int>{PLAY_STARTING, PLAY_STOPPED};
  EXPECT_EQ(notes_.stateSequence(), states);
  EXPECT_EQ(notes_.stopFlag(), 1);
  EXPECT_EQ(server_.connectionCount(), 1u);
  EXPECT_EQ(mapGetStreamPhase(engine_.get()), STREAM_READY);
  EXPECT_EQ(mapGetState(engine_.get()), PLAY_STOPPED);
}

std::string noSyncBytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7919 + 3) % 0xFE);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Stream, StreamFailure,
    ::testing::Values(
        FailureCase{"HeadStallsPastTheReceiveLimit", [] { return ServerScript().send("HTTP/1.0 200 OK\r\n").stall(); }},
        FailureCase{"AcceptsAndNeverAnswers", [] { return ServerScript().stall(); }},
        FailureCase{
            "EndlessHead",
            [] { return ServerScript().send("HTTP/1.0 200 OK\r\n").repeat("X-Padding: aaaaaaaa\r\n", 1 << 20); }},
        FailureCase{"GarbageHead", [] { return ServerScript().send(noSyncBytes(3000)); }},
        FailureCase{"NotFound", [] { return ServerScript().send(ScriptedHttpServer::head("HTTP/1.0 404 Not Found")); }},
        FailureCase{"GarbageBody", [] { return ServerScript().send(plainHead() + noSyncBytes(40000)); }},
        FailureCase{"EmptyBody", [] { return ServerScript().send(icyHead()); }},
        FailureCase{"ShortOggStream",
                    [] {
                      return ServerScript().send(plainHead() +
                                                 fileBytes(fixturePath("vorbis/stereo-44100.ogg")).substr(0, 3000));
                    },
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamRun, RefusedConnectionEndsWithTheErrorFlag) {
  std::string url;
  {
    ScriptedHttpServer gone;
    url = gone.url("/");
  }
  ASSERT_EQ(mapOpenStream(engine_.get(), url.c_str()), 1);
  ASSERT_EQ(mapPlay(engine_.get()), 1);
  ASSERT_TRUE(notes_.waitForState(PLAY_STOPPED));
  EXPECT_EQ(notes_.stopFlag(), 1);
}

// The data stalls with the connection open; the wav-fast device has played
// everything at once, so the output runs dry.
struct DryCase {
  const char* name;
  bool icy;
  size_t connections;
  std::vector<int> states;
};

class StreamDry : public StreamRun, public ::testing::WithParamInterface<DryCase> {};

TEST_P(StreamDry, RadioReconnectsAndDownloadEnds) {
  const DryCase& c = GetParam();
  const std::string file = fileBytes(fixturePath(kCbr128));  // 16 blocks
  // The prebuffer takes the whole file, so the second connection starts
  // playing only once all of it has arrived.
  setStreaming(engine_.get(), 128, 16);
  const std::string head = c.icy ? icyHead() : plainHead();
  server_.setScripts(
      {ServerScript().send(head + file + file.substr(0, file.size() / 2)).stall(), ServerScript().send(head + file)});
  const WavFile got = playToEnd();
  EXPECT_EQ(notes_.stopFlag(), 0);
  EXPECT_EQ(notes_.stateSequence(), c.states);
  EXPECT_EQ(server_.connectionCount(), c.connections);
  const WavFile local = decodeLocally(fixturePath(kCbr128));
  ASSERT_TRUE(got.ok && local.ok);
  // The first connection gives at least its prebuffer (a whole file's worth)
  // and at most one and a half; the second connection the whole file.
  const double played = static_cast<double>(got.frames()) / static_cast<double>(local.frames());
  if (c.icy) {
    EXPECT_GT(played, 1.9);
    EXPECT_LT(played, 2.6);
  } else {
    EXPECT_GT(played, 0.9);
    EXPECT_LT(played, 1.6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stream, StreamDry,
    ::testing::Values(
        DryCase{"IcyStation", true, 2, {PLAY_STARTING, PLAY_PLAYING, PLAY_STARTING, PLAY_PLAYING, PLAY_STOPPED}},
        DryCase{"PlainFile", false, 1, {PLAY_STARTING, PLAY_PLAYING, PLAY_STOPPED}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamRun, FailedReconnectEndsWithTheErrorFlag) {
  const std::string file = fileBytes(fixturePath(kCbr128));
  setStreaming(engine_.get(), 128, 16);
  server_.setScripts({ServerScript().send(icyHead() + file + file).stall(),
                      ServerScript().send(ScriptedHttpServer::head("HTTP/1.0 503 Busy"))});
  playToEnd();
  EXPECT_EQ(notes_.stateSequence(), (std::vector<int>{PLAY_STARTING, PLAY_PLAYING, PLAY_STARTING, PLAY_STOPPED}));
  EXPECT_EQ(notes_.stopFlag(), 1);
  EXPECT_EQ(server_.connectionCount(), 2u);
}

// A decoder plug-in for tests: claims streams that start with "PCMS" and
// passes the 16-bit mono PCM behind the tag through. It takes all the input
// it is offered into a queue of its own (the bytes it was shown when it
// claimed the stream first) and writes at most 1000 bytes per call, so it
// still has PCM to give after the last input. A byte 'E' where a sample
// starts is a decoding error (the test's samples are multiples of 16, so
// their low bytes never are).
class PcmStreamPlugin : public engine::StreamPlugin {
 public:
  bool openStream(const uint8_t* data, uint32_t length, Format& format) override {
    if (length < 4 || std::memcmp(data, "PCMS", 4) != 0) return false;
    format = {1, 8000, 16, 128};
    queue_.assign(reinterpret_cast<const char*>(data) + 4, length - 4);
    return true;
  }
  Result decodeStream(const uint8_t* data, uint32_t length, uint32_t& consumed, platform::WaveHeader& block) override {
    queue_.append(reinterpret_cast<const char*>(data), length);
    consumed = length;
    const uint32_t n = std::min<uint32_t>({static_cast<uint32_t>(queue_.size()), block.bufferLength, 1000}) & ~1u;
    for (uint32_t i = 0; i < n; i += 2) {
      if (queue_[i] == 'E') return kError;
    }
    std::memcpy(block.data, queue_.data(), n);
    block.bytesRecorded = n;
    queue_.erase(0, n);
    return kContinue;
  }
  void closeStream() override { ++closed; }
  bool equalizesItself() const override { return false; }
  int closed = 0;

 private:
  std::string queue_;
};

TEST_F(StreamRun, PluginStreamPlaysThroughThePlugin) {
  std::string pcm;
  for (int i = 0; i < 30000; ++i) {
    // Below 0x4000: no byte 0xFF, so nothing looks like an MPEG sync.
    const int16_t sample = static_cast<int16_t>((i * 97) % 1000 * 16);
    pcm.append(reinterpret_cast<const char*>(&sample), 2);
  }
  for (const bool corrupt : {false, true}) {
    SCOPED_TRACE(corrupt ? "corrupt" : "clean");
    out_ = renderTarget();
    std::vector<std::unique_ptr<engine::StreamPlugin>> plugins;
    plugins.push_back(std::make_unique<PcmStreamPlugin>());
    auto* plugin = static_cast<PcmStreamPlugin*>(plugins.back().get());
    PlayerEngine engine({}, std::move(plugins));
    Notifications notes;
    const NotifyTarget target = notes.target();
    engine.setNotifyTarget(&target);
    setStreaming(&engine, 128, 128);
    std::string body = "PCMS" + pcm;
    if (corrupt) body[4 + 20000] = 'E';
    server_.setScript(ServerScript().send(plainHead() + body));
    ASSERT_TRUE(engine.openStream(server_.url("/pcm")));
    ASSERT_TRUE(engine.play());
    ASSERT_TRUE(notes.waitForState(PLAY_STOPPED));
    EXPECT_EQ(plugin->closed, 1);
    const WavFile got = readWavFile(out_);
    if (corrupt) {
      EXPECT_EQ(notes.stopFlag(), 1);
      continue;
    }
    EXPECT_EQ(notes.stopFlag(), 0);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.channels, 1);
    EXPECT_EQ(got.rate, 8000u);
    EXPECT_EQ(got.data.size(), pcm.size());
    EXPECT_TRUE(std::string(got.data.begin(), got.data.end()) == pcm);
  }
}

// Stopping a song rewinds it; that rewind belongs to the song and must not
// reach the stream opened next (it once ended the stream's run at once).
TEST_F(StreamRun, AStreamAfterAStoppedSongPlaysWhole) {
  const std::string audio = fileBytes(fixturePath(kCbr128));
  server_.setScript(ServerScript().send(icyHead(4000) + withIcyMetadata(audio, 4000, "Song of the Hour")));
  ASSERT_EQ(mapOpenFile(engine_.get(), fixturePath(kCbr128).c_str()), 1);
  ASSERT_EQ(mapPlay(engine_.get()), 1);
  ASSERT_TRUE(notes_.waitForState(PLAY_PLAYING));
  mapStop(engine_.get());
  notes_.clear();
  const WavFile got = playToEnd();
  EXPECT_EQ(notes_.stateSequence(), (std::vector<int>{PLAY_STARTING, PLAY_PLAYING, PLAY_STOPPED}));
  const WavFile local = decodeLocally(fixturePath(kCbr128));
  ASSERT_TRUE(got.ok && local.ok);
  EXPECT_EQ(got.frames(), local.frames());
}

}  // namespace
}  // namespace cadenzo::test
