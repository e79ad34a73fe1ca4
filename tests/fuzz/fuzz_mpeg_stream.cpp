// MPEG frame finding on any bytes: detection, both opens and seeks neither
// crash nor read outside the file, an open leaves the reader at 0, a seek
// lands on a sync inside the file or leaves the reader where it was.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "decoders/mpeg_stream.h"
#include "platform/file_reader.h"
#include "tests/fuzz/memory_file.h"

namespace {

constexpr size_t kMaxInputBytes = 256 * 1024;
constexpr int64_t kFailed = cadenzo::platform::FileReader::kSeekFailed;

using cadenzo::platform::FileReader;

int64_t position(FileReader& reader) { return reader.seek(0, FileReader::kFromCurrent); }

void seekAround(FileReader& reader, const cadenzo::decoders::MpegLayout& layout, bool scanCompletely,
                const uint8_t* data, size_t size) {
  const uint64_t total = layout.totalSamples;
  const uint64_t targets[] = {
      0, total / 3, total / 2, total > 0 ? total - 1 : 0, total + 1, std::numeric_limits<uint64_t>::max()};
  for (uint64_t target : targets) {
    reader.seek(7, FileReader::kFromBegin);
    const int64_t before = position(reader);
    if (cadenzo::decoders::seekMpegStream(reader, layout, scanCompletely, target)) {
      const int64_t at = position(reader);
      if (at == kFailed || at < 0 || static_cast<uint64_t>(at) + 3 > size) std::abort();
      const auto* p = data + at;
      if (!cadenzo::decoders::looksLikeSync(p[0], p[1], p[2])) std::abort();
    } else if (position(reader) != before) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  const cadenzo::fuzz::MemoryFile file(data, size);
  if (file.path().empty()) return 0;
  const std::string& path = file.path();

  (void)cadenzo::decoders::isMpegFile(path);
  for (bool scanCompletely : {false, true}) {
    FileReader reader;
    if (!reader.open(path)) break;
    cadenzo::decoders::MpegLayout layout;
    if (!cadenzo::decoders::openMpegStream(reader, scanCompletely, layout)) continue;
    if (position(reader) != 0) std::abort();
    const cadenzo::decoders::MpegHeader& format = layout.format;
    if (format.samplesPerFrame <= 0 || format.sampleRate <= 0 || format.frameBytes < 0 || format.bitrate < 0) {
      std::abort();
    }
    // A complete scan counts frames that do not overlap, each at least 24
    // bytes long (the last one may be cut by the end of the file).
    if (scanCompletely && layout.totalSamples / static_cast<uint64_t>(format.samplesPerFrame) > size / 24 + 1) {
      std::abort();
    }
    seekAround(reader, layout, scanCompletely, data, size);
  }
  return 0;
}
