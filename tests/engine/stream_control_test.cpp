// Commands and status queries while a stream run is in each of its phases,
// and mapStop from every one of them.
//
// A run is held in Playing by an output that waits for a prebuffer of its
// whole (long) buffer while the server sends a little and then stalls: the
// device never starts, so the output never runs dry and nothing reconnects.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/player_engine.h"
#include "tests/engine/stream_test_support.h"

namespace cadenzo::test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Runs streams from a local scripted server and checks what the engine reports and accepts in each
// phase. A test scripts the server's bytes, starts the run with play, and polls until the run
// reaches the phase it wants, because the run goes on in the background. Only then does it send
// commands or take its readings, and mapStop ends the run. The scripts finish in a stall, which
// keeps a run where it is instead of letting it end or reconnect.
constexpr const char* kCbr128 = "mpeg/mpeg1-l3-cbr128-stereo-44100.mp3";

class StreamControl : public ::testing::Test {
 protected:
  void SetUp() override {
    renderTarget();
    engine_ = createEngine();
    target_ = notes_.target();
    mapSetNotifyWindow(engine_.get(), &target_);
    // The 100 asks for the whole output buffer before the device starts. The audio a script sends
    // must not fill that buffer, or the device would start and drain the queue the tests look at.
    setOutput(engine_.get(), 10000, 100);
    setStreaming(engine_.get(), 32, 4);
  }

  // Both calls return before the server has answered, so a caller must wait for a phase before it
  // checks anything. A failed assertion leaves only this helper, not the test.
  void play(const std::string& url) {
    ASSERT_EQ(mapOpenStream(engine_.get(), url.c_str()), 1);
    ASSERT_EQ(mapPlay(engine_.get()), 1);
  }
  // Waits until the run is Playing with audio queued in the paused device.
  bool waitHeldPlaying() {
    // All three conditions are needed: the tests that follow compare queue figures, and those mean
    // nothing while the queue is still empty. waitFor calls this without holding its mutex, so the
    // engine may post messages meanwhile.
    return notes_.waitFor([this] {
      uint32_t capacity = 0, queued = 0;
      mapGetBufferStatus(engine_.get(), &capacity, &queued, nullptr, nullptr);
      return mapGetState(engine_.get()) == PLAY_PLAYING && mapGetStreamPhase(engine_.get()) == STREAM_PLAYING &&
             queued > 0;
    });
  }

  // The engine handle is declared last and so destroyed first, while the target and the
  // notifications it posts to still exist.
  Notifications notes_;
  NotifyTarget target_{};
  EngineHandle engine_;
};

TEST_F(StreamControl, PrebufferingReportsTheNetworkFill) {
  ScriptedHttpServer server;
  // Sixteen blocks are more than the six the server sends, so the run can never leave the
  // prebuffer wait.
  setStreaming(engine_.get(), 32, 16);
  // Six full blocks: the first read takes two, four wait for the prebuffer of 16.
  server.setScript(ServerScript().send(icyHead() + fileBytes(fixturePath(kCbr128)).substr(0, 6 * 2048)).stall());
  play(server.url("/live"));
  ASSERT_TRUE(notes_.waitFor([this] { return mapGetStreamBufferFill(engine_.get()) == 4; }));
  EXPECT_EQ(mapGetStreamPhase(engine_.get()), STREAM_BUFFERING);
  EXPECT_EQ(mapGetState(engine_.get()), PLAY_STARTING);
  // outQueued starts at 1 so that the later check for 0 proves the call wrote it.
  uint32_t outCapacity = 0, outQueued = 1, netCapacity = 0, netFilled = 0;
  ASSERT_TRUE(notes_.waitFor([&] {
    mapGetBufferStatus(engine_.get(), &outCapacity, &outQueued, &netCapacity, &netFilled);
    return outCapacity > 0;
  })) << "the output is prepared before the prebuffer wait";
  EXPECT_EQ(outQueued, 0u);
  // The network figures are in bytes: the pool is 32 blocks of 2048, or 65536, and the four
  // waiting blocks are 8192.
  EXPECT_EQ(netCapacity, 32u * 2048u);
  EXPECT_EQ(netFilled, 4u * 2048u);
  StreamInfo info{};
  mapGetStreamInfo(engine_.get(), &info);
  EXPECT_EQ(info.sampleRate, 44100) << "the format is known once detected";
  EXPECT_EQ(mapGetDuration(engine_.get()), 0);
  mapStop(engine_.get());
  // The fill and both network figures must drop to 0 with the stop, not keep the last run's
  // values.
  EXPECT_EQ(mapGetStreamBufferFill(engine_.get()), 0) << "the pool is gone with the run";
  mapGetBufferStatus(engine_.get(), &outCapacity, &outQueued, &netCapacity, &netFilled);
  EXPECT_EQ(netCapacity, 0u);
  EXPECT_EQ(netFilled, 0u);
}

TEST_F(StreamControl, PauseAndSeekChangeNothingWhilePlaying) {
  ScriptedHttpServer server;
  server.setScript(ServerScript().send(icyHead() + fileBytes(fixturePath(kCbr128))).stall());
  play(server.url("/live"));
  ASSERT_TRUE(waitHeldPlaying());
  // The counts are taken once the run is held, so any state or title message the commands below
  // cause would raise them.
  const size_t states = notes_.countOf(WM_MAP_STATE), titles = notes_.countOf(WM_MAP_TITLE);
  uint32_t capacity = 0, queued = 0;
  mapGetBufferStatus(engine_.get(), &capacity, &queued, nullptr, nullptr);
  mapPause(engine_.get());
  EXPECT_EQ(mapSeek(engine_.get(), 0), 0);
  EXPECT_EQ(mapSeek(engine_.get(), 1000), 0);
  EXPECT_EQ(mapForward(engine_.get(), 5000), 0);
  EXPECT_EQ(mapRewind(engine_.get(), 5000), 0);
  // With these two there are three pauses, an odd number, so a pause that toggled would leave the
  // run paused and the checks below would show it.
  mapPause(engine_.get());
  mapPause(engine_.get());
  // 0 means that nothing was started; the run already in progress goes on.
  EXPECT_EQ(mapPlay(engine_.get()), 0) << "already playing";
  EXPECT_EQ(mapGetState(engine_.get()), PLAY_PLAYING);
  EXPECT_EQ(mapGetStreamPhase(engine_.get()), STREAM_PLAYING);
  EXPECT_EQ(notes_.countOf(WM_MAP_STATE), states) << "nothing was announced";
  EXPECT_EQ(notes_.countOf(WM_MAP_TITLE), titles);
  uint32_t capacityAfter = 0, queuedAfter = 0;
  mapGetBufferStatus(engine_.get(), &capacityAfter, &queuedAfter, nullptr, nullptr);
  // The device never starts, so only a reset can take audio out of the
  // queue; the run may still be adding the last of the server's bytes.
  EXPECT_GE(queuedAfter, queued) << "no seek reset the output";
  EXPECT_EQ(mapGetDuration(engine_.get()), 0);
  mapStop(engine_.get());
  EXPECT_EQ(notes_.stopFlag(), 0);
}

TEST_F(StreamControl, StreamingOptionsAreRefusedWhilePlaying) {
  ScriptedHttpServer server;
  server.setScript(ServerScript().send(icyHead() + fileBytes(fixturePath(kCbr128))).stall());
  play(server.url("/live"));
  ASSERT_TRUE(waitHeldPlaying());
  StreamingOptions before{};
  mapGetStreamingOptions(engine_.get(), &before);
  // Copied from the current options, so only the three fields set below differ, and each of them
  // is checked for the refusal and for the later success.
  StreamingOptions changed = before;
  changed.bufferBlocks = 64;
  changed.prebufferBlocks = 8;
  std::strcpy(changed.userAgent, "Changed/1.0");
  EXPECT_EQ(mapSetStreamingOptions(engine_.get(), &changed), 0);
  StreamingOptions now{};
  mapGetStreamingOptions(engine_.get(), &now);
  EXPECT_EQ(now.bufferBlocks, before.bufferBlocks);
  EXPECT_EQ(now.prebufferBlocks, before.prebufferBlocks);
  EXPECT_STREQ(now.userAgent, before.userAgent);
  uint32_t netCapacity = 0;
  mapGetBufferStatus(engine_.get(), nullptr, nullptr, &netCapacity, nullptr);
  // The running pool keeps its 65536 bytes: a refused change must not touch the run either.
  EXPECT_EQ(netCapacity, 32u * 2048u);

  mapStop(engine_.get());
  // The very same record is accepted once the run has stopped, so it was the running state that
  // caused the refusal, not the values.
  ASSERT_EQ(mapSetStreamingOptions(engine_.get(), &changed), 1);
  mapGetStreamingOptions(engine_.get(), &now);
  EXPECT_EQ(now.bufferBlocks, 64);
  EXPECT_EQ(now.prebufferBlocks, 8);
  EXPECT_STREQ(now.userAgent, "Changed/1.0");
  // The next run uses them.
  server.setScript(ServerScript().send(icyHead() + fileBytes(fixturePath(kCbr128))).stall());
  notes_.clear();
  play(server.url("/again"));
  ASSERT_TRUE(waitHeldPlaying());
  mapGetBufferStatus(engine_.get(), nullptr, nullptr, &netCapacity, nullptr);
  // Twice the blocks give twice the pool, 131072 bytes.
  EXPECT_EQ(netCapacity, 64u * 2048u);
  const auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  // The last request is the one for /again; the first run's request went out before the user agent
  // was changed.
  EXPECT_NE(requests.back().find("User-Agent: Changed/1.0\r\n"), std::string::npos);
  mapStop(engine_.get());
}

// mapGetStreamTitle: the Ogg Vorbis title when the stream gave one, else the
// title of the stream metadata.
struct TitleSourceCase {
  const char* name;
  std::string body;  // the stream before ICY metadata is put in
  const char* expected;
};

class StreamTitleSource : public StreamControl, public ::testing::WithParamInterface<TitleSourceCase> {};

TEST_P(StreamTitleSource, OggTitleComesFirst) {
  ScriptedHttpServer server;
  // Lower than the fixture's prebuffer of 4, so a short body can reach Playing before the server
  // stalls.
  setStreaming(engine_.get(), 32, 2);
  // The interval named in the head and the one used to weave the metadata in must both be 1024. If
  // they differed, the client would take audio bytes for metadata and the other way round.
  server.setScript(ServerScript().send(icyHead(1024) + withIcyMetadata(GetParam().body, 1024, "Icy Title")).stall());
  play(server.url("/live"));
  ASSERT_TRUE(waitHeldPlaying());
  char title[256] = {};
  // The title can arrive after the run is Playing, so it is polled for. In the OggTitle case the
  // stream carries both titles, and the Ogg one has to win.
  ASSERT_TRUE(notes_.waitFor([&] {
    return mapGetStreamTitle(engine_.get(), title, sizeof title) == 1 && std::string(title) == GetParam().expected;
  })) << "got \""
      << title << "\"";
  // Eight bytes hold seven characters and the terminator: "Icy Title" is cut to "Icy Tit".
  char small[8];
  ASSERT_EQ(mapGetStreamTitle(engine_.get(), small, sizeof small), 1);
  EXPECT_EQ(std::string(small), std::string(GetParam().expected).substr(0, 7)) << "cut to the buffer";
  mapStop(engine_.get());
  // The title belongs to the run, so after a stop there is none to return.
  EXPECT_EQ(mapGetStreamTitle(engine_.get(), title, sizeof title), 0);
}

INSTANTIATE_TEST_SUITE_P(Stream, StreamTitleSource,
                         ::testing::Values(TitleSourceCase{"OggTitle",
                                                           fileBytes(fixturePath("vorbis/stereo-44100.ogg")),
                                                           "Cadenzo Fixtures - Plucked Chord"},
                                           TitleSourceCase{"OggWithoutTitle",
                                                           fileBytes(fixturePath("stream/artist-only.ogg")) +
                                                               fileBytes(fixturePath("stream/artist-only.ogg")),
                                                           "Icy Title"},
                                           TitleSourceCase{"Mpeg", fileBytes(fixturePath(kCbr128)), "Icy Title"}),
                         [](const auto& info) { return std::string(info.param.name); });

// mapStop ends the run within a second wherever it is, and every thread the
// run started is gone afterwards.
struct StopCase {
  const char* name;
  // Sets the server up and returns the address to play; empty to skip.
  std::function<std::string(ScriptedHttpServer&, BlackHoleListener&)> serve;
  // True once the run is at the point under test.
  std::function<bool(PlayerEngine*, ScriptedHttpServer&)> arrived;
};

class StreamStop : public StreamControl, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StreamStop, EndsTheRunWithinASecond) {
  // The prebuffer lets the held cases fill a little and then wait.
  setStreaming(engine_.get(), 32, 16);
  // Sanitizer runtimes start a helper thread with the first thread created.
  std::thread([] {}).join();
  // The engine already exists here, so its own threads are in both counts. The server and the
  // listener are created after this line and destroyed before the second count, so a difference
  // points to the run.
  const size_t threadsBefore = threadCount();
  {
    BlackHoleListener hole;
    ScriptedHttpServer server;
    // An empty address means that the connect case cannot be set up on this system, so it is
    // skipped rather than failed.
    const std::string url = GetParam().serve(server, hole);
    if (url.empty()) GTEST_SKIP() << "connects to a full accept queue fail at once here";
    play(url);
    ASSERT_TRUE(notes_.waitFor([&] { return GetParam().arrived(engine_.get(), server); }));
    // Makes sure that the run has not ended by itself, which would make the quick stop below prove
    // nothing.
    EXPECT_NE(mapGetState(engine_.get()), PLAY_STOPPED);
    // Only mapStop is timed. The state is read straight after it returns, so the run must be over
    // by then, not merely asked to end.
    const auto started = Clock::now();
    mapStop(engine_.get());
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    EXPECT_LT(took.count(), 1000);
    EXPECT_EQ(mapGetState(engine_.get()), PLAY_STOPPED);
    EXPECT_EQ(mapGetStreamPhase(engine_.get()), STREAM_READY);
    EXPECT_EQ(notes_.stopFlag(), 0) << "a stop is no error";
    EXPECT_EQ(notes_.stateSequence().back(), PLAY_STOPPED);
  }
  // Checked after the inner scope has closed, when a thread still left over can only come from the
  // run or its stop.
  EXPECT_EQ(threadCount(), threadsBefore);
}

bool phaseIs(PlayerEngine* engine, int32_t phase) { return mapGetStreamPhase(engine) == phase; }

INSTANTIATE_TEST_SUITE_P(
    Stream, StreamStop,
    ::testing::Values(
        StopCase{"Connecting",
                 [](ScriptedHttpServer&, BlackHoleListener& hole) { return hole.ready() ? hole.url("/") : ""; },
                 [](PlayerEngine* engine, ScriptedHttpServer&) {
                   // Well inside the connect, which would wait 15 s.
                   std::this_thread::sleep_for(milliseconds(300));
                   return phaseIs(engine, STREAM_CONNECTING);
                 }},
        StopCase{"ReadingTheHead",
                 [](ScriptedHttpServer& server, BlackHoleListener&) {
                   // No blank line follows the header, so the head never ends and the client keeps
                   // waiting for more of it.
                   server.setScript(ServerScript().send("ICY 200 OK\r\nicy-name: Slow\r\n").stall());
                   return server.url("/");
                 },
                 [](PlayerEngine* engine, ScriptedHttpServer& server) {
                   // The phase is the same as while connecting; the one request received shows
                   // that the connection was made and the head is being read.
                   return server.requests().size() == 1 && phaseIs(engine, STREAM_CONNECTING);
                 }},
        StopCase{"FollowingARedirect",
                 [](ScriptedHttpServer& server, BlackHoleListener&) {
                   // The first connection gets the redirect back to this same server, and the
                   // second gets no answer at all, which holds the run on the new address.
                   server.setScripts({ServerScript().send(ScriptedHttpServer::head(
                                          "HTTP/1.0 302 Found", {{"Location", server.url("/moved")}})),
                                      ServerScript().stall()});
                   return server.url("/");
                 },
                 [](PlayerEngine* engine, ScriptedHttpServer& server) {
                   // Taken once, so the count and the text of the second request are checked on
                   // the same list.
                   const auto requests = server.requests();
                   return requests.size() == 2 && requests[1].find("GET /moved ") != std::string::npos &&
                          phaseIs(engine, STREAM_CONNECTING);
                 }},
        StopCase{"ReadingTheFirstBytes",
                 [](ScriptedHttpServer& server, BlackHoleListener&) {
                   // A thousand bytes are less than one block of 2048, so the run stays in its
                   // first read with nothing in the pool.
                   server.setScript(ServerScript().send(icyHead() + std::string(1000, 'x')).stall());
                   return server.url("/");
                 },
                 [](PlayerEngine* engine, ScriptedHttpServer&) { return phaseIs(engine, STREAM_BUFFERING); }},
        StopCase{"Prebuffering",
                 [](ScriptedHttpServer& server, BlackHoleListener&) {
                   // Six blocks again: two go to the first read and four stay in the pool, short
                   // of the 16 the run waits for.
                   server.setScript(
                       ServerScript().send(icyHead() + fileBytes(fixturePath(kCbr128)).substr(0, 6 * 2048)).stall());
                   return server.url("/");
                 },
                 [](PlayerEngine* engine, ScriptedHttpServer&) {
                   uint32_t capacity = 0;
                   mapGetBufferStatus(engine, &capacity, nullptr, nullptr, nullptr);
                   // ReadingTheFirstBytes has the same phase, so the prepared output and the fill
                   // of 4 are what tell this point apart.
                   return capacity > 0 && mapGetStreamBufferFill(engine) == 4 && phaseIs(engine, STREAM_BUFFERING);
                 }},
        StopCase{"Playing",
                 [](ScriptedHttpServer& server, BlackHoleListener&) {
                   const std::string file = fileBytes(fixturePath(kCbr128));
                   // To leave the prebuffer wait the pool must hold 16 blocks, or 32768 bytes, on
                   // top of what the first read takes. The file is sent twice before the stall to
                   // provide them.
                   server.setScript(ServerScript().send(icyHead() + file + file).stall());
                   return server.url("/");
                 },
                 [](PlayerEngine* engine, ScriptedHttpServer&) {
                   uint32_t capacity = 0, queued = 0;
                   mapGetBufferStatus(engine, &capacity, &queued, nullptr, nullptr);
                   // Audio must be queued as well, so that the stop has to deal with a paused
                   // device that still holds sound.
                   return queued > 0 && phaseIs(engine, STREAM_PLAYING) && mapGetState(engine) == PLAY_PLAYING;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cadenzo::test
