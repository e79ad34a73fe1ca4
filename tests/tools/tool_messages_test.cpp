// What the tools print on stderr when they cannot use their input, and the
// exit status that goes with it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>

#include "tests/support/run_tool.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/test_home.h"

namespace cadenzo::test {
namespace {

// For the shell command line. Nothing is escaped, so the text must not contain a single quote.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The unnamed stream closes the file before the path is returned. Handing the path back lets calls
// be nested, as in locked(writeFile(...)).
std::string writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Standard error only; standard output is dropped.
ToolRun runForStderr(const std::string& tool, const std::string& args) {
  // The order of the redirections matters: standard error first takes over the captured output,
  // then standard output alone goes to /dev/null. The other way round both would be dropped. The
  // fixed locale keeps the system's error texts in one language.
  return runTool("env CADENZO_AUDIO=null LC_ALL=C.UTF-8 " + tool + " " + args + " 2>&1 >/dev/null");
}

// Takes the wording from the system itself, so the expected line follows the platform: EACCES on
// Linux gives "cannot be read: Permission denied".
std::string systemReason(int error) { return "cannot be read: " + std::system_category().message(error); }

// An ID3v2 tag and nothing after it: MPEG by its looks, no frame.
std::string id3Only() { return std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(16, '\0'); }

// The link points at its own path, so following it never reaches a file and opening fails with
// ELOOP. EXPECT is used since ASSERT cannot stand in a function that returns a value.
std::string loopLink(const std::string& path) {
  EXPECT_EQ(symlink(path.c_str(), path.c_str()), 0);
  return path;
}

// Mode 0 shuts out the owner too. The folder's mode is untouched, so the file is still found and
// it is the reading that is refused.
std::string locked(const std::string& path) {
  chmod(path.c_str(), 0);
  return path;
}

// What one test works in, made anew in each test body. It stays alive until after the tool has
// run, so the closed port's object outlasts the attempt to connect.
struct World {
  std::string folder = freshFolder("input");
  ClosedPort closedPort;
};

// One bad input with the line and status it must give. `input` is a function because the list of
// cases is built at registration, before any World exists; it runs inside the test.
struct MessageCase {
  const char* name;
  const char* tool;
  // The input named on the command line; made in the world.
  std::function<std::string(World&)> input;
  // The line printed; "{input}" and "{folder}" stand for the input and the
  // world's folder.
  std::string message;
  // In the cases below cadenzo-render gives 2 for an input it cannot use and 1 when playing fails;
  // cadenzo-lrc gives 1.
  int status;
  bool needsNonRoot = false;  // root reads files whatever their mode
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of MessageCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class ToolMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ToolMessage, NamesTheInputAndTheReason) {
  const MessageCase& c = GetParam();
  // Comes before the World is made, so a skipped case leaves no files behind.
  if (c.needsNonRoot && geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
  World world;
  const std::string input = c.input(world);
  const bool render = std::string(c.tool) == "cadenzo-render";
  std::string expected = c.message;
  // Spelling out the type of the first pair fixes the element type for the second. With /tmp/w as
  // folder, "{folder}/Song.lrc" becomes "/tmp/w/Song.lrc". The inner loop ends only because the
  // inserted text does not contain the mark itself.
  for (const auto& [mark, text] : {std::pair<std::string, std::string>{"{input}", input}, {"{folder}", world.folder}}) {
    for (size_t at; (at = expected.find(mark)) != std::string::npos;) expected.replace(at, mark.size(), text);
  }
  const ToolRun run = render ? runForStderr(CADENZO_RENDER, quoted(input) + " -o " + quoted(world.folder + "/out.wav"))
                             : runForStderr(CADENZO_LRC, quoted(input));
  // Equality, not a search: a second line or a stray warning on standard error fails the case.
  EXPECT_EQ(run.out, expected + "\n");
  EXPECT_EQ(run.status, c.status);
}

// Has to stay equal to the literal in the test body, which picks the program by it; any other name
// runs cadenzo-lrc.
constexpr const char* kRender = "cadenzo-render";
constexpr const char* kLrc = "cadenzo-lrc";

// The cadenzo-lrc cases name a Song.mp3 that is never created: the message speaks of the lyrics
// file beside it, whose name the tool derives from the input.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolMessage,
    ::testing::Values(MessageCase{"RenderMissingFile", kRender, [](World& w) { return w.folder + "/missing.mp3"; },
                                  "cadenzo-render: cannot open {input}: no such file", 2},
                      MessageCase{"RenderFolder", kRender, [](World& w) { return w.folder; },
                                  "cadenzo-render: cannot open {input}: not a regular file", 2},
                      MessageCase{"RenderNoReadPermission", kRender,
                                  [](World& w) { return locked(writeFile(w.folder + "/locked.mp3", id3Only())); },
                                  "cadenzo-render: cannot open {input}: " + systemReason(EACCES), 2, true},
                      MessageCase{"RenderSymlinkLoop", kRender,
                                  [](World& w) { return loopLink(w.folder + "/loop.mp3"); },
                                  "cadenzo-render: cannot open {input}: " + systemReason(ELOOP), 2},
                      MessageCase{"RenderText", kRender,
                                  [](World& w) { return writeFile(w.folder + "/notes.txt", "some words\n"); },
                                  "cadenzo-render: cannot open {input}: no decoder accepts it", 2},
                      MessageCase{"RenderTagWithoutFrames", kRender,
                                  [](World& w) { return writeFile(w.folder + "/tag.mp3", id3Only()); },
                                  "cadenzo-render: cannot open {input}: no audio frames found", 2},
                      MessageCase{"RenderRadioRefused", kRender, [](World& w) { return w.closedPort.url("/live"); },
                                  "cadenzo-render: playing {input} failed: connection refused", 1},
                      MessageCase{"LrcMissing", kLrc, [](World& w) { return w.folder + "/Song.mp3"; },
                                  "cadenzo-lrc: cannot open {folder}/Song.lrc: no such file", 1},
                      MessageCase{"LrcFolder", kLrc,
                                  [](World& w) {
                                    mkdir((w.folder + "/Song.lrc").c_str(), 0755);
                                    return w.folder + "/Song.mp3";
                                  },
                                  "cadenzo-lrc: cannot open {folder}/Song.lrc: not a regular file", 1},
                      MessageCase{"LrcUpperCaseNameIsAFolder", kLrc,
                                  [](World& w) {
                                    // Only the capital spelling exists here, and the message must
                                    // name that one, not the Song.lrc of the other cases.
                                    mkdir((w.folder + "/Song.LRC").c_str(), 0755);
                                    return w.folder + "/Song.mp3";
                                  },
                                  "cadenzo-lrc: cannot open {folder}/Song.LRC: not a regular file", 1},
                      MessageCase{"LrcNoReadPermission", kLrc,
                                  [](World& w) {
                                    // The path locked returns is not needed: the input stays the
                                    // song, and the unreadable file is the one found through it.
                                    locked(writeFile(w.folder + "/Song.lrc", "[00:01]a\n"));
                                    return w.folder + "/Song.mp3";
                                  },
                                  "cadenzo-lrc: cannot open {folder}/Song.lrc: " + systemReason(EACCES), 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cadenzo::test
