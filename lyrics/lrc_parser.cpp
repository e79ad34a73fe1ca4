#include "lyrics/lrc_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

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

// "<mm:ss>" or "<mm:ss.xx>", an enhanced-LRC word time, at the start of s:
// its length, else 0.
size_t wordTimeLength(std::string_view s) {
  size_t i = 0;
  auto digits = [&] {
    const size_t start = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    return i > start;
  };
  if (i == s.size() || s[i++] != '<' || !digits() || i == s.size() || s[i++] != ':' || !digits()) return 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return 0;
  }
  return i < s.size() && s[i] == '>' ? i + 1 : 0;
}

// Of the line's time tags (timings from firstTiming on, in reading order),
// the latest not after the first word time, else the earliest: a line tagged
// [00:12][01:40] whose words start at 01:40 was written for its second time.
double wordsWrittenAt(const std::vector<LyricTiming>& timings, size_t firstTiming,
                      const std::vector<WordTiming>& words) {
  double earliest = timings[firstTiming].time;
  std::optional<double> latestBefore;
  for (size_t i = firstTiming; i < timings.size(); ++i) {
    const double time = timings[i].time;
    earliest = std::min(earliest, time);
    if (!words.empty() && time <= words.front().time && (!latestBefore || time > *latestBefore)) latestBefore = time;
  }
  return latestBefore.value_or(earliest);
}

}  // namespace

std::string_view readLrcLine(std::string_view text, size_t& pos) {
  const size_t start = pos;
  const size_t newline = text.find('\n', pos);
  pos = newline == std::string_view::npos ? text.size() : newline + 1;
  std::string_view line = text.substr(start, pos - start);
  return line.substr(0, line.find('\0'));
}

LyricLine makeLyricLine(std::string_view text, const std::vector<WordTiming>& words) {
  // Pieces are the runs between backquotes; empty runs do not count.
  size_t starts[2] = {}, ends[2] = {};
  size_t found = 0, pos = 0;
  while (found < 2) {
    pos = text.find_first_not_of('`', pos);
    if (pos == std::string_view::npos) break;
    const size_t end = std::min(text.find('`', pos), text.size());
    starts[found] = pos;
    ends[found++] = end;
    pos = end;
  }
  // A word time belongs to the piece it stands in or right after.
  auto wordsOf = [&](size_t piece) {
    std::vector<WordTiming> out;
    for (const WordTiming& w : words) {
      if (w.at >= starts[piece] && w.at <= ends[piece]) out.push_back({w.at - starts[piece], w.time});
    }
    return out;
  };
  LyricLine line;
  line.text = found == 0 ? std::string(" ") : std::string(text.substr(starts[0], ends[0] - starts[0]));
  if (found == 0) {
    for (const WordTiming& w : words) line.words.push_back({0, w.time});
    return line;
  }
  line.words = wordsOf(0);
  if (found == 2) {
    line.comparison = std::string(text.substr(starts[1], ends[1] - starts[1]));
    line.comparisonWords = wordsOf(1);
  }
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
  const size_t firstTiming = store_.timings_.size();
  std::vector<WordTiming> words;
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
      appendText(token, text, words);
    }
  }
  if (!timed) return;
  LyricLine kept = makeLyricLine(text, words);
  kept.wordsWrittenAt = wordsWrittenAt(store_.timings_, firstTiming, words);
  store_.lines_.push_back(std::move(kept));
}

void LrcParser::appendText(std::string_view token, std::string& text, std::vector<WordTiming>& words) const {
  for (size_t lt = token.find('<'); lt != std::string_view::npos; lt = token.find('<')) {
    const size_t length = wordTimeLength(token.substr(lt));
    text += token.substr(0, lt + (length == 0 ? 1 : 0));
    if (length > 0) {
      const double time = parseTimeTag(std::string(token.substr(lt + 1, length - 2))) - store_.offset_;
      if (isPlaceable(time)) words.push_back({text.size(), time});
    }
    token.remove_prefix(lt + (length == 0 ? 1 : length));
  }
  text += token;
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
