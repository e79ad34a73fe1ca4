// "file://" URIs in playlist files: the form an entry takes when its path
// cannot stand on an M3U line as it is (a line break in it, or bytes that are
// not UTF-8), and the form other players write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cadenzo::playlist {

// True when path cannot be written as one UTF-8 line.
bool needsFileUri(std::string_view path);

// "file://" and the absolute path with every byte outside the unreserved
// characters and "/" percent-encoded.
std::string toFileUri(std::string_view absolutePath);

// The path of a "file:///..." or "file://localhost/..." URI (scheme and host
// in any letter case), percent escapes decoded to their bytes; a "%" without
// two hex digits stays as written. nullopt for any other text, another host,
// or an escape that gives a NUL byte.
std::optional<std::string> pathFromFileUri(std::string_view uri);

}  // namespace cadenzo::playlist
