// Why a radio stream did not play, as mapGetLastError tells it: one case per
// way an address, a server or its data can fail, against servers on the
// loopback interface. The network reader's limits are shortened to 2 s for
// connecting and 0.4 s for each wait for data.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/player_engine.h"
#include "tests/engine/stream_test_support.h"
#include "tests/support/unresolvable_host.h"

namespace cadenzo::test {
namespace {

using Script = ServerScript;

// The pieces a case may use; each test gets its own.
struct RadioWorld {
  // Present in each case, including those whose address never leads to it.
  ScriptedHttpServer server;
  ClosedPort closedPort;
  // Stays null except in the case that needs a hanging connect. Held here and not in that case's
  // lambda, so the listener outlives the lambda and is still there while the engine tries to
  // connect.
  std::unique_ptr<BlackHoleListener> blackHole;
};

// Filled by position in the list below, so the order of the fields matters; refusedAtOpen comes
// last because its default lets nearly all cases leave it out.
struct RadioCase {
  // Becomes part of the GoogleTest test name, so it must be unique in the list and hold only
  // letters, digits or underscores.
  const char* name;
  // Sets the world up and returns the address to play; empty to skip the case.
  std::function<std::string(RadioWorld&)> address;
  int32_t code;
  // Compared whole, not as a substring. Two of the texts quote the 0.4 second limit, so they have
  // to change along with it.
  std::string text;
  bool refusedAtOpen = false;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const RadioCase& c, std::ostream* os) { *os << c.name; }

std::string headOf(std::string_view statusLine, const ScriptedHttpServer::Headers& headers = {}) {
  return ScriptedHttpServer::head(statusLine, headers);
}

// The path goes only into the returned URL; the script is set without it.
std::string serving(RadioWorld& world, Script script, const std::string& path = "/live") {
  world.server.setScript(std::move(script));
  return world.server.url(path);
}

class RadioFailure : public ::testing::TestWithParam<RadioCase> {
 protected:
  // Runs before the test body, so the variable is in place before the engine is created. The 1
  // replaces a value already in the environment.
  void SetUp() override { setenv("CADENZO_AUDIO", "null", 1); }
};

TEST_P(RadioFailure, RunEndsWithTheErrorFlagAndSaysWhy) {
  const RadioCase& c = GetParam();
  RadioWorld world;
  ASSERT_TRUE(world.server.listening());
  const std::string address = c.address(world);
  // Only ConnectNeverCompletes can return an empty address, when its listener is not ready.
  if (address.empty()) GTEST_SKIP() << "could not make a connect hang here";

  // The notes and the target are declared before the engine, and so is the world, so the engine is
  // destroyed first and they outlive it.
  Notifications notes;
  const NotifyTarget target = notes.target();
  const EngineHandle engine = createQuickStreamEngine();
  mapSetNotifyWindow(engine.get(), &target);
  if (c.refusedAtOpen) {
    EXPECT_EQ(mapOpenStream(engine.get(), address.c_str()), 0);
  } else {
    ASSERT_EQ(mapOpenStream(engine.get(), address.c_str()), 1);
    ASSERT_EQ(mapPlay(engine.get()), 1);
    // Playing is accepted with 1 even though the run will fail, so the error is read only once the
    // stop has been notified.
    ASSERT_TRUE(notes.waitForState(PLAY_STOPPED));
    EXPECT_EQ(notes.stopFlag(), 1);
  }
  // Zeroed so that the comparison below reads an empty string if nothing is written.
  char text[MAP_TEXT_BYTES] = {};
  EXPECT_EQ(mapGetLastError(engine.get(), text, sizeof text), c.code);
  EXPECT_EQ(std::string(text), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, RadioFailure,
    ::testing::Values(
        RadioCase{"NotAnHttpAddress", [](RadioWorld&) { return std::string("ftp://radio.example/live"); },
                  MAP_ERROR_BAD_ADDRESS, "not an http:// address", true},
        RadioCase{"NoServerInTheAddress", [](RadioWorld&) { return std::string("http://:8000/live"); },
                  MAP_ERROR_BAD_ADDRESS, "no server in the address"},
        RadioCase{"UnresolvableName", [](RadioWorld&) { return "http://" + kUnresolvableHost + "/live"; },
                  MAP_ERROR_NAME_NOT_FOUND, "name not found: " + kUnresolvableHost},
        RadioCase{"ClosedPort", [](RadioWorld& w) { return w.closedPort.url(); }, MAP_ERROR_CONNECTION_REFUSED,
                  "connection refused"},
        RadioCase{"ConnectNeverCompletes",
                  [](RadioWorld& w) {
                    w.blackHole = std::make_unique<BlackHoleListener>();
                    return w.blackHole->ready() ? w.blackHole->url() : std::string();
                  },
                  MAP_ERROR_CONNECTION_TIMED_OUT, "connection timed out"},
        RadioCase{"ServerNeverAnswers", [](RadioWorld& w) { return serving(w, Script().stall()); },
                  MAP_ERROR_CONNECTION_TIMED_OUT, "no answer within 0.4 seconds"},
        RadioCase{"NotFound", [](RadioWorld& w) { return serving(w, Script().send(headOf("HTTP/1.0 404 Not Found"))); },
                  MAP_ERROR_HTTP_STATUS, "HTTP 404 Not Found"},
        RadioCase{"IcyStatusWithoutReason", [](RadioWorld& w) { return serving(w, Script().send(headOf("ICY 503"))); },
                  MAP_ERROR_HTTP_STATUS, "HTTP 503"},
        RadioCase{"NoStatusNumber", [](RadioWorld& w) { return serving(w, Script().send("Hello there\r\n\r\n")); },
                  MAP_ERROR_HTTP_STATUS, "not an HTTP answer"},
        RadioCase{"HtmlPage",
                  [](RadioWorld& w) {
                    // 12 + 6000 + 15 = 6027 bytes without a single 0xFF, so more than the 4096
                    // bytes searched for an MPEG frame pair arrive and none can match.
                    const std::string page = "<html><body>" + std::string(6000, 'x') + "</body></html>\n";
                    return serving(w, Script().send(headOf("HTTP/1.0 200 OK", {{"Content-Type", "text/html"}}) + page));
                  },
                  MAP_ERROR_NOT_AUDIO_STREAM, "not an audio stream"},
        RadioCase{"RedirectLoop",
                  [](RadioWorld& w) {
                    // The redirect points at the very address being played, so following it gives
                    // the same answer again. "/loop" must therefore match the path handed to
                    // serving below.
                    const std::string self = w.server.url("/loop");
                    return serving(w, Script().send(headOf("HTTP/1.0 302 Found", {{"Location", self}})), "/loop");
                  },
                  MAP_ERROR_TOO_MANY_REDIRECTS, "too many redirects"},
        RadioCase{"RedirectWithoutLocation",
                  [](RadioWorld& w) { return serving(w, Script().send(headOf("HTTP/1.0 302 Found"))); },
                  MAP_ERROR_HTTP_STATUS, "HTTP 302 without a usable Location"},
        RadioCase{"StopsSendingAfterTheHead",
                  [](RadioWorld& w) { return serving(w, Script().send(plainHead()).stall()); }, MAP_ERROR_NO_DATA,
                  "no data for 0.4 seconds"},
        RadioCase{"StopsSendingAfterSomeAudio",
                  [](RadioWorld& w) {
                    const std::string audio = fileBytes(fixturePath("mpeg/mpeg1-l3-cbr128-stereo-44100.mp3"));
                    // The stall makes this a failure: the playback tests send the same 3000 bytes,
                    // close the connection and expect a run without an error.
                    return serving(w, Script().send(plainHead() + audio.substr(0, 3000)).stall());
                  },
                  MAP_ERROR_NO_DATA, "no data for 0.4 seconds"},
        RadioCase{"EndsBeforeAnyAudio", [](RadioWorld& w) { return serving(w, Script().send(plainHead())); },
                  MAP_ERROR_NO_DATA, "the stream ended before any audio"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cadenzo::test
