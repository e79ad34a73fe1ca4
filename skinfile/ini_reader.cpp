/*
 * Decodes INI text once into an IniFile, then answers each lookup by walking its lines from the
 * top. Values come back as text, and parseIniInteger turns them into numbers without reporting
 * errors, so callers that must tell a missing key from 0 check the optional first.
 */
#include "skinfile/ini_reader.h"

#include <limits>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "platform/text_lines.h"

namespace cadenzo::skinfile {

namespace {

// Section lines without "]" name no section.
std::optional<std::string_view> sectionName(std::string_view line) {
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return line.substr(1, close - 1);
}

}  // namespace

IniFile IniFile::fromBytes(std::string_view bytes) {
  IniFile file;
  // The byte order mark goes first, or a "[" opening the text would not be at the start of its
  // line.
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

std::optional<std::string> readIniValue(const IniFile& file, std::string_view section, std::string_view key) {
  if (!file.isOpen()) return std::nullopt;
  const std::string_view text = file.text();
  size_t pos = 0;
  bool inSection = false;
  while (pos < text.size()) {
    const std::string_view line = platform::nextLine(text, pos);
    if (!line.empty() && line.front() == '[') {
      // Any line starting with "[" ends the wanted section, even one without "]". Such a line
      // cannot open a section either, since an empty optional equals no name.
      if (inSection) return std::nullopt;
      inSection = sectionName(line) == section;
      continue;
    }
    if (!inSection || line.empty() || line.front() == ';') continue;
    const size_t equals = line.find('=');
    // The whole text before the first "=" must match, so "Key =1" does not answer for "Key"; later
    // "=" signs belong to the value.
    if (equals == std::string_view::npos || line.substr(0, equals) != key) continue;
    return std::string(platform::trimTrailingSpaces(line.substr(equals + 1)));
  }
  return std::nullopt;
}

int32_t parseIniInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // This is 2147483648, the magnitude of the lowest 32-bit value, so that one is reached exactly
  // when negated. Clamping after every digit also keeps the 64-bit product from overflowing.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<int32_t>(-value);
  return value >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

}  // namespace cadenzo::skinfile
