/*
 * The tests decode WAVE data through AcmStream and compare the PCM with reference files,
 * hand-computed samples or the input itself. A source format goes to acmFormatSuggest, which fills
 * the PCM target that AcmStream::open then requires. Each conversion runs prepareHeader, convert
 * and unprepareHeader on one header, wrapped by convertOnce, and decodeAll repeats that over a
 * whole file. A stream keeps output that did not fit, and for GSM also filter state, so the order
 * of converts on one stream matters until reset(). The global allocation operators are replaced
 * here so that refused formats can be shown to allocate nothing.
 */
#include "platform/acm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

// Counts this thread's heap allocations while a test asks, to show that a
// refused format allocates nothing.
namespace {
thread_local bool countingAllocations = false;
thread_local size_t allocationCount = 0;
}  // namespace

// GCC pairs the malloc and free below across the replaced operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  // The array form forwards to this operator, so an array allocation is counted once, here.
  if (countingAllocations) ++allocationCount;
  // malloc(0) may return null, which would be taken for a lack of memory and throw, so a request
  // for zero bytes asks for one.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// Memory from the replaced operator new comes from malloc, so each form of delete has to hand it
// back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace cadenzo::platform {
namespace {

// EXPECT is used because gtest's ASSERT macros need a function returning void. A file that cannot
// be opened gives an empty vector after the failure is recorded.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The top byte is widened to uint32_t first, because shifting it by 24 as an int would run into
// the sign bit for values from 0x80 up.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

struct WaveFile {
  WaveFormatEx format;
  std::vector<uint8_t> data;
};

// Only what the fixtures need: the "fmt " and "data" chunks of a RIFF WAVE file.
WaveFile loadWave(const std::string& path) {
  const std::vector<uint8_t> bytes = readFile(path);
  WaveFile wave;
  bool haveFormat = false;
  bool haveData = false;
  // The chunks start after the 12 bytes of "RIFF", the RIFF size and "WAVE".
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint32_t size = le32(&bytes[pos + 4]);
    const size_t body = pos + 8;
    // A chunk size that reaches past the end of the file is cut to the bytes present, so neither
    // parse nor assign reads beyond the vector.
    const size_t end = std::min(bytes.size(), body + size);
    if (std::memcmp(&bytes[pos], "fmt ", 4) == 0) {
      haveFormat = WaveFormatEx::parse(&bytes[body], static_cast<uint32_t>(end - body), wave.format);
    } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
      wave.data.assign(bytes.begin() + body, bytes.begin() + end);
      haveData = true;
    }
    // RIFF chunks are padded to an even length and the pad byte is not part of the size: a 5-byte
    // body is followed by the next chunk 6 bytes on.
    pos = body + size + (size & 1);
  }
  EXPECT_TRUE(haveFormat && haveData) << path;
  return wave;
}

std::string acmFixture(const std::string& name) { return std::string(CADENZO_FIXTURES) + "/acm/" + name; }

// Opens a stream to the suggested target. A refusal is recorded as a failure and shows up as a
// null stream, which is why callers assert the pointer before using it.
std::unique_ptr<AcmStream> openFor(const WaveFormatEx& source) {
  WaveFormatEx target;
  EXPECT_EQ(acmFormatSuggest(source, target), kAcmOk);
  std::unique_ptr<AcmStream> stream;
  EXPECT_EQ(AcmStream::open(stream, source, target), kAcmOk);
  return stream;
}

// What one convert reported, copied out so that it outlives the header and the destination buffer.
struct Converted {
  uint32_t result;
  uint32_t sourceUsed;
  std::vector<uint8_t> pcm;  // the destination bytes used
};

// One prepared convert of `source` into a destination of `room` bytes.
Converted convertOnce(AcmStream& stream, const uint8_t* source, uint32_t length, uint32_t room) {
  // The buffer holds exactly the room that is announced, so a write past the room also leaves the
  // allocation.
  std::vector<uint8_t> destination(room);
  AcmStreamHeader header;
  // The header's source pointer is not const, while the callers pass const data.
  header.source = const_cast<uint8_t*>(source);
  header.sourceLength = length;
  header.destination = destination.data();
  header.destinationLength = room;
  EXPECT_EQ(stream.prepareHeader(header), kAcmOk);
  // Braced initializers are evaluated left to right, so convert runs before sourceLengthUsed is
  // read. With function arguments in parentheses that order would not be guaranteed.
  Converted out{stream.convert(header), header.sourceLengthUsed, {}};
  EXPECT_LE(header.destinationLengthUsed, room);
  // Cutting the buffer to the bytes reported as written lets callers compare the vectors whole,
  // without stale zeros at the end.
  destination.resize(header.destinationLengthUsed);
  out.pcm = std::move(destination);
  EXPECT_EQ(stream.unprepareHeader(header), kAcmOk);
  return out;
}

// Decodes all of `data` the way the WAVE decoder asks: sizes each read from
// the room left in an output block of `blockRoom` bytes, at most 4096 source
// bytes a time. Unused source bytes are offered again; kept output is drained
// at the end.
std::vector<uint8_t> decodeAll(AcmStream& stream, const std::vector<uint8_t>& data, uint32_t blockRoom) {
  std::vector<uint8_t> pcm;
  size_t consumed = 0;
  uint32_t filled = 0;
  while (consumed < data.size()) {
    uint32_t wanted = 0;
    // filled stays below blockRoom, so at least one byte of room is asked for. The answer may be
    // larger than the room can take, as one whole block is the least a destination size gives;
    // what does not fit is kept by the stream.
    EXPECT_EQ(stream.size(blockRoom - filled, wanted, kAcmSizeDestination), kAcmOk);
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>({wanted, data.size() - consumed, 4096}));
    const Converted step = convertOnce(stream, data.data() + consumed, n, blockRoom - filled);
    EXPECT_EQ(step.result, kAcmOk);
    pcm.insert(pcm.end(), step.pcm.begin(), step.pcm.end());
    // A full output block wraps to 0 and starts the next one. With a room of 7 and IMA blocks that
    // decode to 1010 bytes, each pass takes in one block and hands out 7 bytes, so nearly all
    // output is left for the drain below.
    filled = (filled + static_cast<uint32_t>(step.pcm.size())) % blockRoom;
    // Less than a block is left, so the same bytes would be offered again without end.
    if (step.sourceUsed == 0) break;  // an incomplete last block
    consumed += step.sourceUsed;
  }
  for (;;) {
    // With no source the bytes can come only from kept output, so the first empty result means
    // that the stream holds nothing more.
    const Converted drain = convertOnce(stream, nullptr, 0, blockRoom);
    EXPECT_EQ(drain.result, kAcmOk);
    EXPECT_EQ(drain.sourceUsed, 0u);
    if (drain.pcm.empty()) break;
    pcm.insert(pcm.end(), drain.pcm.begin(), drain.pcm.end());
  }
  return pcm;
}

// Takes a sample index, not a byte index, and reads low byte first. The cast restores the sign:
// bytes 00 80 give -32768. The caller must make sure that 2 * i + 1 is inside the vector.
int16_t sampleAt(const std::vector<uint8_t>& pcm, size_t i) {
  return static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
}

// ---------------------------------------------------------------------------
// Every driver against sox's decoding of the same file.

struct SoxCase {
  const char* name;  // acm/NAME.wav and acm/NAME.raw
  uint16_t formatTag;
};

// gtest finds this by argument-dependent lookup and prints the name in failures, in place of the
// raw bytes of the struct.
void PrintTo(const SoxCase& c, std::ostream* os) { *os << c.name; }

class AcmMatchesSox : public ::testing::TestWithParam<SoxCase> {};

TEST_P(AcmMatchesSox, SampleForSampleAtAnyDestinationSize) {
  const SoxCase& c = GetParam();
  const WaveFile wave = loadWave(acmFixture(std::string(c.name) + ".wav"));
  const std::vector<uint8_t> reference = readFile(acmFixture(std::string(c.name) + ".raw"));
  // Guards against a fixture of another format, which would leave the intended driver untested
  // while the samples still match.
  ASSERT_EQ(wave.format.formatTag, c.formatTag);
  ASSERT_FALSE(reference.empty());

  // A roomy block, an odd size that splits blocks and samples, and a tiny one.
  for (const uint32_t blockRoom : {16384u, 4607u, 7u}) {
    SCOPED_TRACE("block room " + std::to_string(blockRoom));
    // Each room gets its own stream, so neither kept output nor decoder state passes from one size
    // to the next.
    const std::unique_ptr<AcmStream> stream = openFor(wave.format);
    ASSERT_TRUE(stream);
    // The PCM bytes of one codec block, which bound the surplus below: padding can fill a part of
    // the last block but not a whole one.
    uint32_t blockOutput = 0;
    ASSERT_EQ(stream->size(wave.format.blockAlign, blockOutput, kAcmSizeSource), kAcmOk);
    const std::vector<uint8_t> pcm = decodeAll(*stream, wave.data, blockRoom);

    // sox drops the padding of the last codec block; we decode it whole.
    ASSERT_GE(pcm.size(), reference.size());
    // The assertion before this makes the difference non-negative; with unsigned sizes a shorter
    // result would otherwise wrap to a huge number.
    EXPECT_LT(pcm.size() - reference.size(), blockOutput);
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < reference.size() / 2; ++i) {
      // differing is raised only on a mismatch, as && stops at equal samples, and the
      // post-increment is 0 just once, so first keeps the earliest mismatch.
      if (sampleAt(pcm, i) != sampleAt(reference, i) && differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at sample " << first << ": " << sampleAt(pcm, first) << " vs sox "
                             << sampleAt(reference, first);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, AcmMatchesSox,
    ::testing::Values(SoxCase{"ima-adpcm-mono-8000", kWaveFormatImaAdpcm},
                      SoxCase{"ima-adpcm-stereo-22050", kWaveFormatImaAdpcm},
                      SoxCase{"ms-adpcm-mono-8000", kWaveFormatMsAdpcm},
                      SoxCase{"ms-adpcm-stereo-22050", kWaveFormatMsAdpcm}, SoxCase{"alaw-mono-8000", kWaveFormatAlaw},
                      SoxCase{"alaw-stereo-22050", kWaveFormatAlaw}, SoxCase{"alaw-codes-8000", kWaveFormatAlaw},
                      SoxCase{"mulaw-mono-8000", kWaveFormatMulaw}, SoxCase{"mulaw-stereo-22050", kWaveFormatMulaw},
                      SoxCase{"mulaw-codes-8000", kWaveFormatMulaw}, SoxCase{"float32-mono-8000", kWaveFormatIeeeFloat},
                      SoxCase{"float32-stereo-22050", kWaveFormatIeeeFloat},
                      SoxCase{"float64-mono-8000", kWaveFormatIeeeFloat}, SoxCase{"gsm-mono-8000", kWaveFormatGsm610}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores in parameter names, so "gsm-mono-8000"
      // becomes "gsm_mono_8000".
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// PCM goes through unchanged, whatever its width.
TEST(AcmPcm, IdentityForEveryWidth) {
  for (const char* name :
       {"pcm8-mono-8000.wav", "pcm16-stereo-44100.wav", "pcm16-mono-22050.wav", "pcm24-stereo-48000.wav"}) {
    SCOPED_TRACE(name);
    const WaveFile wave = loadWave(std::string(CADENZO_FIXTURES) + "/wave/" + name);
    // Unlike the codecs, which are suggested 16-bit output, PCM must be offered its own width and
    // block size.
    WaveFormatEx target;
    ASSERT_EQ(acmFormatSuggest(wave.format, target), kAcmOk);
    EXPECT_EQ(target.formatTag, kWaveFormatPcm);
    EXPECT_EQ(target.bitsPerSample, wave.format.bitsPerSample);
    EXPECT_EQ(target.blockAlign, wave.format.blockAlign);
    EXPECT_EQ(target.extraSize, 0);
    const std::unique_ptr<AcmStream> stream = openFor(wave.format);
    ASSERT_TRUE(stream);
    // 4099 is not a multiple of a 2, 4 or 6 byte frame, so frames are cut at the end of an output
    // block and the rest has to come back through kept output without losing a byte.
    EXPECT_EQ(decodeAll(*stream, wave.data, 4099), wave.data);
  }
}

// ---------------------------------------------------------------------------
// Formats.

std::vector<uint8_t> msAdpcmExtra(uint16_t samplesPerBlock, uint16_t count, size_t coefficientPairs) {
  // Builds the bytes after the extra size field: samples per block, the claimed count, then the
  // pairs, all low byte first. The claimed count and the number of pairs written are separate, so
  // a test can announce a table longer than the one it supplies. Seven pairs take 4 + 7 * 4 = 32
  // bytes.
  static const int16_t kStandard[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
  std::vector<uint8_t> extra = {static_cast<uint8_t>(samplesPerBlock), static_cast<uint8_t>(samplesPerBlock >> 8),
                                static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
  for (size_t i = 0; i < coefficientPairs; ++i) {
    // The seven pairs repeat for longer tables, so 256 pairs can be made for the largest accepted
    // count.
    for (const int16_t v : kStandard[i % 7]) {
      extra.push_back(static_cast<uint8_t>(v));
      extra.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
  }
  return extra;
}

WaveFormatEx format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                    std::vector<uint8_t> extra = {}) {
  WaveFormatEx f;
  f.formatTag = tag;
  f.channels = channels;
  f.samplesPerSec = rate;
  // For a block codec this is far above the real byte rate, such as 8000 * 256 with 500 samples in
  // a block. The accepted cases depend on the value not being checked against the block layout.
  f.avgBytesPerSec = rate * blockAlign;
  f.blockAlign = blockAlign;
  f.bitsPerSample = bits;
  // The size has to be read before the move below, which leaves the parameter without its bytes.
  f.extraSize = static_cast<uint16_t>(extra.size());
  f.extra = std::move(extra);
  return f;
}

// samplesPerBlock must match the block to be accepted: each channel has a 7-byte header that holds
// two samples, and each later byte holds two more. Mono with 256 bytes gives (256 - 7) * 2 + 2 =
// 500, stereo with 1024 gives (1024 - 14) + 2 = 1012.
WaveFormatEx msAdpcm(uint16_t channels, uint16_t blockAlign, uint16_t samplesPerBlock, uint16_t count = 7,
                     size_t pairs = 7) {
  return format(kWaveFormatMsAdpcm, channels, 8000, blockAlign, 4, msAdpcmExtra(samplesPerBlock, count, pairs));
}
// Each channel has a 4-byte header that holds one sample, and each later byte holds two. Mono with
// 256 bytes gives (256 - 4) * 2 + 1 = 505, stereo with 1024 gives (1024 - 8) + 1 = 1017.
WaveFormatEx ima(uint16_t channels, uint16_t blockAlign, uint16_t samplesPerBlock, uint16_t bits = 4) {
  return format(kWaveFormatImaAdpcm, channels, 8000, blockAlign, bits,
                {static_cast<uint8_t>(samplesPerBlock), static_cast<uint8_t>(samplesPerBlock >> 8)});
}
// The extra bytes are 320 samples per block, low byte first. One block of 65 bytes therefore
// decodes to 640 bytes of 16-bit PCM.
WaveFormatEx gsm(uint16_t channels = 1, uint16_t blockAlign = 65) {
  return format(kWaveFormatGsm610, channels, 8000, blockAlign, 0, {0x40, 0x01});
}
// Changes only the size that is claimed. The bytes in extra stay as they are, so claim and content
// can disagree.
WaveFormatEx withExtraSize(WaveFormatEx f, uint16_t extraSize) {
  f.extraSize = extraSize;
  return f;
}
// avgBytesPerSec keeps the value computed from the old rate.
WaveFormatEx withRate(WaveFormatEx f, uint32_t rate) {
  f.samplesPerSec = rate;
  return f;
}

struct FormatCase {
  const char* what;
  WaveFormatEx source;
};

TEST(AcmFormat, HostileParametersAreRefusedBeforeAnyAllocation) {
  // Many rows sit one step from an accepted format, to pin the exact limit: 501 samples for a
  // block that holds 500, 13 bytes where two MS ADPCM headers need 14, an extra size of 30 where
  // the table needs 32. The row with a block of 4097 gives the matching 8182 samples, so only the
  // alignment is at fault.
  const FormatCase cases[] = {
      {"no such driver", format(0x0055, 2, 44100, 1, 0)},
      {"extensible format", format(0xFFFE, 2, 44100, 4, 16)},
      {"MS ADPCM, 3 channels", msAdpcm(3, 256, 158)},
      {"MS ADPCM, 6 coefficients", msAdpcm(1, 256, 500, 6, 6)},
      {"MS ADPCM, 257 coefficients", msAdpcm(1, 256, 500, 257, 257)},
      {"MS ADPCM, 65535 coefficients", msAdpcm(1, 256, 500, 65535, 7)},
      {"MS ADPCM, table cut short", msAdpcm(1, 256, 500, 8, 7)},
      {"MS ADPCM, extra size shorter than the table", withExtraSize(msAdpcm(1, 256, 500), 30)},
      {"MS ADPCM, extra size without the counts", withExtraSize(msAdpcm(1, 256, 500), 2)},
      {"MS ADPCM, no extra bytes", format(kWaveFormatMsAdpcm, 1, 8000, 256, 4)},
      {"MS ADPCM, samples per block too many", msAdpcm(1, 256, 501)},
      {"MS ADPCM, samples per block too few", msAdpcm(2, 512, 499)},
      {"MS ADPCM, block smaller than its header", msAdpcm(2, 13, 2)},
      {"MS ADPCM, 3 bits", format(kWaveFormatMsAdpcm, 1, 8000, 256, 3, msAdpcmExtra(500, 7, 7))},
      {"IMA ADPCM, samples per block off by one", ima(1, 256, 504)},
      {"IMA ADPCM, stereo samples per block", ima(2, 1024, 1017 + 8)},
      {"IMA ADPCM, 3 channels", ima(3, 1032, 681)},
      {"IMA ADPCM, block smaller than its header", ima(2, 6, 1)},
      {"IMA ADPCM, stereo block of part words", ima(2, 1020, 1013)},
      {"IMA ADPCM, 3 bits", ima(1, 256, 505, 3)},
      {"IMA ADPCM, no samples per block", format(kWaveFormatImaAdpcm, 1, 8000, 256, 4)},
      {"A-law, 16 bits", format(kWaveFormatAlaw, 1, 8000, 2, 16)},
      {"mu-law, 4 bits", format(kWaveFormatMulaw, 1, 8000, 1, 4)},
      {"A-law, block of two bytes per mono frame", format(kWaveFormatAlaw, 1, 8000, 2, 8)},
      {"float, 16 bits", format(kWaveFormatIeeeFloat, 1, 8000, 2, 16)},
      {"float, 24 bits", format(kWaveFormatIeeeFloat, 2, 8000, 6, 24)},
      {"float, block not a frame", format(kWaveFormatIeeeFloat, 2, 8000, 4, 32)},
      {"GSM, block of 64", gsm(1, 64)},
      {"GSM, block of 130", gsm(1, 130)},
      {"GSM, stereo", gsm(2, 65)},
      {"PCM, 12 bits", format(kWaveFormatPcm, 1, 8000, 2, 12)},
      {"PCM, block not a frame", format(kWaveFormatPcm, 2, 8000, 2, 16)},
      {"zero channels", format(kWaveFormatAlaw, 0, 8000, 1, 8)},
      {"zero channels, IMA", ima(0, 256, 505)},
      {"zero rate", withRate(format(kWaveFormatMulaw, 1, 8000, 1, 8), 0)},
      {"zero rate, GSM", withRate(gsm(), 0)},
      {"block alignment 0", format(kWaveFormatPcm, 1, 8000, 0, 16)},
      {"block alignment 4097", format(kWaveFormatAlaw, 4097, 8000, 4097, 8)},
      {"block alignment 4097, MS ADPCM", msAdpcm(1, 4097, 8182)},
      {"byte rate beyond 32 bits", withRate(format(kWaveFormatMulaw, 2, 8000, 2, 8), 0xFFFFFFFFu)},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    WaveFormatEx target;
    // A marker, so that a refusal which still writes to the target is noticed.
    target.formatTag = 0x1234;
    // This has the 16-bit shape that a codec source would be suggested, so open has to refuse
    // because of the source and not because of a mismatched target.
    const WaveFormatEx pcm16 = format(kWaveFormatPcm, c.source.channels, c.source.samplesPerSec,
                                      static_cast<uint16_t>(2 * c.source.channels), 16);
    std::unique_ptr<AcmStream> stream;
    allocationCount = 0;
    // Target, PCM format and stream exist before counting starts, and the results go into plain
    // integers. The EXPECT macros run after counting stops, because gtest may allocate on its own.
    countingAllocations = true;
    const uint32_t suggested = acmFormatSuggest(c.source, target);
    const uint32_t opened = AcmStream::open(stream, c.source, pcm16);
    countingAllocations = false;
    EXPECT_EQ(suggested, kAcmNotPossible);
    EXPECT_EQ(opened, kAcmNotPossible);
    EXPECT_EQ(target.formatTag, 0x1234) << "target changed";
    EXPECT_FALSE(stream);
    EXPECT_EQ(allocationCount, 0u);
  }
}

TEST(AcmFormat, SuggestsSixteenBitPcmOfTheSameShape) {
  // These rows mark the accepted side of the limits: 256 coefficient pairs pass where 257 are
  // refused, and a mono IMA block may be odd, as (257 - 4) * 2 + 1 = 507. GSM is accepted although
  // it claims 40 extra bytes and holds 2.
  const FormatCase cases[] = {
      {"MS ADPCM mono", msAdpcm(1, 256, 500)},
      {"MS ADPCM stereo, 256 coefficients", msAdpcm(2, 1024, 1012, 256, 256)},
      {"IMA ADPCM mono, odd block", ima(1, 257, 507)},
      {"IMA ADPCM stereo", ima(2, 1024, 1017)},
      {"A-law 6 channels", format(kWaveFormatAlaw, 6, 48000, 6, 8)},
      {"mu-law", format(kWaveFormatMulaw, 1, 8000, 1, 8)},
      {"float 32", format(kWaveFormatIeeeFloat, 2, 44100, 8, 32)},
      {"float 64", format(kWaveFormatIeeeFloat, 1, 96000, 8, 64)},
      {"GSM", gsm()},
      {"GSM, extra size claims more than there is", withExtraSize(gsm(), 40)},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    WaveFormatEx target;
    // Leftovers in the target check that the suggestion clears the extra fields and does not
    // merely set the others.
    target.extraSize = 7;
    target.extra = {1, 2, 3};
    ASSERT_EQ(acmFormatSuggest(c.source, target), kAcmOk);
    EXPECT_EQ(target.formatTag, kWaveFormatPcm);
    EXPECT_EQ(target.channels, c.source.channels);
    EXPECT_EQ(target.samplesPerSec, c.source.samplesPerSec);
    EXPECT_EQ(target.blockAlign, 2 * c.source.channels);
    EXPECT_EQ(target.avgBytesPerSec, 2u * c.source.channels * c.source.samplesPerSec);
    EXPECT_EQ(target.bitsPerSample, 16);
    EXPECT_EQ(target.extraSize, 0);
    EXPECT_TRUE(target.extra.empty());
    std::unique_ptr<AcmStream> stream;
    // The suggestion must be usable as it stands, so it is handed to open without a change.
    EXPECT_EQ(AcmStream::open(stream, c.source, target), kAcmOk);
    EXPECT_TRUE(stream);
  }
}

TEST(AcmFormat, OpenRefusesATargetOtherThanTheSuggestedOne) {
  const WaveFormatEx source = ima(2, 1024, 1017);
  WaveFormatEx good;
  ASSERT_EQ(acmFormatSuggest(source, good), kAcmOk);
  WaveFormatEx eightBit = good;
  eightBit.bitsPerSample = 8;
  // Two channels of one byte each, so the frame size agrees with the 8 bits and the width is what
  // gets refused.
  eightBit.blockAlign = 2;
  WaveFormatEx otherRate = good;
  otherRate.samplesPerSec = 44100;
  WaveFormatEx mono = good;
  mono.channels = 1;
  for (const WaveFormatEx& target : {eightBit, otherRate, mono}) {
    std::unique_ptr<AcmStream> stream;
    EXPECT_EQ(AcmStream::open(stream, source, target), kAcmNotPossible);
    EXPECT_FALSE(stream);
  }
  // PCM opens only to itself.
  const WaveFormatEx pcm = format(kWaveFormatPcm, 2, 44100, 4, 16);
  std::unique_ptr<AcmStream> stream;
  // Both formats are valid PCM with the same rate and channels, which shows that the stream does
  // no change of width.
  EXPECT_EQ(AcmStream::open(stream, pcm, format(kWaveFormatPcm, 2, 44100, 2, 8)), kAcmNotPossible);
  EXPECT_EQ(AcmStream::open(stream, pcm, pcm), kAcmOk);
}

TEST(AcmFormat, ParseReadsWhatTheChunkHolds) {
  const uint8_t body[] = {0x02, 0x00, 0x01, 0x00, 0x40, 0x1F, 0x00, 0x00, 0x00, 0x10, 0x00,
                          0x00, 0x00, 0x01, 0x04, 0x00, 0x20, 0x00, 0xF4, 0x01, 0x07, 0x00};
  // The fixed fields take 16 bytes, so 15 fails. At 17 the extra size field is only half there and
  // counts as absent; at 18 it is read as 32 with no bytes behind it; at 22 four of the 32 are
  // present. extraSize keeps the claim, while extra holds just what the chunk contains.
  struct Case {
    uint32_t size;
    bool ok;
    uint16_t extraSize;
    size_t extraBytes;
  };
  for (const Case& c : {Case{15, false, 0, 0}, Case{16, true, 0, 0}, Case{17, true, 0, 0}, Case{18, true, 32, 0},
                        Case{22, true, 32, 4}}) {
    SCOPED_TRACE(c.size);
    WaveFormatEx f;
    ASSERT_EQ(WaveFormatEx::parse(body, c.size, f), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(f.formatTag, kWaveFormatMsAdpcm);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.samplesPerSec, 8000u);
    EXPECT_EQ(f.avgBytesPerSec, 4096u);
    EXPECT_EQ(f.blockAlign, 256);
    EXPECT_EQ(f.bitsPerSample, 4);
    EXPECT_EQ(f.extraSize, c.extraSize);
    // The size has to be right before the comparison, since std::equal walks as many bytes of body
    // as extra has.
    ASSERT_EQ(f.extra.size(), c.extraBytes);
    EXPECT_TRUE(std::equal(f.extra.begin(), f.extra.end(), body + 18));
  }
  // The chunk claims 32 extra bytes but holds 4: no coefficient table.
  WaveFormatEx cut;
  // Parsing succeeds on a short table; the refusal is left to acmFormatSuggest, which finds 4
  // bytes where seven pairs need 32.
  ASSERT_TRUE(WaveFormatEx::parse(body, sizeof body, cut));
  WaveFormatEx target;
  EXPECT_EQ(acmFormatSuggest(cut, target), kAcmNotPossible);
}

// ---------------------------------------------------------------------------
// Blocks, sizes and kept output, on IMA mono (256-byte blocks of 505 samples).

class AcmImaStream : public ::testing::Test {
 protected:
  // One block holds (256 - 4) * 2 + 1 = 505 samples, which is 1010 bytes of 16-bit output. The
  // offsets in the tests below are all built from these two values.
  static constexpr uint32_t kBlock = 256;
  static constexpr uint32_t kOutput = 1010;

  void SetUp() override {
    wave_ = loadWave(acmFixture("ima-adpcm-mono-8000.wav"));
    ASSERT_GE(wave_.data.size(), 4 * kBlock);
    stream_ = openFor(wave_.format);
    ASSERT_TRUE(stream_);
    // Block by block with ample room: the reference for each case below.
    std::unique_ptr<AcmStream> whole = openFor(wave_.format);
    // A second stream makes the reference, so stream_ reaches each test unused. The room fits the
    // four blocks exactly, so nothing is cut off.
    reference_ = convertOnce(*whole, wave_.data.data(), 4 * kBlock, 4 * kOutput).pcm;
    ASSERT_EQ(reference_.size(), 4 * kOutput);
  }

  uint32_t sizeFor(uint32_t bytes, AcmSizeFlag flag) {
    // A value no test expects, so a call that returns success without writing the size cannot pass
    // by chance.
    uint32_t out = 0xDEADBEEF;
    EXPECT_EQ(stream_->size(bytes, out, flag), kAcmOk);
    return out;
  }

  WaveFile wave_;
  std::unique_ptr<AcmStream> stream_;
  std::vector<uint8_t> reference_;
};

TEST_F(AcmImaStream, SizesCountWholeBlocks) {
  // The two directions round differently. A source size rounds down, so 767 bytes count as 2
  // blocks and 2020 bytes of output. A destination size also rounds down but gives at least one
  // block: 2019 and even 0 yield 256, 2020 yields 512. An answer of 0 would make decodeAll stop
  // with source left over.
  struct Case {
    uint32_t bytes;
    AcmSizeFlag flag;
    uint32_t expected;
  };
  for (const Case& c :
       {Case{0, kAcmSizeDestination, kBlock}, Case{1, kAcmSizeDestination, kBlock},
        Case{2 * kOutput - 1, kAcmSizeDestination, kBlock}, Case{2 * kOutput, kAcmSizeDestination, 2 * kBlock},
        Case{0xFFFFFFFFu, kAcmSizeDestination, 0xFFFFFFFFu / kOutput * kBlock}, Case{0, kAcmSizeSource, 0},
        Case{kBlock - 1, kAcmSizeSource, 0}, Case{kBlock, kAcmSizeSource, kOutput},
        Case{3 * kBlock - 1, kAcmSizeSource, 2 * kOutput}}) {
    // In the largest case the division comes first: 0xFFFFFFFF / 1010 is 4252442 blocks, and times
    // 256 that still fits in 32 bits.
    SCOPED_TRACE(std::to_string(c.bytes) + (c.flag == kAcmSizeSource ? " source" : " destination"));
    EXPECT_EQ(sizeFor(c.bytes, c.flag), c.expected);
  }
  uint32_t out = 0;
  EXPECT_EQ(stream_->size(100, out, static_cast<AcmSizeFlag>(7)), kAcmInvalidFlag);
}

TEST_F(AcmImaStream, ConvertsWholeBlocksOnlyAndLeavesTheRest) {
  // 612 bytes are offered and 512 used. The other 100 are not stored by the stream, so the caller
  // has to offer them again.
  const Converted c = convertOnce(*stream_, wave_.data.data(), 2 * kBlock + 100, 8 * kOutput);
  EXPECT_EQ(c.result, kAcmOk);
  EXPECT_EQ(c.sourceUsed, 2 * kBlock);
  EXPECT_EQ(c.pcm, std::vector<uint8_t>(reference_.begin(), reference_.begin() + 2 * kOutput));

  // The earlier convert had room for everything, so no kept output can hide in this result. Too
  // little source is a success with nothing used.
  const Converted partial = convertOnce(*stream_, wave_.data.data(), kBlock - 1, 8 * kOutput);
  EXPECT_EQ(partial.result, kAcmOk);
  EXPECT_EQ(partial.sourceUsed, 0u);
  EXPECT_TRUE(partial.pcm.empty());
}

TEST_F(AcmImaStream, OutputThatDoesNotFitIsKeptForTheNextConvert) {
  // Two blocks into 300 bytes: the other 1720 are kept, in order.
  const Converted first = convertOnce(*stream_, wave_.data.data(), 2 * kBlock, 300);
  // The source counts as used although most of its output has not been handed out yet, so it must
  // not be offered again.
  EXPECT_EQ(first.sourceUsed, 2 * kBlock);
  EXPECT_EQ(first.pcm, std::vector<uint8_t>(reference_.begin(), reference_.begin() + 300));

  // The kept output counts against the room a destination size leaves.
  EXPECT_EQ(sizeFor(2 * kOutput, kAcmSizeDestination), kBlock);
  // Of the 3740 bytes, 1720 are spoken for, which leaves 2020 for two new blocks. In the line
  // above only 300 are left, and the minimum of one block applies.
  EXPECT_EQ(sizeFor(1720 + 2 * kOutput, kAcmSizeDestination), 2 * kBlock);

  // Kept output comes first, then the new blocks.
  const Converted second = convertOnce(*stream_, wave_.data.data() + 2 * kBlock, kBlock, 1000);
  // The 1000 bytes all come from the 1720 kept ones, yet the new block is taken in and decoded.
  // That leaves 720 + 1010 = 1730 bytes for the drain.
  EXPECT_EQ(second.sourceUsed, kBlock);
  EXPECT_EQ(second.pcm, std::vector<uint8_t>(reference_.begin() + 300, reference_.begin() + 1300));

  // A convert with no source drains what is left, a bit at a time.
  std::vector<uint8_t> drained;
  // 1730 bytes in steps of 333 take five full converts and one of 65 bytes; the next is empty and
  // ends the loop.
  for (;;) {
    const Converted d = convertOnce(*stream_, nullptr, 0, 333);
    ASSERT_EQ(d.result, kAcmOk);
    EXPECT_EQ(d.sourceUsed, 0u);
    if (d.pcm.empty()) break;
    drained.insert(drained.end(), d.pcm.begin(), d.pcm.end());
  }
  EXPECT_EQ(drained, std::vector<uint8_t>(reference_.begin() + 1300, reference_.begin() + 3 * kOutput));
  EXPECT_EQ(sizeFor(2 * kOutput, kAcmSizeDestination), 2 * kBlock);
}

TEST_F(AcmImaStream, ResetDropsKeptOutput) {
  // Hands out 10 of 2020 bytes, so 2010 are kept when the reset comes.
  convertOnce(*stream_, wave_.data.data(), 2 * kBlock, 10);
  EXPECT_EQ(stream_->reset(), kAcmOk);
  EXPECT_TRUE(convertOnce(*stream_, nullptr, 0, 4096).pcm.empty());
  EXPECT_EQ(sizeFor(kOutput, kAcmSizeDestination), kBlock);
  // After the reset a block decodes as in a fresh stream.
  const Converted c = convertOnce(*stream_, wave_.data.data() + 3 * kBlock, kBlock, kOutput);
  EXPECT_EQ(c.pcm, std::vector<uint8_t>(reference_.begin() + 3 * kOutput, reference_.end()));
}

TEST_F(AcmImaStream, HeadersMustBePrepared) {
  std::vector<uint8_t> destination(kOutput);
  AcmStreamHeader header;
  header.source = wave_.data.data();
  header.sourceLength = kBlock;
  header.destination = destination.data();
  header.destinationLength = kOutput;
  // Without preparation convert refuses and reports no source as used, so a caller that goes by
  // that count skips nothing.
  EXPECT_EQ(stream_->convert(header), kAcmUnprepared);
  EXPECT_EQ(header.sourceLengthUsed, 0u);
  EXPECT_EQ(stream_->unprepareHeader(header), kAcmUnprepared);

  // The bad headers are copies, so header keeps its valid fields for the accepted round that
  // follows.
  AcmStreamHeader small = header;
  small.structSize = 80;
  EXPECT_EQ(stream_->prepareHeader(small), kAcmInvalidParam);
  AcmStreamHeader noBuffer = header;
  noBuffer.destination = nullptr;
  EXPECT_EQ(stream_->prepareHeader(noBuffer), kAcmInvalidParam);

  ASSERT_EQ(stream_->prepareHeader(header), kAcmOk);
  // The status is a set of bits, so each flag is masked out and not compared with the whole value.
  EXPECT_EQ(header.status & kAcmStatusPrepared, kAcmStatusPrepared);
  ASSERT_EQ(stream_->convert(header), kAcmOk);
  EXPECT_EQ(header.status & kAcmStatusDone, kAcmStatusDone);
  EXPECT_EQ(header.sourceLengthUsed, kBlock);
  EXPECT_EQ(header.destinationLengthUsed, kOutput);
  ASSERT_EQ(stream_->unprepareHeader(header), kAcmOk);
  EXPECT_EQ(header.status & kAcmStatusPrepared, 0u);
  // Unpreparing takes back the right to convert, although the header still points to the same
  // buffers.
  EXPECT_EQ(stream_->convert(header), kAcmUnprepared);
}

// ---------------------------------------------------------------------------
// Hostile bytes.

struct DriverCase {
  const char* what;
  WaveFormatEx source;
};

// Two rows use tiny blocks to reach the edges: a stereo MS ADPCM block of 14 bytes is header only
// and gives the 2 header samples, and a mono IMA block of 5 bytes has one data byte, giving 1 * 2
// + 1 = 3 samples.
const DriverCase kDrivers[] = {
    {"MS ADPCM mono", msAdpcm(1, 256, 500)},
    {"MS ADPCM stereo", msAdpcm(2, 14, 2)},
    {"IMA ADPCM mono", ima(1, 5, 3)},
    {"IMA ADPCM stereo", ima(2, 1024, 1017)},
    {"GSM", gsm()},
    {"A-law stereo", format(kWaveFormatAlaw, 2, 8000, 2, 8)},
    {"float 64", format(kWaveFormatIeeeFloat, 1, 8000, 8, 64)},
    {"PCM 24", format(kWaveFormatPcm, 2, 8000, 6, 24)},
};

// Random blocks and every short tail, each in a buffer of exactly its size,
// with guard bytes after the destination.
TEST(AcmBytes, AnyBytesStayInsideTheBuffers) {
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(1234);
  for (const DriverCase& c : kDrivers) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<AcmStream> stream = openFor(c.source);
    ASSERT_TRUE(stream);
    const uint32_t block = c.source.blockAlign;
    uint32_t output = 0;
    ASSERT_EQ(stream->size(block, output, kAcmSizeSource), kAcmOk);
    // Runs through each tail length after zero, one and two whole blocks, and ends at exactly
    // three. One stream serves all lengths, so decoders also start from whatever state random data
    // left.
    for (uint32_t length = 0; length <= 3 * block; ++length) {
      auto source = std::make_unique<uint8_t[]>(std::max<uint32_t>(length, 1));
      for (uint32_t i = 0; i < length; ++i) source[i] = static_cast<uint8_t>(random());
      // Exactly the output of the whole blocks. With 5-byte IMA blocks a length of 12 uses 10
      // bytes and needs 2 * 6 = 12 bytes of room.
      const uint32_t room = (length / block) * output;
      // The 16 guard bytes lie beyond the announced length, so a changed one shows a write past
      // the room.
      std::vector<uint8_t> destination(room + 16, 0xA5);
      AcmStreamHeader header;
      header.source = source.get();
      header.sourceLength = length;
      header.destination = destination.data();
      header.destinationLength = room;
      ASSERT_EQ(stream->prepareHeader(header), kAcmOk);
      ASSERT_EQ(stream->convert(header), kAcmOk);
      EXPECT_EQ(header.sourceLengthUsed, length / block * block);
      EXPECT_EQ(header.destinationLengthUsed, room);
      EXPECT_TRUE(std::all_of(destination.begin() + room, destination.end(), [](uint8_t b) { return b == 0xA5; }));
      ASSERT_EQ(stream->unprepareHeader(header), kAcmOk);
      // Nothing is kept when the destination had room for all of it.
      EXPECT_TRUE(convertOnce(*stream, nullptr, 0, 64).pcm.empty());
    }
  }
}

// Decodes on a fresh stream with room for exactly the output that size() announces. The input must
// be whole blocks, or the check on the used bytes fails.
std::vector<uint8_t> decodeBlock(const WaveFormatEx& source, std::vector<uint8_t> block) {
  const std::unique_ptr<AcmStream> stream = openFor(source);
  uint32_t output = 0;
  EXPECT_EQ(stream->size(static_cast<uint32_t>(block.size()), output, kAcmSizeSource), kAcmOk);
  const Converted c = convertOnce(*stream, block.data(), static_cast<uint32_t>(block.size()), output);
  EXPECT_EQ(c.sourceUsed, block.size());
  return c.pcm;
}

TEST(AcmBytes, MsAdpcmBlockWithAnUnknownPredictorIsSilent) {
  std::vector<uint8_t> block(256, 0x77);
  block[0] = 7;  // the table has 7 pairs: 0..6
  const std::vector<uint8_t> pcm = decodeBlock(msAdpcm(1, 256, 500), block);
  ASSERT_EQ(pcm.size(), 1000u);
  EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](uint8_t b) { return b == 0; }));
  // The same block with a valid index is not.
  block[0] = 6;
  // The control: the other 255 bytes are unchanged, so the silence above comes from the index
  // alone and not from the data.
  const std::vector<uint8_t> valid = decodeBlock(msAdpcm(1, 256, 500), block);
  EXPECT_FALSE(std::all_of(valid.begin(), valid.end(), [](uint8_t b) { return b == 0; }));
}

TEST(AcmBytes, MsAdpcmExtremeHeadersSaturate) {
  // Largest step, all nibbles +7, newest sample at full scale: clamps at 32767.
  std::vector<uint8_t> block(256, 0x77);
  block[0] = 0;  // weights 256, 0
  block[1] = 0xFF;
  block[2] = 0x7F;  // delta 32767
  block[3] = 0xFF;
  block[4] = 0x7F;  // newest 32767
  block[5] = 0x00;
  block[6] = 0x80;  // older -32768
  const std::vector<uint8_t> pcm = decodeBlock(msAdpcm(1, 256, 500), block);
  ASSERT_EQ(pcm.size(), 1000u);
  // The block's older header sample is output first, then the newest.
  EXPECT_EQ(sampleAt(pcm, 0), -32768);
  EXPECT_EQ(sampleAt(pcm, 1), 32767);
  // With weights 256 and 0 the prediction is the previous sample, 32767, and each nibble adds 7
  // times the step, so all 498 decoded samples stay at the limit. A sum that wrapped would turn
  // negative here.
  for (size_t i = 2; i < 500; ++i) ASSERT_EQ(sampleAt(pcm, i), 32767) << i;
}

TEST(AcmBytes, ImaStepIndexAboveTheTableActsAsItsLastStep) {
  // The first two bytes are the starting sample, the third is the step index, and 88 is the last
  // entry of the 89-step table. The 4 data bytes give 4 * 2 + 1 = 9 samples with the header's own.
  std::vector<uint8_t> block = {0x00, 0x00, 88, 0, 0x17, 0x3F, 0x70, 0x08};
  const std::vector<uint8_t> last = decodeBlock(ima(1, 8, 9), block);
  block[2] = 255;
  EXPECT_EQ(decodeBlock(ima(1, 8, 9), block), last);
  // The first nibble (7 at step 32767) saturates.
  EXPECT_EQ(sampleAt(last, 0), 0);
  // The low nibble of 0x17 is decoded first. At step 32767 a 7 adds 4095 + 32767 + 16383 + 8191 =
  // 61436, far over the limit.
  EXPECT_EQ(sampleAt(last, 1), 32767);
}

TEST(AcmBytes, FloatIsRoundedAndClamped) {
  struct Case {
    double value;
    int16_t expected;
  };
  // Values are scaled by 32768, so 0.5 gives 16384, while 1.0 gives 32768 and is clamped to 32767.
  // Halves behave like floor(x + 0.5): 100.5 becomes 101 and -100.5 becomes -100. NaN has no
  // order, so clamping alone would not settle it; 0 is required.
  const Case cases[] = {
      {0.0, 0},
      {0.5, 16384},
      {-0.5, -16384},
      {1.0, 32767},
      {-1.0, -32768},
      {1.5, 32767},
      {-3.0, -32768},
      {100.0 / 32768, 100},
      {100.4 / 32768, 100},
      {100.6 / 32768, 101},
      {-100.6 / 32768, -101},
      {100.5 / 32768, 101},  // halves round upward
      {-100.5 / 32768, -100},
      {32767.5 / 32768, 32767},
      {std::numeric_limits<double>::infinity(), 32767},
      {-std::numeric_limits<double>::infinity(), -32768},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const uint16_t bits : {32, 64}) {
    // All cases form a single frame with one channel per case, so one block covers them and output
    // sample i belongs to case i.
    std::vector<uint8_t> block;
    for (const Case& c : cases) {
      uint8_t bytes[8];
      if (bits == 32) {
        const float f = static_cast<float>(c.value);
        std::memcpy(bytes, &f, 4);
      } else {
        std::memcpy(bytes, &c.value, 8);
      }
      block.insert(block.end(), bytes, bytes + bits / 8);
    }
    const std::vector<uint8_t> pcm = decodeBlock(
        format(kWaveFormatIeeeFloat, std::size(cases), 8000, static_cast<uint16_t>(std::size(cases) * bits / 8), bits),
        block);
    ASSERT_EQ(pcm.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(sampleAt(pcm, i), cases[i].expected) << bits << " bits, " << cases[i].value;
    }
  }
}

// GSM carries filter state from block to block; reset() starts it afresh.
TEST(AcmGsm, ResetStartsTheDecoderAfresh) {
  const WaveFile wave = loadWave(acmFixture("gsm-mono-8000.wav"));
  // The tests below read up to the end of the eleventh block, so the fixture has to hold at least
  // that many.
  ASSERT_GE(wave.data.size(), 65u * 12);
  // The index counts from 0, so ten blocks come before this one.
  const uint8_t* tenth = wave.data.data() + 65 * 10;

  const std::unique_ptr<AcmStream> fresh = openFor(wave.format);
  const std::vector<uint8_t> alone = convertOnce(*fresh, tenth, 65, 640).pcm;

  const std::unique_ptr<AcmStream> stream = openFor(wave.format);
  const std::vector<uint8_t> inSequence = convertOnce(*stream, wave.data.data(), 65 * 11, 65 * 11 * 640).pcm;
  ASSERT_EQ(inSequence.size(), 11u * 640);
  // The last 640 of the 7040 bytes belong to the same source block as alone, but were decoded with
  // the state of the ten blocks before it.
  const std::vector<uint8_t> tenthInSequence(inSequence.begin() + 640 * 10, inSequence.end());
  EXPECT_NE(tenthInSequence, alone) << "no state carried over, so this test shows nothing";

  // Leaves both things that reset() must clear: changed filter state and 630 of 640 output bytes.
  // If either survived, the final comparison would differ.
  convertOnce(*stream, wave.data.data(), 65, 10);  // leaves kept output too
  ASSERT_EQ(stream->reset(), kAcmOk);
  EXPECT_EQ(convertOnce(*stream, tenth, 65, 640).pcm, alone);
}

}  // namespace
}  // namespace cadenzo::platform
