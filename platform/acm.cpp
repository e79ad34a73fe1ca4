// The compression manager: the driver table by format tag and the stream
// object that cuts source data into codec blocks.
#include "platform/acm.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/acm_driver.h"

namespace cadenzo::platform {
namespace {

// findCodec searches this table in order and takes the first codec with a matching tag, so a new
// codec becomes available by adding its entry here.
const AcmCodec* const kCodecs[] = {
    &kAcmPcmCodec,   &kAcmMsAdpcmCodec,  &kAcmFloatCodec, &kAcmAlawCodec,
    &kAcmMulawCodec, &kAcmImaAdpcmCodec, &kAcmGsmCodec,
};

const AcmCodec* findCodec(uint16_t formatTag) {
  for (const AcmCodec* codec : kCodecs) {
    if (codec->formatTag == formatTag) return codec;
  }
  return nullptr;
}

// Checks every format before its codec sees it.
bool plausible(const WaveFormatEx& source) {
  // Zero channels, rate or block size is refused here, so the codecs' suggest and open are not
  // called with them.
  return source.channels != 0 && source.samplesPerSec != 0 && source.blockAlign != 0 &&
         source.blockAlign <= kAcmMaxBlockAlign;
}

// Common entry for acmFormatSuggest and open, so both apply the same checks and get the same
// target for a source. codec may be set even when the result is an error, so look at the result
// first.
uint32_t suggestFor(const AcmCodec*& codec, const WaveFormatEx& source, WaveFormatEx& target) {
  codec = findCodec(source.formatTag);
  if (codec == nullptr || !plausible(source)) return kAcmNotPossible;
  return codec->suggest(source, target);
}

// Leaves out extraSize and the extra bytes, so a target that differs just there still matches.
bool sameFixedFields(const WaveFormatEx& a, const WaveFormatEx& b) {
  return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
         a.avgBytesPerSec == b.avgBytesPerSec && a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample;
}

}  // namespace

uint32_t acmPcm16Target(const WaveFormatEx& source, WaveFormatEx& target) {
  // Computed in 64 bits so that the range test below sees the true values. Stereo at 44100 Hz
  // gives a block of 4 bytes and 176400 bytes per second; more than 32767 channels no longer fit
  // blockAlign.
  const uint64_t blockAlign = uint64_t{source.channels} * 2;
  const uint64_t avgBytesPerSec = blockAlign * source.samplesPerSec;
  if (blockAlign > std::numeric_limits<uint16_t>::max() || avgBytesPerSec > std::numeric_limits<uint32_t>::max()) {
    return kAcmNotPossible;
  }
  target.formatTag = kWaveFormatPcm;
  target.channels = source.channels;
  target.samplesPerSec = source.samplesPerSec;
  target.avgBytesPerSec = static_cast<uint32_t>(avgBytesPerSec);
  target.blockAlign = static_cast<uint16_t>(blockAlign);
  target.bitsPerSample = 16;
  target.extraSize = 0;
  target.extra.clear();
  return kAcmOk;
}

uint32_t acmExtraBytes(const WaveFormatEx& format) {
  // extraSize is what the format claims and extra is what was really read; the smaller one bounds
  // what may be accessed. A claim of 32 with 10 bytes present gives 10.
  return static_cast<uint32_t>(std::min<size_t>(format.extraSize, format.extra.size()));
}

bool WaveFormatEx::parse(const uint8_t* body, uint32_t size, WaveFormatEx& out) {
  // 16 bytes is the part without the extra size field. A shorter body is refused before out is
  // touched.
  if (body == nullptr || size < 16) return false;
  out.formatTag = acmLoad16(body);
  out.channels = acmLoad16(body + 2);
  out.samplesPerSec = acmLoad32(body + 4);
  out.avgBytesPerSec = acmLoad32(body + 8);
  out.blockAlign = acmLoad16(body + 12);
  out.bitsPerSample = acmLoad16(body + 14);
  out.extraSize = size >= 18 ? acmLoad16(body + 16) : 0;
  if (size > 18) {
    // Takes all remaining bytes, whatever extraSize says, so the two can differ; acmExtraBytes
    // reconciles them.
    out.extra.assign(body + 18, body + size);
  } else {
    out.extra.clear();
  }
  return true;
}

uint32_t acmFormatSuggest(const WaveFormatEx& source, WaveFormatEx& pcmTarget) {
  const AcmCodec* codec = nullptr;
  WaveFormatEx target;
  const uint32_t result = suggestFor(codec, source, target);
  if (result != kAcmOk) return result;
  // Copied after success, so the caller's format is unchanged on an error.
  pcmTarget = target;
  return kAcmOk;
}

AcmStream::~AcmStream() = default;

uint32_t AcmStream::open(std::unique_ptr<AcmStream>& stream, const WaveFormatEx& source, const WaveFormatEx& target) {
  // Releases the previous stream first, so after any failure the caller holds null, not an old
  // stream.
  stream.reset();
  const AcmCodec* codec = nullptr;
  WaveFormatEx expected;
  uint32_t result = suggestFor(codec, source, expected);
  if (result != kAcmOk) return result;
  // No conversion is chosen freely: the target has to equal the codec's own suggestion, so callers
  // normally pass the result of acmFormatSuggest.
  if (!sameFixedFields(expected, target)) return kAcmNotPossible;
  try {
    std::unique_ptr<AcmStream> opened(new AcmStream);
    opened->driver_ = codec->open(source);
    if (!opened->driver_) return kAcmNoMemory;
    opened->blockBytes_ = opened->driver_->blockBytes();
    opened->outputBytes_ = opened->driver_->outputBytes();
    // Holds exactly one decoded block, for when the destination has no room for a whole one.
    opened->scratch_.resize(opened->outputBytes_);
    // Handed over once everything is set up; if an allocation throws earlier, the local pointer
    // frees the half-built stream.
    stream = std::move(opened);
  } catch (const std::bad_alloc&) {
    return kAcmNoMemory;
  }
  return kAcmOk;
}

uint32_t AcmStream::size(uint32_t bytes, uint32_t& outputBytes, AcmSizeFlag flag) const {
  uint64_t answer = 0;
  if (flag == kAcmSizeSource) {
    // Counts whole blocks and leaves out kept_. With blocks of 256 bytes that decode to 1000, a
    // source of 1000 bytes gives 3 blocks and 3000 bytes.
    answer = uint64_t{bytes / blockBytes_} * outputBytes_;
  } else if (flag == kAcmSizeDestination) {
    const uint32_t room = bytes > kept_.size() ? bytes - static_cast<uint32_t>(kept_.size()) : 0;
    // Kept output is delivered first, so it reduces the room: with the same sizes, a 2500-byte
    // destination and 600 kept bytes leave 1900, which is 1 block or 256 source bytes. The answer
    // is at least one block even without room, since convert keeps what does not fit.
    answer = uint64_t{std::max<uint32_t>(1, room / outputBytes_)} * blockBytes_;
  } else {
    return kAcmInvalidFlag;
  }
  if (answer > std::numeric_limits<uint32_t>::max()) return kAcmNotPossible;
  outputBytes = static_cast<uint32_t>(answer);
  return kAcmOk;
}

uint32_t AcmStream::prepareHeader(AcmStreamHeader& header) {
  if (header.structSize != AcmStreamHeader{}.structSize) return kAcmInvalidParam;
  if ((header.source == nullptr && header.sourceLength != 0) ||
      (header.destination == nullptr && header.destinationLength != 0)) {
    return kAcmInvalidParam;
  }
  // convert refuses a header without this flag; no memory is allocated or pinned here.
  header.status |= kAcmStatusPrepared;
  return kAcmOk;
}

uint32_t AcmStream::unprepareHeader(AcmStreamHeader& header) {
  if (header.structSize != AcmStreamHeader{}.structSize) return kAcmInvalidParam;
  if ((header.status & kAcmStatusPrepared) == 0) return kAcmUnprepared;
  header.status &= ~kAcmStatusPrepared;
  return kAcmOk;
}

uint32_t AcmStream::convert(AcmStreamHeader& header) {
  if (header.structSize != AcmStreamHeader{}.structSize) return kAcmInvalidParam;
  if ((header.status & kAcmStatusPrepared) == 0) return kAcmUnprepared;
  // Repeated from prepareHeader because the caller can change these fields between the two calls.
  if ((header.source == nullptr && header.sourceLength != 0) ||
      (header.destination == nullptr && header.destinationLength != 0)) {
    return kAcmInvalidParam;
  }
  // A partial block at the end is not decoded; sourceLengthUsed tells the caller how much to
  // present again.
  const uint32_t blocks = header.sourceLength / blockBytes_;
  const uint64_t keptBefore = kept_.size();
  // Say a block decodes to 1000 bytes, 300 are kept, and 3 blocks arrive for a 2500-byte
  // destination: total is 3300, delivered 2500 and keptAfter 800. Below, the 300 go out first, two
  // blocks are decoded directly, and the third is split into 200 delivered and 800 kept.
  const uint64_t total = keptBefore + uint64_t{blocks} * outputBytes_;
  const uint64_t delivered = std::min<uint64_t>(total, header.destinationLength);
  const uint64_t keptAfter = total - delivered;
  if (keptAfter > std::numeric_limits<size_t>::max() / 2) return kAcmNoMemory;

  // Reserve first so a failure leaves the stream and the header untouched.
  std::vector<uint8_t> kept;
  try {
    // The exact final size, so the inserts in give never reallocate and cannot fail halfway
    // through decoding.
    kept.reserve(static_cast<size_t>(keptAfter));
  } catch (const std::bad_alloc&) {
    return kAcmNoMemory;
  }
  header.status &= ~kAcmStatusDone;

  uint8_t* out = header.destination;
  uint32_t room = header.destinationLength;
  // Fills the destination as far as room allows and appends the remainder to kept, so the bytes
  // stay in stream order.
  const auto give = [&](const uint8_t* pcm, size_t length) {
    const uint32_t now = static_cast<uint32_t>(std::min<size_t>(room, length));
    if (now > 0) {
      std::memcpy(out, pcm, now);
      out += now;
      room -= now;
    }
    kept.insert(kept.end(), pcm + now, pcm + length);
  };
  // Output left from the previous call is older than anything decoded now, so it has to go first.
  if (!kept_.empty()) give(kept_.data(), kept_.size());

  const uint8_t* in = header.source;
  uint32_t left = blocks;
  // Blocks that fit go straight to the destination, the rest through scratch_.
  if (kept.empty()) {
    // Bytes in kept at this point mean the old output has filled the destination. Otherwise whole
    // blocks are decoded in place, which saves a copy; left keeps the count for the loop below.
    for (uint32_t direct = std::min(left, room / outputBytes_); direct > 0; --direct, --left) {
      driver_->decode(in, out);
      in += blockBytes_;
      out += outputBytes_;
      room -= outputBytes_;
    }
  }
  // Runs even when room is 0, because all whole source blocks are reported as used and their
  // output must not be lost.
  for (; left > 0; --left) {
    driver_->decode(in, scratch_.data());
    in += blockBytes_;
    give(scratch_.data(), outputBytes_);
  }

  // kept_ served as a source until here, so it is replaced last.
  kept_.swap(kept);
  header.sourceLengthUsed = blocks * blockBytes_;
  header.destinationLengthUsed = header.destinationLength - room;
  header.status |= kAcmStatusDone;
  return kAcmOk;
}

uint32_t AcmStream::reset() {
  // Drops undelivered output along with the driver's state, so sound from before a jump in the
  // source does not reach the next convert.
  kept_.clear();
  driver_->reset();
  return kAcmOk;
}

}  // namespace cadenzo::platform
