/*
 * Maps a Vorbis comment list to a TagInfo, either one the caller holds or the first link's, read
 * from a file opened just for that.
 */
#include "decoders/vorbis_tag.h"

#include <tremor/ivorbisfile.h>

#include "decoders/vorbis_comments.h"
#include "decoders/vorbis_source.h"

namespace cadenzo::decoders {

void vorbisTagFromComments(const vorbis_comment* comments, TagInfo& tag) {
  CommentSlots slots;
  readComments(comments, slots);
  fillVorbisTag(slots, tag);
}

bool readVorbisFileTag(const std::string& path, TagInfo& tag) {
  std::FILE* file = openVorbisSource(path);
  if (file == nullptr) return false;
  OggVorbis_File vorbis;
  if (ov_test_callbacks(file, &vorbis, nullptr, 0, kVorbisStdioCallbacks) != 0 || ov_test_open(&vorbis) != 0) {
    // Neither failed call closes the file, so this is its one close.
    std::fclose(file);
    return false;
  }
  // Must come before ov_clear, which frees the comment list.
  vorbisTagFromComments(ov_comment(&vorbis, 0), tag);
  ov_clear(&vorbis);  // closes the file
  return true;
}

}  // namespace cadenzo::decoders
