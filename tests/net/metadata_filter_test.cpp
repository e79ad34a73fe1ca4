/*
 * Feeds ICY streams with known audio and metadata through MetadataFilter and checks that the audio
 * comes out unbroken and each non-empty block is reported once. runFilter() cuts a wire into
 * pieces, passes them to one filter in order and gathers the results in a FilterRun. The filter
 * carries its position across pieces, so many tests vary only the cuts. The last tests cover how
 * streamTitleOf() picks the title out of a block body and how limitTitle() shortens it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "net/metadata_filter.h"
#include "tests/net/icy_stream.h"

namespace cadenzo::net {
namespace {

using test::audioBytes;
using test::interleave;
using test::metadataBlock;
using test::titleBody;

// Runs a filter over a wire in pieces, as receives into a block would.
struct FilterRun {
  std::string audio;
  std::vector<std::string> bodies;  // every reported block body, in order
  size_t removed = 0;
};

// The handler is a plain function with a context pointer, here the FilterRun. emplace_back copies
// the body into a string of its own, so it stays valid after the call.
void collect(void* self, std::string_view body) { static_cast<FilterRun*>(self)->bodies.emplace_back(body); }

// The sizes in pieces must add up to the length of the wire; the check at the end catches a list
// that falls short.
FilterRun runFilter(uint32_t interval, std::string_view wire, const std::vector<size_t>& pieces) {
  FilterRun run;
  MetadataFilter filter;
  filter.setHandler(&collect, &run);
  filter.reset(interval);
  size_t at = 0;
  for (size_t size : pieces) {
    // Each piece in a buffer of its own size, so a write past it trips ASan.
    std::vector<uint8_t> piece(wire.begin() + static_cast<std::ptrdiff_t>(at),
                               wire.begin() + static_cast<std::ptrdiff_t>(at + size));
    // The filter works in place: it moves the audio to the front of the piece and returns how many
    // bytes it took out, so the first size - removed bytes are audio.
    const size_t removed = filter.filter(piece.data(), piece.size());
    // A larger result would make the unsigned subtraction below wrap round to a huge length.
    EXPECT_LE(removed, size);
    run.removed += removed;
    run.audio.append(reinterpret_cast<const char*>(piece.data()), size - removed);
    at += size;
  }
  EXPECT_EQ(at, wire.size());
  return run;
}

TEST(MetadataFilterTest, ExampleBlockOf33BytesLeavesContiguousAudio) {
  const std::string before = audioBytes(8000, 1);
  const std::string after = audioBytes(500, 2);
  std::string body = "StreamTitle='Song of the Day';";
  // The 30 characters are padded to 32, which is 2 × 16, hence the length byte 2. With that byte
  // the block has 33 bytes.
  body.resize(32, '\0');
  const std::string wire = before + std::string(1, '\x02') + body + after;
  ASSERT_EQ(wire.size(), 8000u + 33u + 500u);

  const FilterRun run = runFilter(8000, wire, {wire.size()});
  EXPECT_EQ(run.removed, 33u);
  EXPECT_EQ(run.audio, before + after);
  ASSERT_EQ(run.bodies.size(), 1u);
  EXPECT_EQ(streamTitleOf(run.bodies[0]), "Song of the Day");
}

TEST(MetadataFilterTest, BlockSplitAtEveryPointIsReportedOnce) {
  const std::string audio = audioBytes(64, 3);
  // 64 bytes of audio at interval 32 give two blocks, one with a title and one that is only a zero
  // length byte.
  const std::string wire = interleave(audio, 32, {titleBody("Split"), ""});
  // The first block starts at 32; cut the wire once at every position around it.
  for (size_t cut = 1; cut < wire.size(); ++cut) {
    const FilterRun run = runFilter(32, wire, {cut, wire.size() - cut});
    EXPECT_EQ(run.audio, audio) << cut;
    // Only the titled block is reported, and only once, even when the cut falls right before or
    // after its length byte.
    ASSERT_EQ(run.bodies.size(), 1u) << cut;
    EXPECT_EQ(streamTitleOf(run.bodies[0]), "Split") << cut;
  }
}

TEST(MetadataFilterTest, LengthByteZeroRemovesOneByteAndReportsNothing) {
  const std::string audio = audioBytes(300, 4);
  const std::string wire = interleave(audio, 100, {""});
  ASSERT_EQ(wire.size(), 303u);
  const FilterRun run = runFilter(100, wire, {wire.size()});
  // 300 / 100 gives three blocks of one byte each.
  EXPECT_EQ(run.removed, 3u);
  EXPECT_EQ(run.audio, audio);
  EXPECT_TRUE(run.bodies.empty());
}

TEST(MetadataFilterTest, LargestBlockIsHeldWholeAndRemoved) {
  // Length byte 255: 4080 bytes of metadata, far more than one receive block.
  std::string body = "StreamUrl='" + std::string(3000, 'u') + "';StreamTitle='After a long URL';";
  body.resize(255 * 16, '\0');
  const std::string audio = audioBytes(6000, 5);
  const std::string wire = interleave(audio, 2048, {body});
  // The wire goes in whole, in pieces of 2048, and in random pieces of 1 to 700 bytes. In the last
  // two a body of 4080 bytes has to be collected over several calls.
  for (const std::vector<size_t>& pieces : {std::vector<size_t>{wire.size()}, test::splitSizes(wire.size(), {2048}, 1),
                                            test::splitSizes(wire.size(), {0}, 2, 700)}) {
    const FilterRun run = runFilter(2048, wire, pieces);
    EXPECT_EQ(run.audio, audio);
    // 6000 bytes hold two full intervals of 2048; the last 1904 bytes have no block after them.
    ASSERT_EQ(run.bodies.size(), 2u);
    EXPECT_EQ(run.bodies[0].size(), 4080u);
    EXPECT_EQ(streamTitleOf(run.bodies[0]), "After a long URL");
  }
}

TEST(MetadataFilterTest, OffPassesEverything) {
  const std::string wire = interleave(audioBytes(100, 6), 10, {titleBody("x")});
  // Interval 0 switches the filter off, so the metadata stays in the output as if it were audio.
  const FilterRun run = runFilter(0, wire, {wire.size()});
  EXPECT_EQ(run.audio, wire);
  EXPECT_TRUE(run.bodies.empty());
}

// Property: for any interval, block sizes and split of the wire into
// receives, the audio out is exactly the audio in and every block is
// reported once, in order.
TEST(MetadataFilterTest, AudioSurvivesEverySplit) {
  const std::vector<std::string> bodies = {titleBody("One"), "", titleBody(std::string(200, 't')), "x",
                                           std::string(255 * 16, 'm')};
  const std::vector<std::vector<size_t>> patterns = {{1},    {2},    {3, 5, 7}, {16}, {17},
                                                     {2048}, {4096}, {1, 2047}, {0},  {0, 1}};
  for (uint32_t interval : {1u, 2u, 15u, 16u, 100u, 2048u, 8192u, 16000u}) {
    // Small intervals get less audio because the blocks dominate: at interval 1, 2000 bytes
    // already bring 2000 blocks and about 1.7 MB of metadata.
    const std::string audio = audioBytes(interval <= 16 ? 2000 : 40000, interval);
    const std::string wire = interleave(audio, interval, bodies);
    const size_t blocks = test::blockCount(audio.size(), interval);
    size_t reportedBlocks = 0;
    // Empty bodies are not reported. At interval 8192 there are 4 full intervals, the second body
    // is empty, so 3 reports are expected.
    for (size_t i = 0; i < blocks; ++i) reportedBlocks += !bodies[i % bodies.size()].empty();
    for (size_t p = 0; p < patterns.size(); ++p) {
      // The purely random pattern runs with eight seeds. Fixed patterns give the same cuts for
      // every seed, so one run is enough.
      for (uint32_t seed = 0; seed < (patterns[p] == std::vector<size_t>{0} ? 8u : 1u); ++seed) {
        const FilterRun run = runFilter(interval, wire, test::splitSizes(wire.size(), patterns[p], seed, 5000));
        ASSERT_EQ(run.audio, audio) << "interval " << interval << " pattern " << p << " seed " << seed;
        ASSERT_EQ(run.bodies.size(), reportedBlocks) << "interval " << interval << " pattern " << p;
        // i walks over all blocks while b moves on only for reported ones, which keeps the two
        // lists in step and checks the order too.
        for (size_t i = 0, b = 0; i < blocks; ++i) {
          const std::string& body = bodies[i % bodies.size()];
          if (body.empty()) continue;
          const std::string block = metadataBlock(body);
          // substr(1) drops the length byte but keeps the padding: a reported body includes its
          // trailing NULs.
          ASSERT_EQ(run.bodies[b++], block.substr(1)) << "interval " << interval << " block " << i;
        }
      }
    }
  }
}

struct TitleCase {
  std::string body;
  std::optional<std::string> title;
};

class StreamTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(StreamTitleTest, Extracts) { EXPECT_EQ(streamTitleOf(GetParam().body), GetParam().title) << GetParam().body; }

// The title ends at a "';" that is followed by another field or by the end, so quotes and
// semicolons inside it survive. A NUL ends it as well. An empty title is a value, unlike a missing
// field or opening quote, which gives nullopt. Bodies with NULs need an explicit length, or the
// string would stop at the first one.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamTitleTest,
    ::testing::Values(TitleCase{"StreamTitle='Artist - Song';StreamUrl='';", "Artist - Song"},
                      TitleCase{"StreamTitle='Artist - Song';", "Artist - Song"},
                      TitleCase{std::string("StreamTitle='Padded';\0\0\0\0", 25), "Padded"},
                      TitleCase{"StreamTitle='Guns N' Roses; Live';StreamUrl='';", "Guns N' Roses; Live"},
                      TitleCase{"StreamTitle='It's; odd';StreamUrl='http://x/';", "It's; odd"},
                      TitleCase{"StreamTitle='a';b';", "a';b"},  // "';" not followed by a field: part of the title
                      TitleCase{"StreamTitle='';StreamUrl='';", ""},
                      TitleCase{"StreamUrl='http://x/';StreamTitle='Second field';", "Second field"},
                      TitleCase{std::string("StreamTitle='Cut\0here';", 24), "Cut"},
                      TitleCase{std::string("StreamTitle='No end\0\0\0", 22), "No end"},
                      TitleCase{"StreamTitle='Quote only'", "Quote only"}, TitleCase{"StreamTitle=", std::nullopt},
                      TitleCase{"StreamUrl='http://x/';", std::nullopt},
                      TitleCase{"streamtitle='lower';", std::nullopt}, TitleCase{"StreamTitle=NoQuote;", std::nullopt},
                      TitleCase{"", std::nullopt}));

TEST(StreamTitleTest, LimitTitleCutsAtCharacterBoundary) {
  EXPECT_EQ(limitTitle(std::string(300, 'a')), std::string(kTitleChars, 'a'));
  // A title of exactly the limit is left whole.
  EXPECT_EQ(limitTitle(std::string(kTitleChars, 'a')), std::string(kTitleChars, 'a'));
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\xC3\xA9";  // é
  const std::string cut = limitTitle(wide);
  // The limit counts characters, not bytes: each one here takes two bytes in UTF-8, so the cut
  // keeps twice kTitleChars bytes and splits no pair.
  EXPECT_EQ(cut.size(), 2 * kTitleChars);
  EXPECT_EQ(limitTitle("short"), "short");
}

}  // namespace
}  // namespace cadenzo::net
