// Vorbis comments ("NAME=value", UTF-8) mapped into the seven fields the
// player shows, and from there into a TagInfo.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "cadenzo/records.h"

struct vorbis_comment;  // Tremor's, <tremor/ivorbiscodec.h>

namespace cadenzo::decoders {

// UTF-16 units per slot, terminator included.
constexpr size_t kCommentSlotUnits = 64;

// Every slot is zero-terminated within its 64 units.
struct CommentSlots {
  char16_t date[kCommentSlotUnits];
  char16_t trackNumber[kCommentSlotUnits];
  char16_t title[kCommentSlotUnits];
  char16_t artist[kCommentSlotUnits];
  char16_t album[kCommentSlotUnits];
  char16_t genre[kCommentSlotUnits];
  char16_t comment[kCommentSlotUnits];
};
static_assert(sizeof(CommentSlots) == 896);

// Zeroes `slots`, then, in order, decodes the value of each entry whose name
// (ASCII letters compared case-blind) is DATE, TRACKNUMBER, TITLE, ARTIST,
// ALBUM, GENRE or COMMENT into its slot: at most 63 units, a later entry
// replacing an earlier one. Entries without "=" and other names are skipped.
// Any bytes are accepted; nothing past an entry's end is read.
void readComments(const std::vector<std::string_view>& entries, CommentSlots& slots);

// The same for Tremor's comment list: entry i is user_comments[i] for
// comment_lengths[i] bytes (no terminator needed). A null list gives empty slots.
void readComments(const vorbis_comment* comments, CommentSlots& slots);

// Zeroes `tag`, then: year = the digits DATE starts with, at most four
// ("2024-05-01" gives 2024); track = the base-10 number TRACKNUMBER starts
// with ("3/12" gives 3); title, artist, album, comment and genre copied from
// their slots.
void fillVorbisTag(const CommentSlots& slots, TagInfo& tag);

}  // namespace cadenzo::decoders
