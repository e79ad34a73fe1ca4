// Recognising a stream's format from its first bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/stream_format_sniffer.h"
#include "tests/engine/stream_test_support.h"

namespace cadenzo::test {
namespace {

using engine::SniffedStream;
using engine::StreamKind;
using engine::StreamPlugin;

// Returns at most 4096 bytes from offset `skip`, fewer when the file ends sooner. A fixture that
// can't be opened reads as an empty string, so with no skip it shows up as a wrong kind in the
// test; a skip past the end makes `substr` throw.
std::string head4096(const std::string& name, size_t skip = 0) {
  return fileBytes(fixturePath(name)).substr(skip, 4096);
}

SniffedStream sniff(const std::string& bytes, const std::vector<StreamPlugin*>& plugins = {}) {
  return engine::sniffStream(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                             plugins);
}

// Claims anything that starts with its tag.
class TagPlugin : public StreamPlugin {
 public:
  explicit TagPlugin(std::string tag) : tag_(std::move(tag)) {}
  // The call is counted before the tag is compared, so refusals count too. The length test comes
  // first because `memcmp` would otherwise read past a short input.
  bool openStream(const uint8_t* data, uint32_t length, Format& format) override {
    ++asked;
    if (length < tag_.size() || std::memcmp(data, tag_.data(), tag_.size()) != 0) return false;
    // SniffPlugin expects these four values back as channels, sample rate, `pluginBits` and
    // bitrate.
    format = {1, 8000, 16, 128};
    return true;
  }
  Result decodeStream(const uint8_t*, uint32_t, uint32_t&, platform::WaveHeader&) override { return kError; }
  void closeStream() override {}
  bool equalizesItself() const override { return false; }
  int asked = 0;

 private:
  std::string tag_;
};

// One stream head and the header values expected from it. Version 3 stands for MPEG 2.5, and a
// negative bitrate means that the bitrate is not compared.
struct MpegCase {
  const char* name;
  std::string bytes;
  int32_t version, layer, channels, rate, bitrate;
};

class SniffMpeg : public ::testing::TestWithParam<MpegCase> {};

TEST_P(SniffMpeg, FindsTheFirstFramePairAndTakesItsHeader) {
  const MpegCase& c = GetParam();
  const SniffedStream found = sniff(c.bytes);
  ASSERT_EQ(found.kind, StreamKind::kMpeg);
  EXPECT_EQ(found.format.mpegVersion, c.version);
  EXPECT_EQ(found.format.mpegLayer, c.layer);
  EXPECT_EQ(found.format.channels, c.channels);
  EXPECT_EQ(found.format.sampleRate, c.rate);
  if (c.bitrate >= 0) {
    EXPECT_EQ(found.format.bitrate, c.bitrate);
  }
  EXPECT_GT(found.format.frameBytes, 0);
  EXPECT_GT(found.format.samplesPerFrame, 0);
  EXPECT_EQ(found.vorbis, nullptr);
}

// Builds a ten-byte ID3 header followed by a zeroed body. The size is stored as four 7-bit groups,
// highest first: 500 is 3 * 128 + 116, which gives the bytes 00 00 03 74. Four groups hold sizes
// below 2^28.
std::string id3Tag(size_t bodyBytes) {
  std::string tag = "ID3";
  // The explicit length keeps the two zero bytes; without it the string would end after the first
  // byte.
  tag += std::string("\x03\x00\x00", 3);
  for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>((bodyBytes >> shift) & 0x7F);
  return tag + std::string(bodyBytes, '\0');
}

// The last two cases put 510 bytes of tag or 1500 bytes of text before the audio and then cut to
// 4096. That leaves 3586 and 2596 bytes of MPEG data, enough for several frames of about 417
// bytes, so a pair can still be found. Each `name` becomes part of a test name and must stay
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Stream, SniffMpeg,
    ::testing::Values(
        MpegCase{"Layer3At44100", head4096("mpeg/mpeg1-l3-cbr128-stereo-44100.mp3"), 1, 3, 2, 44100, 128},
        MpegCase{"Layer2", head4096("mpeg/mpeg1-l2-stereo-44100.mp2"), 1, 2, 2, 44100, 192},
        MpegCase{"Mpeg25Mono", head4096("mpeg/mpeg25-l3-8000.mp3"), 3, 3, 1, 8000, -1},
        MpegCase{"AfterAnId3Tag",
                 (id3Tag(500) + fileBytes(fixturePath("mpeg/mpeg1-l3-cbr128-stereo-44100.mp3"))).substr(0, 4096), 1, 3,
                 2, 44100, 128},
        MpegCase{
            "AfterTextJunk",
            (std::string(1500, 'x') + fileBytes(fixturePath("mpeg/mpeg1-l3-cbr128-stereo-44100.mp3"))).substr(0, 4096),
            1, 3, 2, 44100, 128}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SniffMpegPair, TheSecondSyncMustLieWithinTheBytes) {
  // One 417-byte MPEG-1 Layer III frame (128 kbit/s, 44100 Hz), then the
  // first bytes of a second one.
  std::string frame(417, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x90';
  frame[3] = '\x00';
  const std::string second = frame.substr(0, 4);
  // The pair needs the second header to start before length − 4.
  EXPECT_EQ(sniff(frame + second).kind, StreamKind::kNone);
  // One more byte moves the limit. With 421 bytes the second header at 417 is not below 421 - 4 =
  // 417; with 422 bytes it is below 418, so the pair counts.
  EXPECT_EQ(sniff(frame + second + "z").kind, StreamKind::kMpeg);
  // This input is also 422 bytes long, so the length can't be the reason for the refusal.
  EXPECT_EQ(sniff(frame + std::string(5, '\0')).kind, StreamKind::kNone) << "no sync after the frame";
  EXPECT_EQ(sniff(frame).kind, StreamKind::kNone);
}

TEST(SniffVorbis, ReadsTheHeadersAndTheFormat) {
  struct Case {
    const char* name;
    int32_t channels, rate;
  } cases[] = {
      {"vorbis/stereo-44100.ogg", 2, 44100}, {"vorbis/mono-8000.ogg", 1, 8000}, {"stream/title-only.ogg", 1, 22050}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SniffedStream found = sniff(head4096(c.name));
    ASSERT_EQ(found.kind, StreamKind::kVorbis);
    // Must be an ASSERT, since the bitrate check below dereferences the pointer.
    ASSERT_NE(found.vorbis, nullptr);
    EXPECT_EQ(found.format.channels, c.channels);
    EXPECT_EQ(found.format.sampleRate, c.rate);
    // The header gives bits per second and the format holds kbit/s, rounded down by the integer
    // division.
    EXPECT_EQ(found.format.bitrate, found.vorbis->info().nominalBitrate / 1000);
    // The MPEG fields must stay zero for a Vorbis stream.
    EXPECT_EQ(found.format.mpegVersion, 0);
    EXPECT_EQ(found.format.samplesPerFrame, 0);
  }
}

TEST(SniffNothing, UnknownBytesMatchNoKind) {
  std::string noSync(4096, '\0');
  // The remainder is at most 0xEF, so the byte 0xFF that opens an MPEG sync can't occur anywhere
  // in the buffer.
  for (size_t i = 0; i < noSync.size(); ++i) noSync[i] = static_cast<char>((i * 37 + 11) % 0xF0);
  // The inputs cover no bytes at all, a frame header cut to three of its four bytes, a full buffer
  // without sync, and Ogg data that must not pass as the start of a Vorbis stream.
  const std::string cases[] = {"", "\xFF\xFB\x90", noSync, head4096("vorbis/not-vorbis.ogg"),
                               head4096("vorbis/stereo-44100.ogg", 6000) /* the middle of a stream */};
  for (const std::string& bytes : cases) {
    const SniffedStream found = sniff(bytes);
    EXPECT_EQ(found.kind, StreamKind::kNone) << bytes.size() << " bytes";
    EXPECT_EQ(found.format.sampleRate, 0);
    EXPECT_EQ(found.vorbis, nullptr);
  }
}

// `pcm` and `later` share a tag, so only their order in the list decides which one claims the
// stream. `never` refuses first, which makes the expected index 1 rather than 0.
TEST(SniffPlugin, PluginsAreAskedInOrderAfterTheBuiltInKinds) {
  TagPlugin never("NEVER"), pcm("PCMS"), later("PCMS");
  const std::vector<StreamPlugin*> plugins = {&never, &pcm, &later};
  const SniffedStream found = sniff("PCMS" + std::string(100, '\x01'), plugins);
  ASSERT_EQ(found.kind, StreamKind::kPlugin);
  EXPECT_EQ(found.pluginIndex, 1);
  EXPECT_EQ(found.pluginBits, 16);
  EXPECT_EQ(found.format.channels, 1);
  EXPECT_EQ(found.format.sampleRate, 8000);
  EXPECT_EQ(found.format.bitrate, 128);
  EXPECT_EQ(later.asked, 0) << "the first claim wins";

  // The sniff above already asked `pcm` once, so the count is cleared before checking that MPEG
  // and Vorbis data never reach it.
  pcm.asked = 0;
  EXPECT_EQ(sniff(head4096("mpeg/mpeg1-l3-cbr128-stereo-44100.mp3"), plugins).kind, StreamKind::kMpeg);
  EXPECT_EQ(sniff(head4096("vorbis/mono-8000.ogg"), plugins).kind, StreamKind::kVorbis);
  EXPECT_EQ(pcm.asked, 0) << "plug-ins are asked only when MPEG and Ogg Vorbis do not match";
  EXPECT_EQ(sniff("unknown", plugins).kind, StreamKind::kNone);
  EXPECT_EQ(sniff("PCMS", {}).kind, StreamKind::kNone) << "no plug-in loaded";
}

}  // namespace
}  // namespace cadenzo::test
