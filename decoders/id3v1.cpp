#include "decoders/id3v1.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "decoders/genre_table.h"
#include "platform/file_reader.h"
#include "platform/text.h"

namespace cadenzo::decoders {
namespace {

constexpr uint32_t kTagBytes = 128;
constexpr size_t kFieldBytes = 30;
// Text units one field may fill, without its terminator.
constexpr size_t kFieldUnits = 30;

// Byte offsets inside the 128-byte block.
constexpr size_t kTitleAt = 3;
constexpr size_t kArtistAt = 33;
constexpr size_t kAlbumAt = 63;
constexpr size_t kYearAt = 93;
constexpr size_t kCommentAt = 97;
constexpr size_t kGenreAt = 127;

// An ID3v1.1 comment: byte 28 zero, byte 29 the track.
constexpr size_t kV11CommentBytes = 28;

// The n bytes of a field as the phone kept them: trailing spaces go,
// counted from the field's last byte, so a field padded with zeros keeps the
// spaces before them; the text ends at the first zero byte.
std::string fieldBytes(const uint8_t* field, size_t n) {
  char bytes[kFieldBytes + 1] = {};
  std::memcpy(bytes, field, n);
  for (size_t i = n; i > 0 && bytes[i - 1] == ' '; --i) bytes[i - 1] = 0;
  return std::string(bytes, std::strlen(bytes));
}

// UTF-8 text into a tag field: cut to kFieldUnits without halving a
// surrogate pair, with a terminator after it.
void storeField(const std::string& utf8, char16_t* out) {
  const std::u16string text = platform::utf8ToUtf16(utf8);
  size_t units = std::min(text.size(), kFieldUnits);
  if (units > 0 && units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) --units;
  std::copy_n(text.data(), units, out);
  out[units] = 0;
}

}  // namespace

bool readId3v1(const std::string& path, TagInfo& tag) {
  std::memset(&tag, 0, kTagBytes);
  platform::FileReader reader;
  if (!reader.open(path)) return false;
  const int64_t size = reader.size();
  if (size < kTagBytes ||
      reader.seek(size - kTagBytes, platform::FileReader::kFromBegin) == platform::FileReader::kSeekFailed)
    return false;
  uint8_t block[kTagBytes];
  uint32_t got = 0;
  if (!reader.read(block, kTagBytes, got) || got != kTagBytes || std::memcmp(block, "TAG", 3) != 0) return false;
  reader.close();

  char year[5] = {};
  std::memcpy(year, block + kYearAt, 4);
  tag.year = std::atoi(year);
  tag.track = 0;

  const uint8_t* comment = block + kCommentAt;
  const bool v11 = comment[kV11CommentBytes] == 0;
  if (v11) tag.track = comment[kV11CommentBytes + 1];
  // The fields are read as the phone's ANSI code page would have read them,
  // decided for all of them together: a short artist alone says too little.
  const std::string fields[] = {fieldBytes(block + kTitleAt, kFieldBytes), fieldBytes(block + kArtistAt, kFieldBytes),
                                fieldBytes(block + kAlbumAt, kFieldBytes),
                                fieldBytes(comment, v11 ? kV11CommentBytes : kFieldBytes)};
  const std::vector<std::string> text = platform::ansiFieldsToUtf8({fields[0], fields[1], fields[2], fields[3]});
  storeField(text[0], tag.title);
  storeField(text[1], tag.artist);
  storeField(text[2], tag.album);
  storeField(text[3], tag.comment);

  const std::u16string_view genre = genreName(block[kGenreAt]);
  std::fill(std::begin(tag.genre), std::end(tag.genre), u'\0');
  std::copy(genre.begin(), genre.end(), tag.genre);
  return true;
}

}  // namespace cadenzo::decoders
