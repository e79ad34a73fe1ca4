// Reading an HTTP/ICY response head: the status number and header values.
// Pure functions over the head's bytes (no terminating NUL needed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cadenzo::net {

// Room of the head buffer; a head must end ("\r\n\r\n") within kHeadBytes − 1 bytes.
inline constexpr size_t kHeadBytes = 2048;
// Longest header value taken; longer ones are cut.
inline constexpr size_t kHeaderValueBytes = 256;

// Offset just past "\r\n\r\n", or nullopt while the head is incomplete.
std::optional<size_t> headEnd(std::string_view received);

// The number after the first word ("HTTP/1.0 200 OK", "ICY 200 OK" both give
// 200), or nullopt when there is none. Only the first line is looked at.
std::optional<int32_t> parseStatus(std::string_view head);

// The reason phrase after the status number ("Not Found"), as raw bytes
// without control bytes, spaces trimmed, at most kReasonBytes; empty when
// the line has none.
inline constexpr size_t kReasonBytes = 64;
std::string statusReason(std::string_view head);

// True once the status line is complete, so parseStatus has all it needs.
bool statusLineComplete(std::string_view received);

// The value of the first occurrence of `name` anywhere in the head (case
// matters), read after its ':' with leading spaces skipped, up to CR or LF and
// at most kHeaderValueBytes bytes; other bytes, NUL included, are kept. nullopt when the name is absent; an
// empty value when the name is there without a value.
std::optional<std::string> headerValue(std::string_view head, std::string_view name);

// icy-metaint as bytes of audio between metadata blocks: 0 (no metadata) when
// absent, empty, negative, not a plain decimal number, or above 2^31 − 1.
uint32_t metaIntervalOf(std::string_view head);

}  // namespace cadenzo::net
