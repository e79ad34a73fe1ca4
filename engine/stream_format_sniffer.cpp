/*
 * Tries three recognisers on the same opening bytes and stops at the first success. The MPEG scan
 * only inspects the bytes, while the Vorbis and plug-in attempts open a real decoder as their
 * test. That decoder is handed on rather than rebuilt: the Vorbis one moves into the result, the
 * plug-in stays open and is named by its index. A result left at kNone means nobody accepted the
 * bytes.
 */
#include "engine/stream_format_sniffer.h"

#include <cstring>
#include <new>

namespace cadenzo::engine {

using decoders::MpegHeader;
using decoders::VorbisStreamDecoder;

bool findMpegFramePair(const uint8_t* data, uint32_t length, MpegHeader& header) {
  if (length < 5) return false;
  for (uint32_t i = 0; i + 5 <= length; ++i) {
    MpegHeader first;
    if (!decoders::parseHeader(decoders::headerWord(data + i), first)) continue;
    // The sum is 64-bit so that it cannot wrap; a negative frame length turns into a huge one and
    // fails the bound below.
    const uint64_t next = uint64_t{i} + static_cast<uint32_t>(first.frameBytes);
    // With 1000 bytes and 417-byte frames, offset 578 passes (995 + 4 = 999) and 579 does not. The
    // scan goes on, since a later header may declare a shorter frame.
    if (next + 4 >= length) continue;
    if (!decoders::looksLikeSync(data[next], data[next + 1], data[next + 2])) continue;
    header = first;
    return true;
  }
  return false;
}

SourceFormat vorbisStreamFormat(const VorbisStreamDecoder::Info& info) {
  SourceFormat format;
  format.channels = info.channels;
  format.sampleRate = info.sampleRate;
  // Whole kbit/s: 128000 becomes 128.
  format.bitrate = info.nominalBitrate / 1000;
  return format;
}

std::unique_ptr<VorbisStreamDecoder> openVorbisStream(const uint8_t* data, uint32_t length) {
  if (length > VorbisStreamDecoder::kInputBytes) return nullptr;
  std::unique_ptr<VorbisStreamDecoder> decoder(new (std::nothrow) VorbisStreamDecoder());
  if (!decoder) return nullptr;
  uint8_t* input = decoder->inputArea();
  if (input == nullptr) return nullptr;
  std::memcpy(input, data, length);
  // The length must be reported before readHeaders() can use the copied bytes.
  decoder->inputWritten(length);
  if (!decoder->readHeaders()) return nullptr;
  const VorbisStreamDecoder::Info info = decoder->info();
  if (info.sampleRate == 0 || info.channels == 0) return nullptr;
  return decoder;
}

int offerToStreamPlugins(const std::vector<StreamPlugin*>& plugins, const uint8_t* data, uint32_t length,
                         StreamPlugin::Format& format) {
  for (size_t i = 0; i < plugins.size(); ++i) {
    // Fresh for each plug-in, so values written by one that then declines never reach the caller.
    StreamPlugin::Format claimed;
    if (plugins[i] != nullptr && plugins[i]->openStream(data, length, claimed)) {
      format = claimed;
      // Null entries keep their place, so the index fits the caller's own list.
      return static_cast<int>(i);
    }
  }
  return -1;
}

SniffedStream sniffStream(const uint8_t* data, uint32_t length, const std::vector<StreamPlugin*>& plugins) {
  SniffedStream found;
  MpegHeader header;
  // Only the first pair is judged: if one of its fields is 0, the scan is not resumed and Vorbis
  // is tried next.
  if (findMpegFramePair(data, length, header) && header.mpegVersion != 0 && header.mpegLayer != 0 &&
      header.sampleRate != 0 && header.channels != 0) {
    found.kind = StreamKind::kMpeg;
    found.format.mpegVersion = header.mpegVersion;
    found.format.mpegLayer = header.mpegLayer;
    found.format.channels = header.channels;
    found.format.sampleRate = header.sampleRate;
    found.format.bitrate = header.bitrate;
    found.format.frameBytes = header.frameBytes;
    found.format.samplesPerFrame = header.samplesPerFrame;
    return found;
  }
  if (auto vorbis = openVorbisStream(data, length)) {
    found.kind = StreamKind::kVorbis;
    // Read before the move below, which leaves the local pointer null.
    found.format = vorbisStreamFormat(vorbis->info());
    found.vorbis = std::move(vorbis);
    return found;
  }
  StreamPlugin::Format format;
  const int index = offerToStreamPlugins(plugins, data, length, format);
  if (index >= 0) {
    found.kind = StreamKind::kPlugin;
    found.format.channels = format.channels;
    found.format.sampleRate = format.sampleRate;
    found.format.bitrate = format.bitrate;
    found.pluginIndex = index;
    found.pluginBits = format.bitsPerSample;
  }
  return found;
}

}  // namespace cadenzo::engine
