#include "decoders/vorbis_comments.h"

#include <tremor/ivorbiscodec.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace cadenzo::decoders {
namespace {

using SlotMember = char16_t (CommentSlots::*)[kCommentSlotUnits];
struct NamedSlot {
  std::string_view name;
  SlotMember slot;
};
constexpr NamedSlot kSlots[] = {
    {"DATE", &CommentSlots::date},       {"TRACKNUMBER", &CommentSlots::trackNumber},
    {"TITLE", &CommentSlots::title},     {"ARTIST", &CommentSlots::artist},
    {"ALBUM", &CommentSlots::album},     {"GENRE", &CommentSlots::genre},
    {"COMMENT", &CommentSlots::comment},
};

bool sameNameUpper(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Lenient UTF-8 into one slot: 1-, 2-, 3- and 4-byte sequences by their
// bits (no overlong or surrogate checks); a four-byte one becomes a
// surrogate pair. Stray continuation bytes, lead bytes without their
// continuation bytes (the next byte is then read on its own), F8..FF and
// values above U+10FFFF are dropped. Stops at the first character that does
// not fit whole into the 63 units.
void decodeInto(std::string_view value, char16_t (&slot)[kCommentSlotUnits]) {
  std::fill(std::begin(slot), std::end(slot), u'\0');
  constexpr size_t kRoom = kCommentSlotUnits - 1;
  size_t units = 0;
  size_t pos = 0;
  while (pos < value.size()) {
    const unsigned char lead = static_cast<unsigned char>(value[pos]);
    size_t trail;
    char32_t cp;
    if (lead < 0x80) {
      trail = 0;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      trail = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      trail = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      trail = 3;
      cp = lead & 0x07;
    } else {
      ++pos;  // stray continuation byte or F8..FF
      continue;
    }
    size_t have = 0;
    while (have < trail && pos + 1 + have < value.size() &&
           isContinuation(static_cast<unsigned char>(value[pos + 1 + have]))) {
      cp = (cp << 6) | (static_cast<unsigned char>(value[pos + 1 + have]) & 0x3F);
      ++have;
    }
    if (have < trail) {
      pos += 1 + have;  // broken sequence: drop what was taken, resume after it
      continue;
    }
    pos += 1 + trail;
    if (cp > 0x10FFFF) continue;
    if (cp >= 0x10000) {
      if (units + 2 > kRoom) return;
      cp -= 0x10000;
      slot[units++] = static_cast<char16_t>(0xD800 | (cp >> 10));
      slot[units++] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    } else {
      if (units + 1 > kRoom) return;
      slot[units++] = static_cast<char16_t>(cp);
    }
  }
}

bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Like wcstol(text, nullptr, 10) with a 32-bit long: leading white space, an
// optional sign, digits up to the first other character; out of range clamps.
int32_t parseTrack(const char16_t* text) {
  size_t i = 0;
  while (isSpace(text[i])) ++i;
  bool negative = false;
  if (text[i] == u'+' || text[i] == u'-') negative = text[i++] == u'-';
  int64_t value = 0;
  for (; text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) return value > INT32_MAX ? INT32_MIN : static_cast<int32_t>(-value);
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// The year a DATE starts with: "2024-05-01" and "2024" give 2024, "87" gives
// 87; at most four digits, and none (an empty or other DATE) gives 0.
int32_t parseYear(const char16_t* date) {
  int32_t year = 0;
  for (size_t i = 0; i < 4 && date[i] >= u'0' && date[i] <= u'9'; ++i) year = year * 10 + (date[i] - u'0');
  return year;
}

// wcsncpy of a whole TagInfo field, its last unit always the terminator.
void copyField(const char16_t (&slot)[kCommentSlotUnits], char16_t (&field)[MAP_TAG_TEXT_UNITS]) {
  std::fill(std::begin(field), std::end(field), u'\0');
  for (size_t i = 0; i + 1 < MAP_TAG_TEXT_UNITS && i < kCommentSlotUnits && slot[i] != 0; ++i) field[i] = slot[i];
}

}  // namespace

void readComments(const std::vector<std::string_view>& entries, CommentSlots& slots) {
  std::memset(&slots, 0, sizeof slots);
  for (std::string_view entry : entries) {
    const size_t equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = entry.substr(0, equals);
    for (const NamedSlot& named : kSlots) {
      if (sameNameUpper(name, named.name)) {
        decodeInto(entry.substr(equals + 1), slots.*named.slot);
        break;
      }
    }
  }
}

void readComments(const vorbis_comment* comments, CommentSlots& slots) {
  std::vector<std::string_view> entries;
  if (comments != nullptr && comments->user_comments != nullptr && comments->comment_lengths != nullptr) {
    for (int i = 0; i < comments->comments; ++i) {
      const char* text = comments->user_comments[i];
      const int length = comments->comment_lengths[i];
      if (text != nullptr && length > 0) entries.emplace_back(text, static_cast<size_t>(length));
    }
  }
  readComments(entries, slots);
}

void fillVorbisTag(const CommentSlots& slots, TagInfo& tag) {
  std::memset(&tag, 0, sizeof tag);
  tag.year = parseYear(slots.date);
  tag.track = parseTrack(slots.trackNumber);
  copyField(slots.title, tag.title);
  copyField(slots.artist, tag.artist);
  copyField(slots.album, tag.album);
  copyField(slots.comment, tag.comment);
  copyField(slots.genre, tag.genre);
}

}  // namespace cadenzo::decoders
