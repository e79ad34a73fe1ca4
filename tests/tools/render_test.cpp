// cadenzo-render as a user runs it: the whole engine from file to WAVE file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/plain_mad_decode.h"
#include "tests/support/plain_ov_read.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_file.h"
#include "tests/support/wave_builder.h"

namespace cadenzo::test {
namespace {

// Runs the tool with `args` (already quoted); `audio` is CADENZO_AUDIO or empty.
ToolRun render(const std::string& args, const std::string& audio = "") {
  // An empty `audio` removes the variable instead of setting it to an empty value, so the tool
  // falls back to its own default whatever the caller's shell holds.
  std::string command = audio.empty() ? "env -u CADENZO_AUDIO " : "env CADENZO_AUDIO='" + audio + "' ";
  return runTool(command + std::string(CADENZO_RENDER) + " " + args + " 2>/dev/null");
}

std::string fixture(const std::string& name) { return std::string(CADENZO_FIXTURES) + "/" + name; }

// Gives the raw bytes of a file, or an empty string when it cannot be opened; callers that need
// content have to notice that themselves.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A generated PCM file whose samples are a ramp, so any slip shows.
std::string generatedPcm(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames) {
  // Samples are interleaved, frames times channels of them. The ramps wrap: in 8 bits sample 37 is
  // 259, stored as 3; in 16 bits sample 198 is 65538, stored as 2. Neighbours always differ, so a
  // lost or doubled sample shifts everything after it. Any `bits` other than 8 writes two bytes a
  // sample, so the data suits 8 and 16 only.
  Bytes data;
  for (uint32_t i = 0; i < frames * channels; ++i) {
    if (bits == 8)
      data.push_back(static_cast<uint8_t>(i * 7));
    else
      putLe16(data, static_cast<uint16_t>(i * 331));
  }
  return WaveBuilder().fmt(pcmFmt(channels, rate, bits)).data(data).write(freshFolder("gen") + "/in.wav");
}

// One input for the identity test. `name` becomes the end of the test's name, so it must be unique
// in the list and hold nothing but letters, digits and underscores.
struct IdentityCase {
  const char* name;
  std::string input;
};

class RenderIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(RenderIdentity, EffectsOffGivesTheInputSampleForSample) {
  const std::string out = freshFolder("render") + "/out.wav";
  const ToolRun run = render("'" + GetParam().input + "' -o '" + out + "'");
  ASSERT_EQ(run.status, 0);
  // Both files go through the same reader, so the header fields and the sample bytes are compared
  // apart from any other chunks the input may carry.
  const WavFile in = readWavFile(GetParam().input), got = readWavFile(out);
  ASSERT_TRUE(in.ok && got.ok);
  EXPECT_EQ(got.channels, in.channels);
  EXPECT_EQ(got.rate, in.rate);
  EXPECT_EQ(got.bits, in.bits);
  // Compares raw bytes, not 16-bit samples, which lets one test serve 8, 16 and 24 bits.
  EXPECT_EQ(got.data, in.data);
}

// GoogleTest evaluates this list when it registers the suite, so the generatedPcm files are
// written before the first test starts, even when a filter leaves their cases out.
INSTANTIATE_TEST_SUITE_P(Tools, RenderIdentity,
                         ::testing::Values(IdentityCase{"Pcm8Mono8000", fixture("wave/pcm8-mono-8000.wav")},
                                           IdentityCase{"Pcm16Stereo44100", fixture("wave/pcm16-stereo-44100.wav")},
                                           IdentityCase{"Pcm16Mono22050WithList", fixture("wave/pcm16-mono-22050.wav")},
                                           IdentityCase{"Pcm8Stereo11025", generatedPcm(2, 11025, 8, 20000)},
                                           IdentityCase{"Pcm16Stereo48000", generatedPcm(2, 48000, 16, 60000)},
                                           IdentityCase{"Pcm16Mono8000", generatedPcm(1, 8000, 16, 9000)},
                                           IdentityCase{"Pcm24Stereo48000", fixture("wave/pcm24-stereo-48000.wav")}),
                         [](const auto& info) { return std::string(info.param.name); });

// Compressed files decode like sox decodes them (sox stops at the "fact"
// count; we play the last codec block whole).
class RenderCodec : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderCodec, MatchesTheReferenceDecoding) {
  const std::string out = freshFolder("codec") + "/out.wav";
  const std::string base = fixture(std::string("acm/") + GetParam());
  ASSERT_EQ(render("'" + base + ".wav' -o '" + out + "'").status, 0);
  const std::string reference = readBytes(base + ".raw");
  const WavFile got = readWavFile(out);
  ASSERT_EQ(got.bits, 16);
  // Has to be an ASSERT and come before the comparison: the next line builds a range of
  // reference.size() bytes from got.data, which would run past the end of a shorter output.
  ASSERT_GE(got.data.size(), reference.size());
  EXPECT_EQ(std::string(got.data.begin(), got.data.begin() + static_cast<long>(reference.size())), reference);
}

INSTANTIATE_TEST_SUITE_P(Tools, RenderCodec,
                         ::testing::Values("ima-adpcm-stereo-22050", "ms-adpcm-mono-8000", "alaw-stereo-22050",
                                           "mulaw-mono-8000"));

class RenderMpeg : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderMpeg, EqualizerOffEqualsThePlainLibmadLoop) {
  const std::string input = fixture(std::string("mpeg/") + GetParam());
  const std::string out = freshFolder("mpeg") + "/out.wav";
  ASSERT_EQ(render("'" + input + "' -o '" + out + "'").status, 0);
  // The right side decodes the same file without the engine. Comparing whole vectors makes a
  // missing or additional frame at either end fail, not only a wrong sample.
  EXPECT_EQ(readWavFile(out).samples16(), plainMadDecode(input));
}

INSTANTIATE_TEST_SUITE_P(Tools, RenderMpeg,
                         ::testing::Values("mpeg1-l3-cbr128-stereo-44100.mp3", "mpeg1-l3-vbr-stereo-44100.mp3",
                                           "mpeg25-l3-8000.mp3", "mpeg25-l3-stereo-11025.mp3",
                                           "mpeg1-l2-stereo-44100.mp2"));

class RenderVorbis : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderVorbis, EqualsTremorsOwnOvRead) {
  const std::string input = fixture(std::string("vorbis/") + GetParam());
  const std::string out = freshFolder("ogg") + "/out.wav";
  ASSERT_EQ(render("'" + input + "' -o '" + out + "'").status, 0);
  const PlainVorbis plain = plainOvRead(input);
  // Checked before the comparison, so a fixture the plain reader cannot decode is reported as such
  // and not as a difference in samples.
  ASSERT_TRUE(plain.ok);
  EXPECT_EQ(readWavFile(out).samples16(), plain.pcm);
}

INSTANTIATE_TEST_SUITE_P(Tools, RenderVorbis, ::testing::Values("stereo-44100.ogg", "mono-22050.ogg", "mono-8000.ogg"));

// The settings or a preset may hold any code; one outside 0..64 plays as the
// nearest end of the sliders (before, a preamp of -100 clipped 88198 of the
// 88200 samples).
TEST(Render, EqualizerCodesOutsideTheSlidersPlayAsTheirEnds) {
  const std::string input = fixture("wave/pcm16-stereo-44100.wav");
  const std::string dir = freshFolder("eq-range");
  // With the leading 1 and the preamp code this makes the twelve numbers --eq is given here: ten
  // bands, all at 31, so the preamp is the one value that differs between two runs.
  const std::string bands = ",31,31,31,31,31,31,31,31,31,31";
  // Besides the first codes past the upper end, the cases hold the smallest and largest 32-bit
  // integers, so neither reading nor limiting a code may overflow.
  struct Case {
    const char* preamp;
    const char* same;  // the code it must sound like
  } cases[] = {{"-100", "0"}, {"-2147483648", "0"}, {"65", "64"}, {"2147483647", "64"}};
  for (const Case& c : cases) {
    ASSERT_EQ(render("--eq 1," + std::string(c.preamp) + bands + " '" + input + "' -o '" + dir + "/got.wav'").status,
              0);
    ASSERT_EQ(render("--eq 1," + std::string(c.same) + bands + " '" + input + "' -o '" + dir + "/want.wav'").status, 0);
    const WavFile got = readWavFile(dir + "/got.wav"), want = readWavFile(dir + "/want.wav");
    ASSERT_TRUE(got.ok && want.ok);
    // The input is one second at 44100 Hz, so this shows that the whole of it was rendered; two
    // equally cut files would pass the comparison below.
    EXPECT_EQ(got.frames(), 44100u) << c.preamp;
    EXPECT_TRUE(got.data == want.data) << "preamp " << c.preamp;
  }
}

TEST(Render, InfoPrintsTagsOfEveryKind) {
  const ToolRun ogg = render("--info '" + fixture("tags/comments.ogg") + "'");
  ASSERT_EQ(ogg.status, 0);
  EXPECT_NE(ogg.out.find("kind=vorbis\n"), std::string::npos) << ogg.out;
  EXPECT_NE(ogg.out.find("title=Tagged Ogg\n"), std::string::npos) << ogg.out;
  EXPECT_NE(ogg.out.find("artist=Müller & Söhne\n"), std::string::npos) << ogg.out;
  EXPECT_NE(ogg.out.find("track=3\n"), std::string::npos) << ogg.out;

  // An MP3 with an ID3v1.1 tag in Latin-1 at its end.
  std::string mp3 = readBytes(fixture("mpeg/mpeg1-l3-cbr128-stereo-44100.mp3"));
  // An ID3v1 tag is the last 128 bytes of a file, with fields at fixed offsets: the title starts
  // at 3 and takes 30 bytes, so the artist starts at 33. The zero fill ends each shorter text.
  std::string tag(128, '\0');
  tag.replace(0, 3, "TAG");
  // One byte, 0xE9, is the é of Latin-1. The expected output below holds it as UTF-8, so the text
  // must be converted on the way.
  tag.replace(3, 4, "Caf\xe9");
  tag.replace(33, 6, "Artist");
  tag.replace(93, 4, "1999");
  // A zero here followed by a byte that is not zero is what marks version 1.1: the second byte is
  // then the track number, 7, and not the end of the comment.
  tag[125] = 0;
  tag[126] = 7;
  tag[127] = 0;  // Blues
  const std::string path = freshFolder("id3") + "/tagged.mp3";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool opens it.
  std::ofstream(path, std::ios::binary) << mp3 << tag;
  const ToolRun run = render("--info '" + path + "'");
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("kind=mpeg\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("title=Café\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("artist=Artist\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("genre=Blues\nyear=1999\ntrack=7\n"), std::string::npos) << run.out;
}

TEST(Render, InfoPrintsTheFormatAndPlaysNothing) {
  const ToolRun run = render("--info '" + fixture("wave/pcm16-stereo-44100.wav") + "'");
  ASSERT_EQ(run.status, 0);
  // Compared as a whole, so any additional line fails. The bitrate is 44100 * 2 * 16 = 1411200
  // bits a second, given in thousands and cut to 1411.
  EXPECT_EQ(run.out, "kind=wave\nversion=0\nlayer=0\nchannels=2\nrate=44100\nbitrate=1411\nduration_ms=1000\n");
  const ToolRun mp2 = render("--info '" + fixture("mpeg/mpeg1-l2-stereo-44100.mp2") + "'");
  ASSERT_EQ(mp2.status, 0);
  // rfind with position 0 can match at the very start only, so this tests a prefix; the lines
  // after the rate are left open.
  EXPECT_EQ(mp2.out.rfind("kind=mpeg\nversion=1\nlayer=2\nchannels=2\nrate=44100\n", 0), 0u) << mp2.out;
}

TEST(Render, ExitStatusTellsWhatWentWrong) {
  const std::string out = freshFolder("status") + "/out.wav";
  EXPECT_EQ(render("").status, 2) << "no input";
  EXPECT_EQ(render("'" + fixture("wave/pcm8-mono-8000.wav") + "'").status, 2) << "no output";
  EXPECT_EQ(render("'" + fixture("wave/pcm8-mono-8000.wav") + "' -o x.wav --bogus").status, 2);
  // Three numbers are too few for --eq, which takes twelve in the equalizer test above.
  EXPECT_EQ(render("--eq 1,2,3 '" + fixture("wave/pcm8-mono-8000.wav") + "' -o x.wav").status, 2);
  EXPECT_EQ(render("/no/such/file.wav -o '" + out + "'").status, 2);
  // Input and output path are usable here, so the 1 comes from the audio setting alone; the cases
  // above, with a bad command line or input, give 2.
  EXPECT_EQ(render("'" + fixture("wave/pcm8-mono-8000.wav") + "' -o '" + out + "'", "not-a-backend").status, 1)
      << "the output cannot be opened: the run ends with the error flag";
}

TEST(Render, SecondsAndSeekLimitWhatIsRendered) {
  // Five seconds: 40000 mono frames of two bytes, 80000 bytes of data.
  const std::string input = generatedPcm(1, 8000, 16, 8000 * 5);
  const std::string out = freshFolder("limit") + "/out.wav";
  // The position is in milliseconds: starting at 4000 leaves the last second, 8000 frames.
  ASSERT_EQ(render("'" + input + "' -o '" + out + "' --seek 4000").status, 0);
  const WavFile in = readWavFile(input), got = readWavFile(out);
  ASSERT_EQ(got.frames(), 8000u);
  // The offset is 4 s * 8000 frames * 2 bytes = 64000. The 16000 bytes of output then end exactly
  // at the input's 80000; the frame count asserted above keeps the comparison inside the input.
  EXPECT_TRUE(std::equal(got.data.begin(), got.data.end(), in.data.begin() + 4 * 8000 * 2));
}

}  // namespace
}  // namespace cadenzo::test
