// stop() and requestStop() end the stream promptly wherever the network
// thread waits, with the real 15 s and 5 s limits, and leave no thread behind.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "tests/net/reader_harness.h"

namespace cadenzo::test {
namespace {

using net::HttpStreamReader;
using Script = ServerScript;
using Clock = std::chrono::steady_clock;

// Far below the 5 s and 15 s limits, so a wait that merely ran into its own timeout fails the
// check.
constexpr auto kPrompt = std::chrono::seconds(1);

enum class StopWay { kRequestStop, kStop };

// Polls every 5 ms. The condition is tested before the deadline, so one that already holds
// succeeds whatever the limit.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto until = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Runs open() and, when it succeeds, one large read() on a worker thread, as
// the engine's playback thread does; once `waiting` holds, stops it from this
// thread the given way and checks that the worker returns within a second.
void expectPromptStop(const std::string& url, bool opens, StopWay way, const std::function<bool()>& waiting) {
  HttpStreamReader reader;
  ASSERT_TRUE(reader.setUrl(url));
  std::atomic<bool> done{false};
  std::atomic<bool> opened{false};
  // Starts as true, so the check after the join passes only if read() really returned false.
  std::atomic<bool> readOk{true};
  std::thread worker([&] {
    opened = reader.open();
    if (opened) {
      // One MiB is far more than the scripts used with this helper send, so read() cannot be
      // satisfied and has to wait.
      std::vector<uint8_t> buffer(1 << 20);
      uint32_t count = 0;
      readOk = reader.read(buffer.data(), static_cast<uint32_t>(buffer.size()), count);
    }
    done = true;
  });
  ASSERT_TRUE(waitUntil(waiting)) << "the stream never reached the point to stop at";
  std::this_thread::sleep_for(std::chrono::milliseconds(250));  // well inside the wait
  EXPECT_FALSE(done) << "the worker should still be waiting";
  const auto start = Clock::now();
  if (way == StopWay::kRequestStop) {
    reader.requestStop();
  } else {
    reader.stop();
  }
  // Waits longer than kPrompt, so a slow stop is still measured and then fails the next check.
  EXPECT_TRUE(waitUntil([&] { return done.load(); }, std::chrono::seconds(3)));
  EXPECT_LT(Clock::now() - start, kPrompt);
  worker.join();
  // False for the scripts that hold the worker inside open(), true for the one that lets it get as
  // far as read().
  EXPECT_EQ(opened.load(), opens);
  if (opened) {
    EXPECT_FALSE(readOk.load());
  }
  const auto stopStart = Clock::now();
  // After requestStop() this is the first stop(), after stop() it is a repeat. Either way it must
  // return promptly and leave the socket closed.
  reader.stop();
  EXPECT_LT(Clock::now() - stopStart, kPrompt);
  EXPECT_FALSE(reader.socketOpen());
}

class StopTest : public ::testing::TestWithParam<StopWay> {};

TEST_P(StopTest, WhileConnectingToABlackHole) {
  BlackHoleListener hole;
  // The test depends on the system letting a connect hang, so it is skipped where that cannot be
  // arranged.
  if (!hole.ready()) GTEST_SKIP() << "could not make a connect hang here";
  // The connect hangs; nothing else tells the worker is in it, so just wait a little.
  const auto start = Clock::now();
  expectPromptStop(hole.url(), false, GetParam(),
                   [&] { return Clock::now() - start > std::chrono::milliseconds(100); });
}

TEST_P(StopTest, WhileWaitingForTheHead) {
  ScriptedHttpServer server;
  server.setScript(Script().stall());
  // The request has arrived and the server sends nothing, so the worker is in open(), waiting for
  // the head.
  expectPromptStop(server.url(), false, GetParam(), [&] { return server.requests().size() == 1; });
}

TEST_P(StopTest, WhileReadingAHeadThatTrickles) {
  ScriptedHttpServer server;
  // The text goes out one byte at a time and has no blank line, so the head never completes. Here
  // the worker keeps receiving data, unlike in the silent case above.
  server.setScript(Script().sendInPieces("HTTP/1.0 200 OK\r\nX-Slow: " + std::string(100, 's'), {1}, 100));
  expectPromptStop(server.url(), false, GetParam(), [&] { return server.requests().size() == 1; });
}

TEST_P(StopTest, WhileFollowingARedirect) {
  ScriptedHttpServer target;
  target.setScript(Script().stall());
  ScriptedHttpServer first;
  first.setScript(Script().send(ScriptedHttpServer::head("HTTP/1.0 302 Found", {{"Location", target.url("/b")}})));
  // Counts the requests at the second server: one there proves that the redirect was followed, and
  // the worker now waits for the head of the new connection.
  expectPromptStop(first.url(), false, GetParam(), [&] { return target.requests().size() == 1; });
}

TEST_P(StopTest, WhileReadWaitsForData) {
  ScriptedHttpServer server;
  server.setScript(Script().send(okHead({{"icy-name", "Quiet"}}) + "some audio").stall());
  // The head is complete, so open() succeeds. read() then gets at most the 10 bytes of "some
  // audio" and waits for the rest of its large buffer.
  expectPromptStop(server.url(), true, GetParam(), [&] { return server.requests().size() == 1; });
}

TEST_P(StopTest, WhileThePoolIsFull) {
  ScriptedHttpServer server;
  server.setScript(Script().send(okHead()).repeat(audioBytes(4096, 11), 64 << 20));
  HttpStreamReader reader;
  // Two blocks fill quickly and nobody reads, so the network thread ends up waiting for a free
  // block instead of for the socket.
  ASSERT_TRUE(reader.setBufferBlocks(2));
  ASSERT_TRUE(reader.setUrl(server.url()));
  ASSERT_TRUE(reader.open());
  ASSERT_TRUE(waitUntil([&] { return reader.filledBlockCount() == 2; }));
  const auto start = Clock::now();
  // In this variant stop() follows requestStop() directly, so the pair has to work back to back.
  if (GetParam() == StopWay::kRequestStop) reader.requestStop();
  reader.stop();
  EXPECT_LT(Clock::now() - start, kPrompt);
  // A stop throws away what was buffered, which is why the read below fails although two blocks
  // were full a moment ago.
  EXPECT_EQ(reader.filledBlockCount(), 0u);
  uint8_t byte;
  // Starts at 1 so that the 0 checked below must have been written by read().
  uint32_t count = 1;
  EXPECT_FALSE(reader.read(&byte, 1, count)) << "nothing to read after a stop";
  EXPECT_EQ(count, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, StopTest, ::testing::Values(StopWay::kRequestStop, StopWay::kStop),
                         [](const auto& info) { return info.param == StopWay::kStop ? "Stop" : "RequestStop"; });

TEST(StopThreadsTest, NoThreadIsLeftBehind) {
  // Counted before the server exists and again after the inner scope has destroyed server and
  // readers, so threads of both are covered.
  const size_t before = threadCount();
  {
    ScriptedHttpServer server;
    // The three scripts serve the three open() calls in order: one that sends abc and goes silent,
    // one that never sends a head, and one that sends xyz and ends.
    server.setScripts({Script().send(okHead() + "abc").stall(), Script().stall(), Script().send(okHead() + "xyz")});
    HttpStreamReader reader(quickTimeouts());
    ASSERT_TRUE(reader.setUrl(server.url()));
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(readBytes(reader, 3), "abc");
    EXPECT_FALSE(reader.open());  // the silent one
    // An open() that failed must leave the reader usable for the next one.
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(readToEnd(reader), "xyz");
    reader.stop();
    // Destroying the reader while it streams joins its thread too.
    HttpStreamReader streaming(quickTimeouts());
    server.setScript(Script().send(okHead()).stall());
    ASSERT_TRUE(streaming.setUrl(server.url()));
    ASSERT_TRUE(streaming.open());
  }
  EXPECT_EQ(threadCount(), before);
}

// The reader has no URL and no thread here. The calls are repeated in mixed order, and the
// end-of-stream flag must stay false because no stream has ended.
TEST(StopThreadsTest, StopAndCloseWithoutAStreamAreHarmless) {
  HttpStreamReader reader;
  reader.requestStop();
  reader.stop();
  reader.close();
  reader.stop();
  EXPECT_FALSE(reader.socketOpen());
  EXPECT_FALSE(reader.endOfStream());
  EXPECT_EQ(reader.url(), "");
}

}  // namespace
}  // namespace cadenzo::test
