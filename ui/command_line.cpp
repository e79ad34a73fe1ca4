/*
 * Builds path lists in two independent ways: one scans raw text with a single index that each
 * branch moves forward, the other prefixes relative arguments with a folder. Neither consults the
 * file system.
 */
#include "ui/command_line.h"

namespace cadenzo::ui {

std::vector<std::string> splitCommandLine(std::string_view text) {
  std::vector<std::string> paths;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = 0;
    std::string_view path;
    if (text[at] == '"') {
      end = text.find('"', at + 1);
      if (end == std::string_view::npos) end = text.size();
      path = text.substr(at + 1, end - at - 1);
      at = end < text.size() ? end + 1 : end;
    } else {
      // Quotes count only at the start of a path: ab"c d" gives ab"c and d".
      end = text.find(' ', at);
      if (end == std::string_view::npos) end = text.size();
      path = text.substr(at, end - at);
      at = end;
    }
    if (!path.empty()) paths.emplace_back(path);
  }
  return paths;
}

std::vector<std::string> pathsFromArguments(const std::vector<std::string>& arguments,
                                            const std::string& currentFolder) {
  std::vector<std::string> paths;
  for (const std::string& argument : arguments) {
    if (argument.empty()) continue;
    // The empty-folder test must come before the back() call below, which is undefined on an empty
    // string.
    if (argument.front() == '/' || argument.rfind("http://", 0) == 0 || currentFolder.empty()) {
      paths.push_back(argument);
    } else if (currentFolder.back() == '/') {
      paths.push_back(currentFolder + argument);
    } else {
      paths.push_back(currentFolder + "/" + argument);
    }
  }
  return paths;
}

}  // namespace cadenzo::ui
