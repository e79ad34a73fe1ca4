// Stand-in for the platform's audio compression manager: converts compressed
// WAVE sample data to PCM through one driver per format tag.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace cadenzo::platform {

// Result codes, numbered as the original platform's.
enum : uint32_t {
  kAcmOk = 0,
  kAcmError = 1,          // MMSYSERR_ERROR
  kAcmInvalidHandle = 5,  // MMSYSERR_INVALHANDLE
  kAcmNoMemory = 7,       // MMSYSERR_NOMEM
  kAcmInvalidFlag = 10,   // MMSYSERR_INVALFLAG
  kAcmInvalidParam = 11,  // MMSYSERR_INVALPARAM
  kAcmNotPossible = 512,  // ACMERR_NOTPOSSIBLE: no driver, or the format is not one it can convert
  kAcmBusy = 513,         // ACMERR_BUSY
  kAcmUnprepared = 514,   // ACMERR_UNPREPARED
};

// Format tags with a driver.
enum : uint16_t {
  kWaveFormatPcm = 0x0001,
  kWaveFormatMsAdpcm = 0x0002,
  kWaveFormatIeeeFloat = 0x0003,
  kWaveFormatAlaw = 0x0006,
  kWaveFormatMulaw = 0x0007,
  kWaveFormatImaAdpcm = 0x0011,
  kWaveFormatGsm610 = 0x0031,
};

// A WAVE "fmt " record: the 16 fixed bytes, then (when the chunk has them) the
// extra size and the codec's extra bytes.
struct WaveFormatEx {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;      // as stored in the chunk; may disagree with extra.size()
  std::vector<uint8_t> extra;  // the bytes after the extra-size field, as many as the chunk holds

  // False for a body shorter than the 16 fixed bytes. Never reads past `size`.
  static bool parse(const uint8_t* body, uint32_t size, WaveFormatEx& out);

  // The six fixed fields alone (extraSize 0, no extra bytes): a PCM format
  // that converts to itself.
  WaveFormatEx fixedFields() const {
    WaveFormatEx fixed;
    fixed.formatTag = formatTag;
    fixed.channels = channels;
    fixed.samplesPerSec = samplesPerSec;
    fixed.avgBytesPerSec = avgBytesPerSec;
    fixed.blockAlign = blockAlign;
    fixed.bitsPerSample = bitsPerSample;
    return fixed;
  }
};

// The PCM format a driver converts `source` to (tag 1). kAcmNotPossible, and
// pcmTarget untouched, when no driver takes the source or its parameters are
// invalid for the codec.
uint32_t acmFormatSuggest(const WaveFormatEx& source, WaveFormatEx& pcmTarget);

enum AcmSizeFlag : uint32_t { kAcmSizeSource = 0, kAcmSizeDestination = 1 };

// AcmStreamHeader::status bits, valued as the platform's.
enum : uint32_t {
  kAcmStatusDone = 0x00010000,      // set by convert()
  kAcmStatusPrepared = 0x00020000,  // between prepareHeader() and unprepareHeader()
  kAcmStatusInQueue = 0x00100000,   // never set: conversions are synchronous
};

// One conversion: source bytes in, PCM bytes out. Field order after the
// platform's 84-byte stream header; the sizes are what matters here.
struct AcmStreamHeader {
  uint32_t structSize = 84;
  uint32_t status = 0;  // kAcmStatus* bits
  uint8_t* source = nullptr;
  uint32_t sourceLength = 0;
  uint32_t sourceLengthUsed = 0;
  uint8_t* destination = nullptr;
  uint32_t destinationLength = 0;
  uint32_t destinationLengthUsed = 0;
};

class AcmDriver;

// An open conversion stream. Whole codec blocks are converted at a time:
// source bytes of an incomplete last block are left unused
// (sourceLengthUsed tells). Every complete block is converted; output that
// does not fit the destination is kept by the stream and delivered first by
// the next convert(). One thread at a time (the caller serializes).
class AcmStream {
 public:
  ~AcmStream();
  AcmStream(const AcmStream&) = delete;
  AcmStream& operator=(const AcmStream&) = delete;

  // kAcmNotPossible when no driver converts source to target (target must be
  // what acmFormatSuggest gave, or PCM equal to the source for PCM).
  static uint32_t open(std::unique_ptr<AcmStream>& stream, const WaveFormatEx& source, const WaveFormatEx& target);

  // kAcmSizeDestination: source bytes whose output fits in `bytes` of PCM
  // less the output the stream already keeps (whole blocks, at least one
  // block). kAcmSizeSource: PCM bytes that the whole blocks in `bytes` of
  // source produce. kAcmNotPossible when the answer does not fit 32 bits.
  uint32_t size(uint32_t bytes, uint32_t& outputBytes, AcmSizeFlag flag) const;
  // structSize must be 84; non-empty buffers must be non-null.
  uint32_t prepareHeader(AcmStreamHeader& header);
  // kAcmUnprepared for a header that is not prepared.
  uint32_t unprepareHeader(AcmStreamHeader& header);
  // Delivers kept output, then converts header.source into
  // header.destination; sets the *Used fields and kAcmStatusDone. A
  // sourceLength of 0 only delivers kept output. kAcmUnprepared for an
  // unprepared header; kAcmNoMemory (nothing consumed) when the output to
  // keep cannot be stored.
  uint32_t convert(AcmStreamHeader& header);
  // Drops kept output and forgets codec state between blocks (after a seek).
  uint32_t reset();

 private:
  AcmStream() = default;
  std::unique_ptr<AcmDriver> driver_;
  uint32_t blockBytes_ = 0;       // source bytes of one codec block
  uint32_t outputBytes_ = 0;      // PCM bytes one block yields
  std::vector<uint8_t> kept_;     // output not yet delivered, oldest first
  std::vector<uint8_t> scratch_;  // one block's output, for a block that does not fit
};

}  // namespace cadenzo::platform
