// Finding MPEG frames in a file: content detection, sync searches, the
// length and bitrate at open (quick, from the first frames and a Xing or VBRI
// header, or by walking every frame), and seek positions.
#pragma once

#include <cstdint>
#include <string>

#include "decoders/mpeg_header.h"
#include "platform/file_reader.h"

namespace cadenzo::decoders {

// What an open found. format holds the first confirmed frame's header, with
// frameBytes the average frame length of the audio and bitrate the average
// bitrate.
struct MpegLayout {
  MpegHeader format;
  uint64_t totalSamples = 0;  // sample frames
  // Where the audio starts, for seeks by the average length: a tag in front
  // of the audio (cover art runs to hundreds of kilobytes) must not shift
  // every seek target by its size.
  int64_t firstFrameAt = 0;
};

// Content detection on the first 4096 bytes (ID3v2, RIFF "RMP3" or WAVE with
// tag 0x55/0x50, or two consecutive matching frame headers).
bool isMpegFile(const std::string& path);

// Searches from the reader's position for the first three bytes that pass
// looksLikeSync; leaves the reader there and returns the position, or
// FileReader::kSeekFailed at the end of the file. Holds the reader's lock.
int64_t findSync(platform::FileReader& reader);
// The same, but the sync must also carry this version and layer.
int64_t findSyncLike(platform::FileReader& reader, int32_t version, int32_t layer);

// Quick open (scanCompletely false) or complete scan of an open reader; leaves
// the reader at 0. False when no confirmed frame pair exists or a read fails.
bool openMpegStream(platform::FileReader& reader, bool scanCompletely, MpegLayout& layout);

// Moves the reader to the frame holding targetFrame (the seek of the MPEG
// kind). On failure the reader is back where it was. Holds the reader's lock.
bool seekMpegStream(platform::FileReader& reader, const MpegLayout& layout, bool scanCompletely, uint64_t targetFrame);

}  // namespace cadenzo::decoders
