// Recognising the format of a network stream from its first bytes (at most
// 4096): MPEG audio, Ogg Vorbis, or whatever a stream plug-in claims, asked
// in that order. Pure: no engine state, no I/O.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cadenzo/local_decoder.h"
#include "decoders/mpeg_header.h"
#include "decoders/vorbis_stream_decoder.h"
#include "engine/stream_plugin.h"

namespace cadenzo::engine {

enum class StreamKind : int32_t { kNone = 0, kMpeg = 1, kVorbis = 2, kPlugin = 3 };

// The first offset i at which a header starts whose frame length L gives a
// second plausible sync at i + L (with i + L < length − 4). False when the
// bytes hold no such pair.
bool findMpegFramePair(const uint8_t* data, uint32_t length, decoders::MpegHeader& header);

// A stream decoder that has read the Vorbis headers found in the bytes (at
// most kInputBytes of them); null when they do not start an Ogg Vorbis stream
// or declare no rate or channels.
std::unique_ptr<decoders::VorbisStreamDecoder> openVorbisStream(const uint8_t* data, uint32_t length);

// The format fields of an Ogg Vorbis stream: channels, rate and the nominal
// bit rate in kbit/s; the MPEG fields 0.
SourceFormat vorbisStreamFormat(const decoders::VorbisStreamDecoder::Info& info);

// Offers the bytes to each plug-in in order; the index of the first that
// claims the stream, or −1.
int offerToStreamPlugins(const std::vector<StreamPlugin*>& plugins, const uint8_t* data, uint32_t length,
                         StreamPlugin::Format& format);

struct SniffedStream {
  StreamKind kind = StreamKind::kNone;
  SourceFormat format;                                    // cleared, then the kind's fields
  std::unique_ptr<decoders::VorbisStreamDecoder> vorbis;  // kVorbis only
  int pluginIndex = -1;                                   // kPlugin only
  int32_t pluginBits = 0;                                 // kPlugin only
};

// The first kind that accepts the bytes.
SniffedStream sniffStream(const uint8_t* data, uint32_t length, const std::vector<StreamPlugin*>& plugins);

}  // namespace cadenzo::engine
