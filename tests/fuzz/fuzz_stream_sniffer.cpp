// Stream format detection on any first bytes of a network stream (at most
// the 4096 of one read). Whatever it finds has a usable format: a rate and
// channels the output can be opened with, and a ready Ogg Vorbis decoder
// exactly when Ogg Vorbis was found.
#include <cstdint>
#include <cstdlib>

#include "engine/stream_format_sniffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const cadenzo::engine::SniffedStream found = cadenzo::engine::sniffStream(data, static_cast<uint32_t>(size), {});
  using cadenzo::engine::StreamKind;
  if (found.kind == StreamKind::kNone) {
    if (found.format.sampleRate != 0 || found.vorbis != nullptr) std::abort();
    return 0;
  }
  if (found.kind == StreamKind::kPlugin) std::abort();  // no plug-in was offered
  if (found.format.sampleRate <= 0 || found.format.channels < 1 || found.format.channels > 255) std::abort();
  if ((found.kind == StreamKind::kVorbis) != (found.vorbis != nullptr)) std::abort();
  if (found.kind == StreamKind::kMpeg &&
      (found.format.mpegLayer < 1 || found.format.mpegLayer > 3 || found.format.frameBytes <= 0)) {
    std::abort();
  }
  return 0;
}
