// Paths given to the program: the forwarding split rule for command-line
// text, and the paths of an argument vector the shell has already split.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cadenzo::ui {

// Splits command-line text into paths: a path in double quotes runs to the
// closing quote (spaces included; an unclosed quote runs to the end); any
// other path runs to the next space; single spaces between paths are skipped.
// Empty quotes give no path.
std::vector<std::string> splitCommandLine(std::string_view text);

// Each argument is one path, spaces and quotes included; empty ones are
// dropped. A relative local path is joined to currentFolder, so that it still
// names the same file for a running instance with another working folder and
// in the default playlist; stream addresses ("http://") stay as given.
std::vector<std::string> pathsFromArguments(const std::vector<std::string>& arguments,
                                            const std::string& currentFolder);

}  // namespace cadenzo::ui
