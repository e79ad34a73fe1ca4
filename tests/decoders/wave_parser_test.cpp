/*
 * Builds WAVE files in memory, writes them to disk and checks what decoders::parseWave and
 * decoders::isWaveFile make of them. Every case with a file goes through parseBytes, which runs
 * the full parse and the content test on separate readers and returns both answers in one Parsed.
 * Accepted and refused files sit in two tables of named cases, each run by its own parameterised
 * test; single tests cover output formats, the search for the data identifier, truncation and a
 * closed reader. The content test judges the format alone, so a file can pass it and still be
 * refused by the parse.
 */
#include "decoders/wave_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_reader.h"
#include "tests/support/test_home.h"
#include "tests/support/wave_builder.h"

namespace cadenzo::test {
namespace {

using decoders::WaveLayout;
using platform::FileReader;

std::string writeFile(const Bytes& bytes) { return WaveBuilder::writeBytes(freshFolder("wave") + "/f.wav", bytes); }

struct Parsed {
  bool ok = false;
  bool probe = false;
  WaveLayout layout;
  int64_t position = -1;  // reader position after a successful parse
};

// Runs both entry points on the same bytes. The position is taken only after a successful parse,
// so a refused file keeps -1, and a caller must check ok before it relies on the layout.
Parsed parseBytes(const Bytes& bytes) {
  const std::string path = writeFile(bytes);
  Parsed result;
  FileReader reader;
  EXPECT_TRUE(reader.open(path));
  result.ok = decoders::parseWave(reader, result.layout);
  if (result.ok) result.position = reader.seek(0, FileReader::kFromCurrent);
  // The parse has already moved the first reader, so the content test gets a freshly opened one
  // and its answer cannot depend on where the parse stopped.
  FileReader probeReader;
  EXPECT_TRUE(probeReader.open(path));
  result.probe = decoders::isWaveFile(probeReader);
  return result;
}

// Makes the body of a LIST chunk: the list type, then the text as it stands, without the size
// fields of real INFO entries. That is enough here because the chunk is there to be passed over.
Bytes list(const std::string& text) {
  Bytes body{'I', 'N', 'F', 'O'};
  body.insert(body.end(), text.begin(), text.end());
  return body;
}

// ------------------------------------------------------------ accepted files

struct LayoutCase {
  const char* name;
  // A function rather than ready bytes, so a large file such as the 1764000-byte one is built when
  // its case runs and not while the table is made.
  std::function<Bytes()> build;
  int64_t dataStart;
  // Counts the bytes the file really holds, not the size it declares: a chunk that claims 1000000
  // bytes but has 400 gives 400.
  uint32_t dataLength;
  // Counts frames, one sample for each channel. 1764000 bytes of 16-bit stereo are 441000 frames
  // of 4 bytes; 604 bytes of 24-bit stereo are 100 frames of 6, and the 4 bytes left over do not
  // count although dataLength keeps them.
  uint64_t totalSamples;
  bool probe;  // what the content test says
};
// GoogleTest finds this by the argument's namespace and prints the case name for a parameter;
// without it the struct would be shown as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

std::vector<LayoutCase> layoutCases() {
  // A block of 256 bytes has a 4-byte header that holds the first sample, then two samples a byte:
  // 1 + 252 * 2 = 505. The lambdas below capture this by value because they outlive the function.
  const FmtFields ima = imaFmt(1, 8000, 256);  // 505 frames per block, 4055 bytes per second
  return {
      {"Pcm16Stereo44100TenSeconds",
       [] { return WaveBuilder().fmt(pcmFmt(2, 44100, 16)).data(Bytes(1764000, 0x11)).bytes(); }, 44, 1764000, 441000,
       true},
      {"Pcm8Mono", [] { return WaveBuilder().fmt(pcmFmt(1, 8000, 8)).data(noise(801)).bytes(); }, 44, 801, 801, true},
      {"Pcm24StereoPartialFrameDropped",
       [] { return WaveBuilder().fmt(pcmFmt(2, 48000, 24)).data(noise(604)).bytes(); }, 44, 604, 100, true},
      {"ListBetweenFmtAndDataIsSkipped",
       [] {
         // The LIST body has 4 + 11 = 15 bytes and no pad byte follows, so the data header starts
         // at an odd offset: 36 + 8 + 15 = 59, and the samples at 67.
         return WaveBuilder().fmt(pcmFmt(2, 44100, 16)).chunk("LIST", list("ISFTcadenzo")).data(noise(400)).bytes();
       },
       44 + 8 + 15, 400, 100, true},
      {"ZeroSizeDataFindsLaterData",
       [] {
         // The empty data chunk must not end the search. Its 8 bytes and the 18 of JUNK push the
         // samples from 44 to 70.
         return WaveBuilder().fmt(pcmFmt(1, 8000, 16)).data({}).chunk("JUNK", Bytes(10, 0)).data(noise(64)).bytes();
       },
       44 + 8 + 18, 64, 32, true},
      {"DataPastEndIsCutToFile",
       [] { return WaveBuilder().fmt(pcmFmt(2, 44100, 16)).data(noise(400), 1000000).bytes(); }, 44, 400, 100, true},
      {"ChunksBeforeFmtAreSkipped",
       [] {
         // The expected start adds the RIFF header (12), JUNK (8 + 28), bext (8 + 3, with no pad
         // byte), the format (8 + 16) and the data header (8), which makes 91.
         return WaveBuilder()
             .chunk("JUNK", Bytes(28, 0))
             .chunk("bext", Bytes(3, 1))
             .fmt(pcmFmt(1, 8000, 8))
             .data(noise(50))
             .bytes();
       },
       12 + 36 + 11 + 24 + 8, 50, 50, true},
      {"OddFmtWithPadByteStillFindsData",
       [] {
         FmtFields f = pcmFmt(1, 8000, 16);
         f.extra = {0};  // 19-byte body, then the pad byte
         // The pad byte lies outside the declared 19 bytes, so a parser that expected the next
         // chunk right after the body would be one byte early. The samples start at 12 + 8 + 19 +
         // 1 + 8 = 48.
         return WaveBuilder().chunk("fmt ", fmtBody(f), -1, true).data(noise(20)).bytes();
       },
       12 + 8 + 19 + 1 + 8, 20, 10, true},
      {"ImaWithFactUsesItsCount", [ima] { return WaveBuilder().fmt(ima).fact(5050).data(noise(2560)).bytes(); },
       12 + 8 + 20 + 12 + 8, 2560, 5050, true},
      // 10240 bytes are 40 blocks of 505 frames: 2.525 s, not the 2 whole
      // seconds the byte rate gives.
      {"ImaWithoutFactCountsItsBlocks", [ima] { return WaveBuilder().fmt(ima).data(noise(10240)).bytes(); },
       12 + 8 + 20 + 8, 10240, 20200, true},
      // The codec leaves an incomplete last block unused.
      {"ImaWithoutFactDropsAnIncompleteLastBlock",
       [ima] { return WaveBuilder().fmt(ima).data(noise(10240 + 255)).bytes(); }, 12 + 8 + 20 + 8, 10495, 20200, true},
      {"GsmWithoutFactCountsItsBlocks", [] { return WaveBuilder().fmt(gsmFmt(8000)).data(noise(65 * 7)).bytes(); },
       12 + 8 + 20 + 8, 65 * 7, 320 * 7, true},
      {"Pcm16Mono768000", [] { return WaveBuilder().fmt(pcmFmt(1, 768000, 16)).data(noise(400)).bytes(); }, 44, 400,
       200, true},
      {"CompressedWithoutByteRateCountsItsFrames",
       [] {
         FmtFields f = g711Fmt(6, 1, 8000);
         f.avgBytes = 0;
         Bytes body = fmtBody(f);
         // The average byte rate is the 4-byte field at offset 8 of the format body. Clearing it
         // here makes it zero whatever fmtBody wrote, so the length has to come from the block
         // size: 100 bytes at one byte a frame.
         std::memset(body.data() + 8, 0, 4);
         return WaveBuilder().chunk("fmt ", body).data(noise(100)).bytes();
       },
       44, 100, 100, true},
  };
}

class WaveLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WaveLayoutTest, FindsDataAndLength) {
  const LayoutCase& c = GetParam();
  const Parsed parsed = parseBytes(c.build());
  // Stops the test here on a refused file, since the layout checks below mean something only after
  // a successful parse.
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.layout.dataStart, c.dataStart);
  EXPECT_EQ(parsed.layout.dataLength, c.dataLength);
  EXPECT_EQ(parsed.layout.totalSamples, c.totalSamples);
  EXPECT_EQ(parsed.position, c.dataStart) << "the reader is left at the first sample byte";
  EXPECT_EQ(parsed.probe, c.probe);
}

// The case name becomes part of the test name, so it must be unique within the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, WaveLayoutTest, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// PCM keeps its own sample width in the output format, here 2 channels * 3 bytes = a block of 6.
// Compressed audio keeps its tag in sourceFormat, while pcmFormat describes 16-bit PCM at the same
// rate and channel count.
TEST(WaveParser, PcmTargetIsTheSourceAndCompressedGetsSixteenBits) {
  Parsed pcm = parseBytes(WaveBuilder().fmt(pcmFmt(2, 48000, 24)).data(noise(60)).bytes());
  ASSERT_TRUE(pcm.ok);
  EXPECT_EQ(pcm.layout.pcmFormat.formatTag, 1);
  EXPECT_EQ(pcm.layout.pcmFormat.channels, 2);
  EXPECT_EQ(pcm.layout.pcmFormat.samplesPerSec, 48000u);
  EXPECT_EQ(pcm.layout.pcmFormat.bitsPerSample, 24);
  EXPECT_EQ(pcm.layout.pcmFormat.blockAlign, 6);

  Parsed ima = parseBytes(WaveBuilder().fmt(imaFmt(2, 22050, 2048)).data(noise(4096)).bytes());
  ASSERT_TRUE(ima.ok);
  EXPECT_EQ(ima.layout.sourceFormat.formatTag, 0x11);
  EXPECT_EQ(ima.layout.pcmFormat.formatTag, 1);
  EXPECT_EQ(ima.layout.pcmFormat.channels, 2);
  EXPECT_EQ(ima.layout.pcmFormat.samplesPerSec, 22050u);
  EXPECT_EQ(ima.layout.pcmFormat.bitsPerSample, 16);
}

// The byte-wise search reads ahead in pieces; an identifier split across two
// pieces, or right at the start or end of one, is still found.
// The extensible format of current tools plays as the PCM or float it names;
// an unknown sub-format is left for the compression stand-in to refuse.
TEST(WaveParser, ExtensibleFormatNamesItsRealFormat) {
  struct Case {
    uint8_t subTag;
    bool plays;
    uint16_t tagAfter;
  };
  // The sub-format is PCM (1), float (3) or MPEG Layer 3 (0x55). The first two replace the
  // extensible tag in sourceFormat.
  for (const Case& c : {Case{1, true, 1}, Case{3, true, 3}, Case{0x55, false, 0xFFFE}}) {
    FmtFields f = pcmFmt(2, 48000, c.subTag == 3 ? 32 : 24);
    f.tag = 0xFFFE;
    f.extra.clear();
    putLe16(f.extra, f.bits);  // valid bits
    putLe32(f.extra, 3);       // front left and right
    // The sub-format identifier begins with the tag it stands for; the other 15 bytes are the same
    // in all three cases. With the 2 and 4 bytes put before it, the extension is 22 bytes long.
    const uint8_t guid[16] = {c.subTag, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    f.extra.insert(f.extra.end(), guid, guid + 16);
    // 768000 bytes divide evenly for both playable cases: 96000 frames of 8 bytes as float and
    // 128000 frames of 6 bytes as 24-bit PCM.
    const Parsed parsed = parseBytes(WaveBuilder().fmt(f).data(noise(48000 * 8 * 2)).bytes());
    EXPECT_EQ(parsed.ok, c.plays) << int{c.subTag};
    if (c.plays) {
      EXPECT_EQ(parsed.layout.sourceFormat.formatTag, c.tagAfter);
      // Float without "fact": one frame per block of 8 bytes.
      EXPECT_EQ(parsed.layout.totalSamples, c.subTag == 3 ? 96000u : 128000u);
    }
  }
}

TEST(WaveParser, DataIdFoundAnywhereAroundReadAheadPieces) {
  const Bytes head = WaveBuilder().fmt(pcmFmt(1, 8000, 8)).bytes();  // 36 bytes; the search starts at 40
  // A gap is the distance from the start of the search to the identifier. The values put it
  // before, across and after the distances 4096 and 8192; a gap of 4094, for example, leaves "da"
  // on one side of 4096 and "ta" on the other.
  std::vector<size_t> gaps{0, 1, 2, 3, 8189, 8190, 8191, 8192, 12000};
  for (size_t gap = 4088; gap <= 4098; ++gap) gaps.push_back(gap);
  for (size_t gap : gaps) {
    Bytes filler = noise(gap + 4, 7);
    // Removes any identifier the noise holds by chance, so the one appended below is the first to
    // be found. The end of the filler cannot form another one with it, because "data" has its "d"
    // only at the front.
    for (size_t i = 0; i + 3 < filler.size(); ++i) {
      if (std::memcmp(filler.data() + i, "data", 4) == 0) filler[i] = 'x';
    }
    Bytes file = head;
    file.insert(file.end(), filler.begin(), filler.end());  // the first 4 bytes are the identifier read after "fmt "
    const Bytes samples = noise(33, 9);
    Bytes rest{'d', 'a', 't', 'a'};
    putLe32(rest, 33);
    rest.insert(rest.end(), samples.begin(), samples.end());
    file.insert(file.end(), rest.begin(), rest.end());
    const Parsed parsed = parseBytes(file);
    ASSERT_TRUE(parsed.ok) << "gap " << gap;
    // The header (36), the identifier read first (4), the gap and the data chunk's own header (8).
    // With gap 0 the samples start at 48.
    EXPECT_EQ(parsed.layout.dataStart, static_cast<int64_t>(36 + gap + 4 + 8)) << "gap " << gap;
    EXPECT_EQ(parsed.layout.dataLength, 33u);
  }
}

// Every prefix of a file either is refused or, once the data size is there,
// yields the data bytes the prefix holds.
TEST(WaveParser, TruncationAnywhereIsRefusedOrCut) {
  // The data starts at 12 + 28 + 12 + 21 + 8 = 81, so the lengths 0 to 80 are refused. At exactly
  // 81 the parse succeeds with no data bytes, unlike a chunk whose declared size is zero.
  const Bytes full =
      WaveBuilder().fmt(imaFmt(1, 8000, 256)).fact(1010).chunk("LIST", list("INAMtrack")).data(noise(512)).bytes();
  const int64_t dataStart = static_cast<int64_t>(full.size()) - 512;
  for (size_t length = 0; length <= full.size(); ++length) {
    const Parsed parsed = parseBytes(Bytes(full.begin(), full.begin() + static_cast<long>(length)));
    if (static_cast<int64_t>(length) < dataStart) {
      EXPECT_FALSE(parsed.ok) << "length " << length;
    } else {
      ASSERT_TRUE(parsed.ok) << "length " << length;
      EXPECT_EQ(parsed.layout.dataStart, dataStart);
      EXPECT_EQ(parsed.layout.dataLength, length - static_cast<size_t>(dataStart));
      // The count comes from the "fact" chunk and does not shrink with the data: 1010 is two
      // blocks of 505 frames, even when the prefix holds none of them.
      EXPECT_EQ(parsed.layout.totalSamples, 1010u);
    }
  }
}

// ------------------------------------------------------------ refused files

struct RefusedCase {
  const char* name;
  std::function<Bytes()> build;
  bool probe;  // the content test looks at the format only
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Wraps a format in an otherwise complete file with 64 data bytes, so that a refusal is down to
// the format and not to missing data.
Bytes withFmt(const FmtFields& f) { return WaveBuilder().fmt(f).data(noise(64)).bytes(); }

std::vector<RefusedCase> refusedCases() {
  return {
      {"Empty", [] { return Bytes{}; }, false},
      {"HeaderCut", [] { return Bytes{'R', 'I', 'F', 'F', 0, 0}; }, false},
      {"NotRiff",
       [] {
         Bytes b = withFmt(pcmFmt(1, 8000, 8));
         b[3] = 'X';
         return b;
       },
       false},
      {"NotWave",
       [] {
         Bytes b = withFmt(pcmFmt(1, 8000, 8));
         // The form type follows the 4-byte RIFF identifier and its 4-byte size, hence offset 8.
         std::memcpy(b.data() + 8, "AVI ", 4);
         return b;
       },
       false},
      {"FmtSizeAllOnes",
       [] { return WaveBuilder().chunk("fmt ", fmtBody(pcmFmt(1, 8000, 8)), 0xFFFFFFFF).data(noise(64)).bytes(); },
       false},
      {"FmtSizeBeyondFile", [] { return WaveBuilder().chunk("fmt ", fmtBody(pcmFmt(1, 8000, 8)), 100).bytes(); },
       false},
      {"FmtAboveCap",
       [] {
         Bytes body = fmtBody(pcmFmt(1, 8000, 8));
         // One byte above the cap is the smallest body the limit refuses. The added bytes leave
         // the first 16, a playable format, as they were.
         body.resize(decoders::kWaveMaxFormatBytes + 1, 0);
         return WaveBuilder().chunk("fmt ", body).data(noise(64)).bytes();
       },
       false},
      {"FmtShorterThan16",
       [] {
         Bytes body = fmtBody(pcmFmt(1, 8000, 8));
         body.resize(14);
         return WaveBuilder().chunk("fmt ", body).data(noise(64)).bytes();
       },
       false},
      {"ZeroChannels", [] { return withFmt(pcmFmt(0, 8000, 16)); }, false},
      {"ZeroChannelsCompressed", [] { return withFmt(g711Fmt(7, 0, 8000)); }, false},
      {"PcmBitsZero",
       [] {
         FmtFields f = pcmFmt(1, 8000, 0);
         // A non-zero block size leaves the bit depth as the reason for the refusal; the 12-bit
         // case below sets 2 for the same reason.
         f.blockAlign = 1;
         return withFmt(f);
       },
       false},
      {"PcmBits12",
       [] {
         FmtFields f = pcmFmt(1, 8000, 12);
         f.blockAlign = 2;
         return withFmt(f);
       },
       false},
      {"PcmRateZero", [] { return withFmt(pcmFmt(2, 0, 16)); }, false},
      {"PcmBlockAlignZero",
       [] {
         Bytes body = fmtBody(pcmFmt(2, 44100, 16));
         // Bytes 12 and 13 are the block size. They are cleared in the finished body, so the
         // result is zero whatever fmtBody stored there.
         body[12] = body[13] = 0;
         return WaveBuilder().chunk("fmt ", body).data(noise(64)).bytes();
       },
       false},
      {"CompressedBlockAlignZero",
       [] {
         FmtFields f = imaFmt(1, 8000, 256);
         f.blockAlign = 0;
         Bytes body = fmtBody(f);
         body[12] = body[13] = 0;
         return WaveBuilder().chunk("fmt ", body).data(noise(64)).bytes();
       },
       false},
      {"BlockAlignAbove4096", [] { return withFmt(imaFmt(1, 8000, 4100)); }, false},
      {"UnknownFormatTag",
       [] {
         FmtFields f = g711Fmt(0x1234, 1, 8000);
         return withFmt(f);
       },
       false},
      // MPEG audio in WAVE belongs to the MPEG decoder, which is asked first.
      {"MpegLayer3Tag",
       [] {
         FmtFields f = g711Fmt(0x55, 2, 44100);
         f.blockAlign = 1;
         f.bits = 0;
         return withFmt(f);
       },
       false},
      {"NoDataChunk", [] { return WaveBuilder().fmt(pcmFmt(1, 8000, 8)).chunk("LIST", list("INAMname")).bytes(); },
       true},
      {"NothingAfterFmt", [] { return WaveBuilder().fmt(pcmFmt(1, 8000, 8)).bytes(); }, true},
      {"OnlyZeroSizeData", [] { return WaveBuilder().fmt(pcmFmt(1, 8000, 8)).data({}).bytes(); }, true},
      {"DataSizeCut",
       [] {
         // Only two of the four size bytes are present, so the identifier is found but its size
         // cannot be read.
         return WaveBuilder().fmt(pcmFmt(1, 8000, 8)).raw("data").raw(Bytes{1, 0}).bytes();
       },
       true},
      {"GarbageWithoutData",
       [] {
         Bytes garbage = noise(256 * 1024, 3);
         for (size_t i = 0; i + 3 < garbage.size(); ++i) {
           // With each chance identifier broken up, the search has to run through all 256 KiB and
           // end at the end of the file without a match.
           if (std::memcmp(garbage.data() + i, "data", 4) == 0) garbage[i] = 'x';
         }
         return WaveBuilder().fmt(pcmFmt(1, 8000, 8)).raw(garbage).bytes();
       },
       true},
      {"ChunkBeforeFmtReachesPastEnd",
       [] { return WaveBuilder().chunk("JUNK", Bytes(8, 0), 0x7FFFFFF0).fmt(pcmFmt(1, 8000, 8)).bytes(); }, false},
      {"ChunkBeforeFmtSizeAllOnes",
       [] { return WaveBuilder().chunk("JUNK", Bytes(8, 0), 0xFFFFFFFF).fmt(pcmFmt(1, 8000, 8)).bytes(); }, false},
      // Chunks before "fmt " are skipped by their size alone.
      {"OddChunkBeforeFmtWithPadByte",
       [] { return WaveBuilder().chunk("JUNK", Bytes(3, 0), -1, true).fmt(pcmFmt(1, 8000, 8)).data(noise(8)).bytes(); },
       false},
      {"PcmRateAbove768000", [] { return withFmt(pcmFmt(2, 768001, 16)); }, false},
      {"PcmRateAllOnes", [] { return withFmt(pcmFmt(1, 0xFFFFFFFF, 8)); }, false},
      {"CompressedRateAllOnes", [] { return withFmt(g711Fmt(6, 1, 0xFFFFFFFF)); }, false},
      {"FactSizeNot4",
       [] { return WaveBuilder().fmt(imaFmt(1, 8000, 256)).chunk("fact", Bytes(8, 0)).data(noise(256)).bytes(); },
       true},
      {"FactCut",
       [] {
         // The chunk declares 4 bytes but the file ends after the first, so the sample count
         // cannot be read. The format before it is whole, and the content test still accepts it.
         return WaveBuilder().fmt(imaFmt(1, 8000, 256)).raw("fact").raw(Bytes{4, 0, 0, 0, 1}).bytes();
       },
       true},
  };
}

class WaveRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WaveRefusedTest, IsRefused) {
  const RefusedCase& c = GetParam();
  const Parsed parsed = parseBytes(c.build());
  EXPECT_FALSE(parsed.ok);
  // Comparing this as well shows which stage refused the file: true means that the format was
  // accepted and the fault lies after it.
  EXPECT_EQ(parsed.probe, c.probe);
}

INSTANTIATE_TEST_SUITE_P(Files, WaveRefusedTest, ::testing::ValuesIn(refusedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The content test finds the format as the open does: past chunks before
// it, and never in a chunk of another name.
TEST(WaveParser, ContentTestWalksTheChunksAsTheOpenDoes) {
  struct Case {
    const char* name;
    Bytes file;
    bool plays;
  };
  const Case cases[] = {
      {"JunkAndBextFirst",
       WaveBuilder()
           .chunk("JUNK", Bytes(28, 0))
           .chunk("bext", Bytes(602, 1))
           .fmt(pcmFmt(2, 44100, 16))
           .data(noise(16))
           .bytes(),
       true},
      {"FormatUnderAnotherName", WaveBuilder().chunk("abcd", fmtBody(pcmFmt(2, 44100, 16))).data(noise(16)).bytes(),
       false},
      {"UnplayableFormatAfterJunk",
       WaveBuilder().chunk("JUNK", Bytes(4, 0)).fmt(g711Fmt(0x1234, 1, 8000)).data(noise(16)).bytes(), false},
  };
  for (const Case& c : cases) {
    const Parsed parsed = parseBytes(c.file);
    // Both answers are held against one flag, which works because these files differ in their
    // format and all have data after it.
    EXPECT_EQ(parsed.probe, c.plays) << c.name;
    EXPECT_EQ(parsed.ok, c.plays) << c.name;
  }
}

// Neither entry point may rely on the caller having opened the reader; both have to report
// failure.
TEST(WaveParser, ClosedReaderIsRefused) {
  FileReader reader;
  WaveLayout layout;
  EXPECT_FALSE(decoders::parseWave(reader, layout));
  EXPECT_FALSE(decoders::isWaveFile(reader));
}

}  // namespace
}  // namespace cadenzo::test
