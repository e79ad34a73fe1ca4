#include "decoders/vorbis_tag.h"

#include <sys/types.h>
#include <tremor/ivorbisfile.h>

#include <cstdio>

#include "decoders/vorbis_comments.h"

namespace cadenzo::decoders {
namespace {

// Tremor closes the data source itself on some paths (ov_clear) and leaves it
// to the caller on others (a failed open); the close callback records that
// it ran, so the file is closed exactly once either way.
struct Source {
  std::FILE* file;
};

size_t readCallback(void* buffer, size_t size, size_t count, void* source) {
  return std::fread(buffer, size, count, static_cast<Source*>(source)->file);
}

int seekCallback(void* source, ogg_int64_t offset, int whence) {
  return fseeko(static_cast<Source*>(source)->file, static_cast<off_t>(offset), whence);
}

int closeCallback(void* source) {
  Source* s = static_cast<Source*>(source);
  const int result = std::fclose(s->file);
  s->file = nullptr;
  return result;
}

long tellCallback(void* source) { return static_cast<long>(ftello(static_cast<Source*>(source)->file)); }

constexpr ov_callbacks kStdioCallbacks = {readCallback, seekCallback, closeCallback, tellCallback};

}  // namespace

bool readVorbisFileTag(const std::string& path, TagInfo& tag) {
  if (path.empty()) return false;
  Source source{std::fopen(path.c_str(), "rb")};
  if (source.file == nullptr) return false;
  OggVorbis_File vorbis;
  if (ov_test_callbacks(&source, &vorbis, nullptr, 0, kStdioCallbacks) != 0 || ov_test_open(&vorbis) != 0) {
    if (source.file != nullptr) std::fclose(source.file);
    return false;
  }
  CommentSlots slots;
  readComments(ov_comment(&vorbis, -1), slots);
  fillVorbisTag(slots, tag);
  ov_clear(&vorbis);
  return true;
}

}  // namespace cadenzo::decoders
