// Tag reading on arbitrary bytes: the file's last 128 bytes as an ID3v1 tag,
// and the bytes cut at '\n' as a Vorbis comment list. Every text must stay
// terminated inside its field.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "decoders/id3v1.h"
#include "decoders/vorbis_comments.h"
#include "tests/fuzz/memory_file.h"

namespace {

constexpr size_t kMaxInputBytes = 64 * 1024;

// True when a zero unit ends the text within `limit` units.
bool terminatedWithin(const char16_t* text, size_t limit) {
  for (size_t i = 0; i < limit; ++i) {
    if (text[i] == 0) return true;
  }
  return false;
}

void checkTagTexts(const TagInfo& tag, size_t limit) {
  const char16_t* fields[] = {tag.title, tag.artist, tag.album, tag.comment, tag.genre};
  for (const char16_t* field : fields) {
    if (!terminatedWithin(field, limit)) std::abort();
  }
}

void readAsId3v1(const uint8_t* data, size_t size) {
  const cadenzo::fuzz::MemoryFile file(data, size);
  if (file.path().empty()) return;
  TagInfo tag;
  if (cadenzo::decoders::readId3v1(file.path(), tag)) {
    // 30 units and the terminator per text; the genre names are shorter.
    checkTagTexts(tag, 31);
    if (tag.track < 0 || tag.track > 255) std::abort();
  }
}

void readAsComments(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> entries;
  size_t start = 0;
  for (;;) {
    const size_t end = bytes.find('\n', start);
    entries.push_back(bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  cadenzo::decoders::CommentSlots slots;
  cadenzo::decoders::readComments(entries, slots);
  const char16_t* all[] = {slots.date,  slots.trackNumber, slots.title,  slots.artist,
                           slots.album, slots.genre,       slots.comment};
  for (const char16_t* slot : all) {
    if (!terminatedWithin(slot, cadenzo::decoders::kCommentSlotUnits)) std::abort();
  }
  TagInfo tag{};
  cadenzo::decoders::fillVorbisTag(slots, tag);
  checkTagTexts(tag, cadenzo::decoders::kCommentSlotUnits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  readAsId3v1(data, size);
  readAsComments(data, size);
  return 0;
}
