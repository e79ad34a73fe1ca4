/*
 * Turns M3U and PLS files into lists of entries and writes such lists back as M3U. Both readers
 * get UTF-8 text from readText, split it into lines, and pass each entry through addEntry, where
 * resolvePlaylistEntry makes a path from what was written. Saving runs the other way: saveM3u
 * takes the playlist's folder, formatM3u shortens the paths below it, and the text replaces the
 * file in one step. Nothing is kept between calls, but resolving an entry can look at the disk.
 */
#include "playlist/playlist_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "platform/text_lines.h"
#include "playlist/file_uri.h"

namespace cadenzo::playlist {

namespace {

using Entries = std::vector<PlaylistFileEntry>;

using platform::nextLine;
using platform::trimTrailingSpaces;

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::string joinPath(std::string_view folder, std::string_view entry) {
  std::string joined(folder);
  joined += '/';
  joined += entry;
  return joined;
}

// The file's text without a leading byte-order mark (editors put one before
// "#EXTM3U" or "[playlist]", and it would otherwise spoil the first line).
std::optional<std::string> readText(const std::string& path, int* systemError) {
  std::string bytes;
  if (path.empty() || !platform::readWholeFile(path, bytes)) {
    // errno is taken at once, before another call can change it. An empty path is never opened, so
    // it gets ENOENT here.
    if (systemError != nullptr) *systemError = path.empty() ? ENOENT : errno;
    return std::nullopt;
  }
  return platform::ansiToUtf8(platform::withoutUtf8Bom(bytes));
}

// A title on one line, in UTF-8, so it cannot end the line early or make the
// whole file read as another code page.
std::string titleForLine(std::string_view title) {
  std::string line =
      platform::isValidUtf8(title) ? std::string(title) : platform::utf16ToUtf8(platform::utf8ToUtf16(title));
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

std::string absolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  // Given a null buffer, getcwd allocates one of the size it needs, which has to be released with
  // free.
  char* folder = getcwd(nullptr, 0);
  if (folder == nullptr) return path;
  std::string joined = joinPath(folder, path);
  free(folder);
  return joined;
}

void addEntry(Entries& entries, std::string_view folder, std::string_view entry, std::optional<std::string> title) {
  entries.push_back({resolvePlaylistEntry(folder, entry), std::move(title), -1});
}

// Every key of the first section named section, first occurrence winning, by
// the same rules as skinfile::readIniValue; one pass, so a PLS costs time in
// proportion to its size however many entries it claims.
std::unordered_map<std::string, std::string> iniSection(std::string_view text, std::string_view section) {
  std::unordered_map<std::string, std::string> keys;
  size_t pos = 0;
  bool inSection = false;
  while (pos < text.size()) {
    const std::string_view line = nextLine(text, pos);
    if (!line.empty() && line.front() == '[') {
      // The next header ends the pass, so a later section of the same name is not merged in.
      if (inSection) break;
      // For "[playlist]" close is 9 and the eight characters from 1 are compared. Text after the
      // bracket is ignored, and a header without "]" opens no section.
      const size_t close = line.find(']');
      inSection = close != std::string_view::npos && line.substr(1, close - 1) == section;
      continue;
    }
    if (!inSection || line.empty() || line.front() == ';') continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // emplace leaves an existing key alone, which makes the first occurrence win. The line is
    // split at its first "=", so a value may hold more of them, and spaces before it stay part of
    // the key.
    keys.emplace(std::string(line.substr(0, equals)), std::string(trimTrailingSpaces(line.substr(equals + 1))));
  }
  return keys;
}

}  // namespace

bool isPlaylistFile(std::string_view path) {
  // Only the file name: a dot in a folder name is no extension.
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  // When the dot is the last character, substr starts at the end and gives an empty string, which
  // matches neither extension.
  std::string extension(name.substr(dot + 1, 3));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == "m3u" || extension == "pls";
}

bool isStreamAddress(std::string_view path) { return path.starts_with("http://"); }

// For "/a.m3u" the folder is empty, and joinPath then supplies the slash: "x.mp3" becomes
// "/x.mp3".
std::string playlistFolder(std::string_view playlistPath) {
  const size_t slash = playlistPath.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(playlistPath.substr(0, slash));
}

std::string resolvePlaylistEntry(std::string_view folder, std::string_view entry) {
  if (isStreamAddress(entry)) return std::string(entry);
  if (std::optional<std::string> path = pathFromFileUri(entry)) return *path;
  std::string asWritten = entry.starts_with('/') ? std::string(entry) : joinPath(folder, entry);
  // A backslash is a legal character in a file name here, so an existing file of that exact name
  // wins. Otherwise "Rock\a.mp3" in "/m" becomes "/m/Rock/a.mp3". The disk is touched only for
  // entries that contain a backslash.
  if (entry.find('\\') == std::string_view::npos || exists(asWritten)) return asWritten;
  // Written on Windows; kept with "/" even while the file is missing.
  std::string slashed(entry);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return slashed.starts_with('/') ? slashed : joinPath(folder, slashed);
}

std::optional<Entries> readM3u(const std::string& path, int* systemError) {
  const std::optional<std::string> text = readText(path, systemError);
  if (!text) return std::nullopt;
  const std::string folder = playlistFolder(path);
  Entries entries;
  std::optional<std::string> pendingTitle;
  size_t pos = 0;
  while (pos < text->size()) {
    const std::string_view line = trimTrailingSpaces(nextLine(*text, pos));
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (!line.starts_with("#EXTINF")) continue;
      const size_t comma = line.find(',');
      // A line without a comma is skipped and leaves a title from an earlier "#EXTINF" line
      // waiting.
      if (comma == std::string_view::npos) continue;
      std::string_view title = line.substr(comma + 1);
      while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
      // An empty title is not stored, so it does not count as a title given by the file.
      if (!title.empty()) pendingTitle = std::string(title);
      continue;
    }
    addEntry(entries, folder, line, std::move(pendingTitle));
    // A moved-from optional still holds a value, so without the reset the next entry would receive
    // a leftover title instead of none.
    pendingTitle.reset();
  }
  return entries;
}

std::optional<Entries> readPls(const std::string& path, int* systemError) {
  const std::optional<std::string> text = readText(path, systemError);
  if (!text) return std::nullopt;
  const std::string folder = playlistFolder(path);
  const auto keys = iniSection(*text, "playlist");
  Entries entries;
  // Each entry needs its own "File<n>" key, so the key count bounds the loop.
  for (size_t n = 1; n <= keys.size(); ++n) {
    const auto entry = keys.find("File" + std::to_string(n));
    if (entry == keys.end()) break;
    // Unlike in an M3U, an empty "Title1=" counts as a title here, and PlaylistModel::addEntry
    // then does not read the file's tags.
    const auto title = keys.find("Title" + std::to_string(n));
    addEntry(entries, folder, entry->second,
             title == keys.end() ? std::nullopt : std::optional<std::string>(title->second));
  }
  return entries;
}

std::optional<Entries> readPlaylistFile(const std::string& path, int* systemError) {
  // Cleared first, so a caller can tell an extension that is not handled (0) from a failed read.
  if (systemError != nullptr) *systemError = 0;
  if (!isPlaylistFile(path)) return std::nullopt;
  // isPlaylistFile has made sure that a dot and a matching extension exist, so dot + 1 is in range
  // and a first letter other than m means "pls".
  const size_t dot = path.rfind('.');
  const char first = path[dot + 1];
  return first == 'm' || first == 'M' ? readM3u(path, systemError) : readPls(path, systemError);
}

// 215900 ms gives 215. A known length under one second gives 0, not -1.
int32_t m3uDurationSeconds(int32_t durationMs) { return durationMs == 0 ? -1 : durationMs / 1000; }

std::string formatM3u(std::string_view folder, const Entries& entries) {
  // Joining with an empty name adds the closing slash, which keeps folder "/m/Rock" from matching
  // "/m/Rocket/a.mp3".
  const std::string prefix = joinPath(folder, "");
  std::string text = "#EXTM3U\n";
  for (const PlaylistFileEntry& entry : entries) {
    text += "#EXTINF:" + std::to_string(entry.durationSeconds) + ",";
    // Without a title the line ends at its comma, which readM3u reads back as no title.
    if (entry.title) text += titleForLine(*entry.title);
    text += '\n';
    const bool stream = isStreamAddress(entry.path);
    if (!stream && needsFileUri(entry.path)) {
      // A URI has to carry an absolute path, since pathFromFileUri refuses one that does not begin
      // with "/".
      text += toFileUri(absolutePath(entry.path));
    } else {
      // The size test keeps a path equal to the prefix from being written as an empty line.
      const bool relative = !stream && entry.path.size() > prefix.size() && entry.path.starts_with(prefix);
      text += relative ? std::string_view(entry.path).substr(prefix.size()) : std::string_view(entry.path);
    }
    text += '\n';
  }
  return text;
}

bool saveM3u(const std::string& path, const Entries& entries) {
  if (path.empty()) return false;
  // A file that is already gone counts as success.
  if (entries.empty()) return unlink(path.c_str()) == 0 || errno == ENOENT;
  return platform::writeFileAtomically(path, formatM3u(playlistFolder(path), entries));
}

}  // namespace cadenzo::playlist
