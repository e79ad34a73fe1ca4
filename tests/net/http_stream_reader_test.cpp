// The reader's request, response head, redirects, station texts and options,
// against servers on the loopback interface.
#include <gtest/gtest.h>

#include "tests/net/reader_harness.h"
#include "tests/support/unresolvable_host.h"

namespace cadenzo::test {
namespace {

using net::HttpStreamReader;
using Script = ServerScript;

// Tests compare the whole request with this string, so header order, line ends and spacing all
// count, down to the missing space in "Icy-MetaData:1". The host is passed without a port, since
// the reader leaves the port out of the Host line even when it is not 80.
std::string expectedRequest(const std::string& target, const std::string& host, const std::string& agent) {
  return "GET " + target + " HTTP/1.0\r\nHost: " + host + "\r\nAccept: */*\r\nIcy-MetaData:1\r\nUser-Agent: " + agent +
         "\r\n\r\n";
}

TEST(ReaderRequestTest, SendsPathHostAndUserAgentToThePort) {
  ScriptedHttpServer server;
  ASSERT_TRUE(server.listening());
  // The head ends in a blank line and stall() then holds the connection, so open() has to succeed
  // on the head alone, without audio and without a close from the server.
  server.setScript(Script().send(okHead()).stall());
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl(server.url("/live")));
  reader.setUserAgent("Cadenzo/0.1");
  ASSERT_TRUE(reader.open());
  // Checked before indexing: exactly one request means that open() neither retried nor connected a
  // second time.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], expectedRequest("/live", "127.0.0.1", "Cadenzo/0.1"));
  reader.stop();
}

// With no path in the address the target becomes "/", and with no setUserAgent() call the agent is
// sent as "Unknown".
TEST(ReaderRequestTest, DefaultUserAgentAndRootTarget) {
  ScriptedHttpServer server;
  server.setScript(Script().send(okHead()).stall());
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl("http://127.0.0.1:" + std::to_string(server.port())));
  ASSERT_TRUE(reader.open());
  EXPECT_EQ(server.requests().at(0), expectedRequest("/", "127.0.0.1", "Unknown"));
}

TEST(ReaderRequestTest, Ipv6Literal) {
  ScriptedHttpServer server(ScriptedHttpServer::Family::kIPv6);
  // Machines without an IPv6 loopback skip the test instead of failing it.
  if (!server.listening()) GTEST_SKIP() << "no IPv6 loopback here";
  server.setScript(Script().send(okHead()).stall());
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl(server.url("/x")));
  // Makes sure the address under test really is a bracketed literal: the 13 characters run up to
  // and including the colon before the port. The Host line below keeps the brackets but drops the
  // port.
  ASSERT_EQ(server.url("/x").substr(0, 13), "http://[::1]:");
  ASSERT_TRUE(reader.open());
  EXPECT_EQ(server.requests().at(0), expectedRequest("/x", "[::1]", "Unknown"));
}

TEST(ReaderRequestTest, ProxyGetsTheWholeAddress) {
  ScriptedHttpServer proxy;
  proxy.setScript(Script().send(okHead()).stall());
  const std::string port = std::to_string(proxy.port());
  // The stream's own host is never resolved: everything goes to the proxy.
  const std::string address = "http://radio.invalid:8000/live";
  for (const std::string& proxyText : {"127.0.0.1:" + port, "http://127.0.0.1:" + port}) {
    HttpStreamReader reader(quickTimeouts());
    ASSERT_TRUE(reader.setUrl(address));
    reader.setProxy(true, proxyText);
    ASSERT_TRUE(reader.open()) << proxyText;
    // Through a proxy the request line carries the full stream address, while the Host line names
    // the proxy's host, not radio.invalid.
    EXPECT_EQ(proxy.requests().back(), expectedRequest(address, "127.0.0.1", "Unknown")) << proxyText;
  }
  // One connection for each spelling, so each open() reached the proxy once.
  EXPECT_EQ(proxy.connectionCount(), 2u);
}

TEST(ReaderRequestTest, RefusedAddressesCauseNoTraffic) {
  ScriptedHttpServer server;
  server.setScript(Script().send(okHead()).stall());
  // The tail points at a live server that would answer 200, so an address taken by mistake could
  // really open and would show in the connection count.
  const std::string tail = "127.0.0.1:" + std::to_string(server.port()) + "/";
  HttpStreamReader reader(quickTimeouts());
  for (const std::string& address :
       {"HTTP://" + tail, "Http://" + tail, "https://" + tail, tail, "http://" + tail + "a\r\nX-Evil: 1",
        "http://" + tail + "a\nb", std::string("http://") + tail + std::string(1, '\0') + "x",
        "http://" + tail + "\x7f", "http://" + tail + "\t", std::string()}) {
    EXPECT_FALSE(reader.setUrl(address)) << address;
  }
  // Refusals leave the recorded address empty, which is why the open() that follows has nothing to
  // connect to.
  EXPECT_EQ(reader.url(), "");
  EXPECT_FALSE(reader.open()) << "no address was taken";
  // The same tail with the accepted scheme passes, so the refusals above come from what was
  // changed around it.
  EXPECT_TRUE(reader.setUrl("http://" + tail));
  EXPECT_EQ(server.connectionCount(), 0u) << "setUrl only records";
}

struct StatusCase {
  const char* statusLine;
  bool accepted;
};

class ReaderStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ReaderStatusTest, OnlyTwoHundredOpens) {
  ScriptedHttpServer server;
  // "audio" follows the blank line in the same send, so bytes that arrive together with the head
  // must be kept and handed out as stream data.
  server.setScript(Script().send(ScriptedHttpServer::head(GetParam().statusLine) + "audio").stall());
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl(server.url("/s")));
  EXPECT_EQ(reader.open(), GetParam().accepted);
  // A refused status must also close the socket; open() returning false is not enough.
  EXPECT_EQ(reader.socketOpen(), GetParam().accepted);
  if (GetParam().accepted) {
    EXPECT_EQ(readBytes(reader, 5), "audio");
  }
}

// The code 200 decides, not the protocol word: HTTP/1.0, HTTP/1.1 and ICY all pass with it.
// Another success code such as 206 is refused, and so is a line with no status code at all.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderStatusTest,
                         ::testing::Values(StatusCase{"HTTP/1.0 200 OK", true}, StatusCase{"HTTP/1.1 200 OK", true},
                                           StatusCase{"ICY 200 OK", true}, StatusCase{"HTTP/1.0 404 Not Found", false},
                                           StatusCase{"HTTP/1.0 500 Internal Server Error", false},
                                           StatusCase{"HTTP/1.1 206 Partial Content", false},
                                           StatusCase{"ICY 401 Service Unavailable", false},
                                           StatusCase{"HTTP/1.0 302 Found", false},  // no Location
                                           StatusCase{"SOURCE /mount ICE/1.0", false}, StatusCase{"garbage", false}));

TEST(ReaderHeadTest, StatusLineSplitIntoSingleBytesIsAccepted) {
  ScriptedHttpServer server;
  const std::string head = okHead({{"icy-name", "Bytewise"}});
  // With pieces of one byte a receive can end anywhere in the status line or between CR and LF, so
  // the reader has to gather the head across receives before judging it.
  server.setScript(Script().sendInPieces(head + "abc", {1}, 1).stall());
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl(server.url()));
  ASSERT_TRUE(reader.open());
  EXPECT_EQ(readBytes(reader, 3), "abc");
}

TEST(ReaderHeadTest, HeadMustEndWithin2047Bytes) {
  for (const size_t headLength : {size_t{2046}, size_t{2047}, size_t{2048}, size_t{3000}}) {
    std::string head = "HTTP/1.0 200 OK\r\nX-Pad: ";
    // The 4 bytes taken off are for the closing CR LF CR LF. For 2046 the text so far has 24
    // bytes, so 2018 are padded: 24 + 2018 + 4 = 2046.
    head.append(headLength - head.size() - 4, 'p');
    head += "\r\n\r\n";
    ASSERT_EQ(head.size(), headLength);
    ScriptedHttpServer server;
    server.setScript(Script().send(head + "tail").stall());
    HttpStreamReader reader(quickTimeouts());
    ASSERT_TRUE(reader.setUrl(server.url()));
    // The blank line counts towards the limit: 2046 and 2047 open, 2048 and 3000 fail although
    // their heads are well formed.
    EXPECT_EQ(reader.open(), headLength <= 2047) << headLength;
  }
}

TEST(ReaderHeadTest, EndlessHeaderFails) {
  ScriptedHttpServer server;
  // The blank line never comes. Fewer than a hundred repeats already pass the 2047-byte limit, so
  // the reader should give up long before the server runs out of lines.
  server.setScript(Script().send("ICY 200 OK\r\n").repeat("icy-pad: xxxxxxxxxxxxxxxx\r\n", 1 << 20));
  HttpStreamReader reader;  // the real limits: the head's size ends it, not a timeout
  ASSERT_TRUE(reader.setUrl(server.url()));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(reader.open());
  // Data keeps flowing here, so a reader that only watched for silence would read on; the bound
  // shows that the size of the head stops it early.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_FALSE(reader.socketOpen());
}

TEST(ReaderHeadTest, GarbageAndSilenceFail) {
  const std::vector<Script> scripts = {
      Script().send(garbageBytes()).stall(),
      Script().stall(),                                     // accepts, reads the request, never answers
      Script().skipRequest().stall(),                       // does not even read it
      Script(),                                             // closes at once
      Script().send("HTTP/1.0 200 OK\r\nicy-name: x\r\n"),  // head cut short by the close
  };
  for (size_t i = 0; i < scripts.size(); ++i) {
    ScriptedHttpServer server;
    server.setScript(scripts[i]);
    HttpStreamReader reader(quickTimeouts());
    ASSERT_TRUE(reader.setUrl(server.url()));
    EXPECT_FALSE(reader.open()) << "script " << i;
    EXPECT_FALSE(reader.socketOpen());
    // Both start at 1 so that the zeros checked below must have been written by bufferStatus(). A
    // failed open() leaves no blocks behind.
    uint32_t capacity = 1, filled = 1;
    reader.bufferStatus(capacity, filled);
    EXPECT_EQ(capacity, 0u);
    EXPECT_EQ(filled, 0u);
  }
}

TEST(ReaderHeadTest, NothingListening) {
  uint16_t port;
  {
    // The server lives only in this inner scope. Its port was free to bind a moment ago and has no
    // listener once the scope ends.
    ScriptedHttpServer gone;
    port = gone.port();
  }
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl("http://127.0.0.1:" + std::to_string(port) + "/"));
  EXPECT_FALSE(reader.open());
  // The same reader then takes a new address after the failed open(), this time failing at name
  // lookup instead of at the connection.
  ASSERT_TRUE(reader.setUrl("http://" + kUnresolvableHost + "/"));
  EXPECT_FALSE(reader.open());
}

TEST(ReaderRedirectTest, FollowsLocationToAnotherServer) {
  // The target has to exist before the first server's script is built, because its port goes into
  // the Location header.
  ScriptedHttpServer target;
  target.setScript(Script().send(okHead({{"icy-name", "Target"}}) + "moved audio").stall());
  ScriptedHttpServer first;
  first.setScript(Script().send(ScriptedHttpServer::head("HTTP/1.0 302 Found", {{"Location", target.url("/b")}})));
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl(first.url("/a")));
  ASSERT_TRUE(reader.open());
  EXPECT_EQ(readBytes(reader, 11), "moved audio");
  // Each server sees a request made from its own address: "/a" at the first, "/b" at the target.
  EXPECT_EQ(first.requests().at(0), expectedRequest("/a", "127.0.0.1", "Unknown"));
  EXPECT_EQ(target.requests().at(0), expectedRequest("/b", "127.0.0.1", "Unknown"));
  EXPECT_EQ(reader.url(), first.url("/a")) << "the address set stays; a reconnect starts there again";
}

TEST(ReaderRedirectTest, UnusableLocationFails) {
  ScriptedHttpServer target;
  // The target would answer 200, so a location that was cleaned up or cut short and then followed
  // would make open() succeed.
  target.setScript(Script().send(okHead()).stall());
  const std::string good = target.url("/b");
  // Control characters refuse a Location just as they refuse an address in setUrl(). A relative
  // path and an address with an empty host are refused too, so only a complete http address is
  // followed.
  for (const std::string& location : {std::string(), good + "\x01", good + "\tx", good + std::string(1, '\0'),
                                      std::string("/relative"), std::string("http:///nohost")}) {
    ScriptedHttpServer first;
    first.setScript(Script().send("HTTP/1.0 302 Found\r\nLocation: " + location + "\r\n\r\n"));
    HttpStreamReader reader(quickTimeouts());
    ASSERT_TRUE(reader.setUrl(first.url()));
    EXPECT_FALSE(reader.open()) << location;
  }
  // Shows that the bad locations were dropped before connecting, not tried and then given up.
  EXPECT_EQ(target.connectionCount(), 0u);
}

TEST(ReaderRedirectTest, AtMostTenRedirects) {
  for (const bool endsWell : {true, false}) {
    ScriptedHttpServer server;
    const Script again =
        Script().send(ScriptedHttpServer::head("HTTP/1.0 302 Found", {{"Location", server.url("/again")}}));
    // kMaxRedirects redirects in a row, then one last answer: a 200 that the tenth redirect may
    // still reach, or an eleventh redirect that must not be followed.
    std::vector<Script> scripts(HttpStreamReader::kMaxRedirects, again);
    scripts.push_back(endsWell ? Script().send(okHead()).stall() : again);
    server.setScripts(scripts);
    HttpStreamReader reader(quickTimeouts());
    ASSERT_TRUE(reader.setUrl(server.url()));
    EXPECT_EQ(reader.open(), endsWell);
    // The count is the same in both runs: 1 + 10 connections, whether the last answer opens the
    // stream or ends the attempt.
    EXPECT_EQ(server.connectionCount(), 11u) << "the first request and ten redirects, never more";
  }
}

// What a response head should yield: icy is the expected hasIcyHeaders(), and the three texts are
// expected in UTF-8 after clean-up.
struct StationCase {
  ScriptedHttpServer::Headers headers;
  bool icy;
  std::string name, genre, url;
};

class ReaderStationTest : public ::testing::TestWithParam<StationCase> {};

TEST_P(ReaderStationTest, HeadersGiveStationTexts) {
  const StationCase& c = GetParam();
  ScriptedHttpServer server;
  server.setScript(Script().send(ScriptedHttpServer::head("ICY 200 OK", c.headers)).stall());
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setUrl(server.url()));
  ASSERT_TRUE(reader.open());
  EXPECT_EQ(reader.hasIcyHeaders(), c.icy);
  std::string name, genre, url;
  // stationInfo() returns true when at least one text is not empty. It is separate from
  // hasIcyHeaders(): an empty icy-name sets the flag but gives no text.
  EXPECT_EQ(reader.stationInfo(name, genre, url), !(c.name.empty() && c.genre.empty() && c.url.empty()));
  EXPECT_EQ(name, c.name);
  EXPECT_EQ(genre, c.genre);
  EXPECT_EQ(url, c.url);
  reader.stop();
  // stop() drops the flag while the texts live on until close(), so the two must not be cleared
  // together.
  EXPECT_FALSE(reader.hasIcyHeaders());
  EXPECT_EQ(reader.stationInfo(name, genre, url), !(c.name.empty() && c.genre.empty() && c.url.empty()))
      << "stop keeps the station texts";
  reader.close();
  name = genre = url = "";
  EXPECT_FALSE(reader.stationInfo(name, genre, url)) << "close forgets them";
}

// The "ice-" spellings count like "icy-". Bytes above 0x7F are read as Latin-1, so E9 becomes C3
// A9, and each control character turns into one space. The genre of two control characters
// therefore ends as two spaces, which is still not empty. An icy-metaint header alone does not set
// the flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderStationTest,
    ::testing::Values(
        StationCase{{{"icy-name", "Radio One"}, {"icy-genre", "Jazz"}, {"icy-url", "http://one.example/"}},
                    true,
                    "Radio One",
                    "Jazz",
                    "http://one.example/"},
        StationCase{{{"ice-name", "Ice Station"}, {"ice-genre", "Pop"}, {"ice-url", "http://ice.example/"}},
                    true,
                    "Ice Station",
                    "Pop",
                    "http://ice.example/"},
        StationCase{{{"icy-genre", "Rock"}}, true, "", "Rock", ""},
        StationCase{{{"icy-name", "Caf\xE9 M\xFCnchen"}}, true, "Caf\xC3\xA9 M\xC3\xBCnchen", "", ""},
        StationCase{{{"icy-name", ""}}, true, "", "", ""},  // the name alone marks a radio
        StationCase{{{"icy-name", "Red\x1B[31m\tFM"}, {"icy-genre", "\x01\x1F"}, {"icy-url", "http://x/\x0B"}},
                    true,
                    "Red [31m FM",
                    "  ",
                    "http://x/ "},
        StationCase{{{"Content-Type", "audio/mpeg"}, {"icy-metaint", "8192"}}, false, "", "", ""},
        StationCase{{}, false, "", "", ""}));

TEST(ReaderOptionsTest, SetterRefusals) {
  HttpStreamReader reader;
  EXPECT_EQ(reader.bufferBlocks(), 32);
  EXPECT_EQ(reader.prebufferBlocks(), 16);
  // A pool needs at least two blocks and at most kMaxBufferBlocks. A refused value changes
  // nothing, as the check for 32 below shows.
  EXPECT_FALSE(reader.setBufferBlocks(1));
  EXPECT_FALSE(reader.setBufferBlocks(0));
  EXPECT_FALSE(reader.setBufferBlocks(-4));
  EXPECT_FALSE(reader.setBufferBlocks(HttpStreamReader::kMaxBufferBlocks + 1));
  EXPECT_FALSE(reader.setBufferBlocks(100000000));
  EXPECT_EQ(reader.bufferBlocks(), 32);
  // The prebuffer may not exceed the pool of 32 and may not be 1; equal to the pool is allowed, as
  // the 32 further down shows.
  EXPECT_FALSE(reader.setPrebufferBlocks(40));
  EXPECT_FALSE(reader.setPrebufferBlocks(1));
  EXPECT_EQ(reader.prebufferBlocks(), 16);
  EXPECT_TRUE(reader.setPrebufferBlocks(32));
  EXPECT_TRUE(reader.setPrebufferBlocks(16));
  // Shrinking the pool to 8 pulls the prebuffer down from 16 to 8, which keeps it within the pool.
  EXPECT_TRUE(reader.setBufferBlocks(8));
  EXPECT_EQ(reader.prebufferBlocks(), 8);
  EXPECT_TRUE(reader.setBufferBlocks(64));
  EXPECT_EQ(reader.prebufferBlocks(), 8) << "only lowered, never raised";
  EXPECT_TRUE(reader.setBufferBlocks(HttpStreamReader::kMaxBufferBlocks));
  // Both start with values that differ from the defaults, so getProxy() has to overwrite them.
  bool useProxy = true;
  std::string proxy = "x";
  reader.getProxy(useProxy, proxy);
  EXPECT_FALSE(useProxy);
  EXPECT_EQ(proxy, "");
  EXPECT_EQ(reader.userAgent(), "Unknown");
}

TEST(ReaderOptionsTest, PoolSizeIsFixedWhileStreaming) {
  ScriptedHttpServer server;
  server.setScript(Script().send(okHead() + garbageBytes()).stall());
  HttpStreamReader reader(quickTimeouts());
  ASSERT_TRUE(reader.setBufferBlocks(4));
  ASSERT_TRUE(reader.setUrl(server.url()));
  ASSERT_TRUE(reader.open());
  EXPECT_FALSE(reader.setBufferBlocks(8)) << "blocks exist";
  EXPECT_EQ(reader.bufferBlocks(), 4);
  uint32_t capacity = 0, filled = 0;
  reader.bufferStatus(capacity, filled);
  // Capacity is in bytes: 4 blocks of 2048 make 8192. The fill level is counted in whole blocks,
  // hence the remainder of 0 below, whatever has arrived so far.
  EXPECT_EQ(capacity, 4u * 2048u);
  EXPECT_EQ(filled % 2048u, 0u);
  reader.stop();
  reader.bufferStatus(capacity, filled);
  EXPECT_EQ(capacity, 0u);
  EXPECT_EQ(filled, 0u);
  // stop() has released the blocks, so the size that was refused during streaming is accepted now.
  EXPECT_TRUE(reader.setBufferBlocks(8));
}

}  // namespace
}  // namespace cadenzo::test
