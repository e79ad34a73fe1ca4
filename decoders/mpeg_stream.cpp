#include "decoders/mpeg_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "decoders/mpeg_trailing_tags.h"

namespace cadenzo::decoders {

using platform::CriticalSectionScope;
using platform::FileReader;

namespace {

constexpr int64_t kFailed = FileReader::kSeekFailed;
constexpr uint32_t kDetectBytes = 4096;
constexpr uint32_t kSyncWindowBytes = 512;
// Bytes carried from one sync window into the next, so a sync split across
// two reads is still seen.
constexpr uint32_t kSyncCarryBytes = 3;

bool sameId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

uint32_t be32(const uint8_t* p) { return headerWord(p); }

bool readExactly(FileReader& reader, void* buffer, uint32_t count) {
  uint32_t got = 0;
  return reader.read(buffer, count, got) && got == count;
}

// The four bytes at `position`, big-endian; false when the seek fails or
// fewer than four bytes are left.
bool readWordAt(FileReader& reader, int64_t position, uint32_t& word) {
  uint8_t bytes[4];
  if (reader.seek(position, FileReader::kFromBegin) == kFailed || !readExactly(reader, bytes, 4)) return false;
  word = be32(bytes);
  return true;
}

int32_t clampToInt32(uint64_t value) {
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(value > kMax ? kMax : value);
}

uint64_t saturatingMultiply(uint64_t a, uint64_t b) {
  uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<uint64_t>::max() : product;
}

// Version and layer as the second header byte encodes them (see parseHeader).
int32_t versionOf(uint8_t b1) { return (b1 & 0x10) == 0 ? 3 : (b1 & 0x08) != 0 ? 1 : 2; }
int32_t layerOf(uint8_t b1) { return 4 - ((b1 >> 1) & 3); }

// Scans 512-byte windows from the reader's position for the first offset
// whose three bytes pass `accept`; leaves the reader there.
template <typename Accept>
int64_t searchSync(FileReader& reader, Accept accept) {
  CriticalSectionScope hold(reader.lock());
  int64_t windowStart = reader.seek(0, FileReader::kFromCurrent);
  if (windowStart == kFailed) return kFailed;
  uint8_t window[kSyncWindowBytes];
  uint32_t kept = 0;
  for (;;) {
    const uint32_t wanted = kSyncWindowBytes - kept;
    uint32_t got = 0;
    if (!reader.read(window + kept, wanted, got)) return kFailed;
    const uint32_t filled = kept + got;
    for (uint32_t i = 0; i + 3 <= filled; ++i) {
      if (accept(window[i], window[i + 1], window[i + 2])) {
        return reader.seek(windowStart + i, FileReader::kFromBegin);
      }
    }
    // The reader fills a whole request unless the file ends.
    if (got < wanted) return kFailed;
    std::memmove(window, window + filled - kSyncCarryBytes, kSyncCarryBytes);
    windowStart += filled - kSyncCarryBytes;
    kept = kSyncCarryBytes;
  }
}

// Side information between the header and a Xing or VBRI header. MPEG-2.5
// has MPEG-2's (low sampling frequency) side information.
int64_t sideInfoBytes(const MpegHeader& h) {
  if (h.mpegVersion == 1) return h.channels == 2 ? 32 : 17;
  return h.channels == 2 ? 17 : 9;
}

// Frames a Xing or VBRI header announces, read right after the first frame's
// header and side information; 0 when there is none. False when the probe
// cannot be read.
bool readVbrFrameCount(FileReader& reader, int64_t firstFrame, const MpegHeader& first, uint64_t& frames) {
  frames = 0;
  uint8_t id[4];
  if (reader.seek(firstFrame + 4 + sideInfoBytes(first), FileReader::kFromBegin) == kFailed ||
      !readExactly(reader, id, 4)) {
    return false;
  }
  int64_t skip = 0;
  if (sameId(id, "Xing")) {
    skip = 4;  // flags; the frame count is taken to follow them
  } else if (sameId(id, "VBRI")) {
    skip = 10;  // version, delay, quality, byte count
  } else {
    return true;
  }
  uint8_t count[4];
  if (reader.seek(skip, FileReader::kFromCurrent) == kFailed || !readExactly(reader, count, 4)) return false;
  frames = be32(count);
  return true;
}

// A Xing or VBRI frame count that the audio bytes cannot hold (2^31 frames
// in a few kilobytes) or that leaves frames longer than the stream allows is
// not the file's.
bool plausibleFrameCount(const MpegHeader& stream, uint64_t frames, uint64_t audioBytes) {
  if (frames == 0) return false;
  const MpegFrameBytesRange range = frameBytesRange(stream);
  const uint64_t average = audioBytes / frames;
  return average >= static_cast<uint64_t>(range.shortest) && average <= static_cast<uint64_t>(range.longest);
}

// audioBytes × 8 over the duration in milliseconds, rounded to kbit/s; the
// fallback when the duration rounds to nothing.
int32_t averageKbps(uint64_t audioBytes, uint64_t totalSamples, int32_t sampleRate, int32_t fallback) {
  const unsigned __int128 ms = static_cast<unsigned __int128>(totalSamples) * 1000 / static_cast<uint64_t>(sampleRate);
  if (ms == 0) return fallback;
  const unsigned __int128 kbps = (static_cast<unsigned __int128>(audioBytes) * 16 + ms) / (2 * ms);
  return clampToInt32(kbps > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                  : static_cast<uint64_t>(kbps));
}

// The frames of the first seconds of audio, reached through their lengths
// from the first frame; the walk stops early at anything that is not the
// next frame of the stream.
struct LeadingFrames {
  uint64_t count = 0;
  uint64_t bytes = 0;
  bool sameBitrate = true;
};
constexpr int64_t kLeadingSeconds = 3;

LeadingFrames walkLeadingFrames(FileReader& reader, const MpegHeader& first, int64_t firstAt, int64_t audioEnd) {
  LeadingFrames walked;
  const uint64_t wanted = static_cast<uint64_t>(kLeadingSeconds * first.sampleRate);
  uint64_t samples = 0;
  int64_t p = firstAt;
  uint32_t word = 0;
  while (samples < wanted && p < audioEnd && readWordAt(reader, p, word)) {
    MpegHeader header;
    if (!parseHeader(word, header) || !header.sameStream(first)) break;
    ++walked.count;
    walked.bytes += static_cast<uint64_t>(header.frameBytes);
    walked.sameBitrate = walked.sameBitrate && header.bitrate == first.bitrate;
    samples += static_cast<uint64_t>(header.samplesPerFrame);
    p += header.frameBytes;
  }
  return walked;
}

// From the first confirmed frame pair and the audio bytes behind it (a
// leading tag and trailing ID3v1 and APEv2 tags are not audio): the frame
// count of a plausible Xing or VBRI header, else the first frame's length for
// a constant bitrate, else the average length of the first frames.
bool quickOpen(FileReader& reader, int64_t fileSize, MpegLayout& layout) {
  if (reader.seek(0, FileReader::kFromBegin) != 0) return false;
  MpegHeader first;
  int64_t p = findSync(reader);
  for (;;) {
    if (p == kFailed) return false;
    uint32_t word = 0;
    if (!readWordAt(reader, p, word)) return false;
    if (parseHeader(word, first)) {
      MpegHeader next;
      if (!readWordAt(reader, p + first.frameBytes, word)) return false;
      if (parseHeader(word, next) && next.sameStream(first)) break;
    }
    if (reader.seek(p + 1, FileReader::kFromBegin) == kFailed) return false;
    p = findSync(reader);
  }
  layout.format = first;
  layout.firstFrameAt = p;

  uint64_t frames = 0;
  if (!readVbrFrameCount(reader, p, first, frames)) return false;
  // The first frame is confirmed audio whatever a tag at the end claims.
  const int64_t audioEnd = std::max(audioEndBeforeTags(reader, fileSize, p), p + first.frameBytes);
  const uint64_t audioBytes = static_cast<uint64_t>(audioEnd - p);
  const uint64_t samplesPerFrame = static_cast<uint64_t>(first.samplesPerFrame);

  if (plausibleFrameCount(first, frames, audioBytes)) {
    layout.totalSamples = frames * samplesPerFrame;
    layout.format.frameBytes = clampToInt32(audioBytes / frames);
    layout.format.bitrate = averageKbps(audioBytes, layout.totalSamples, first.sampleRate, first.bitrate);
    return true;
  }
  const LeadingFrames leading = walkLeadingFrames(reader, first, p, audioEnd);
  if (leading.sameBitrate || leading.bytes == 0) {
    layout.totalSamples = saturatingMultiply(audioBytes / static_cast<uint64_t>(first.frameBytes), samplesPerFrame);
    return true;
  }
  const uint64_t estimated =
      static_cast<uint64_t>(static_cast<unsigned __int128>(audioBytes) * leading.count / leading.bytes);
  layout.totalSamples = saturatingMultiply(estimated, samplesPerFrame);
  layout.format.frameBytes = clampToInt32(leading.bytes / leading.count);
  layout.format.bitrate = averageKbps(audioBytes, layout.totalSamples, first.sampleRate, first.bitrate);
  return true;
}

// Walks every frame. A frame found by a sync search is a false sync when the
// place its length points at holds no header of its stream: it is taken back
// and the search goes on right after its first byte, so no real frame inside
// its span is skipped. A frame reached through the previous frame's length is
// confirmed by that chain and stays counted whatever follows it (an ID3v1
// tag, junk). Search starts only move forward, so the walk stays linear.
bool scanAllFrames(FileReader& reader, MpegLayout& layout) {
  if (reader.seek(0, FileReader::kFromBegin) != 0) return false;
  int64_t p = findSync(reader);
  uint32_t word = 0;
  if (p == kFailed || !readWordAt(reader, p, word)) return false;

  uint64_t count = 0;
  uint64_t sumBytes = 0;
  uint64_t sumBitrates = 0;
  MpegHeader first;  // the first frame still counted
  MpegHeader last;   // the frame accepted last
  int64_t firstAt = 0;
  int64_t lastAt = 0;
  bool chained = false;          // p was reached through a counted frame's length
  bool lastUnconfirmed = false;  // last came from a search and nothing followed it yet

  for (;;) {
    MpegHeader header;
    if (!parseHeader(word, header) || (count > 0 && !header.sameStream(last))) {
      int64_t from = p + 1;
      if (lastUnconfirmed) {
        lastUnconfirmed = false;
        --count;
        sumBytes -= static_cast<uint64_t>(last.frameBytes);
        sumBitrates -= static_cast<uint64_t>(last.bitrate);
        from = lastAt + 1;
      }
      chained = false;
      if (reader.seek(from, FileReader::kFromBegin) == kFailed) break;
      p = findSync(reader);
      if (p == kFailed || !readWordAt(reader, p, word)) break;
      continue;
    }
    if (count == 0) {
      first = header;
      firstAt = p;
    }
    ++count;
    sumBytes += static_cast<uint64_t>(header.frameBytes);
    sumBitrates += static_cast<uint64_t>(header.bitrate);
    last = header;
    lastAt = p;
    lastUnconfirmed = !chained;
    chained = true;
    p += header.frameBytes;
    if (!readWordAt(reader, p, word)) break;
  }
  if (count == 0) return false;

  layout.format = first;
  layout.format.frameBytes = clampToInt32(sumBytes / count);
  layout.firstFrameAt = firstAt;
  layout.format.bitrate = static_cast<int32_t>(static_cast<double>(sumBitrates) / static_cast<double>(count) + 0.5);
  layout.totalSamples = count * static_cast<uint64_t>(first.samplesPerFrame);
  return true;
}

// Counts headers from the start of the file up to frame g.
bool seekByCounting(FileReader& reader, const MpegHeader& stream, uint64_t g) {
  if (reader.seek(0, FileReader::kFromBegin) != 0) return false;
  if (findSyncLike(reader, stream.mpegVersion, stream.mpegLayer) == kFailed) return false;
  uint64_t index = 0;
  for (;;) {
    uint8_t bytes[4];
    if (!readExactly(reader, bytes, 4)) return false;
    MpegHeader header;
    if (parseHeader(be32(bytes), header)) {
      if (index == g) return reader.seek(-4, FileReader::kFromCurrent) != kFailed;
      ++index;
      if (reader.seek(header.frameBytes - 4, FileReader::kFromCurrent) == kFailed) return false;
    } else {
      if (reader.seek(-3, FileReader::kFromCurrent) == kFailed) return false;
      if (findSyncLike(reader, stream.mpegVersion, stream.mpegLayer) == kFailed) return false;
    }
  }
}

// Jumps g average frames past the first frame and takes the next sync there.
bool seekByAverage(FileReader& reader, const MpegLayout& layout, uint64_t g) {
  const MpegHeader& stream = layout.format;
  const uint64_t frameBytes = stream.frameBytes > 0 ? static_cast<uint64_t>(stream.frameBytes) : 0;
  const uint64_t start = layout.firstFrameAt > 0 ? static_cast<uint64_t>(layout.firstFrameAt) : 0;
  const uint64_t room = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - start;
  if (frameBytes != 0 && g > room / frameBytes) return false;
  if (reader.seek(static_cast<int64_t>(start + g * frameBytes), FileReader::kFromBegin) == kFailed) return false;
  return findSyncLike(reader, stream.mpegVersion, stream.mpegLayer) != kFailed;
}

}  // namespace

bool isMpegFile(const std::string& path) {
  FileReader reader;
  if (!reader.open(path)) return false;
  uint8_t head[kDetectBytes] = {};
  uint32_t n = 0;
  if (!reader.read(head, sizeof head, n) || n < 4) return false;
  if (std::memcmp(head, "ID3", 3) == 0) return true;
  if (sameId(head, "RIFF")) {
    if (n >= 12 && sameId(head + 8, "RMP3")) return true;
    // The 16-bit format tag occupies bytes 20 and 21.
    if (n >= 22 && sameId(head + 8, "WAVE") && sameId(head + 12, "fmt ")) {
      const uint32_t tag = head[20] | (uint32_t{head[21]} << 8);
      return tag == 0x55 || tag == 0x50;
    }
    return false;
  }
  for (uint32_t i = 0; i + 5 <= n; ++i) {
    MpegHeader header;
    if (!parseHeader(be32(head + i), header)) continue;
    const uint64_t j = uint64_t{i} + static_cast<uint64_t>(header.frameBytes);
    MpegHeader next;
    if (j + 4 < n && parseHeader(be32(head + j), next) && next.sameStream(header)) return true;
  }
  return false;
}

int64_t findSync(FileReader& reader) { return searchSync(reader, looksLikeSync); }

int64_t findSyncLike(FileReader& reader, int32_t version, int32_t layer) {
  return searchSync(reader, [version, layer](uint8_t b0, uint8_t b1, uint8_t b2) {
    return looksLikeSync(b0, b1, b2) && versionOf(b1) == version && layerOf(b1) == layer;
  });
}

bool openMpegStream(FileReader& reader, bool scanCompletely, MpegLayout& layout) {
  layout = MpegLayout{};
  CriticalSectionScope hold(reader.lock());
  const int64_t fileSize = reader.size();
  if (fileSize < 0) return false;
  MpegLayout found;
  const bool ok = scanCompletely ? scanAllFrames(reader, found) : quickOpen(reader, fileSize, found);
  if (reader.seek(0, FileReader::kFromBegin) != 0 || !ok) return false;
  layout = found;
  return true;
}

bool seekMpegStream(FileReader& reader, const MpegLayout& layout, bool scanCompletely, uint64_t targetFrame) {
  const MpegHeader& stream = layout.format;
  if (stream.samplesPerFrame <= 0) return false;
  CriticalSectionScope hold(reader.lock());
  const int64_t before = reader.seek(0, FileReader::kFromCurrent);
  if (before == kFailed) return false;
  const uint64_t g = targetFrame / static_cast<uint64_t>(stream.samplesPerFrame);
  const bool ok = scanCompletely ? seekByCounting(reader, stream, g) : seekByAverage(reader, layout, g);
  if (!ok) reader.seek(before, FileReader::kFromBegin);
  return ok;
}

}  // namespace cadenzo::decoders
