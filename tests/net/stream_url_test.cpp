/*
 * Checks how a stream address becomes a request: planRequest picks the server to connect to and
 * the target to ask for, requestText turns that plan into the bytes to send, and resolverHost
 * prepares the host for the name lookup. The planning cases are a table run through one
 * parameterized test; the helpers have plain tests of their own. Nothing is connected or resolved.
 */
#include <gtest/gtest.h>

#include "net/stream_url.h"

namespace cadenzo::net {
namespace {

// When ok is false there is no plan to compare, so the host, port and target of such a row are
// only placeholders.
struct PlanCase {
  const char* address;
  bool useProxy;
  const char* proxy;
  bool ok;
  const char* host;
  uint16_t port;
  const char* target;
};

class PlanRequestTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanRequestTest, ChoosesServerAndTarget) {
  const PlanCase& c = GetParam();
  const std::optional<StreamRequest> plan = planRequest(c.address, c.useProxy, c.proxy);
  // Must stay an ASSERT: it ends the test on a mismatch, so plan is not dereferenced below when it
  // is empty.
  ASSERT_EQ(plan.has_value(), c.ok);
  if (!c.ok) return;
  EXPECT_EQ(plan->server.host, c.host);
  EXPECT_EQ(plan->server.port, c.port);
  EXPECT_EQ(plan->target, c.target);
}

// A port that is no number falls back to 80, but a number outside 1 to 65535 refuses the address:
// "host:abc" is accepted, "host:65536" is not. IPv6 hosts keep their brackets. The address with
// \r\n is refused because it would end the request line and add a header of its own. A proxy
// without a host is refused too, while an empty proxy means a direct connection.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanRequestTest,
    ::testing::Values(
        PlanCase{"http://radio.example:8000/live", false, "", true, "radio.example", 8000, "/live"},
        PlanCase{"http://radio.example", false, "", true, "radio.example", 80, "/"},
        PlanCase{"http://radio.example/", false, "", true, "radio.example", 80, "/"},
        PlanCase{"http://radio.example:8000", false, "", true, "radio.example", 8000, "/"},
        PlanCase{"http://radio.example/a/b?c=d", false, "", true, "radio.example", 80, "/a/b?c=d"},
        PlanCase{"http://10.1.2.3:8080/x", false, "", true, "10.1.2.3", 8080, "/x"},
        PlanCase{"http://[::1]:8000/x", false, "", true, "[::1]", 8000, "/x"},
        PlanCase{"http://[2001:db8::5]/s", false, "", true, "[2001:db8::5]", 80, "/s"},
        PlanCase{"http://host:abc/x", false, "", true, "host", 80, "/x"},                // no port parsed: 80
        PlanCase{"radio.example:9000/x", false, "", true, "radio.example", 9000, "/x"},  // a Location without scheme
        // Through a proxy: the proxy's server, the whole address as target.
        PlanCase{"http://radio.example:8000/live", true, "proxy.lan:3128", true, "proxy.lan", 3128,
                 "http://radio.example:8000/live"},
        PlanCase{"http://radio.example/live", true, "http://proxy.lan:3128", true, "proxy.lan", 3128,
                 "http://radio.example/live"},
        PlanCase{"http://radio.example/live", true, "http://proxy.lan", true, "proxy.lan", 80,
                 "http://radio.example/live"},
        PlanCase{"http://radio.example/live", true, "", true, "radio.example", 80, "/live"},  // empty proxy: direct
        PlanCase{"http://radio.example/live", false, "proxy.lan:3128", true, "radio.example", 80, "/live"},
        // Refused.
        PlanCase{"http://", false, "", false, "", 0, ""}, PlanCase{"http:///x", false, "", false, "", 0, ""},
        PlanCase{"http://:8000/x", false, "", false, "", 0, ""},
        PlanCase{"http://host:0/x", false, "", false, "", 0, ""},
        PlanCase{"http://host:65536/x", false, "", false, "", 0, ""},
        PlanCase{"http://host:-1/x", false, "", false, "", 0, ""},
        PlanCase{"http://host:99999999999999999999/x", false, "", false, "", 0, ""},
        PlanCase{"http://[::1/x", false, "", false, "", 0, ""},
        PlanCase{"http://host/a\r\nX-Evil: 1", false, "", false, "", 0, ""},
        PlanCase{"http://radio.example/live", true, ":3128", false, "", 0, ""}));

TEST(StreamUrlTest, ControlBytesAreEveryByteBelowSpaceAndDelete) {
  // Goes through every byte value. Those from 0x80 up can be negative as a char, for example 0xE9
  // as -23, and must still not count as below space.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text = std::string("http://a/") + static_cast<char>(byte);
    EXPECT_EQ(hasControlByte(text), byte < 0x20 || byte == 0x7F) << byte;
  }
}

// The Host line carries no port, although the server's is 8000, and the blank line at the end
// completes the request.
TEST(StreamUrlTest, RequestTextIsExact) {
  StreamRequest request{{"radio.example", 8000}, "/live"};
  EXPECT_EQ(
      requestText(request, "Unknown"),
      "GET /live HTTP/1.0\r\nHost: radio.example\r\nAccept: */*\r\nIcy-MetaData:1\r\nUser-Agent: Unknown\r\n\r\n");
}

// planRequest leaves the brackets on the host, but getaddrinfo expects an IPv6 literal without
// them. Other hosts pass through unchanged.
TEST(StreamUrlTest, ResolverHostDropsIpv6Brackets) {
  EXPECT_EQ(resolverHost("[::1]"), "::1");
  EXPECT_EQ(resolverHost("radio.example"), "radio.example");
  EXPECT_EQ(resolverHost("127.0.0.1"), "127.0.0.1");
}

}  // namespace
}  // namespace cadenzo::net
