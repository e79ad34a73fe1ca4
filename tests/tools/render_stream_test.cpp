// cadenzo-render playing an http:// stream from a local scripted server: the
// stream is written in real time and its titles and station texts printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/icy_body.h"
#include "tests/support/plain_mad_decode.h"
#include "tests/support/run_tool.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_file.h"

namespace cadenzo::test {
namespace {

// cadenzo-render with the default output: a real-time WAVE file for a stream.
ToolRun renderUrl(const std::string& args) {
  // CADENZO_AUDIO is unset so that a value from the caller's shell cannot replace the default
  // output. `args` goes into the command unescaped, so callers put each URL and path in single
  // quotes themselves.
  return runTool("env -u CADENZO_AUDIO " + std::string(CADENZO_RENDER) + " " + args + " 2>/dev/null");
}

// Reads through stream buffer iterators, which skip no white space, so the bytes arrive unchanged.
// A fixture that cannot be opened gives an empty string, not an error.
std::string mp3Bytes() {
  std::ifstream in(std::string(CADENZO_FIXTURES) + "/mpeg/mpeg1-l3-cbr128-stereo-44100.mp3", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sum of absolute sample values, a plain test for silence: -3, 0 and 5 give 8. Each sample is
// widened to int before the sign change, so -32768 becomes 32768 without overflow.
int64_t energy(const WavFile& wav) {
  int64_t sum = 0;
  for (int16_t s : wav.samples16()) sum += s < 0 ? -s : s;
  return sum;
}

TEST(RenderStream, PrintsStationAndTitlesAndWritesTheAudio) {
  ScriptedHttpServer server;
  const std::string head = ScriptedHttpServer::head("ICY 200 OK", {{"icy-name", "Loopback FM"},
                                                                   {"icy-genre", "Test"},
                                                                   {"icy-url", "http://loopback.example/"},
                                                                   {"icy-metaint", "8000"}});
  // The interval given to withIcyMetadata has to equal the icy-metaint header; with two different
  // numbers the player would take title bytes for audio.
  server.setScript(ServerScript().send(head + withIcyMetadata(mp3Bytes(), 8000, "First Light")));
  const std::string out = freshFolder("stream") + "/out.wav";
  const ToolRun run = renderUrl("'" + server.url("/live") + "' -o '" + out + "'");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("title=First Light\n"), std::string::npos) << run.out;
  // Searched as one string, so the order of the three lines counts as well as their texts.
  EXPECT_NE(run.out.find("station=Loopback FM\ngenre=Test\nurl=http://loopback.example/\n"), std::string::npos)
      << run.out;
  const WavFile got = readWavFile(out);
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.rate, 44100u);
  EXPECT_EQ(got.channels, 2);
  // Everything the file holds, written as it was heard.
  const std::vector<int16_t> plain =
      plainMadDecode(std::string(CADENZO_FIXTURES) + "/mpeg/mpeg1-l3-cbr128-stereo-44100.mp3");
  ASSERT_FALSE(plain.empty());
  // Sizes are compared on their own first, so a length mismatch shows as two numbers. The
  // comparison of the samples is wrapped in EXPECT_TRUE, which keeps a failure from dumping both
  // vectors.
  EXPECT_EQ(got.samples16().size(), plain.size());
  EXPECT_TRUE(got.samples16() == plain) << "sample for sample";
  EXPECT_GT(energy(got), 0);
}

TEST(RenderStream, TitlesAndStationTextsArePrintedOnOneLine) {
  ScriptedHttpServer server;
  // The space behind \x07 also ends the hex escape; an F directly after it would be read as one
  // more hex digit.
  const std::string head =
      ScriptedHttpServer::head("ICY 200 OK", {{"icy-name", "Loop\x1B]0;owned\x07 FM"}, {"icy-metaint", "8000"}});
  server.setScript(
      ServerScript().send(head + withIcyMetadata(mp3Bytes(), 8000, "Line one\nLine two\r\n\x1B[2JLine three")));
  const ToolRun run = renderUrl("'" + server.url("/") + "' -o '" + freshFolder("controls") + "/out.wav'");
  EXPECT_EQ(run.status, 0) << run.out;
  // Each control byte turns into one space and nothing is merged: CR, LF and ESC after "two" give
  // the three spaces before "[2J".
  EXPECT_NE(run.out.find("title=Line one Line two   [2JLine three\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("station=Loop ]0;owned  FM\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos) << "no escape reaches the terminal";
}

TEST(RenderStream, SecondsEndsAnEndlessStream) {
  ScriptedHttpServer server;
  const std::string head = ScriptedHttpServer::head("ICY 200 OK", {{"icy-name", "Forever"}});
  // Without an icy-metaint header the body is bare MP3, with no title blocks in between.
  server.setScript(ServerScript().send(head).repeat(mp3Bytes(), 50u << 20));
  const std::string out = freshFolder("endless") + "/out.wav";
  const ToolRun run = renderUrl("'" + server.url("/") + "' --seconds 1.5 -o '" + out + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("station=Forever\n"), std::string::npos) << run.out;
  const WavFile got = readWavFile(out);
  ASSERT_TRUE(got.ok);
  EXPECT_GT(got.frames(), 0u);
  // 132300 frames are three seconds, twice the 1.5 asked for (66150 frames), which leaves room for
  // a slow machine.
  EXPECT_LT(got.frames(), 44100u * 3) << "written in real time, and stopped";
  EXPECT_GT(energy(got), 0);
}

TEST(RenderStream, UnreachableStreamEndsWithTheErrorStatus) {
  std::string url;
  {
    // The server lives only in this block; its URL is kept in the outer string and used once the
    // server is destroyed.
    ScriptedHttpServer gone;
    url = gone.url("/");
  }
  const std::string out = freshFolder("gone") + "/out.wav";
  EXPECT_EQ(renderUrl("'" + url + "' -o '" + out + "'").status, 1);
  // The scheme in capitals is refused as an input (2), unlike a stream that was tried and failed
  // (1).
  EXPECT_EQ(renderUrl("'HTTP://example.invalid/' -o '" + out + "'").status, 2) << "not a stream address";
}

}  // namespace
}  // namespace cadenzo::test
