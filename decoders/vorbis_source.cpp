/*
 * Lets Tremor read a local file through the C library: openVorbisSource turns a checked descriptor
 * into a FILE*, which the callbacks then receive as their untyped data source.
 */
#include "decoders/vorbis_source.h"

#include <sys/types.h>
#include <unistd.h>

#include "platform/file_check.h"

namespace cadenzo::decoders {
namespace {

size_t readStdio(void* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<std::FILE*>(file));
}
int seekStdio(void* file, ogg_int64_t offset, int whence) {
  return fseeko(static_cast<std::FILE*>(file), static_cast<off_t>(offset), whence);
}
int closeStdio(void* file) { return std::fclose(static_cast<std::FILE*>(file)); }
long tellStdio(void* file) { return static_cast<long>(ftello(static_cast<std::FILE*>(file))); }

}  // namespace

const ov_callbacks kVorbisStdioCallbacks = {readStdio, seekStdio, closeStdio, tellStdio};

std::FILE* openVorbisSource(const std::string& path) {
  if (path.empty()) return nullptr;
  platform::FileCheck why;
  const int fd = platform::openRegularFile(path, why);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  // A failed fdopen does not take over the descriptor, so it is closed here; after success fclose
  // releases both.
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace cadenzo::decoders
