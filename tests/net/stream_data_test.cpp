// What the reader hands over: the audio byte for byte, the titles of the
// metadata, and how the data ends.
#include <gtest/gtest.h>

#include "tests/net/reader_harness.h"

namespace cadenzo::test {
namespace {

using net::HttpStreamReader;
using Script = ServerScript;

// A reader with short limits on one scripted server, its titles collected.
// Declared in this order so the reader (and its thread) goes first.
struct TitledStream {
  // Script and notify target are set before open(), so the first connection already finds its
  // script and no early title is lost.
  explicit TitledStream(const Script& script) {
    server.setScript(script);
    reader.setNotifyTarget(&target);
  }
  // False when the URL is refused or the connection fails; the tests that need a stream assert on
  // it.
  bool open() { return reader.setUrl(server.url()) && reader.open(); }

  ScriptedHttpServer server;
  TitleCollector titles;
  // Built from titles, so it has to be declared after it. The reader gets a pointer to this
  // member, which outlives the reader because members are destroyed in reverse order.
  NotifyTarget target = titles.target();
  HttpStreamReader reader{quickTimeouts()};
};

std::string icyHead(uint32_t interval) {
  return ScriptedHttpServer::head("ICY 200 OK", {{"icy-name", "Test FM"}, {"icy-metaint", std::to_string(interval)}});
}

TEST(StreamDataTest, ExampleBlockTitleIsPostedAndAudioIsContiguous) {
  const std::string before = audioBytes(8000, 1);
  const std::string after = audioBytes(3000, 2);
  std::string body = "StreamTitle='Song of the Day';";
  // A metadata block starts with a length byte that counts units of 16 bytes. The text has 30
  // characters, so two NULs pad it to 32, and the length byte sent below is 2.
  body.resize(32, '\0');
  TitledStream stream(Script().send(icyHead(8000)).send(before + '\x02' + body + after));
  HttpStreamReader& reader = stream.reader;
  std::string title;
  EXPECT_FALSE(reader.currentTitle(title));
  ASSERT_TRUE(stream.open());
  // The 3000 bytes after the block are fewer than the interval of 8000, so no second block is due
  // before the end.
  EXPECT_EQ(readToEnd(reader), before + after);
  EXPECT_EQ(stream.titles.titles(), std::vector<std::string>{"Song of the Day"});
  ASSERT_TRUE(reader.currentTitle(title));
  EXPECT_EQ(title, "Song of the Day");
  EXPECT_TRUE(reader.endOfStream());
  reader.stop();
  EXPECT_FALSE(reader.currentTitle(title)) << "a stop forgets the metadata";
}

TEST(StreamDataTest, HeadAndFirstBlockInOneReceive) {
  const std::string audio = audioBytes(100, 3);
  TitledStream stream(Script().send(icyHead(40) + interleave(audio, 40, {titleBody("Early")})).stall());
  ASSERT_TRUE(stream.open());
  EXPECT_EQ(readBytes(stream.reader, 100), audio);
  // With an interval of 40, blocks follow audio bytes 40 and 80, so the same title is posted
  // twice; a repeated title is not suppressed. Both blocks lie before the last 20 audio bytes, so
  // no wait is needed after the read.
  EXPECT_EQ(stream.titles.titles(), (std::vector<std::string>{"Early", "Early"}));
}

struct TitleTextCase {
  std::string raw;
  std::string posted;
};

class StreamTitleTextTest : public ::testing::TestWithParam<TitleTextCase> {};

TEST_P(StreamTitleTextTest, PostedAsUtf8) {
  const std::string audio = audioBytes(64, 4);
  TitledStream stream(Script().send(icyHead(64) + interleave(audio, 64, {GetParam().raw})).stall());
  ASSERT_TRUE(stream.open());
  EXPECT_EQ(readBytes(stream.reader, 64), audio);
  // The block comes after the last of the 64 audio bytes, so read() can return before the title
  // has been handled; hence the wait.
  ASSERT_TRUE(stream.titles.waitForCount(1));
  EXPECT_EQ(stream.titles.titles().at(0), GetParam().posted);
  std::string title;
  ASSERT_TRUE(stream.reader.currentTitle(title));
  EXPECT_EQ(title, GetParam().posted);
}

// The title ends at a quote followed by a semicolon, so either one alone stays part of it. Bytes
// that are not UTF-8 are converted as Windows-1252, where \x96 is an en dash. Each control byte
// becomes one space, so \r\n gives two. 300 letters are cut to 259, an empty title is still
// posted, and a title behind 2000 bytes of URL is still found.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamTitleTextTest,
    ::testing::Values(TitleTextCase{"StreamTitle='Guns N' Roses; Live';StreamUrl='';", "Guns N' Roses; Live"},
                      TitleTextCase{"StreamTitle='Caf\xE9 del Mar \x96 Ni\xF1o';",
                                    "Caf\xC3\xA9 del Mar \xE2\x80\x93 Ni\xC3\xB1o"},
                      TitleTextCase{"StreamTitle='Plain';", "Plain"},
                      // A station cannot break the title over lines or reach a terminal.
                      TitleTextCase{"StreamTitle='One\nTwo\r\nThree\tFour\x1B]0;owned\x07\x1B[2J';",
                                    "One Two  Three Four ]0;owned  [2J"},
                      TitleTextCase{"StreamTitle='';", ""},
                      TitleTextCase{"StreamTitle='" + std::string(300, 'L') + "';", std::string(259, 'L')},
                      TitleTextCase{"StreamUrl='" + std::string(2000, 'u') + "';StreamTitle='Behind a long URL';",
                                    "Behind a long URL"}));

// The interval places the metadata blocks, the pieces are the sizes the server cuts its sends
// into, and bufferBlocks is the size of the reader's pool.
struct SplitCase {
  uint32_t interval;
  std::vector<size_t> pieces;
  int32_t bufferBlocks;
};

class StreamSplitTest : public ::testing::TestWithParam<SplitCase> {};

// However the server's bytes are cut into receives, read() gets exactly the
// audio and every title arrives once, in order.
TEST_P(StreamSplitTest, AudioIsExactForEverySplit) {
  const SplitCase& c = GetParam();
  // With an interval of 1 a metadata block follows every audio byte, so 40 bytes already make 40
  // blocks, ten of them 4080 bytes long. The larger intervals need more audio to reach several
  // blocks.
  const std::string audio = audioBytes(c.interval == 1 ? 40 : 50000, c.interval);
  // The bodies are used in turn: a title, an empty block, a title containing the delimiters, and
  // the longest block a length byte can announce, 255 * 16 = 4080 bytes. The last has no
  // StreamTitle and must post nothing.
  const std::vector<std::string> bodies = {titleBody("A"), "", titleBody("B; with ' and ;"),
                                           std::string(255 * 16, 'z')};
  const std::string wire = interleave(audio, c.interval, bodies);
  std::vector<std::string> expectedTitles;
  // Bodies 0 and 2 of each four carry a title. For example, 50000 bytes hold six full intervals of
  // 8192, so blocks 0, 2 and 4 give A, B and A again.
  for (size_t i = 0; i < blockCount(audio.size(), c.interval); ++i) {
    if (i % 4 == 0) expectedTitles.push_back("A");
    if (i % 4 == 2) expectedTitles.push_back("B; with ' and ;");
  }
  TitledStream stream(Script().send(icyHead(c.interval)).sendInPieces(wire, c.pieces, 0));
  ASSERT_TRUE(stream.reader.setBufferBlocks(c.bufferBlocks));
  ASSERT_TRUE(stream.open());
  const std::string got = readToEnd(stream.reader, 1000);
  ASSERT_EQ(got.size(), audio.size());
  // Compared as a bool so that a failure does not print 50000 bytes of audio.
  EXPECT_TRUE(got == audio);
  EXPECT_EQ(stream.titles.titles(), expectedTitles);
  EXPECT_TRUE(stream.reader.endOfStream());
}

// Pieces of 1 cut everywhere, also between a length byte and its body. A piece of 16001 ends just
// after the first length byte, and 65536 is more than a pool of two blocks takes at once. Small
// pools make the network thread wait for the reader in mid-stream.
INSTANTIATE_TEST_SUITE_P(Cases, StreamSplitTest,
                         ::testing::Values(SplitCase{1, {1}, 32}, SplitCase{1, {7, 3}, 2},
                                           SplitCase{8192, {1, 2, 3, 5, 8, 13, 21}, 32}, SplitCase{8192, {4096}, 2},
                                           SplitCase{8192, {2047, 1, 2049}, 4}, SplitCase{16000, {16001}, 32},
                                           SplitCase{16000, {511, 4097}, 3}, SplitCase{16000, {65536}, 2}));

TEST(StreamDataTest, NonsenseMetaintMeansNoMetadata) {
  // The length bytes and title blocks are really in the data. With the filter off they must come
  // through as if they were audio.
  const std::string wire = interleave(audioBytes(3000, 7), 1000, {titleBody("Never")});
  for (const char* value : {"-1", "abc", "2147483648", "0", "-8192", "12ab"}) {
    TitledStream stream(Script().send(ScriptedHttpServer::head("ICY 200 OK", {{"icy-metaint", value}}) + wire));
    ASSERT_TRUE(stream.open()) << value;
    EXPECT_TRUE(readToEnd(stream.reader) == wire) << "filter off for " << value;
    EXPECT_TRUE(stream.titles.titles().empty()) << value;
  }
}

TEST(StreamDataTest, ServerClosingEndsTheStreamAfterTheBufferedData) {
  // Five blocks of 2048 bytes and 77 more: the sixth block is only partly filled but counts as
  // filled once the stream has ended, hence the 6 below.
  const std::string audio = audioBytes(5 * 2048 + 77, 8);
  ScriptedHttpServer server;
  server.setScript(Script().send(okHead() + audio));
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl(server.url()));
  ASSERT_TRUE(reader.open());
  // Wait until the close has been seen, then read everything buffered.
  for (int i = 0; i < 200 && reader.socketOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(reader.socketOpen());
  // True while all the data is still buffered: it tells how the connection ended, not that the
  // reader has used everything up.
  EXPECT_TRUE(reader.endOfStream());
  EXPECT_EQ(reader.filledBlockCount(), 6u);
  // Asks for 100 bytes more than exist, so read() has to run into the end of the stream and fail
  // after copying the rest.
  std::string all(audio.size() + 100, '\0');
  uint32_t count = 0;
  EXPECT_FALSE(reader.read(reinterpret_cast<uint8_t*>(all.data()), static_cast<uint32_t>(all.size()), count));
  ASSERT_EQ(count, audio.size()) << "a failed read reports what it copied";
  all.resize(count);
  EXPECT_TRUE(all == audio);
  EXPECT_EQ(reader.filledBlockCount(), 0u);
}

TEST(StreamDataTest, StallEndsTheStreamButNotNormally) {
  const std::string audio = audioBytes(3000, 9);
  ScriptedHttpServer server;
  server.setScript(Script().send(okHead({{"icy-name", "Stalling"}}) + audio).stall());
  HttpStreamReader reader(quickTimeouts());  // 400 ms stand in for the real 5 s
  ASSERT_TRUE(reader.setUrl(server.url()));
  ASSERT_TRUE(reader.open());
  EXPECT_TRUE(readToEnd(reader) == audio) << "what came before the stall is still read";
  // This flag tells a stall from a server that closed: the socket is shut in both cases, but only
  // a close counts as the normal end.
  EXPECT_FALSE(reader.endOfStream());
  EXPECT_FALSE(reader.socketOpen());
  EXPECT_TRUE(reader.hasIcyHeaders()) << "a radio, so the engine reconnects";
}

TEST(StreamDataTest, PauseShorterThanTheLimitIsNoStall) {
  const std::string audio = audioBytes(4000, 10);
  ScriptedHttpServer server;
  // The pause of 150 ms is well inside the 400 ms of the quick limits, so the reader must wait it
  // out and then see a normal close.
  server.setScript(Script().send(okHead() + audio.substr(0, 1000)).pause(150).send(audio.substr(1000)));
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl(server.url()));
  ASSERT_TRUE(reader.open());
  EXPECT_TRUE(readToEnd(reader) == audio);
  EXPECT_TRUE(reader.endOfStream());
}

TEST(StreamDataTest, ReadOfNothingSucceedsAndReadWithoutStreamFails) {
  HttpStreamReader reader;
  uint8_t byte = 0;
  // Starts at 7 so that the zeros below show that read() sets the count itself, both when it
  // succeeds and when it fails.
  uint32_t count = 7;
  EXPECT_TRUE(reader.read(&byte, 0, count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(reader.read(&byte, 1, count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(reader.filledBlockCount(), 0u);
}

TEST(StreamDataTest, ReopenStartsAFreshStream) {
  ScriptedHttpServer server;
  // The title block sits after the tenth byte, so reading all 13 characters without a gap proves
  // that the filter was active in the first stream.
  server.setScripts({Script().send(icyHead(10) + interleave("0123456789abc", 10, {titleBody("First")})).stall(),
                     Script().send(okHead() + "second")});
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl(server.url()));
  ASSERT_TRUE(reader.open());
  EXPECT_EQ(readBytes(reader, 13), "0123456789abc");
  ASSERT_TRUE(reader.open()) << "open stops the previous stream first";
  EXPECT_EQ(readToEnd(reader), "second") << "no metadata filter left from the first stream";
  std::string title;
  // The second stream carries no metadata, so a title here could only be "First", left over from
  // the stream before.
  EXPECT_FALSE(reader.currentTitle(title));
}

}  // namespace
}  // namespace cadenzo::test
