// LRC lyrics files: the line rules, time tags, decoding, finding the file and
// hostile input.
#include <gtest/gtest.h>
#include <iconv.h>

#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "lyrics/lyrics_store.h"
#include "tests/support/legacy_text.h"
#include "tests/support/test_home.h"

namespace cadenzo::lyrics {
namespace {

using test::encodeText;

// One timing as a reader sees it: its time and the texts of its line.
struct Entry {
  // Seconds with the file's offset already taken off: 00:10.00 under an offset of 500 is 9.5, so a
  // time can also be negative.
  double time;
  std::string text;
  // Empty when the line has no second piece. The cases rely on that: "a``" must give no
  // comparison, which is not the same as an empty one.
  std::optional<std::string> comparison;
  // Compares the time bit for bit, with no tolerance. Expected values that are not exact in binary
  // must be written with the arithmetic that produces them, as in 99999999.0 * 60 + 99.99.
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << e.time << ", \"" << e.text << "\"";
  if (e.comparison) *os << ", \"" << *e.comparison << "\"";
  *os << "}";
}

// Every invariant of a loaded store: sorted times, the end marker last, valid
// line indices, and kept lines with a lyric text.
void expectSound(const LyricsStore& store) {
  const auto& timings = store.timings();
  // An ASSERT in a helper returns from the helper only, and the calling test goes on. It has to
  // come first because back() on an empty vector is undefined.
  ASSERT_FALSE(timings.empty());
  EXPECT_EQ(timings.back().time, LyricsStore::kEndMarkerTime);
  EXPECT_EQ(timings.back().line, 0);
  EXPECT_FALSE(store.lines().empty());
  for (size_t i = 0; i < timings.size(); ++i) {
    // Both bounds are ASSERTs because the index is used to read lines() further down. The sign is
    // checked before the cast turns a negative value into a huge one.
    ASSERT_GE(timings[i].line, 0);
    ASSERT_LT(static_cast<size_t>(timings[i].line), store.lines().size());
    if (i > 0) {
      // Equal times are allowed: two lines may share a moment, and then keep their reading order.
      EXPECT_LE(timings[i - 1].time, timings[i].time) << "at " << i;
    }
    // The end marker is left out of this check. After a load without timed lines it points at a
    // line whose text may be empty.
    if (i + 1 < timings.size()) {
      EXPECT_FALSE(store.lines()[timings[i].line].text.empty());
    }
  }
}

// The timings but the end marker, resolved to their lines.
std::vector<Entry> entries(const LyricsStore& store) {
  std::vector<Entry> out;
  const auto& timings = store.timings();
  // Written as i + 1 < size() because size() - 1 would wrap around on an empty vector. A store
  // holding just the end marker gives an empty result.
  for (size_t i = 0; i + 1 < timings.size(); ++i) {
    const LyricLine& line = store.lines()[timings[i].line];
    out.push_back({timings[i].time, line.text, line.comparison});
  }
  return out;
}

// Loads into a store of its own and checks it for soundness, so the tests that go through here
// test the invariants as well. The entries hold copies of the texts and outlive the store. Empty
// input is also expected to count as loaded.
std::vector<Entry> load(const std::string& bytes, int32_t codePage = 65001) {
  LyricsStore store;
  store.loadFromBytes(bytes, codePage);
  EXPECT_TRUE(store.loaded());
  expectSound(store);
  return entries(store);
}

std::string repeat(const std::string& piece, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// A literal with NULs inside, without its terminating NUL.
template <size_t N>
std::string bytesOf(const char (&literal)[N]) {
  // N counts the terminating NUL, hence N - 1. The length has to be passed, since a string built
  // from the pointer alone would stop at the first NUL inside the literal.
  return std::string(literal, N - 1);
}

// The temporary stream is closed at the end of the statement, so the whole content is in the file
// before a test loads it. Binary mode keeps the encoded bytes unchanged.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// ---------------------------------------------------------------------------
// Line rules

struct LineCase {
  // Becomes part of the GoogleTest name, so it must be unique in its table and made of letters,
  // digits and underscores.
  const char* name;
  std::string lrc;
  // In time order, not file order, and without the end marker. An empty list means that the line
  // must be dropped.
  std::vector<Entry> expected;
};

class LineRules : public ::testing::TestWithParam<LineCase> {};

// load() also runs expectSound, so each row checks the invariants along with its texts.
TEST_P(LineRules, GiveTheseTimingsAndTexts) { EXPECT_EQ(load(GetParam().lrc), GetParam().expected); }

// An empty third field means no comparison. Brackets act as delimiters and vanish from the text:
// in "[00:01]a[00:05]b" the second tag follows text, so its content joins the line as "a00:05b".
// An offset is in milliseconds and is subtracted: 10 s with 500 gives 9.5 and with -250 gives
// 10.25. It counts from where it stands, so in "[00:10.00][offset:1000][00:20.00]x" the first time
// stays 10 and the second becomes 19.
const LineCase kLineCases[] = {
    {"SeveralTagsShareOneLine", "[00:12.00][01:40.50]chorus\n", {{12, "chorus", {}}, {100.5, "chorus", {}}}},
    {"TagsAfterTextAreText", "[00:01]a[00:05]b\n", {{1, "a00:05b", {}}}},
    {"TagAfterUntimedTextDropsTheLine", "text[00:05]\n[00:02]kept\n", {{2, "kept", {}}}},
    {"SpaceBetweenTagsMakesTheSecondText", "[00:01] [00:02]text\n", {{1, " 00:02text", {}}}},
    {"HeaderTagsAreDropped", "[ar:Someone]\n[ti:Song]\n[al:Album]\n[by:me]\n[00:03]la\n", {{3, "la", {}}}},
    {"HeaderTagInFrontOfTimeTag", "[ti:Song][00:03]la\n", {{3, "la", {}}}},
    {"EmptyTextGivesOneSpace", "[00:03]\n", {{3, " ", {}}}},
    {"BlankTextIsKept", "[00:03]   \n", {{3, "   ", {}}}},
    {"BackquoteSplitsLyricAndComparison", "[00:01]Hello`Bonjour\n", {{1, "Hello", "Bonjour"}}},
    {"LeadingBackquotesAreSkipped", "[00:01]``word\n", {{1, "word", {}}}},
    {"BackquoteRunIsOneSeparatorAndThirdPieceIgnored", "[00:01]a```b`c\n", {{1, "a", "b"}}},
    {"TrailingBackquoteGivesNoComparison", "[00:01]a``\n", {{1, "a", {}}}},
    {"BackquotesOnlyGiveOneSpace", "[00:01]```\n", {{1, " ", {}}}},
    {"WordInBracketsIsNoTime", "[chorus]la la\n", {}},
    {"YearIsTimeZero", "[2005]x\n", {{0, "x", {}}}},
    {"UnclosedTagIsText", "[00:01\n", {}},
    {"TokenAtLineStartIsNeverATag", "00:01]x\n", {}},
    {"StrayDelimitersAreSkipped", "]][[00:01]]]x\n", {{1, "x", {}}}},
    {"CrLfLineEnds", "[00:01]a\r\n[00:02]b\r\n", {{1, "a", {}}, {2, "b", {}}}},
    // CR alone ends no line, but is a delimiter: the tag after it counts.
    {"CrOnlyKeepsOnePhysicalLine", "[00:01]a\r[00:02]b", {{1, "ab", {}}, {2, "ab", {}}}},
    {"LastLineWithoutNewline", "[00:01]a\n[00:02]b", {{1, "a", {}}, {2, "b", {}}}},
    {"OffsetBeforeTimeTags", "[offset:500]\n[00:10.00]x\n", {{9.5, "x", {}}}},
    {"NegativeOffset", "[offset:-250]\n[00:10.00]x\n", {{10.25, "x", {}}}},
    {"OffsetInCapitals", "[OFFSET:500]\n[00:10.00]x\n", {{9.5, "x", {}}}},
    {"OffsetWithBlankAndSign", "[Offset: +500]\n[00:10.00]x\n", {{9.5, "x", {}}}},
    {"OffsetBetweenTimeTags", "[00:10.00][offset:1000][00:20.00]x\n", {{10, "x", {}}, {19, "x", {}}}},
    {"OffsetAppliesToLaterLinesOnly", "[00:10]a\n[offset:2000]\n[00:10]b\n", {{8, "b", {}}, {10, "a", {}}}},
    {"LastOffsetWins", "[offset:500]\n[offset:1000]\n[00:10]x\n", {{9, "x", {}}}},
    {"UnreadableOffsetIsZero", "[offset:500]\n[offset:abc]\n[00:10]x\n", {{10, "x", {}}}},
    {"NegativeTimeAfterOffset", "[offset:5000]\n[00:01]x\n", {{-4, "x", {}}}},
    {"LaterLineFirstInTime", "[00:10]A\n[00:05]B\n", {{5, "B", {}}, {10, "A", {}}}},
    {"EqualTimesKeepReadingOrder", "[00:10]first\n[00:10]second\n", {{10, "first", {}}, {10, "second", {}}}},
    {"EqualTimesAmongOthers",
     "[00:20]c\n[00:10]a\n[00:20]d\n[00:10]b\n",
     {{10, "a", {}}, {10, "b", {}}, {20, "c", {}}, {20, "d", {}}}},
};

INSTANTIATE_TEST_SUITE_P(Lrc, LineRules, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Line indices count the kept lines alone: the header and the untimed line take no index, so A is
// 0 and B is 1. B comes first in time, so the timings refer to 1 and then 0.
TEST(LrcStore, LinesKeepFileOrderWhileTimingsAreSorted) {
  LyricsStore store;
  store.loadFromBytes("[ti:x]\n[00:10]A\nuntimed\n[00:05]B\n", 65001);
  ASSERT_EQ(store.lines().size(), 2u);
  EXPECT_EQ(store.lines()[0].text, "A");
  EXPECT_EQ(store.lines()[1].text, "B");
  // The two timings and the end marker.
  ASSERT_EQ(store.timings().size(), 3u);
  EXPECT_EQ(store.timings()[0].line, 1);
  EXPECT_EQ(store.timings()[1].line, 0);
}

// Uses one store for both loads on purpose, so that an offset carried over from the first file
// would move the second file's time to 8.5.
TEST(LrcStore, OffsetStaysAfterLoadAndResetsOnTheNext) {
  LyricsStore store;
  store.loadFromBytes("[offset:1500]\n[00:10]x\n", 65001);
  EXPECT_DOUBLE_EQ(store.offset(), 1.5);
  store.loadFromBytes("[00:10]x\n", 65001);
  EXPECT_EQ(store.offset(), 0);
  EXPECT_EQ(entries(store), (std::vector<Entry>{{10, "x", {}}}));
}

// Many timings in a scrambled order with repeated times come out exactly as a
// stable sort of the reading order.
TEST(LrcStore, ManyTagsSortStablyByTime) {
  // A fixed seed, and the standard defines the output of mt19937, so each run sorts the same input
  // and a failure can be repeated.
  std::mt19937 random(7);
  std::string lrc;
  std::vector<std::pair<int, int>> read;  // (centiseconds, line)
  for (int line = 0; line < 3000; ++line) {
    for (int tag = 0; tag < 3; ++tag) {
      // Whole seconds from 0 to 499, in hundredths. The 9000 tags share 500 possible times, about
      // 18 tags each, so an unstable sort would show.
      const int cs = static_cast<int>(random() % 500) * 100;  // many equal times
      char buffer[32];
      // The largest value, 49900, gives 49900 / 6000 = 8 minutes, 499 % 60 = 19 seconds and 0
      // hundredths: "[08:19.00]".
      std::snprintf(buffer, sizeof buffer, "[%02d:%02d.%02d]", cs / 6000, cs / 100 % 60, cs % 100);
      lrc += buffer;
      read.emplace_back(cs, line);
    }
    lrc += "l" + std::to_string(line) + "\n";
  }
  // The comparator looks at the time alone, so that pairs with equal times stay in the order in
  // which the tags were written.
  std::stable_sort(read.begin(), read.end(), [](auto a, auto b) { return a.first < b.first; });
  LyricsStore store;
  store.loadFromBytes(lrc, 65001);
  expectSound(store);
  ASSERT_EQ(store.timings().size(), read.size() + 1);
  for (size_t i = 0; i < read.size(); ++i) {
    // The loop's line number can be compared directly with the store's index because each line has
    // tags and text, and so none is dropped.
    ASSERT_EQ(store.timings()[i].line, read[i].second) << "at " << i;
    // The store gets its seconds from text and this value from a division, so the two may differ
    // in the last bits.
    ASSERT_NEAR(store.timings()[i].time, read[i].first / 100.0, 1e-9);
  }
}

// ---------------------------------------------------------------------------
// parseTimeTag

struct TimeCase {
  // The tag's content without its brackets.
  std::string tag;
  // -1 stands for a tag that is no time, such as "ar:Someone".
  double seconds;
};

class TimeTags : public ::testing::TestWithParam<TimeCase> {};

// These instances are numbered and not named, so the tag is added to the message to show which one
// failed.
TEST_P(TimeTags, ReadAs) { EXPECT_DOUBLE_EQ(parseTimeTag(GetParam().tag), GetParam().seconds) << GetParam().tag; }

// Minutes and seconds are each read as far as they form a number, and the rest is ignored.
// "1.2.3:4" is 1.2 * 60 + 4 = 76, "01:02:03" stops at the second colon and gives 62, and
// "00:12.34xyz" gives 12.34. Digits without a colon count as time 0, while a tag that starts with
// a letter, a sign or a blank is no time.
INSTANTIATE_TEST_SUITE_P(
    Lrc, TimeTags,
    ::testing::Values(TimeCase{"01:02.50", 62.5}, TimeCase{"1:5", 65}, TimeCase{"00:12.34", 12.34},
                      TimeCase{"00:12.34xyz", 12.34}, TimeCase{"02:", 120}, TimeCase{"01:02:03", 62},
                      TimeCase{"2005", 0}, TimeCase{"1.5", 0}, TimeCase{":30", 30}, TimeCase{"1.5:0", 90},
                      TimeCase{"1.2.3:4", 76}, TimeCase{"00: 5", 5}, TimeCase{"00:+5", 5}, TimeCase{"00:-5", -5},
                      TimeCase{"00:abc", 0}, TimeCase{"00:.5", 0.5}, TimeCase{"ar:Someone", -1}, TimeCase{"x1:00", -1},
                      TimeCase{"-1:00", -1}, TimeCase{" 01:00", -1}, TimeCase{"1a", -1},
                      // Longer than the original's 100-character buffer: read without a limit.
                      TimeCase{repeat("0", 150) + "1:02", 62}, TimeCase{"99999999:99.99", 99999999.0 * 60 + 99.99}));

TEST(TimeTagsLong, FractionReadToItsEnd) {
  // A fraction of 150 fives is 0.555..., which is 5/9 to far below the tolerance.
  EXPECT_NEAR(parseTimeTag("01:02." + repeat("5", 150)), 62.0 + 5.0 / 9.0, 1e-9);
}

// ---------------------------------------------------------------------------
// Decoding

const std::string kChineseSimplified =
    "[ti:月亮代表我的心]\n[00:01.00]你问我爱你有多深\n[00:05.00]我爱你有几分\n"
    "[00:09.00]我的情也真`My love is true\n[00:13.00]我的爱也真\n[00:17.00]月亮代表我的心\n";
// The same song in traditional characters, since simplified ones such as 爱 have no place in Big5.
// Like the other two texts it has one header and five timed lines, the third with a comparison.
// The encoding tests count on those five.
const std::string kChineseTraditional =
    "[ti:月亮代表我的心]\n[00:01.00]你問我愛你有多深\n[00:05.00]我愛你有幾分\n"
    "[00:09.00]我的情也真`My love is true\n[00:13.00]我的愛也真\n[00:17.00]月亮代表我的心\n";
const std::string kJapanese =
    "[ti:さくら]\n[00:01.00]さくら さくら\n[00:05.00]やよいの空は\n"
    "[00:09.00]見わたす限り`As far as the eye can see\n[00:13.00]かすみか雲か\n[00:17.00]匂いぞ出ずる\n";

struct EncodingCase {
  const char* name;
  // The number given to the store, while charset is the name given to encodeText. Both must mean
  // the same encoding, or the decoded text cannot match.
  int32_t codePage;
  const char* charset;
  // Points at one of the constants above, which live as long as the program.
  const std::string* lyrics;
};

// Sets LC_CTYPE for one test and restores it.
class LocaleScope {
 public:
  // Passing null queries the name without changing it. The name is copied into a string because a
  // later setlocale call may overwrite the buffer it returns.
  explicit LocaleScope(const char* name) : saved_(std::setlocale(LC_CTYPE, nullptr)) {
    // On failure setlocale changes nothing, so the old locale stays in force and ok() tells the
    // test.
    ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, DecodeToTheSameTextInItsCodePageAndAsAnsi) {
  const EncodingCase& c = GetParam();
  const std::vector<Entry> expected = load(*c.lyrics);
  // Guards the comparisons below: two empty results would also be equal.
  ASSERT_EQ(expected.size(), 5u);
  const std::string bytes = encodeText(*c.lyrics, c.charset);
  // Makes sure that the text was really converted. With unchanged bytes the test would read UTF-8
  // twice and prove nothing about the code page.
  ASSERT_NE(bytes, *c.lyrics);
  EXPECT_EQ(load(bytes, c.codePage), expected);
  // Set after the load with the explicit code page and before the one with code page 0. The locale
  // now says UTF-8 while the bytes are in another charset, so the right text cannot come from
  // decoding with the locale's charset.
  LocaleScope utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  EXPECT_EQ(load(bytes, 0), expected);
}

TEST_P(Encodings, Utf16WithByteOrderMarkIsReadWhateverTheCodePage) {
  const EncodingCase& c = GetParam();
  const std::vector<Entry> expected = load(*c.lyrics);
  // The mark is added by hand because iconv writes none when the byte order is part of the
  // charset's name.
  const std::string utf16 = "\xFF\xFE" + encodeText(*c.lyrics, "UTF-16LE");
  for (int32_t codePage : {0, 936, 950, 932, 1256, 65001}) EXPECT_EQ(load(utf16, codePage), expected) << codePage;
}

TEST_P(Encodings, TruncatedCharacterAtTheEndKeepsTheValidLines) {
  const EncodingCase& c = GetParam();
  // Takes the first byte of 心, which has two bytes in each of these charsets. The input ends with
  // a lead byte whose second half is missing.
  const std::string bytes = encodeText(*c.lyrics, c.charset) + "[00:20.00]" + encodeText("心", c.charset).substr(0, 1);
  const std::vector<Entry> got = load(bytes, c.codePage);
  std::vector<Entry> expected = load(*c.lyrics);
  // The cut line still counts as one timing. Its time is checked below, but its text is left open.
  // This ASSERT also makes end() - 1 and back() valid.
  ASSERT_EQ(got.size(), expected.size() + 1);
  EXPECT_EQ(std::vector<Entry>(got.begin(), got.end() - 1), expected);
  EXPECT_EQ(got.back().time, 20);
}

INSTANTIATE_TEST_SUITE_P(Lrc, Encodings,
                         ::testing::Values(EncodingCase{"Gbk", 936, "GBK", &kChineseSimplified},
                                           EncodingCase{"Big5", 950, "BIG5", &kChineseTraditional},
                                           EncodingCase{"ShiftJis", 932, "CP932", &kJapanese}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LrcDecoding, Utf8ByteOrderMarkOverridesTheCodePage) {
  const std::string lrc = "[00:01]héllo`wörld\n[00:02]你好\n";
  const std::vector<Entry> expected = {{1, "héllo", "wörld"}, {2, "你好", {}}};
  for (int32_t codePage : {0, 936, 950, 932, 949, 874, 1256}) {
    // The lyrics have non-ASCII characters in both the text and the comparison, so decoding with
    // one of these code pages instead of UTF-8 would change the result.
    EXPECT_EQ(load("\xEF\xBB\xBF" + lrc, codePage), expected) << codePage;
  }
  // The mark is skipped, so a tag right after it still opens the line.
  EXPECT_EQ(load("\xEF\xBB\xBF[00:01]a", 936), (std::vector<Entry>{{1, "a", {}}}));
}

TEST(LrcDecoding, Utf16WithoutMarkIsReadAsMultibyteText) {
  // Every other byte is a NUL, which ends each read line's text early.
  EXPECT_TRUE(load(encodeText("[00:01]a\n[00:02]b\n", "UTF-16LE"), 65001).empty());
}

// Files too short for uchardet to be sure, with the "Default" code page.
TEST(LrcDecoding, ShortLegacyFilesReadRightAsAnsi) {
  // Fixes the character type locale, so that the loads with code page 0 below do not depend on the
  // environment the tests run in.
  LocaleScope utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  const struct {
    const char* charset;
    std::string text;
  } cases[] = {
      {"GBK", "你好世界歌词"},  // was "ΔγΊΓΚΐ½ηΈθ΄Κ"
      {"BIG5", "周杰倫"},
      {"CP932", "こんにちは"},
      {"CP1252", "Señor Müller"},
  };
  for (const auto& c : cases) {
    // The carriage return before the line feed must not end up in the text, whichever charset is
    // detected.
    EXPECT_EQ(load(encodeText("[00:01.00]" + c.text + "\r\n", c.charset), 0), (std::vector<Entry>{{1, c.text, {}}}))
        << c.charset;
  }
}

TEST(LrcDecoding, UnknownCodePageFallsBackToAnsi) {
  // Plain ASCII, so the expected text does not depend on which charset the fallback picks.
  EXPECT_EQ(load("[00:01]plain\n", 12345), (std::vector<Entry>{{1, "plain", {}}}));
}

// ---------------------------------------------------------------------------
// Enhanced LRC: word times inside a line leave the text and keep their times.

struct WordCase {
  const char* name;
  std::string lrc;  // one timed line
  std::string text;
  // Pairs of a byte offset into text and a time in seconds, with the file's offset already taken
  // off.
  std::vector<WordTiming> words;
  std::optional<std::string> comparison;
  // Offsets here count from the start of the comparison, not of the whole line: in "Eins zwei" the
  // second word is at 5.
  std::vector<WordTiming> comparisonWords;
};

class WordTimes : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordTimes, LeaveTheTextWithTheirTimes) {
  const WordCase& c = GetParam();
  LyricsStore store;
  store.loadFromBytes(c.lrc, 65001);
  expectSound(store);
  // One line timing and the end marker. More would mean that a word time had been taken for a
  // line's time tag.
  ASSERT_EQ(store.timings().size(), 2u) << "word times are no line timings";
  // Uses at() so that an empty store ends in an exception instead of undefined behaviour.
  const LyricLine& line = store.lines().at(0);
  EXPECT_EQ(line.text, c.text);
  EXPECT_EQ(line.words, c.words);
  EXPECT_EQ(line.comparison, c.comparison);
  EXPECT_EQ(line.comparisonWords, c.comparisonWords);
}

// Each mark is removed and placed where the text stood at that moment. In the first case "Hello "
// is 6 bytes, so "big" starts at 6 and "world" at 10. The closing mark sits at 15, the length of
// the text, and gives the end of the last word. With two Chinese characters before it a mark sits
// at 2 * 3 = 6. In OnlyWordTimes both marks stay at 0, although the empty text then becomes one
// space.
INSTANTIATE_TEST_SUITE_P(
    Lrc, WordTimes,
    ::testing::Values(
        WordCase{"Words",
                 "[00:12.00]<00:12.00>Hello <00:12.50>big <00:13.00>world<00:13.80>\n",
                 "Hello big world",
                 {{0, 12.0}, {6, 12.5}, {10, 13.0}, {15, 13.8}},
                 {},
                 {}},
        WordCase{"WholeSeconds", "[00:01]<00:01>a<1:02>b\n", "ab", {{0, 1.0}, {1, 62.0}}, {}, {}},
        // Offsets are bytes of the UTF-8 text.
        WordCase{"Multibyte", "[00:01]<00:01.00>你好<00:01.50>世界\n", "你好世界", {{0, 1.0}, {6, 1.5}}, {}, {}},
        WordCase{"Offset", "[offset:500]\n[00:10.00]<00:10.00>a <00:10.50>b\n", "a b", {{0, 9.5}, {2, 10.0}}, {}, {}},
        WordCase{"Comparison",
                 "[00:01]<00:01.00>One <00:01.50>two`<00:01.00>Eins <00:01.50>zwei\n",
                 "One two",
                 {{0, 1.0}, {4, 1.5}},
                 "Eins zwei",
                 {{0, 1.0}, {5, 1.5}}},
        WordCase{"OnlyWordTimes", "[00:01]<00:01.00><00:02.00>\n", " ", {{0, 1.0}, {0, 2.0}}, {}, {}},
        // Anything else in angle brackets is text.
        WordCase{"NotTimes",
                 "[00:01]<3 <Chorus> a<b>c <00:12.34 <:12> <12:> <1a:00> <00:12.> <-1:00> <>\n",
                 "<3 <Chorus> a<b>c <00:12.34 <:12> <12:> <1a:00> <00:12.> <-1:00> <>",
                 {},
                 {},
                 {}},
        WordCase{"LeftAngleBeforeATime", "[00:01]<<00:02.00>x\n", "<x", {{1, 2.0}}, {}, {}},
        WordCase{"Milliseconds", "[00:01]<00:01.234>a\n", "a", {{0, 1.234}}, {}, {}},
        WordCase{"UnclosedAtTheEnd", "[00:01]a <00:02.00\n", "a <00:02.00", {}, {}, {}},
        WordCase{"ClosedTwice", "[00:01]<00:02.00>>x\n", ">x", {{0, 2.0}}, {}, {}},
        WordCase{"TextBeforeTheFirstWord", "[00:01]Oh, <00:02.00>yes\n", "Oh, yes", {{4, 2.0}}, {}, {}},
        // A "[" right after text makes the bracketed token text, marks and all.
        WordCase{"InBracketedText", "[00:01]a[<00:02.00>b]c\n", "abc", {{1, 2.0}}, {}, {}},
        WordCase{"OnlyTheComparisonHasWords",
                 "[00:01]Plain`<00:01.00>Mot <00:01.40>à mot\n",
                 "Plain",
                 {},
                 "Mot à mot",
                 {{0, 1.0}, {4, 1.4}}},
        // A time too large to place is still no text.
        WordCase{"Unplaceable", "[00:01]a<" + repeat("9", 400) + ":00>b\n", "ab", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordTimes, MixedFileKeepsPlainLinesPlain) {
  LyricsStore store;
  // Mixes a line without marks, a line with marks and one whose angle brackets hold no time. The
  // second checks that a mark inside a word joins its halves: "kara" is 4 bytes, so "oke" starts
  // at 4.
  store.loadFromBytes("[00:01]plain\n[00:02]<00:02.00>kara<00:02.50>oke\n[00:03]<not a time>\n", 65001);
  expectSound(store);
  ASSERT_EQ(store.lines().size(), 3u);
  EXPECT_EQ(store.lines()[0].text, "plain");
  EXPECT_TRUE(store.lines()[0].words.empty());
  EXPECT_EQ(store.lines()[1].text, "karaoke");
  EXPECT_EQ(store.lines()[1].words, (std::vector<WordTiming>{{0, 2.0}, {4, 2.5}}));
  EXPECT_EQ(store.lines()[2].text, "<not a time>");
  EXPECT_TRUE(store.lines()[2].words.empty());
}

// The time tag a line's word times were written for, when it has several.
TEST(WordTimes, AreWrittenAgainstTheLatestTagBeforeTheFirstWord) {
  struct Case {
    const char* name;
    std::string lrc;
    // The tag's time as written in the file. The check below subtracts the offset.
    double writtenAt;
  };
  // With tags at 12 and 100, a first word at 100 picks 100 and one at 12.2 picks 12, in whatever
  // order the tags stand. A first word at 11 lies before both tags and falls back to the earliest,
  // as does a line without words.
  const Case cases[] = {
      {"one tag", "[00:12]<00:12.00>a\n", 12},
      {"words of the second time", "[00:12][01:40]<01:40.00>a\n", 100},
      {"words of the first time", "[00:12][01:40]<00:12.20>a\n", 12},
      {"tags out of order", "[01:40][00:12]<00:12.50>a\n", 12},
      {"words before every tag", "[00:12][00:20]<00:11.00>a\n", 12},
      {"offset applies to both", "[offset:500]\n[00:12][01:40]<01:40.00>a\n", 100},
      {"no words", "[00:20][00:12]a\n", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LyricsStore store;
    store.loadFromBytes(c.lrc, 65001);
    ASSERT_EQ(store.lines().size(), 1u);
    // Both values are in seconds: with an offset of 500 the tag at 100 is expected as 100 - 0.5 =
    // 99.5.
    EXPECT_DOUBLE_EQ(store.lines()[0].wordsWrittenAt, c.writtenAt - store.offset());
  }
}

// ---------------------------------------------------------------------------
// Line length: a line is read whole, however long, in every encoding (pieces
// of 2047 characters would cut its text and lose the time tags across a cut).

struct LongLineCase {
  const char* name;
  int32_t codePage;
  const char* charset;  // nullptr: UTF-8 as written
  // A string and not a char, because a character such as 中 takes several bytes. Lengths in these
  // tests count characters.
  std::string filler;   // one character
};

class LongLines : public ::testing::TestWithParam<LongLineCase> {};

std::string encodedFor(const LongLineCase& c, const std::string& text) {
  // Has to come before the comparison below, since a std::string must not be built from a null
  // pointer.
  if (c.charset == nullptr) return text;
  const std::string bytes = encodeText(text, c.charset);
  // Compared as a string because == on two const char pointers would compare addresses. UTF-16
  // needs its mark here, as text without one is read as multibyte text.
  return std::string(c.charset) == "UTF-16LE" ? "\xFF\xFE" + bytes : bytes;
}

TEST_P(LongLines, KeepTheirWholeText) {
  const LongLineCase& c = GetParam();
  // A time tag right after text is text, on a long line as on a short one.
  const std::string text = "[00:01]" + repeat(c.filler, 3000) + "[00:02]b\n[00:03]c\n";
  const std::vector<Entry> got = load(encodedFor(c, text), c.codePage);
  // Two and not three: the tag after the filler adds no timing, and the line after the long one
  // must still load.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Entry{1, repeat(c.filler, 3000) + "00:02b", {}}));
  EXPECT_EQ(got[1], (Entry{3, "c", {}}));
}

TEST_P(LongLines, KeepEveryTimeTag) {
  const LongLineCase& c = GetParam();
  // 400 tags of ten characters: 4000 characters before the text.
  std::string tags;
  for (int i = 0; i < 400; ++i) {
    char tag[16];
    // Ten characters and the terminating NUL fit the 16 bytes. The last tag, for i = 399, is
    // "[06:39.00]".
    std::snprintf(tag, sizeof tag, "[%02d:%02d.00]", i / 60, i % 60);
    tags += tag;
  }
  // The closing line is at 99 * 60 = 5940 s, later than the 400 tags, so it sorts last and got[i]
  // belongs to second i.
  const std::vector<Entry> got = load(encodedFor(c, tags + c.filler + "\n[99:00]end\n"), c.codePage);
  ASSERT_EQ(got.size(), 401u);
  for (int i = 0; i < 400; ++i) ASSERT_EQ(got[i], (Entry{double(i), c.filler, {}})) << i;
  EXPECT_EQ(got[400], (Entry{99 * 60, "end", {}}));
}

INSTANTIATE_TEST_SUITE_P(Lrc, LongLines,
                         ::testing::Values(LongLineCase{"Ascii", 65001, nullptr, "a"},
                                           LongLineCase{"Gbk", 936, "GBK", "中"},
                                           LongLineCase{"Utf16", 0, "UTF-16LE", "中"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Hostile input: the store stays sound and the valid lines still load.

struct HostileCase {
  const char* name;
  // Raw input that may hold NULs and invalid sequences, so it must carry its own length.
  std::string bytes;
  int32_t codePage;
  // Entries that must be present exactly. A row may list fewer than it counts where the text of a
  // broken line is left open.
  std::vector<Entry> mustContain;
  // Compared with the result of entries(), so the end marker is not counted.
  size_t timings;  // real timings expected
};

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, LoadsSoundly) {
  const HostileCase& c = GetParam();
  const std::vector<Entry> got = load(c.bytes, c.codePage);
  // An EXPECT, so that after a wrong count the search below still reports which valid lines are
  // missing.
  EXPECT_EQ(got.size(), c.timings);
  for (const Entry& e : c.mustContain) EXPECT_NE(std::find(got.begin(), got.end(), e), got.end()) << e.text;
}

std::string manyTags(int count) {
  std::string out;
  // Numbers are not padded: for i = 65 the tag is "[1:5]", which reads as 65 s. Each tag thus has
  // its own second, and the last of 200 is at 199.
  for (int i = 0; i < count; ++i) out += "[" + std::to_string(i / 60) + ":" + std::to_string(i % 60) + "]";
  return out + "x\n";
}

// Two literals are split because an escape takes in the digits after it: "\0" followed by 1 would
// become one octal escape, and "\xFD" followed by b one hexadecimal escape. A time that cannot be
// placed costs its own line and no other, so those rows count 1 with y kept. A broken UTF-8 byte
// is expected as U+FFFD, and the second line of that row is only counted.
const HostileCase kHostileCases[] = {
    {"TwoHundredTagsOnOneLine",
     manyTags(200) + "[10:00]y\n",
     65001,
     {{0, "x", {}}, {199, "x", {}}, {600, "y", {}}},
     201},
    {"HugeMinutes", "[99999999:99.99]x\n[00:01]y\n", 65001, {{99999999.0 * 60 + 99.99, "x", {}}, {1, "y", {}}}, 2},
    // A time that cannot be placed before the end marker is dropped.
    {"MinutesBeyondDouble", "[" + repeat("9", 400) + ":00]x\n[00:01]y\n", 65001, {{1, "y", {}}}, 1},
    {"SecondsBeyondEndMarker", "[00:" + repeat("9", 40) + "]x\n[00:01]y\n", 65001, {{1, "y", {}}}, 1},
    {"OffsetBeyondDoubleIsIgnored", "[offset:" + repeat("9", 400) + "]\n[00:01]y\n", 65001, {{1, "y", {}}}, 1},
    {"NegativeTimeAfterOffset", "[offset:2500]\n[00:01]x\n", 65001, {{-1.5, "x", {}}}, 1},
    {"OffsetWithoutNumber", "[offset:abc]\n[00:01]x\n", 65001, {{1, "x", {}}}, 1},
    {"OddLengthUtf16",
     "\xFF\xFE" + encodeText("[00:01]a\n[00:02]b", "UTF-16LE") + "\x5B",
     936,
     {{1, "a", {}}, {2, "b", {}}},
     2},
    {"OnlyUtf16Mark", "\xFF\xFE", 0, {}, 0},
    {"OnlyUtf16MarkAndOneByte", "\xFF\xFE\x5B", 0, {}, 0},
    {"OnlyUtf8Mark", "\xEF\xBB\xBF", 936, {}, 0},
    {"Empty", "", 0, {}, 0},
    {"NulEndsTheLineText", bytesOf("[00:01]ab\0cd\n[00:02]ef\n"), 65001, {{1, "ab", {}}, {2, "ef", {}}}, 2},
    {"NulInsideATag",
     bytesOf("[00:0\0"
             "1]x\n[00:02]ef\n"),
     65001,
     {{2, "ef", {}}},
     1},
    {"NulsOnly", std::string(5000, '\0'), 0, {}, 0},
    {"InvalidUtf8",
     "[00:01]a\xC3\n[00:02]\xFF\xFE\xFD"
     "b\n",
     65001,
     {{1, "a\xEF\xBF\xBD", {}}},
     2},
    {"DelimitersOnly", "[[[[]]]]\r\r\n\n]][[", 0, {}, 0},
    // Read whole, a tag of digits only is a time of 0, however long.
    {"LongTagOfDigits", "[" + repeat("1", 3000) + "]x\n[00:01]y\n", 65001, {{0, "x", {}}, {1, "y", {}}}, 2},
    {"BinaryNoise", "\x80\x81\xFE\xFF\x01\n[00:01]\x81\x40ok\n", 936, {{1, "丂ok", {}}}, 1},
};

INSTANTIATE_TEST_SUITE_P(Lrc, Hostile, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LrcHostile, EveryCodePageSurvivesTruncationAnywhere) {
  const std::string bytes = encodeText(kChineseSimplified, "GBK");
  // Most of these code pages do not fit the bytes, so the texts may come out as anything. Only the
  // invariants are checked, on a new store for each cut.
  for (int32_t codePage : {0, 936, 950, 932, 949, 874, 1256, 65001}) {
    // Steps of three cut inside two-byte characters as well as between them and inside tags. A cut
    // of 0 loads empty input.
    for (size_t cut = 0; cut <= bytes.size(); cut += 3) {
      LyricsStore store;
      store.loadFromBytes(bytes.substr(0, cut), codePage);
      expectSound(store);
    }
  }
}

// ---------------------------------------------------------------------------
// Store operations

TEST(LrcStore, ShiftMovesEveryTimingButTheEndMarker) {
  LyricsStore store;
  store.loadFromBytes("[00:10]a\n[00:20]b\n", 65001);
  store.shiftLyricTimes(0.5);
  store.shiftLyricTimes(0.5);
  // The two shifts add up to one second. Halves are exact in binary, so the exact comparison of
  // Entry holds.
  EXPECT_EQ(entries(store), (std::vector<Entry>{{11, "a", {}}, {21, "b", {}}}));
  EXPECT_EQ(store.timings().back().time, LyricsStore::kEndMarkerTime);
  // Loading the same text again must start from the file's own times, not from the shifted ones.
  store.loadFromBytes("[00:10]a\n[00:20]b\n", 65001);
  EXPECT_EQ(entries(store), (std::vector<Entry>{{10, "a", {}}, {20, "b", {}}}));
}

TEST(LrcStore, ShiftDoesNothingWhenNotLoaded) {
  LyricsStore store;
  EXPECT_FALSE(store.loadLyrics(cadenzo::test::freshFolder() + "/none.mp3", {}));
  // The failed load still leaves an end marker in the list. Were the shift applied to an unloaded
  // store, it could move that marker.
  store.shiftLyricTimes(-0.5);
  ASSERT_EQ(store.timings().size(), 1u);
  EXPECT_EQ(store.timings()[0].time, LyricsStore::kEndMarkerTime);
}

TEST(LrcStore, ClearEmptiesEverything) {
  LyricsStore store;
  store.loadFromBytes("[offset:100]\n[00:10]a\n", 65001);
  // The window holds plain pointers into lines(). Clearing destroys those lines, so a pointer left
  // in the window would dangle.
  store.window().line[0] = &store.lines()[0];
  store.clearLyrics();
  EXPECT_FALSE(store.loaded());
  // Differs from a failed load, which leaves the end marker and one empty line. After a clear both
  // lists are empty, so expectSound does not apply and the end marker cannot be relied on.
  EXPECT_TRUE(store.timings().empty());
  EXPECT_TRUE(store.lines().empty());
  EXPECT_EQ(store.offset(), 0);
  EXPECT_EQ(store.window().line[0], nullptr);
}

TEST(LrcStore, LoadEmptiesTheWindow) {
  LyricsStore store;
  store.loadFromBytes("[00:10]a\n", 65001);
  store.window().line[0] = &store.lines()[0];
  store.window().time[0] = 10;
  // Replaces the lines while the window still points at an old one. The check afterwards compares
  // the pointer with null and does not follow it.
  store.loadFromBytes("[00:10]b\n", 65001);
  EXPECT_EQ(store.window().line[0], nullptr);
  EXPECT_EQ(store.window().time[0], 0);
}

TEST(LrcStore, FileWithoutTimedLinesIsLoadedAndEmpty) {
  LyricsStore store;
  store.loadFromBytes("[ar:x]\njust text\n", 65001);
  EXPECT_TRUE(store.loaded());
  // Only the end marker. Whether a file was loaded and whether it has timed lines are separate
  // questions, so code that needs a line must look at the timings as well.
  EXPECT_EQ(store.timings().size(), 1u);
  expectSound(store);
}

// ---------------------------------------------------------------------------
// Finding the file

struct PathCase {
  const char* name;
  bool useFolder;
  std::string folder;
  std::string audio;
  std::string expected;
};

class LyricsPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(LyricsPaths, Are) {
  const PathCase& c = GetParam();
  // Works on the path strings through a static call, so none of these files has to exist. The last
  // field of the settings is the code page, which has no part in the path.
  EXPECT_EQ(LyricsStore::lyricsPathFor(c.audio, {c.useFolder, c.folder, 0}), c.expected);
}

// The extension starts at the last dot of the file name, so "a.b.mp3" becomes "a.b.lrc". In
// "/My.Music/Song" the dot stands before the last slash, so nothing is cut and ".lrc" is added.
// With a folder in use the audio file's own directory is replaced, and a slash is put in where the
// folder lacks one.
INSTANTIATE_TEST_SUITE_P(
    Lrc, LyricsPaths,
    ::testing::Values(
        PathCase{"BesideTheAudio", false, "", "/Storage Card/Music/Song.mp3", "/Storage Card/Music/Song.lrc"},
        PathCase{"InTheFolder", true, "/Lyrics/", "/Music/Artist - Song.ogg", "/Lyrics/Artist - Song.lrc"},
        PathCase{"FolderWithoutTrailingSlash", true, "/Lyrics", "/Music/Artist - Song.ogg",
                 "/Lyrics/Artist - Song.lrc"},
        PathCase{"EmptyFolderLooksBeside", true, "", "/Music/Song.mp3", "/Music/Song.lrc"},
        PathCase{"FolderIgnoredWhenOff", false, "/Lyrics/", "/Music/Song.mp3", "/Music/Song.lrc"},
        PathCase{"NoExtension", false, "", "/Music/Song", "/Music/Song.lrc"},
        PathCase{"DotInAFolderIsNoExtension", false, "", "/My.Music/Song", "/My.Music/Song.lrc"},
        PathCase{"LastDotOnly", false, "", "/Music/a.b.mp3", "/Music/a.b.lrc"},
        PathCase{"BareName", false, "", "Song.mp3", "Song.lrc"},
        PathCase{"BareNameInTheFolder", true, "/Lyrics/", "Song.mp3", "/Lyrics/Song.lrc"},
        PathCase{"LrcPathItself", false, "", "/Music/Song.lrc", "/Music/Song.lrc"}),
    [](const auto& info) { return std::string(info.param.name); });

// GoogleTest builds a new fixture for each test, so the two folders are requested again each time.
// The audio files are not created in these tests, since only their path is used to find the
// lyrics.
class LyricsFiles : public ::testing::Test {
 protected:
  std::string music = cadenzo::test::freshFolder("music");
  std::string lyrics = cadenzo::test::freshFolder("lyrics");
};

TEST_F(LyricsFiles, FolderSettingChoosesWhichFileIsRead) {
  // Both files have the same name and differ in their text, so the text loaded tells which one was
  // read.
  writeFile(music + "/Artist - Song.lrc", "[00:01]beside\n");
  writeFile(lyrics + "/Artist - Song.lrc", "[00:01]folder\n");
  LyricsStore store;
  const std::string audio = music + "/Artist - Song.ogg";
  for (const std::string& folder : {lyrics + "/", lyrics}) {
    ASSERT_TRUE(store.loadLyrics(audio, {true, folder, 0}));
    EXPECT_EQ(entries(store), (std::vector<Entry>{{1, "folder", {}}})) << folder;
  }
  // The setting is on but the folder is empty, so the file beside the audio is used, although a
  // matching one exists in the lyrics folder.
  ASSERT_TRUE(store.loadLyrics(audio, {true, "", 0}));
  EXPECT_EQ(entries(store), (std::vector<Entry>{{1, "beside", {}}}));
  ASSERT_TRUE(store.loadLyrics(audio, {false, lyrics + "/", 0}));
  EXPECT_EQ(entries(store), (std::vector<Entry>{{1, "beside", {}}}));
}

TEST_F(LyricsFiles, UpperCaseExtensionIsFoundWhenLowerIsMissing) {
  writeFile(music + "/Song.LRC", "[00:01]upper\n");
  LyricsStore store;
  ASSERT_TRUE(store.loadLyrics(music + "/Song.mp3", {}));
  EXPECT_EQ(entries(store), (std::vector<Entry>{{1, "upper", {}}}));
  // Now both spellings exist, and the lower case one must win.
  writeFile(music + "/Song.lrc", "[00:01]lower\n");
  ASSERT_TRUE(store.loadLyrics(music + "/Song.mp3", {}));
  EXPECT_EQ(entries(store), (std::vector<Entry>{{1, "lower", {}}}));
}

TEST_F(LyricsFiles, MissingFileLeavesTheEndMarkerAndOneEmptyLine) {
  LyricsStore store;
  // Loads something first, so that the test also shows that a failed load removes the previous
  // song's lines.
  store.loadFromBytes("[00:01]old\n", 65001);
  EXPECT_FALSE(store.loadLyrics(music + "/Missing.mp3", {}));
  EXPECT_FALSE(store.loaded());
  ASSERT_EQ(store.timings().size(), 1u);
  EXPECT_EQ(store.timings()[0].time, LyricsStore::kEndMarkerTime);
  // The one empty line is what the end marker's index 0 refers to, so that following a timing to
  // its line stays valid after a failed load.
  ASSERT_EQ(store.lines().size(), 1u);
  EXPECT_EQ(store.lines()[0].text, "");
  EXPECT_FALSE(store.lines()[0].comparison);
}

TEST_F(LyricsFiles, EmptyFileCountsAsLoaded) {
  writeFile(music + "/Song.lrc", "");
  LyricsStore store;
  // That the file exists decides the result, not what is in it: a missing file gives false and an
  // empty one true.
  EXPECT_TRUE(store.loadLyrics(music + "/Song.mp3", {}));
  EXPECT_TRUE(store.loaded());
  expectSound(store);
}

TEST_F(LyricsFiles, FolderOrFifoUnderTheNameIsNoLyricsFile) {
  std::filesystem::create_directory(music + "/Folder.lrc");
  // Opening a FIFO for reading normally blocks until something opens it for writing, so a loader
  // that simply opened it would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((music + "/Fifo.lrc").c_str(), 0600), 0);
  LyricsStore store;
  EXPECT_FALSE(store.loadLyrics(music + "/Folder.mp3", {}));
  EXPECT_FALSE(store.loadLyrics(music + "/Fifo.mp3", {}));  // must not wait for a writer
}

TEST_F(LyricsFiles, CodePageSettingDecodesTheFile) {
  writeFile(music + "/Song.lrc", encodeText(kChineseSimplified, "GBK"));
  LyricsStore store;
  ASSERT_TRUE(store.loadLyrics(music + "/Song.mp3", {false, "", 936}));
  // The expected entries come from the UTF-8 source of the same lyrics, so the file path and the
  // in-memory path must agree.
  EXPECT_EQ(entries(store), load(kChineseSimplified));
}

}  // namespace
}  // namespace cadenzo::lyrics
