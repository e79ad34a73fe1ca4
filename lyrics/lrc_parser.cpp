#include "lyrics/lrc_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace cadenzo::lyrics {
namespace {

bool isDelimiter(char c) { return c == '[' || c == ']' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool isUtf8Lead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The decimal number at the start of s, as C's atof would read it without
// exponents or hex: leading blanks, an optional sign, digits with an optional
// fraction. 0 when there is none; +-HUGE_VAL when it overflows a double.
// Locale-independent (the program may run with a "," decimal point).
double readDecimal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const size_t start = i;
  bool nonzeroInteger = false;
  for (; i < s.size() && isDigit(s[i]); ++i) nonzeroInteger |= s[i] != '0';
  size_t digits = i - start;
  if (i < s.size() && s[i] == '.') {
    ++i;
    for (; i < s.size() && isDigit(s[i]); ++i) ++digits;
  }
  if (digits == 0) return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(s.data() + start, s.data() + i, value, std::chars_format::fixed);
  (void)end;
  // Without an exponent only a long integer part overflows; a long run of
  // fraction zeros underflows to 0.
  if (error == std::errc::result_out_of_range) value = nonzeroInteger ? HUGE_VAL : 0.0;
  return negative ? -value : value;
}

// s without its first n characters (code points).
std::string_view dropChars(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t seen = 0; i < s.size(); ++i) {
    if (isUtf8Lead(s[i]) && seen++ == n) break;
  }
  return s.substr(i);
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Times at or beyond the end marker could not be placed before it.
bool isPlaceable(double time) { return std::isfinite(time) && std::fabs(time) < LyricsStore::kEndMarkerTime; }

}  // namespace

std::string_view readLrcLine(std::string_view text, size_t& pos) {
  const size_t start = pos;
  const size_t newline = text.find('\n', pos);
  pos = newline == std::string_view::npos ? text.size() : newline + 1;
  std::string_view line = text.substr(start, pos - start);
  return line.substr(0, line.find('\0'));
}

LyricLine makeLyricLine(std::string_view text) {
  // Pieces are the runs between backquotes; empty runs do not count.
  std::string_view pieces[2];
  size_t found = 0, pos = 0;
  while (found < 2) {
    pos = text.find_first_not_of('`', pos);
    if (pos == std::string_view::npos) break;
    const size_t end = std::min(text.find('`', pos), text.size());
    pieces[found++] = text.substr(pos, end - pos);
    pos = end;
  }
  LyricLine line;
  line.text = found == 0 ? std::string(" ") : std::string(pieces[0]);
  if (found == 2) line.comparison = std::string(pieces[1]);
  return line;
}

void LrcParser::parseText(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) parseLine(readLrcLine(text, pos));
  // Timings are appended in reading order and sorted once: a stable sort
  // gives what inserting each before the first later timing gives (equal
  // times in reading order, the end marker last, as every placeable time is
  // earlier), without moving the list once per tag.
  std::stable_sort(store_.timings_.begin(), store_.timings_.end(),
                   [](const LyricTiming& a, const LyricTiming& b) { return a.time < b.time; });
}

void LrcParser::parseLine(std::string_view line) {
  const auto lineIndex = static_cast<int32_t>(store_.lines_.size());
  std::string text;
  bool timed = false;
  size_t pos = 0;
  while (pos < line.size()) {
    // Only a "[" skipped right before the token, not one that ended text, opens a tag.
    bool opened = false;
    for (; pos < line.size() && isDelimiter(line[pos]); ++pos) opened = line[pos] == '[';
    if (pos == line.size()) break;
    const size_t start = pos;
    while (pos < line.size() && !isDelimiter(line[pos])) ++pos;
    const std::string_view token = line.substr(start, pos - start);
    const bool closed = pos < line.size() && line[pos] == ']';
    if (pos < line.size()) ++pos;  // the delimiter that ends a token is used up by it
    if (opened && closed) {
      timed |= applyTag(token, lineIndex);
    } else {
      text += token;
    }
  }
  if (timed) store_.lines_.push_back(makeLyricLine(text));
}

bool LrcParser::applyTag(std::string_view tag, int32_t lineIndex) {
  const std::string lower = asciiLower(tag);
  if (lower.find("offset:") != std::string::npos) {
    const double ms = readDecimal(dropChars(tag, 7));
    if (std::isfinite(ms)) store_.offset_ = ms * 0.001;
    return false;
  }
  const double time = parseTimeTag(lower);
  if (time == -1.0) return false;
  const double corrected = time - store_.offset_;
  if (!isPlaceable(corrected)) return false;
  store_.timings_.push_back(LyricTiming{lineIndex, corrected});
  return true;
}

double parseTimeTag(const std::string& text) {
  const std::string_view s = text;
  size_t colon = 0;
  while (colon < s.size() && (isDigit(s[colon]) || s[colon] == '.')) ++colon;
  if (colon == s.size()) return 0.0;  // digits and dots only, e.g. a year: a valid time
  if (s[colon] != ':') return -1.0;
  double seconds = readDecimal(s.substr(0, colon)) * 60.0;
  if (colon + 1 < s.size()) seconds += readDecimal(s.substr(colon + 1));
  return seconds;
}

}  // namespace cadenzo::lyrics
