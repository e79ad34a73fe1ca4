// The split rule for forwarded command-line text and the paths of an
// argument vector.
#include <gtest/gtest.h>

#include "ui/command_line.h"

namespace cadenzo::ui {
namespace {

using Paths = std::vector<std::string>;

struct SplitCase {
  const char* text;
  Paths paths;
};

// Spaces separate paths and runs of them give no empty path, while double quotes keep a path with
// spaces together and are dropped from the result. An opening quote without its partner takes the
// rest of the text, and an empty pair gives no path, so that case leaves just /after.
TEST(CommandLine, SplitsAsTheForwardingRuleSays) {
  const SplitCase cases[] = {
      {"", {}},
      {"   ", {}},
      {"/a/b.mp3", {"/a/b.mp3"}},
      {"/a/b.mp3 /c/d.ogg", {"/a/b.mp3", "/c/d.ogg"}},
      {"\"/music/my song.mp3\"", {"/music/my song.mp3"}},
      {"\"/music/my song.mp3\" /c/d.ogg", {"/music/my song.mp3", "/c/d.ogg"}},
      {"/x  /y", {"/x", "/y"}},
      {" /lead /trail ", {"/lead", "/trail"}},
      // The closing quote ends the path even without a space after it.
      {"\"/a b\"/c", {"/a b", "/c"}},
      {"\"/never closed here", {"/never closed here"}},
      {"\"\" /after", {"/after"}},
      {"http://radio.example/stream /local.mp3", {"http://radio.example/stream", "/local.mp3"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(splitCommandLine(c.text), c.paths) << "[" << c.text << "]";
}

struct ArgumentsCase {
  const char* name;
  Paths arguments;
  // Folder that relative arguments are joined to; empty means it is unknown.
  std::string folder;
  Paths paths;
};

// Here quotes and spaces are plain characters, since the arguments are already separate. A
// relative name is joined to the folder with one slash, so a.mp3 in / gives /a.mp3 and not
// //a.mp3; with an empty folder it stays relative.
TEST(CommandLine, EachArgumentIsOnePathMadeAbsolute) {
  const ArgumentsCase cases[] = {
      {"absolute kept", {"/music/a.mp3"}, "/home/u", {"/music/a.mp3"}},
      {"spaces and quotes kept", {"/music/my \"best\" song.mp3"}, "/", {"/music/my \"best\" song.mp3"}},
      {"relative joined", {"music/a.mp3", "b.ogg"}, "/home/u", {"/home/u/music/a.mp3", "/home/u/b.ogg"}},
      {"folder ending in slash", {"a.mp3"}, "/", {"/a.mp3"}},
      {"stream kept", {"http://radio.example:8000/live"}, "/home/u", {"http://radio.example:8000/live"}},
      {"empty dropped", {"", "/a"}, "/home/u", {"/a"}},
      {"unknown folder", {"a.mp3"}, "", {"a.mp3"}},
  };
  for (const ArgumentsCase& c : cases) EXPECT_EQ(pathsFromArguments(c.arguments, c.folder), c.paths) << c.name;
}

}  // namespace
}  // namespace cadenzo::ui
