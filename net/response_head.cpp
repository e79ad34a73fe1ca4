/*
 * Picks single facts out of the text of a response head by scanning it, keeping no state between
 * calls. headEnd and statusLineComplete tell a reader whether enough bytes have arrived;
 * parseStatus, statusReason and headerValue then extract from those bytes. metaIntervalOf builds
 * on headerValue and turns whatever it cannot use into 0.
 */
#include "net/response_head.h"

namespace cadenzo::net {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::optional<size_t> headEnd(std::string_view received) {
  const size_t at = received.find("\r\n\r\n");
  if (at == std::string_view::npos) return std::nullopt;
  return at + 4;
}

bool statusLineComplete(std::string_view received) { return received.find('\n') != std::string_view::npos; }

std::optional<int32_t> parseStatus(std::string_view head) {
  const size_t lineEnd = head.find('\n');
  if (lineEnd != std::string_view::npos) head = head.substr(0, lineEnd);
  size_t i = 0;
  while (i < head.size() && isSpace(head[i])) ++i;
  const size_t wordStart = i;
  while (i < head.size() && !isSpace(head[i])) ++i;
  if (i == wordStart) return std::nullopt;
  while (i < head.size() && isSpace(head[i])) ++i;
  bool negative = false;
  // The sign is consumed here and applied at the end, so a second word of -5 gives -5, while a
  // lone sign gives nullopt.
  if (i < head.size() && (head[i] == '+' || head[i] == '-')) negative = head[i++] == '-';
  const size_t digitsStart = i;
  int64_t value = 0;
  while (i < head.size() && head[i] >= '0' && head[i] <= '9') {
    value = value * 10 + (head[i] - '0');
    // Tested after each digit, so value stays below 10,000,000 and the final cast to 32 bits loses
    // nothing.
    if (value > 999999) return std::nullopt;  // no status is this long; also keeps the sum in range
    ++i;
  }
  if (i == digitsStart) return std::nullopt;
  return static_cast<int32_t>(negative ? -value : value);
}

std::string statusReason(std::string_view head) {
  const size_t lineEnd = head.find('\n');
  if (lineEnd != std::string_view::npos) head = head.substr(0, lineEnd);
  // Past the first word and the number that follows it.
  size_t i = 0;
  // Skips words, not digits, so the second word is passed over whatever it holds: "ICY 404 Not
  // Found" leaves "Not Found".
  for (int field = 0; field < 2; ++field) {
    while (i < head.size() && isSpace(head[i])) ++i;
    while (i < head.size() && !isSpace(head[i])) ++i;
  }
  while (i < head.size() && isSpace(head[i])) ++i;
  std::string reason;
  // The limit counts kept bytes; a dropped control byte, such as the CR before the line end, uses
  // none of it.
  for (; i < head.size() && reason.size() < kReasonBytes; ++i) {
    const auto byte = static_cast<unsigned char>(head[i]);
    if (byte >= 0x20 && byte != 0x7F) reason += head[i];
  }
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  return reason;
}

std::optional<std::string> headerValue(std::string_view head, std::string_view name) {
  const size_t at = head.find(name);
  if (at == std::string_view::npos) return std::nullopt;
  size_t i = at + name.size();
  // The colon must follow the name directly; anything else counts as a name without a value.
  if (i >= head.size() || head[i] != ':') return std::string();
  ++i;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t')) ++i;
  const size_t start = i;
  while (i < head.size() && i - start < kHeaderValueBytes && head[i] != '\r' && head[i] != '\n') ++i;
  return std::string(head.substr(start, i - start));
}

uint32_t metaIntervalOf(std::string_view head) {
  const std::optional<std::string> value = headerValue(head, "icy-metaint");
  if (!value) return 0;
  std::string_view text = *value;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return 0;
  uint64_t interval = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    interval = interval * 10 + static_cast<uint64_t>(c - '0');
    // Checking inside the loop keeps the 64-bit sum from overflowing on a long run of digits.
    if (interval > 0x7FFFFFFFu) return 0;
  }
  return static_cast<uint32_t>(interval);
}

}  // namespace cadenzo::net
