/*
 * Feeds raw response text to the head parsers and compares what they extract: status number,
 * reason phrase, end of the head, header values and metadata interval. The parsers are called on
 * strings alone, with no connection or shared state, so the tests can run in any order. Status and
 * interval are checked from tables through parameterized suites, the rest in plain tests. The
 * cases mark the line between input that is tolerated, such as extra blanks, and input that counts
 * as absent.
 */
#include <gtest/gtest.h>

#include "net/response_head.h"

namespace cadenzo::net {
namespace {

// An empty optional means that no number was found, which differs from a number that is no
// sensible status, such as -200.
struct StatusCase {
  const char* head;
  std::optional<int32_t> status;
};

class StatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusTest, NumberAfterTheFirstWord) { EXPECT_EQ(parseStatus(GetParam().head), GetParam().status); }

// Blanks before and between the words are skipped, and the number ends at the first other
// character, so "200OK" gives 200. It must stand on the first line and fit the type: twenty nines
// give no status rather than a clamped one. The sign is kept, as the parser does not judge the
// range.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTest,
    ::testing::Values(StatusCase{"HTTP/1.0 200 OK\r\n", 200}, StatusCase{"HTTP/1.1 200 OK\r\n", 200},
                      StatusCase{"ICY 200 OK\r\n", 200}, StatusCase{"HTTP/1.0 302 Found\r\n", 302},
                      StatusCase{"HTTP/1.0 404 Not Found\r\n", 404}, StatusCase{"  HTTP/1.0   200\r\n", 200},
                      StatusCase{"HTTP/1.0 200OK\r\n", 200}, StatusCase{"HTTP/1.0\r\n200 OK\r\n", std::nullopt},
                      StatusCase{"HTTP/1.0 OK\r\n", std::nullopt}, StatusCase{"", std::nullopt},
                      StatusCase{"\r\n\r\n", std::nullopt},
                      StatusCase{"HTTP/1.0 99999999999999999999\r\n", std::nullopt},
                      StatusCase{"HTTP/1.0 -200\r\n", -200}));

TEST(ResponseHeadTest, ReasonPhraseOfTheStatusLine) {
  struct Case {
    std::string head;
    std::string reason;
  };
  // Blanks around the phrase are trimmed but those inside stay, as in "Busy  now". The literal
  // with \x7f is split because a following c would be read as another hex digit of the escape.
  const Case cases[] = {
      {"HTTP/1.0 404 Not Found\r\nServer: x\r\n\r\n", "Not Found"},
      {"ICY 401 Service Unavailable\r\n", "Service Unavailable"},
      {"HTTP/1.0   503   Busy  now \r\n", "Busy  now"},
      {"HTTP/1.0 503\r\n", ""},
      {"HTTP/1.0 503 \r\n", ""},
      {"HTTP/1.0 500 a\tb\x01\x7f"
       "c\r\n",
       "abc"},  // control bytes never reach a message
      {"HTTP/1.0 500 " + std::string(100, 'x') + "\r\n", std::string(kReasonBytes, 'x')},
      {"HTTP/1.0\r\n404 Not Found\r\n", ""},  // only the first line counts
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(statusReason(c.head), c.reason) << c.head;
}

TEST(ResponseHeadTest, HeadEndsAfterTheBlankLine) {
  // The status line has 15 characters and the two line ends have 4, so 19 is the index of the
  // first body byte, the a of "abc".
  EXPECT_EQ(headEnd("HTTP/1.0 200 OK\r\n\r\nabc"), 19u);
  EXPECT_EQ(headEnd("HTTP/1.0 200 OK\r\n\r"), std::nullopt);
  EXPECT_EQ(headEnd("HTTP/1.0 200 OK\n\n"), std::nullopt);
  // Cut off here, "20" could still become 200, so the number must not be used before the line end
  // has arrived.
  EXPECT_FALSE(statusLineComplete("HTTP/1.0 20"));
  EXPECT_TRUE(statusLineComplete("HTTP/1.0 200 OK\r\n"));
}

TEST(ResponseHeadTest, HeaderValues) {
  const std::string head =
      "ICY 200 OK\r\nicy-name:  Radio One\r\nicy-genre:\r\nicy-url:http://one.example\r\nice-name: Other\r\n\r\n";
  EXPECT_EQ(headerValue(head, "icy-name"), "Radio One");
  EXPECT_EQ(headerValue(head, "icy-genre"), "");  // present without a value
  EXPECT_EQ(headerValue(head, "icy-url"), "http://one.example");
  // Differs from icy-name in one letter, so the whole name has to match.
  EXPECT_EQ(headerValue(head, "ice-name"), "Other");
  EXPECT_EQ(headerValue(head, "Icy-Name"), std::nullopt);  // case matters
  EXPECT_EQ(headerValue(head, "icy-description"), std::nullopt);
  const std::string longValue(300, 'x');
  EXPECT_EQ(headerValue("HTTP/1.0 302 Found\r\nLocation: " + longValue + "\r\n\r\n", "Location"),
            std::string(kHeaderValueBytes, 'x'));
  // The explicit length keeps the string from ending at the embedded NUL; 16 is the 15 characters
  // of the literal plus its terminator. The value is cut at the line end and keeps its NUL.
  EXPECT_EQ(headerValue(std::string("Location: a\0b\r\n", 16), "Location"), std::string("a\0b", 3));
}

// An interval of 0 means no metadata, whether the header is missing or its value is unusable.
struct MetaintCase {
  const char* value;
  uint32_t interval;
};

class MetaintTest : public ::testing::TestWithParam<MetaintCase> {};

TEST_P(MetaintTest, NonsenseCountsAsAbsent) {
  const std::string head = std::string("ICY 200 OK\r\nicy-metaint:") + GetParam().value + "\r\n\r\n";
  EXPECT_EQ(metaIntervalOf(head), GetParam().interval) << GetParam().value;
}

// Blanks around the number are accepted, but trailing letters spoil the whole value: "8192abc"
// gives 0, where the status parser would have kept the digits. The largest interval taken is
// 2147483647; one more gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, MetaintTest,
                         ::testing::Values(MetaintCase{"8192", 8192}, MetaintCase{" 16000", 16000}, MetaintCase{"1", 1},
                                           MetaintCase{"8192 ", 8192}, MetaintCase{"2147483647", 2147483647u},
                                           MetaintCase{"2147483648", 0}, MetaintCase{"99999999999999999999", 0},
                                           MetaintCase{"-1", 0}, MetaintCase{"-8192", 0}, MetaintCase{"abc", 0},
                                           MetaintCase{"8192abc", 0}, MetaintCase{"0x2000", 0}, MetaintCase{"", 0},
                                           MetaintCase{"0", 0}));

TEST(ResponseHeadTest, MetaintAbsent) { EXPECT_EQ(metaIntervalOf("ICY 200 OK\r\nicy-name: x\r\n\r\n"), 0u); }

}  // namespace
}  // namespace cadenzo::net
