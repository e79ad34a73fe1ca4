#include "playlist/file_uri.h"

#include "platform/text.h"

namespace cadenzo::playlist {
namespace {

constexpr std::string_view kScheme = "file://";

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only text is folded, and only its ASCII letters, so prefix must be given in lower case.
bool startsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool needsFileUri(std::string_view path) {
  return path.find_first_of("\r\n") != std::string_view::npos || !platform::isValidUtf8(path);
}

std::string toFileUri(std::string_view absolutePath) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri(kScheme);
  for (const char c : absolutePath) {
    // Where char is signed, a byte above 0x7F would shift to a negative index into kHex; unsigned,
    // 0xE9 becomes "%E9".
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

std::optional<std::string> pathFromFileUri(std::string_view uri) {
  if (!startsWithFolded(uri, kScheme)) return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  // Nine characters are "localhost" without its slash, which stays as the root of the path.
  if (startsWithFolded(rest, "localhost/")) rest.remove_prefix(9);
  if (!rest.starts_with('/')) return std::nullopt;
  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
      const char byte = static_cast<char>(hexValue(rest[i + 1]) << 4 | hexValue(rest[i + 2]));
      if (byte == '\0') return std::nullopt;
      path += byte;
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

}  // namespace cadenzo::playlist
