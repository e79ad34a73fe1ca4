#include "skinfile/ini_reader.h"

#include <limits>

#include "platform/atomic_file.h"
#include "platform/text.h"

namespace cadenzo::skinfile {

namespace {

// The next line from pos, without its "\n"; advances pos past it.
std::string_view nextLine(std::string_view text, size_t& pos) {
  const size_t end = text.find('\n', pos);
  std::string_view line = end == std::string_view::npos ? text.substr(pos) : text.substr(pos, end - pos);
  pos = end == std::string_view::npos ? text.size() : end + 1;
  // A C-string reader sees nothing after a NUL.
  const size_t nul = line.find('\0');
  if (nul != std::string_view::npos) line = line.substr(0, nul);
  return line;
}

// Section lines without "]" name no section.
std::optional<std::string_view> sectionName(std::string_view line) {
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return line.substr(1, close - 1);
}

}  // namespace

IniFile IniFile::fromBytes(std::string_view bytes) {
  IniFile file;
  file.text_ = platform::ansiToUtf8(platform::withoutUtf8Bom(bytes));
  file.open_ = true;
  return file;
}

bool IniFile::open(const std::string& path) {
  text_.clear();
  open_ = false;
  std::string bytes;
  if (path.empty() || !platform::readWholeFile(path, bytes)) return false;
  *this = fromBytes(bytes);
  return true;
}

std::optional<std::string> readIniValue(const IniFile& file, std::string_view section,
                                        std::string_view key) {
  if (!file.isOpen()) return std::nullopt;
  const std::string_view text = file.text();
  size_t pos = 0;
  bool inSection = false;
  while (pos < text.size()) {
    std::string_view line = nextLine(text, pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '[') {
      if (inSection) return std::nullopt;
      inSection = sectionName(line) == section;
      continue;
    }
    if (!inSection || line.empty() || line.front() == ';') continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || line.substr(0, equals) != key) continue;
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    return std::string(value);
  }
  return std::nullopt;
}

int32_t parseIniInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<int32_t>(-value);
  return value >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

}  // namespace cadenzo::skinfile
