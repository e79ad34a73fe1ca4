#include "decoders/mpeg_stream.h"

#include <gtest/gtest.h>
#include <mad.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/file_reader.h"
#include "tests/support/plain_mad_decode.h"
#include "tests/support/test_home.h"

namespace cadenzo::test {
namespace {

using decoders::MpegHeader;
using decoders::MpegLayout;
using platform::FileReader;
using Bytes = std::vector<uint8_t>;

constexpr int64_t kFailed = FileReader::kSeekFailed;

// Header words for the files built here, with their frame lengths.
constexpr uint32_t kMpeg1L3At44100 = 0xFFFB9000;       // 128 kbit/s, 417 bytes
constexpr uint32_t kMpeg1L3At44100At64k = 0xFFFB5000;  // 64 kbit/s, 208 bytes
constexpr uint32_t kMpeg1L3At48000 = 0xFFFB9400;       // 128 kbit/s, 384 bytes
constexpr uint32_t kMpeg1L3At32000 = 0xFFFB9800;       // 128 kbit/s, 576 bytes
constexpr uint32_t kMpeg25L3Mono = 0xFFE318C0;         // 8 kbit/s at 8000 Hz, 72 bytes
constexpr uint32_t kMpeg1L1 = 0xFFFF1400;              // 32 kbit/s at 48000 Hz, 32 bytes
constexpr uint32_t kMpeg25L2Long = 0xFFE5E800;         // Layer II, 160 kbit/s at 8000 Hz, 2880 bytes

void putBe(Bytes& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putLe(Bytes& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }
void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void putWordAt(Bytes& out, size_t at, uint32_t word) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(word >> (24 - 8 * i));
}
uint32_t be32At(const Bytes& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// `count` frames of `length` bytes: a header, then zero bytes.
Bytes frames(uint32_t word, size_t length, size_t count) {
  Bytes out(length * count, 0);
  for (size_t i = 0; i < count; ++i) putWordAt(out, i * length, word);
  return out;
}

// An ID3v2.3 tag around `body` (size in the syncsafe form).
Bytes id3v2Tag(const Bytes& body) {
  Bytes tag{'I', 'D', '3', 3, 0, 0};
  const uint32_t n = static_cast<uint32_t>(body.size());
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(static_cast<uint8_t>((n >> shift) & 0x7F));
  append(tag, body);
  return tag;
}

std::string writeFile(const Bytes& bytes, const std::string& name = "f.mp3") {
  const std::string path = freshFolder("mpeg") + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string fixturePath(const std::string& name) { return std::string(CADENZO_FIXTURES) + "/mpeg/" + name; }

Bytes fixtureBytes(const std::string& name) {
  Bytes bytes = plainMadReadFile(fixturePath(name));
  EXPECT_FALSE(bytes.empty()) << "missing fixture mpeg/" << name;
  return bytes;
}

// The frames as libmad's own sync search and header decoding find them; the
// reference the parser is checked against.
struct MadFrame {
  size_t offset;
  size_t length;
  unsigned long bitrate;  // bit/s
};

std::vector<MadFrame> madFrames(const Bytes& file) {
  Bytes data(file);
  data.insert(data.end(), MAD_BUFFER_GUARD, 0);
  mad_stream stream;
  mad_header header;
  mad_stream_init(&stream);
  mad_header_init(&header);
  mad_stream_buffer(&stream, data.data(), data.size());
  std::vector<MadFrame> found;
  for (;;) {
    if (mad_header_decode(&header, &stream) != 0) {
      if (MAD_RECOVERABLE(stream.error)) continue;
      break;
    }
    const size_t offset = static_cast<size_t>(stream.this_frame - data.data());
    if (offset >= file.size()) break;
    found.push_back({offset, static_cast<size_t>(stream.next_frame - stream.this_frame), header.bitrate});
  }
  mad_header_finish(&header);
  mad_stream_finish(&stream);
  return found;
}

struct Opened {
  bool ok = false;
  MpegLayout layout;
  int64_t position = -1;  // reader position afterwards
};

Opened openPath(const std::string& path, bool scanCompletely) {
  Opened result;
  FileReader reader;
  if (!reader.open(path)) {
    ADD_FAILURE() << "cannot open " << path;
    return result;
  }
  result.ok = decoders::openMpegStream(reader, scanCompletely, result.layout);
  result.position = reader.seek(0, FileReader::kFromCurrent);
  return result;
}

void expectStream(const MpegHeader& h, int32_t version, int32_t layer, int32_t channels, int32_t rate,
                  int32_t samplesPerFrame) {
  EXPECT_EQ(h.mpegVersion, version);
  EXPECT_EQ(h.mpegLayer, layer);
  EXPECT_EQ(h.channels, channels);
  EXPECT_EQ(h.sampleRate, rate);
  EXPECT_EQ(h.samplesPerFrame, samplesPerFrame);
}

// ------------------------------------------------------------ frame headers

struct HeaderCase {
  const char* name;
  uint32_t word;
  bool valid;
  int32_t version, layer, channels, rate, bitrate, frameBytes, samplesPerFrame;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

const HeaderCase kHeaderCases[] = {
    {"Mpeg1Layer3At128k44100", 0xFFFB9000, true, 1, 3, 2, 44100, 128, 417, 1152},
    {"Mpeg1Layer3At128k44100Padded", 0xFFFB9200, true, 1, 3, 2, 44100, 128, 418, 1152},
    {"MonoWithCrcAndEmphasisBitsIgnored", 0xFFFA90C3, true, 1, 3, 1, 44100, 128, 417, 1152},
    {"Mpeg2Layer3At64k22050", 0xFFF38000, true, 2, 3, 2, 22050, 64, 208, 576},
    {"Mpeg2Layer2At64k22050", 0xFFF58000, true, 2, 2, 2, 22050, 64, 417, 1152},
    {"Mpeg25Layer3At32k8000", 0xFFE34800, true, 3, 3, 2, 8000, 32, 288, 576},
    {"ReservedVersionReadsAsMpeg25", 0xFFEB4800, true, 3, 3, 2, 8000, 32, 288, 576},
    {"Mpeg1Layer1At448k32000Padded", 0xFFFFEA00, true, 1, 1, 2, 32000, 448, 676, 384},
    {"Mpeg2Layer1At256k24000", 0xFFF7E400, true, 2, 1, 2, 24000, 256, 512, 384},
    {"Mpeg1Layer2At384k48000", 0xFFFDE400, true, 1, 2, 2, 48000, 384, 1152, 1152},
    {"Mpeg25Layer3At8k8000", 0xFFE318C0, true, 3, 3, 1, 8000, 8, 72, 576},
    {"Mpeg25Layer2At160k8000", 0xFFE5E800, true, 3, 2, 2, 8000, 160, 2880, 1152},
    {"FreeFormatRefused", 0xFFFB0000, false, 0, 0, 0, 0, 0, 0, 0},
    {"BitrateIndex15Refused", 0xFFFBF000, false, 0, 0, 0, 0, 0, 0, 0},
    {"SamplingIndex3Refused", 0xFFFB9C00, false, 0, 0, 0, 0, 0, 0, 0},
    {"Layer0Refused", 0xFFF99000, false, 0, 0, 0, 0, 0, 0, 0},
    {"TenSyncBitsRefused", 0xFFDB9000, false, 0, 0, 0, 0, 0, 0, 0},
    {"NoSyncRefused", 0x7FFB9000, false, 0, 0, 0, 0, 0, 0, 0},
};

class MpegHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(MpegHeaderTest, ParsesTablesAndLength) {
  const HeaderCase& c = GetParam();
  MpegHeader h;
  ASSERT_EQ(decoders::parseHeader(c.word, h), c.valid);
  if (!c.valid) return;
  expectStream(h, c.version, c.layer, c.channels, c.rate, c.samplesPerFrame);
  EXPECT_EQ(h.bitrate, c.bitrate);
  EXPECT_EQ(h.frameBytes, c.frameBytes);
}

INSTANTIATE_TEST_SUITE_P(Words, MpegHeaderTest, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MpegHeader, FrameLengthRangeRunsFromTheLowestBitrateToThePaddedHighest) {
  const struct {
    uint32_t word;
    int32_t shortest, longest;
  } cases[] = {
      {0xFFFB9000, 104, 1045},  // MPEG-1 Layer III, 44100 Hz: 32 to 320 kbit/s
      {0xFFE318C0, 72, 1441},   // MPEG-2.5 Layer III, 8000 Hz: 8 to 160 kbit/s
      {0xFFFF1400, 32, 452},    // MPEG-1 Layer I, 48000 Hz: 32 to 448 kbit/s, in 4-byte slots
      {0xFFF58000, 52, 1045},   // MPEG-2 Layer II, 22050 Hz: 8 to 160 kbit/s
  };
  for (const auto& c : cases) {
    MpegHeader h;
    ASSERT_TRUE(decoders::parseHeader(c.word, h));
    const decoders::MpegFrameBytesRange range = decoders::frameBytesRange(h);
    EXPECT_EQ(range.shortest, c.shortest) << std::hex << c.word;
    EXPECT_EQ(range.longest, c.longest) << std::hex << c.word;
  }
  EXPECT_EQ(decoders::frameBytesRange(MpegHeader{}).longest, 0) << "no stream, no frames";
}

TEST(MpegHeader, QuickSyncTestAgreesWithParserOnEveryPrefix) {
  int mismatches = 0;
  for (uint32_t b0 : {0xFFu, 0xFEu, 0x7Fu}) {
    for (uint32_t b1 = 0; b1 < 256; ++b1) {
      for (uint32_t b2 = 0; b2 < 256; ++b2) {
        const uint32_t prefix = b0 << 24 | b1 << 16 | b2 << 8;
        MpegHeader h;
        const bool parsed = decoders::parseHeader(prefix, h);
        const bool parsedWithLastByte = decoders::parseHeader(prefix | 0xFF, h);
        const bool quick =
            decoders::looksLikeSync(static_cast<uint8_t>(b0), static_cast<uint8_t>(b1), static_cast<uint8_t>(b2));
        if (parsed != quick || parsedWithLastByte != parsed) {
          if (++mismatches <= 5) ADD_FAILURE() << std::hex << "prefix " << prefix << " quick " << quick;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// ------------------------------------------------------------ sync searches

TEST(MpegSync, FindsSyncsAcrossWindowBordersAndTheEnd) {
  // 512-byte windows keep three bytes, so syncs around 509..512 and 1018..1021 straddle them.
  for (size_t at : {0u, 1u, 508u, 509u, 510u, 511u, 512u, 1018u, 1019u, 1020u, 1021u, 2997u}) {
    Bytes bytes(3000, 0);
    bytes[at] = 0xFF;
    bytes[at + 1] = 0xFB;
    bytes[at + 2] = 0x90;
    FileReader reader;
    ASSERT_TRUE(reader.open(writeFile(bytes)));
    EXPECT_EQ(decoders::findSync(reader), static_cast<int64_t>(at)) << at;
    EXPECT_EQ(reader.seek(0, FileReader::kFromCurrent), static_cast<int64_t>(at)) << "reader left at the sync";
  }
  Bytes cut(3000, 0);
  cut[2998] = 0xFF;
  cut[2999] = 0xFB;  // only two bytes of a sync before the end
  FileReader reader;
  ASSERT_TRUE(reader.open(writeFile(cut)));
  EXPECT_EQ(decoders::findSync(reader), kFailed);
}

TEST(MpegSync, SearchStartsAtTheReaderAndCanRequireVersionAndLayer) {
  Bytes bytes(2000, 0);
  putWordAt(bytes, 100, 0xFFF38000);   // MPEG-2 Layer III
  putWordAt(bytes, 700, 0xFFFB9000);   // MPEG-1 Layer III
  putWordAt(bytes, 1300, 0xFFE34800);  // MPEG-2.5 Layer III
  FileReader reader;
  ASSERT_TRUE(reader.open(writeFile(bytes)));
  const struct {
    int32_t version, layer;
    int64_t found;
  } cases[] = {{1, 3, 700}, {2, 3, 100}, {3, 3, 1300}, {1, 2, kFailed}, {2, 1, kFailed}};
  for (const auto& c : cases) {
    reader.seek(0, FileReader::kFromBegin);
    EXPECT_EQ(decoders::findSyncLike(reader, c.version, c.layer), c.found) << c.version << "/" << c.layer;
  }
  reader.seek(101, FileReader::kFromBegin);
  EXPECT_EQ(decoders::findSync(reader), 700);
  reader.close();
  EXPECT_EQ(decoders::findSync(reader), kFailed);
  MpegLayout layout;
  EXPECT_FALSE(decoders::openMpegStream(reader, false, layout));
}

// ------------------------------------------------------------ fixtures

struct FixtureCase {
  const char* file;
  int32_t version, layer, channels, rate, samplesPerFrame;
  int vbrHeaderAt;  // "Xing" this far after the first frame's start; -1: none
};
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

// The Xing offsets are the side-information sizes: 32/17 bytes for MPEG-1,
// 17/9 for MPEG-2 and MPEG-2.5 (stereo/mono). The ID3v2 file's lame header
// says "Info", which is not a VBR header.
const FixtureCase kFixtures[] = {
    {"mpeg1-l3-cbr128-stereo-44100.mp3", 1, 3, 2, 44100, 1152, -1},
    {"mpeg1-l3-vbr-stereo-44100.mp3", 1, 3, 2, 44100, 1152, 4 + 32},
    {"mpeg1-l3-mono-44100.mp3", 1, 3, 1, 44100, 1152, 4 + 17},
    {"mpeg2-l3-22050.mp3", 2, 3, 2, 22050, 576, 4 + 17},
    {"mpeg25-l3-8000.mp3", 3, 3, 1, 8000, 576, 4 + 9},
    {"mpeg1-l2-stereo-44100.mp2", 1, 2, 2, 44100, 1152, -1},
    {"id3v2-large.mp3", 1, 3, 2, 32000, 1152, -1},  // lame resamples for 96 kbit/s
    {"riff-wrapped.wav", 1, 3, 2, 44100, 1152, -1},
};

class MpegFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

// kbit/s of `bytes` over the duration of `samples` at `rate` in whole
// milliseconds, rounded.
int32_t kbpsOver(uint64_t bytes, uint64_t samples, int32_t rate) {
  const uint64_t ms = samples * 1000 / static_cast<uint64_t>(rate);
  return static_cast<int32_t>((bytes * 8 + ms / 2) / ms);
}

TEST_P(MpegFixtureTest, QuickOpenUsesTheVbrHeaderOrTheAudioBytes) {
  const FixtureCase& c = GetParam();
  const Bytes bytes = fixtureBytes(c.file);
  const std::vector<MadFrame> mad = madFrames(bytes);
  ASSERT_GE(mad.size(), 20u);
  EXPECT_TRUE(decoders::isMpegFile(fixturePath(c.file)));

  const Opened opened = openPath(fixturePath(c.file), false);
  ASSERT_TRUE(opened.ok);
  EXPECT_EQ(opened.position, 0);
  const MpegLayout& layout = opened.layout;
  expectStream(layout.format, c.version, c.layer, c.channels, c.rate, c.samplesPerFrame);
  EXPECT_EQ(layout.firstFrameAt, static_cast<int64_t>(mad[0].offset));
  // None of these files has a tag at its end.
  const uint64_t audio = bytes.size() - mad[0].offset;
  if (c.vbrHeaderAt >= 0) {
    const size_t at = mad[0].offset + static_cast<size_t>(c.vbrHeaderAt);
    ASSERT_EQ(std::memcmp(bytes.data() + at, "Xing", 4), 0) << "fixture has no Xing header where expected";
    const uint64_t n = be32At(bytes, at + 8);
    EXPECT_EQ(layout.totalSamples, n * c.samplesPerFrame);
    EXPECT_EQ(layout.format.frameBytes, static_cast<int32_t>(audio / n));
    EXPECT_EQ(layout.format.bitrate, kbpsOver(audio, n * c.samplesPerFrame, c.rate));
  } else {
    EXPECT_EQ(layout.totalSamples, audio / mad[0].length * c.samplesPerFrame);
    EXPECT_EQ(layout.format.frameBytes, static_cast<int32_t>(mad[0].length));
    EXPECT_EQ(layout.format.bitrate, static_cast<int32_t>(mad[0].bitrate / 1000));
  }
}

TEST_P(MpegFixtureTest, CompleteScanCountsEveryFrame) {
  const FixtureCase& c = GetParam();
  const Bytes bytes = fixtureBytes(c.file);
  const std::vector<MadFrame> mad = madFrames(bytes);
  ASSERT_GE(mad.size(), 20u);
  uint64_t sumBytes = 0;
  double sumKbps = 0;
  for (const MadFrame& f : mad) {
    sumBytes += f.length;
    sumKbps += static_cast<double>(f.bitrate / 1000);
  }

  const Opened opened = openPath(fixturePath(c.file), true);
  ASSERT_TRUE(opened.ok);
  EXPECT_EQ(opened.position, 0);
  expectStream(opened.layout.format, c.version, c.layer, c.channels, c.rate, c.samplesPerFrame);
  EXPECT_EQ(opened.layout.totalSamples, mad.size() * c.samplesPerFrame);
  EXPECT_EQ(opened.layout.format.frameBytes, static_cast<int32_t>(sumBytes / mad.size()));
  EXPECT_EQ(opened.layout.format.bitrate, static_cast<int32_t>(sumKbps / static_cast<double>(mad.size()) + 0.5));
}

INSTANTIATE_TEST_SUITE_P(Files, MpegFixtureTest, ::testing::ValuesIn(kFixtures), [](const auto& info) {
  std::string name = info.param.file;
  std::replace_if(
      name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  return name;
});

Bytes id3v1Tag() {
  Bytes tag;
  putText(tag, "TAG");
  tag.insert(tag.end(), 124, 'x');
  tag.push_back(0xFF);  // genre: none
  return tag;
}

// An APEv2 tag with one text item of `valueBytes` bytes; the footer's size
// field counts the items and the footer.
Bytes apeTag(size_t valueBytes, bool withHeader, uint32_t sizeField = 0) {
  Bytes items;
  putLe(items, static_cast<uint32_t>(valueBytes), 4);
  putLe(items, 0, 4);
  putText(items, "Comment");
  items.push_back(0);
  items.insert(items.end(), valueBytes, 'c');
  const uint32_t size = sizeField != 0 ? sizeField : static_cast<uint32_t>(items.size() + 32);
  auto headerOrFooter = [&](uint32_t flags) {
    Bytes out;
    putText(out, "APETAGEX");
    putLe(out, 2000, 4);
    putLe(out, size, 4);
    putLe(out, 1, 4);
    putLe(out, flags | (withHeader ? 0x80000000u : 0), 4);
    out.insert(out.end(), 8, 0);
    return out;
  };
  Bytes tag;
  if (withHeader) append(tag, headerOrFooter(0x20000000));
  append(tag, items);
  append(tag, headerOrFooter(0));
  return tag;
}

struct TagCase {
  const char* name;
  size_t id3v2Bytes;  // 0: none
  std::function<Bytes()> trailing;
  bool trailingIsAudio;  // not a tag: its bytes count
};
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

std::vector<TagCase> tagCases() {
  return {
      {"Id3v2", 2000, [] { return Bytes{}; }, false},
      {"Id3v2LargerThanTheAudio", 100000, [] { return Bytes{}; }, false},
      {"Id3v1", 0, [] { return id3v1Tag(); }, false},
      {"ApeWithHeader", 0, [] { return apeTag(20000, true); }, false},
      {"ApeFooterOnly", 0, [] { return apeTag(5000, false); }, false},
      {"ApeThenId3v1", 0,
       [] {
         Bytes b = apeTag(5000, true);
         append(b, id3v1Tag());
         return b;
       },
       false},
      {"AllThree", 3000,
       [] {
         Bytes b = apeTag(5000, true);
         append(b, id3v1Tag());
         return b;
       },
       false},
      // A footer whose size reaches before the first frame is not a tag.
      {"ApeLargerThanTheFile", 0, [] { return apeTag(100, false, 0x7FFFFFFF); }, true},
      {"ApeSizeBelowItsFooter", 0, [] { return apeTag(100, false, 31); }, true},
  };
}

class MpegTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(MpegTagTest, TagsCountNeitherInTheCbrLengthNorInTheFrameCount) {
  const TagCase& c = GetParam();
  const Bytes base = fixtureBytes("mpeg1-l3-cbr128-stereo-44100.mp3");
  const uint64_t baseFrames = madFrames(base).size();
  Bytes tagged = c.id3v2Bytes > 0 ? id3v2Tag(Bytes(c.id3v2Bytes, 0)) : Bytes{};
  append(tagged, base);
  const Bytes trailing = c.trailing();
  append(tagged, trailing);
  const std::string path = writeFile(tagged);

  const Opened quick = openPath(path, false);
  ASSERT_TRUE(quick.ok);
  const uint64_t audio = base.size() + (c.trailingIsAudio ? trailing.size() : 0);
  EXPECT_EQ(quick.layout.totalSamples, audio / 417 * 1152);
  EXPECT_EQ(quick.layout.format.bitrate, 128);

  // The last frame is reached from the one before it, so a tag after it
  // does not make it a false sync.
  const Opened scanned = openPath(path, true);
  ASSERT_TRUE(scanned.ok);
  EXPECT_EQ(scanned.layout.totalSamples, baseFrames * 1152);
}

INSTANTIATE_TEST_SUITE_P(Tags, MpegTagTest, ::testing::ValuesIn(tagCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Real files whose quick length once went wrong, with the frames libmad and
// the complete scan find, and what the quick open reports.
struct LengthCase {
  const char* file;
  uint64_t frames;       // libmad and the complete scan
  uint64_t quickFrames;  // within one frame of them
  int32_t quickKbps;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.file; }

const LengthCase kLengthCases[] = {
    // 12 KB of tag before 8777 bytes of audio: once 50 frames from the file size.
    {"id3v2-larger-than-audio.mp3", 21, 21, 128},
    // 2.09 s once reported as 2.59 s.
    {"id3v2-large.mp3", 58, 58, 96},
    // A 4 KB APEv2 tag and an ID3v1 tag after 8777 bytes of audio: once 31 frames.
    {"apev2-at-end.mp3", 21, 21, 128},
    // The first frame is 112 kbit/s, the average 80: once 56 frames.
    {"vbr-without-header-22050.mp3", 79, 79, 80},
    // The Info frame is a frame of the audio, not a VBR header.
    {"lame-info-cbr.mp3", 22, 22, 128},
    // The Xing count leaves out the Xing frame itself; once 35 frames from
    // the first frame's length, as the header counted less than a second.
    {"xing-32-frames.mp3", 33, 32, 143},
    {"mono-then-stereo.mp3", 40, 40, 64},
    {"stereo-then-mono.mp3", 40, 40, 64},
    {"mpeg25-l3-stereo-11025.mp3", 41, 41, 32},
};

class MpegLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MpegLengthTest, QuickOpenIsWithinOneFrameOfTheCompleteScan) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(madFrames(fixtureBytes(c.file)).size(), c.frames);
  const Opened scanned = openPath(fixturePath(c.file), true);
  const Opened quick = openPath(fixturePath(c.file), false);
  ASSERT_TRUE(scanned.ok);
  ASSERT_TRUE(quick.ok);
  const uint64_t spf = static_cast<uint64_t>(quick.layout.format.samplesPerFrame);
  EXPECT_EQ(scanned.layout.totalSamples, c.frames * spf);
  EXPECT_EQ(quick.layout.totalSamples, c.quickFrames * spf);
  EXPECT_EQ(quick.layout.format.bitrate, c.quickKbps);
}

INSTANTIATE_TEST_SUITE_P(Files, MpegLengthTest, ::testing::ValuesIn(kLengthCases), [](const auto& info) {
  std::string name = info.param.file;
  std::replace_if(
      name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  return name;
});

TEST(MpegOpen, FreeFormatIsRefused) {
  // Every frame has bitrate index 0: no header is ever accepted.
  const std::string path = fixturePath("free-format.mp3");
  const Bytes bytes = fixtureBytes("free-format.mp3");
  ASSERT_GT(bytes.size(), 4000u);
  ASSERT_EQ(bytes[0], 0xFF);
  ASSERT_EQ(bytes[2] >> 4, 0) << "bitrate index 0";
  EXPECT_FALSE(decoders::isMpegFile(path));
  EXPECT_FALSE(openPath(path, false).ok);
  EXPECT_FALSE(openPath(path, true).ok);
}

// A header inside an ID3v2 tag whose length points at a header of another
// rate (at 32000 Hz inside the tag, or the first real frame at 44100 Hz), or
// past the end of the tag into the middle of the audio.
struct FalseSyncCase {
  const char* name;
  uint32_t word;
  size_t falseSyncAt;  // in the tag body of 3000 bytes
  bool secondInsideTag;
};
void PrintTo(const FalseSyncCase& c, std::ostream* os) { *os << c.name; }

class MpegFalseSyncTest : public ::testing::TestWithParam<FalseSyncCase> {};

TEST_P(MpegFalseSyncTest, IsDiscardedAndTheRealFramesAllCount) {
  const FalseSyncCase& c = GetParam();
  const Bytes base = fixtureBytes("mpeg1-l3-cbr128-stereo-44100.mp3");
  const size_t baseFrames = madFrames(base).size();
  Bytes body(3000, 0);
  putWordAt(body, c.falseSyncAt, c.word);
  if (c.secondInsideTag) putWordAt(body, c.falseSyncAt + 384, kMpeg1L3At32000);
  Bytes file = id3v2Tag(body);
  append(file, base);
  const std::string path = writeFile(file);

  const Opened scanned = openPath(path, true);
  ASSERT_TRUE(scanned.ok);
  EXPECT_EQ(scanned.layout.format.sampleRate, 44100);
  EXPECT_EQ(scanned.layout.totalSamples, baseFrames * 1152);
  const Opened plain = openPath(writeFile(base), true);
  EXPECT_EQ(scanned.layout.format.frameBytes, plain.layout.format.frameBytes);
  EXPECT_EQ(scanned.layout.format.bitrate, plain.layout.format.bitrate);

  const Opened quick = openPath(path, false);
  ASSERT_TRUE(quick.ok);
  EXPECT_EQ(quick.layout.format.sampleRate, 44100);
  EXPECT_EQ(quick.layout.totalSamples, base.size() / 417 * 1152) << "the tag is not audio";
}

INSTANTIATE_TEST_SUITE_P(Tags, MpegFalseSyncTest,
                         ::testing::Values(FalseSyncCase{"PointsIntoTheTag", kMpeg1L3At48000, 100, true},
                                           FalseSyncCase{"PointsAtTheFirstFrame", kMpeg1L3At48000, 3000 - 384, false},
                                           // 2880 bytes: its span covers the first six frames.
                                           FalseSyncCase{"SpansTheFirstFrames", kMpeg25L2Long, 3000 - 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ VBR headers, hostile ones included

// `fileFrames` frames of 417 bytes at 44100 Hz; the first carries the VBR
// header after 32 bytes of side information.
Bytes withXing(uint32_t flags, uint32_t frameCount, uint32_t byteCount, size_t fileFrames = 100) {
  Bytes file = frames(kMpeg1L3At44100, 417, fileFrames);
  Bytes xing;
  putText(xing, "Xing");
  putBe(xing, flags, 4);
  putBe(xing, frameCount, 4);
  putBe(xing, byteCount, 4);
  for (int i = 0; i < 100; ++i) xing.push_back(static_cast<uint8_t>(i * 2));  // table of contents
  putBe(xing, 57, 4);                                                         // quality
  std::copy(xing.begin(), xing.end(), file.begin() + 36);
  return file;
}

Bytes withVbri(uint32_t frameCount, uint32_t tableEntries) {
  Bytes file = frames(kMpeg1L3At44100, 417, 100);
  Bytes vbri;
  putText(vbri, "VBRI");
  putBe(vbri, 1, 2);       // version
  putBe(vbri, 0x0240, 2);  // delay
  putBe(vbri, 75, 2);      // quality
  putBe(vbri, static_cast<uint32_t>(file.size()), 4);
  putBe(vbri, frameCount, 4);
  putBe(vbri, tableEntries, 2);
  putBe(vbri, 1, 2);  // scale
  putBe(vbri, 4, 2);  // bytes per entry
  putBe(vbri, 1, 2);  // frames per entry
  for (int i = 0; i < 40; ++i) putBe(vbri, 417, 4);
  std::copy(vbri.begin(), vbri.end(), file.begin() + 36);
  return file;
}

struct VbrCase {
  const char* name;
  std::function<Bytes()> build;
  bool ok;
  uint64_t totalSamples;
  int32_t frameBytes;
  int32_t bitrate;
};
void PrintTo(const VbrCase& c, std::ostream* os) { *os << c.name; }

// Frames of 417 bytes (128 kbit/s) and 208 bytes (64 kbit/s) by turns, then
// `rest` frames of 417 bytes.
Bytes alternating(size_t count, size_t rest) {
  Bytes file;
  for (size_t i = 0; i < count; ++i) {
    append(file, i % 2 == 0 ? frames(kMpeg1L3At44100, 417, 1) : frames(kMpeg1L3At44100At64k, 208, 1));
  }
  append(file, frames(kMpeg1L3At44100, 417, rest));
  return file;
}

std::vector<VbrCase> vbrCases() {
  // Without a usable header: 41700 / 417 = 100 frames at the first frame's 128 kbit/s.
  constexpr uint64_t kCbrSamples = 100 * 1152;
  // The bitrates are the audio bytes over the duration in whole milliseconds.
  return {
      // 200 frames: 230400 samples, 5224 ms, 41700 × 8 / 5224 bit/ms.
      {"XingFrameCount", [] { return withXing(0x0F, 200, 41700); }, true, 230400, 208, 64},
      // 150 frames: 3918 ms.
      {"VbriFrameCount", [] { return withVbri(150, 40); }, true, 172800, 278, 85},
      {"XingOfZeroFramesIsAbsent", [] { return withXing(0x0F, 0, 41700); }, true, kCbrSamples, 417, 128},
      {"VbriOfZeroFramesIsAbsent", [] { return withVbri(0, 40); }, true, kCbrSamples, 417, 128},
      // 30 frames are 0.78 s (783 ms) in 32 frames' bytes: 13344 / 30 = 444 bytes each.
      {"XingUnderOneSecond", [] { return withXing(0x0F, 30, 13344, 32); }, true, 30 * 1152, 444, 136},
      // 41700 / 39 = 1069 bytes a frame, longer than 320 kbit/s frames (1045).
      {"XingClaimingTooFewFramesIsAbsent", [] { return withXing(0x0F, 39, 41700); }, true, kCbrSamples, 417, 128},
      // 41700 / 2^31 rounds to no bytes a frame, shorter than 32 kbit/s frames (104).
      {"XingOf2To31FramesIsAbsent", [] { return withXing(0x0F, 0x80000000, 41700); }, true, kCbrSamples, 417, 128},
      {"XingClaimingMoreBytesThanTheFile", [] { return withXing(0x0F, 200, 0xFFFFFFFF); }, true, 230400, 208, 64},
      {"XingMaximumFrameCountIsAbsent", [] { return withXing(0x0F, 0xFFFFFFFF, 41700); }, true, kCbrSamples, 417, 128},
      {"VbriMaximumFrameCountIsAbsent", [] { return withVbri(0xFFFFFFFF, 40); }, true, kCbrSamples, 417, 128},
      {"VbriHugeTable", [] { return withVbri(150, 0xFFFF); }, true, 172800, 278, 85},
      // 50 frames, shorter than three seconds: 15625 bytes, 312 a frame on
      // average; 1306 ms.
      {"NoHeaderBitratesDifferAllFramesAveraged", [] { return alternating(50, 0); }, true, 50 * 1152, 312, 96},
      // The first three seconds are 115 frames of 36042 bytes; with the 85
      // frames after them the 71487 bytes estimate 228 frames (5955 ms).
      {"NoHeaderBitratesDifferFirstThreeSecondsAveraged", [] { return alternating(115, 85); }, true, 228 * 1152, 313,
       96},
      // Bitrates that differ only after the first three seconds are not seen:
      // 79205 bytes in 417-byte frames (215 frames really).
      {"NoHeaderSameBitrateForThreeSeconds",
       [] {
         Bytes file = frames(kMpeg1L3At44100, 417, 115);
         append(file, alternating(100, 0));
         return file;
       },
       true, 189 * 1152, 417, 128},
      // 120 frames of 72 bytes at 8000 Hz; the fields the flags announce run
      // past the first frame's end. 69120 samples, 8640 ms, 8640 × 8 / 8640 bit/ms.
      {"XingAllFlagsOnAShortFrame",
       [] {
         Bytes file = frames(kMpeg25L3Mono, 72, 120);
         Bytes xing;
         putText(xing, "Xing");
         putBe(xing, 0x0F, 4);
         putBe(xing, 120, 4);
         putBe(xing, 8640, 4);
         std::copy(xing.begin(), xing.end(), file.begin() + 4 + 9);
         for (size_t i = 4 + 9 + xing.size(); i < 72; ++i) file[i] = 0x11;  // start of the table of contents
         return file;
       },
       true, 69120, 72, 8},
      // 32-byte frames: the probe after 4 + 32 bytes lies in the second frame.
      {"XingCountCutByTheEndOfFile",
       [] {
         Bytes file = frames(kMpeg1L1, 32, 2);
         file.resize(36);
         putText(file, "Xing");
         putBe(file, 0x0F, 4);
         putBe(file, 0x0102, 2);
         return file;
       },
       false, 0, 0, 0},
      {"ProbeBeyondTheEndOfFile",
       [] {
         Bytes file = frames(kMpeg1L1, 32, 2);
         file.resize(36);
         return file;
       },
       false, 0, 0, 0},
  };
}

class MpegVbrHeaderTest : public ::testing::TestWithParam<VbrCase> {};

TEST_P(MpegVbrHeaderTest, QuickOpenResult) {
  const VbrCase& c = GetParam();
  const Bytes bytes = c.build();
  const std::string path = writeFile(bytes);
  const Opened opened = openPath(path, false);
  ASSERT_EQ(opened.ok, c.ok);
  if (!c.ok) return;
  EXPECT_EQ(opened.layout.totalSamples, c.totalSamples);
  EXPECT_EQ(opened.layout.format.frameBytes, c.frameBytes);
  EXPECT_EQ(opened.layout.format.bitrate, c.bitrate);
  EXPECT_EQ(opened.position, 0);

  // Seeks within what the header claims stay inside the file; beyond it they fail.
  FileReader reader;
  ASSERT_TRUE(reader.open(path));
  for (uint64_t target : {uint64_t{0}, c.totalSamples / 2, c.totalSamples - 1}) {
    if (decoders::seekMpegStream(reader, opened.layout, false, target)) {
      const int64_t at = reader.seek(0, FileReader::kFromCurrent);
      ASSERT_GE(at, 0);
      ASSERT_LT(at, static_cast<int64_t>(bytes.size()));
      EXPECT_EQ(bytes[static_cast<size_t>(at)], 0xFF);
    }
  }
  // A seek past the end fails (a frame count the bytes cannot hold once
  // made every jump land on the first frame).
  for (uint64_t target : {c.totalSamples + 1152, uint64_t{100} * 44100, std::numeric_limits<uint64_t>::max()}) {
    reader.seek(5, FileReader::kFromBegin);
    EXPECT_FALSE(decoders::seekMpegStream(reader, opened.layout, false, target)) << target;
    EXPECT_EQ(reader.seek(0, FileReader::kFromCurrent), 5) << "a failed seek leaves the reader";
  }
}

INSTANTIATE_TEST_SUITE_P(Headers, MpegVbrHeaderTest, ::testing::ValuesIn(vbrCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ content detection

Bytes riff(const char* form, const Bytes& chunks) {
  Bytes out;
  putText(out, "RIFF");
  putLe(out, static_cast<uint32_t>(4 + chunks.size()), 4);
  putText(out, form);
  append(out, chunks);
  return out;
}

Bytes chunk(const char* id, const Bytes& body) {
  Bytes out;
  putText(out, id);
  putLe(out, static_cast<uint32_t>(body.size()), 4);
  append(out, body);
  return out;
}

Bytes fmtChunk(uint16_t tag) {
  Bytes body;
  putLe(body, tag, 2);
  putLe(body, 2, 2);
  putLe(body, 44100, 4);
  putLe(body, 16000, 4);
  putLe(body, 1, 2);
  putLe(body, 0, 2);
  return chunk("fmt ", body);
}

Bytes wave(uint16_t tag) {
  Bytes chunks = fmtChunk(tag);
  append(chunks, chunk("data", frames(kMpeg1L3At44100, 417, 20)));
  return riff("WAVE", chunks);
}

Bytes zerosThenFrames(size_t zeros) {
  Bytes file(zeros, 0);
  append(file, frames(kMpeg1L3At44100, 417, 3));
  return file;
}

struct DetectCase {
  const char* name;
  std::function<Bytes()> build;
  bool detected;
  bool opens;  // both opens find frames
};
void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

std::vector<DetectCase> detectCases() {
  return {
      {"Id3WithFirstFrameBeyond4096", [] { return fixtureBytes("id3v2-large.mp3"); }, true, true},
      {"SameFileWithoutId3MagicIsNotRecognised",
       [] {
         Bytes b = fixtureBytes("id3v2-large.mp3");
         b[0] = 'X';
         return b;
       },
       false, true},
      {"Id3TagWithoutAudio", [] { return id3v2Tag(Bytes(6000, 0)); }, true, false},
      {"RiffWaveMp3Fixture", [] { return fixtureBytes("riff-wrapped.wav"); }, true, true},
      {"RiffRmp3", [] { return riff("RMP3", chunk("data", frames(kMpeg1L3At44100, 417, 20))); }, true, true},
      {"RiffWaveTag0x50", [] { return wave(0x50); }, true, true},
      {"RiffWavePcmHoldingFramesIsRefused", [] { return wave(1); }, false, true},
      {"OtherRiffIsRefused", [] { return riff("AVI ", chunk("data", frames(kMpeg1L3At44100, 417, 20))); }, false, true},
      {"RiffWaveEndingInsideTheFormatTag",
       [] {
         Bytes b = riff("WAVE", fmtChunk(0x55));
         b.resize(21);
         return b;
       },
       false, false},
      {"FramePairAtTheStart", [] { return frames(kMpeg1L3At44100, 417, 3); }, true, true},
      // The second header at 4091: its four bytes end before byte 4096...
      {"FramePairEndingInsideTheFirst4096", [] { return zerosThenFrames(3674); }, true, true},
      // ...at 4092 they would need byte 4096.
      {"FramePairEndingAtByte4096", [] { return zerosThenFrames(3675); }, false, true},
      {"SingleFrame",
       [] {
         Bytes b = frames(kMpeg1L3At44100, 417, 1);
         b.resize(2000, 0);
         return b;
       },
       false, false},
      {"PairOfDifferentRates",
       [] {
         Bytes b = frames(kMpeg1L3At44100, 417, 1);
         append(b, frames(kMpeg1L3At48000, 384, 1));
         b.resize(2000, 0);
         return b;
       },
       false, false},
      {"ThreeBytes",
       [] {
         return Bytes{'I', 'D', '3'};
       },
       false, false},
      {"Empty", [] { return Bytes{}; }, false, false},
  };
}

class MpegDetectTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(MpegDetectTest, DetectsAndOpens) {
  const DetectCase& c = GetParam();
  const std::string path = writeFile(c.build());
  EXPECT_EQ(decoders::isMpegFile(path), c.detected);
  EXPECT_EQ(openPath(path, false).ok, c.opens);
  EXPECT_EQ(openPath(path, true).ok, c.opens);
}

INSTANTIATE_TEST_SUITE_P(Files, MpegDetectTest, ::testing::ValuesIn(detectCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MpegDetect, LargeTagReallyPushesTheFirstFramePast4096AndMissingFilesAreRefused) {
  const std::vector<MadFrame> mad = madFrames(fixtureBytes("id3v2-large.mp3"));
  ASSERT_FALSE(mad.empty());
  EXPECT_GT(mad[0].offset, 4096u);
  EXPECT_FALSE(decoders::isMpegFile(freshFolder("mpeg") + "/missing.mp3"));
  EXPECT_FALSE(decoders::isMpegFile(freshFolder("mpeg")));
}

// ------------------------------------------------------------ seeks

class MpegSeekTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MpegSeekTest, CompleteScanCountsToFrameG) {
  const Bytes bytes = fixtureBytes(GetParam());
  const std::vector<MadFrame> mad = madFrames(bytes);
  ASSERT_GE(mad.size(), 20u);
  FileReader reader;
  ASSERT_TRUE(reader.open(fixturePath(GetParam())));
  MpegLayout layout;
  ASSERT_TRUE(decoders::openMpegStream(reader, true, layout));
  const uint64_t spf = static_cast<uint64_t>(layout.format.samplesPerFrame);
  for (size_t g : {size_t{0}, size_t{1}, size_t{2}, mad.size() / 2, mad.size() - 1}) {
    // The last sample of frame g still lies in frame g.
    ASSERT_TRUE(decoders::seekMpegStream(reader, layout, true, g * spf + spf - 1)) << g;
    EXPECT_EQ(reader.seek(0, FileReader::kFromCurrent), static_cast<int64_t>(mad[g].offset)) << g;
  }
  for (uint64_t beyond : {mad.size() * spf, std::numeric_limits<uint64_t>::max()}) {
    reader.seek(1234, FileReader::kFromBegin);
    EXPECT_FALSE(decoders::seekMpegStream(reader, layout, true, beyond));
    EXPECT_EQ(reader.seek(0, FileReader::kFromCurrent), 1234) << "a failed seek leaves the reader";
  }
}

TEST_P(MpegSeekTest, QuickOpenJumpsByTheAverageLength) {
  const Bytes bytes = fixtureBytes(GetParam());
  const std::vector<MadFrame> mad = madFrames(bytes);
  ASSERT_GE(mad.size(), 20u);
  FileReader reader;
  ASSERT_TRUE(reader.open(fixturePath(GetParam())));
  MpegLayout layout;
  ASSERT_TRUE(decoders::openMpegStream(reader, false, layout));
  const uint64_t spf = static_cast<uint64_t>(layout.format.samplesPerFrame);
  // The average over the audio: the first frame's length without a VBR
  // header, else the bytes from the first frame on per announced frame.
  const auto firstFrame = bytes.begin() + static_cast<std::ptrdiff_t>(mad[0].offset);
  const char xing[] = "Xing";
  const auto header = std::search(firstFrame, firstFrame + static_cast<std::ptrdiff_t>(mad[0].length), xing, xing + 4);
  const bool vbr = header != firstFrame + static_cast<std::ptrdiff_t>(mad[0].length);
  const uint64_t average =
      vbr ? (bytes.size() - mad[0].offset) / be32At(bytes, static_cast<size_t>(header - bytes.begin()) + 8)
          : mad[0].length;
  for (size_t g : {size_t{0}, size_t{1}, size_t{7}, mad.size() / 2, mad.size() - 2}) {
    ASSERT_TRUE(decoders::seekMpegStream(reader, layout, false, g * spf + spf / 2)) << g;
    const uint64_t at = static_cast<uint64_t>(reader.seek(0, FileReader::kFromCurrent));
    // The first frame starting at or after g average lengths past the first frame.
    const auto landed = std::find_if(mad.begin(), mad.end(),
                                     [&](const MadFrame& f) { return f.offset >= mad[0].offset + g * average; });
    ASSERT_NE(landed, mad.end()) << g;
    EXPECT_EQ(at, landed->offset) << g;
  }
  reader.seek(1234, FileReader::kFromBegin);
  const uint64_t pastEnd = ((bytes.size() - mad[0].offset) / average + 1) * spf;
  EXPECT_FALSE(decoders::seekMpegStream(reader, layout, false, pastEnd));
  EXPECT_EQ(reader.seek(0, FileReader::kFromCurrent), 1234) << "a failed seek leaves the reader";
}

INSTANTIATE_TEST_SUITE_P(Files, MpegSeekTest,
                         // The ID3v2 tag's UTF-16 byte-order marks (FF FE) look like Layer I syncs.
                         ::testing::Values("mpeg1-l3-cbr128-stereo-44100.mp3", "mpeg1-l3-vbr-stereo-44100.mp3",
                                           "mpeg25-l3-8000.mp3", "mpeg1-l2-stereo-44100.mp2", "id3v2-large.mp3"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
                           return name;
                         });

TEST(MpegSeek, CbrQuickSeekLandsOnFrameG) {
  // Every frame is 417 or 418 bytes and the first one 417, so g × 417 lies
  // after frame g - 1's header and not after frame g's: the next sync is frame g.
  const char* name = "mpeg1-l3-cbr128-stereo-44100.mp3";
  const std::vector<MadFrame> mad = madFrames(fixtureBytes(name));
  FileReader reader;
  ASSERT_TRUE(reader.open(fixturePath(name)));
  MpegLayout layout;
  ASSERT_TRUE(decoders::openMpegStream(reader, false, layout));
  ASSERT_EQ(layout.format.frameBytes, 417);
  for (size_t g = 0; g < mad.size(); ++g) {
    ASSERT_TRUE(decoders::seekMpegStream(reader, layout, false, g * 1152));
    ASSERT_EQ(reader.seek(0, FileReader::kFromCurrent), static_cast<int64_t>(mad[g].offset)) << g;
  }
}

TEST(MpegSeek, ATagInFrontMovesEveryQuickSeekByItsSize) {
  // Cover art in an ID3v2 tag is often hundreds of kilobytes: a seek that
  // counted it as audio would play seconds away from the position it reports.
  for (const char* name : {"mpeg1-l3-cbr128-stereo-44100.mp3", "mpeg1-l3-vbr-stereo-44100.mp3"}) {
    SCOPED_TRACE(name);
    const Bytes base = fixtureBytes(name);
    Bytes tagged = id3v2Tag(Bytes(100000, 0));
    const size_t tagSize = tagged.size();
    append(tagged, base);
    FileReader plainReader;
    FileReader taggedReader;
    ASSERT_TRUE(plainReader.open(writeFile(base)));
    ASSERT_TRUE(taggedReader.open(writeFile(tagged)));
    MpegLayout plain;
    MpegLayout withTag;
    ASSERT_TRUE(decoders::openMpegStream(plainReader, false, plain));
    ASSERT_TRUE(decoders::openMpegStream(taggedReader, false, withTag));
    const size_t frames = madFrames(base).size();
    for (size_t g : {size_t{0}, size_t{1}, frames / 2, frames - 2}) {
      const uint64_t target = g * 1152;
      ASSERT_TRUE(decoders::seekMpegStream(plainReader, plain, false, target)) << g;
      ASSERT_TRUE(decoders::seekMpegStream(taggedReader, withTag, false, target)) << g;
      EXPECT_EQ(taggedReader.seek(0, FileReader::kFromCurrent),
                plainReader.seek(0, FileReader::kFromCurrent) + static_cast<int64_t>(tagSize))
          << g;
    }
  }
}

TEST(MpegSeek, ClosedReaderOrUnopenedLayoutFails) {
  FileReader reader;
  MpegLayout layout;
  layout.format.samplesPerFrame = 1152;
  layout.format.frameBytes = 417;
  EXPECT_FALSE(decoders::seekMpegStream(reader, layout, false, 0));
  EXPECT_FALSE(decoders::seekMpegStream(reader, layout, true, 0));
  ASSERT_TRUE(reader.open(fixturePath("mpeg1-l3-cbr128-stereo-44100.mp3")));
  EXPECT_FALSE(decoders::seekMpegStream(reader, MpegLayout{}, false, 0));
}

}  // namespace
}  // namespace cadenzo::test
