// ID3v1 tags, Vorbis comments and the genre table: what each field of a
// TagInfo ends up holding for well-formed and broken input.
#include <gtest/gtest.h>
#include <tremor/ivorbiscodec.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "decoders/genre_table.h"
#include "decoders/id3v1.h"
#include "decoders/vorbis_comments.h"
#include "decoders/vorbis_tag.h"
#include "engine/player_engine.h"
#include "tests/support/legacy_text.h"
#include "tests/support/test_home.h"
#include "tests/support/utf8_locale.h"

namespace cadenzo::test {
namespace {

using decoders::CommentSlots;
using decoders::kCommentSlotUnits;

// The stream is a local, so it is flushed and closed on the way out, and the caller gets a path
// whose bytes are already complete when a reader opens it.
std::string writeFile(const std::string& bytes, const std::string& name = "f.mp3") {
  const std::string path = freshFolder("tag") + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The count comes from the string's own size, so the zero bytes that pad an ID3 block reach the
  // file like any others.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Copies up to the first zero unit and knows nothing of the field's width. It therefore tells
// nothing about what lies behind the terminator; tests that care about the tail check the array
// itself.
std::u16string text(const char16_t* units) { return std::u16string(units); }

// A record full of leftovers, so a field the reader forgets to end or clear shows.
TagInfo dirtyTag() {
  TagInfo tag;
  // Treats everything before padding as one run of 16-bit units, so the text fields are filled
  // without being named and hold no zero anywhere.
  std::fill_n(reinterpret_cast<char16_t*>(&tag), offsetof(TagInfo, padding) / sizeof(char16_t), u'x');
  // This zero is where text() stops if a reader left the last field unterminated. Such a test then
  // fails with a string of x instead of reading on past the record.
  tag.padding = 0;
  // No test here expects -7, so a number the reader did not store can be told from a real 0.
  tag.year = -7;
  tag.track = -7;
  return tag;
}

// ------------------------------------------------------------------ ID3v1

// Raw field bytes; each is cut or zero-padded to its width.
struct Id3Fields {
  // These defaults pair with the expected values in Id3Case, which lets a case name just the
  // fields it is about. Change one side and the other has to follow.
  std::string title = "T";
  std::string artist = "A";
  std::string album = "L";
  std::string year = "2001";
  std::string comment = "C";
  // 255 lies past the 148 names of the table, so a case that leaves the genre alone expects an
  // empty text.
  uint8_t genre = 255;
};

// "Song" at width 30 becomes four letters and 26 zeros, while a longer text loses its end. A text
// of exactly the width gets no zero at all, as the format allows.
std::string fieldBytes(const std::string& bytes, size_t width) {
  std::string out = bytes.substr(0, width);
  out.resize(width, '\0');
  return out;
}

std::string id3Block(const Id3Fields& f) {
  // The widths add up to 3 + 30 + 30 + 30 + 4 + 30 = 127 bytes, and the genre byte makes 128. The
  // reject cases depend on that total.
  std::string block = "TAG" + fieldBytes(f.title, 30) + fieldBytes(f.artist, 30) + fieldBytes(f.album, 30) +
                      fieldBytes(f.year, 4) + fieldBytes(f.comment, 30);
  block += static_cast<char>(f.genre);
  return block;
}

// An ID3v1.1 comment: the text in 28 bytes, a zero, the track byte.
std::string v11Comment(const std::string& comment, uint8_t track) {
  // 28 + 1 + 1 gives exactly 30 bytes, so fieldBytes() in id3Block() passes the result through
  // unchanged. The zero has to be added as a char: as a string literal it would count as empty and
  // the track would move to byte 28.
  return fieldBytes(comment, 28) + '\0' + static_cast<char>(track);
}

// Some audio-like bytes, then the tag.
std::string mpegWithTag(const Id3Fields& f) { return std::string(1000, '\xFF') + id3Block(f); }

// One input tag and what the reader should make of it. The field initializers must stay in
// declaration order, since the cases below use designated initializers.
struct Id3Case {
  const char* name;
  Id3Fields fields;
  std::u16string title = u"T";
  std::u16string artist = u"A";
  std::u16string album = u"L";
  std::u16string comment = u"C";
  std::u16string genre = u"";
  int32_t year = 2001;
  // The default comment "C" is padded with zeros, so its byte 28 is zero and the track byte after
  // it is 0 as well.
  int32_t track = 0;
};
// googletest finds this by argument-dependent lookup and prints the case name in failures instead
// of a dump of the struct's bytes.
void PrintTo(const Id3Case& c, std::ostream* os) { *os << c.name; }

class Id3v1Read : public testing::TestWithParam<Id3Case> {};

TEST_P(Id3v1Read, FillsEveryField) {
  const Id3Case& c = GetParam();
  TagInfo tag = dirtyTag();
  // The 1000 bytes in front mean the tag has to be located from the end of the file. ASSERT ends
  // the test on a refusal, because the fields would then just show leftovers.
  ASSERT_TRUE(decoders::readId3v1(writeFile(mpegWithTag(c.fields)), tag));
  EXPECT_EQ(text(tag.title), c.title);
  EXPECT_EQ(text(tag.artist), c.artist);
  EXPECT_EQ(text(tag.album), c.album);
  EXPECT_EQ(text(tag.comment), c.comment);
  EXPECT_EQ(text(tag.genre), c.genre);
  EXPECT_EQ(tag.year, c.year);
  EXPECT_EQ(tag.track, c.track);
}

// 26 small and 4 capital letters fill a field to the last byte. With no zero in the input, the
// terminator has to come from the reader.
const std::string k30Letters = "abcdefghijklmnopqrstuvwxyzABCD";

// Spaces are trimmed at the end of the text only when they reach the end of the field: "Song" and
// 26 spaces reads as "Song", but "Song " followed by zeros keeps its space. Byte 28 of the comment
// decides about the track: zero makes byte 29 a track from 0 to 255, while the 0x01 in
// NonZeroByte28MeansNoTrack leaves both bytes in the text and the track at 0. The year stops at
// the first non-digit, so "199x" gives 199 and "abcd" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Tags, Id3v1Read,
    testing::Values(
        Id3Case{.name = "PlainV1",
                .fields = {.title = "Song",
                           .artist = "Band",
                           .album = "Record",
                           .year = "1999",
                           .comment = "Thirty bytes of comment text!!",
                           .genre = 17},
                .title = u"Song",
                .artist = u"Band",
                .album = u"Record",
                .comment = u"Thirty bytes of comment text!!",
                .genre = u"Rock",
                .year = 1999},
        Id3Case{.name = "V11Track", .fields = {.comment = v11Comment("Short", 7)}, .comment = u"Short", .track = 7},
        Id3Case{.name = "V11FullComment",
                .fields = {.comment = v11Comment(std::string(28, 'c'), 7)},
                .comment = std::u16string(28, u'c'),
                .track = 7},
        Id3Case{
            .name = "V11TrackIsUnsigned", .fields = {.comment = v11Comment("x", 255)}, .comment = u"x", .track = 255},
        Id3Case{.name = "NonZeroByte28MeansNoTrack",
                .fields = {.comment = std::string(28, 'c') + "\x01\x07"},
                .comment = std::u16string(28, u'c') + u"\x01\x07"},
        Id3Case{.name = "TrailingSpacesGo", .fields = {.title = "Song" + std::string(26, ' ')}, .title = u"Song"},
        Id3Case{
            .name = "SpacesBeforeZerosStay", .fields = {.title = "Song " + std::string(25, '\0')}, .title = u"Song "},
        Id3Case{.name = "InnerSpacesStay", .fields = {.artist = "A  B" + std::string(26, ' ')}, .artist = u"A  B"},
        Id3Case{.name = "AllSpaces", .fields = {.album = std::string(30, ' ')}, .album = u""},
        Id3Case{.name = "FullWidthField",
                .fields = {.title = k30Letters, .artist = k30Letters},
                .title = u"abcdefghijklmnopqrstuvwxyzABCD",
                .artist = u"abcdefghijklmnopqrstuvwxyzABCD"},
        Id3Case{.name = "TextEndsAtFirstZero", .fields = {.title = std::string("Ab\0cd", 5)}, .title = u"Ab"},
        Id3Case{.name = "YearLetterLast", .fields = {.year = "199x"}, .year = 199},
        Id3Case{.name = "YearLeadingZeros", .fields = {.year = "0042"}, .year = 42},
        Id3Case{.name = "YearSpaces", .fields = {.year = "    "}, .year = 0},
        Id3Case{.name = "YearLetters", .fields = {.year = "abcd"}, .year = 0},
        Id3Case{.name = "Genre0", .fields = {.genre = 0}, .genre = u"Blues"},
        Id3Case{.name = "Genre67", .fields = {.genre = 67}, .genre = u"Psychadelic"},
        Id3Case{.name = "Genre147", .fields = {.genre = 147}, .genre = u"Synthpop"},
        Id3Case{.name = "Genre148", .fields = {.genre = 148}, .genre = u""},
        Id3Case{.name = "Genre255", .fields = {.genre = 255}, .genre = u""}),
    [](const testing::TestParamInfo<Id3Case>& info) { return std::string(info.param.name); });

TEST(Id3v1, GenreAboveTableClearsTheWholeField) {
  TagInfo tag = dirtyTag();
  ASSERT_TRUE(decoders::readId3v1(writeFile(mpegWithTag({.genre = 200})), tag));
  // The Genre148 and Genre255 cases would pass with just the first unit zeroed, since text() stops
  // there. This looks at the whole array.
  EXPECT_TRUE(std::all_of(std::begin(tag.genre), std::end(tag.genre), [](char16_t c) { return c == 0; }));
}

// The bytes are the complete file, with nothing put in front or behind.
struct RejectCase {
  const char* name;
  std::string bytes;
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class Id3v1Reject : public testing::TestWithParam<RejectCase> {};

TEST_P(Id3v1Reject, ReturnsFalse) {
  TagInfo tag = dirtyTag();
  EXPECT_FALSE(decoders::readId3v1(writeFile(GetParam().bytes), tag));
}

// OneByteShort has 127 bytes, one fewer than a tag. In TagNotAtEnd the extra byte shifts the last
// 128 bytes so that they begin with "AG". NoTag matches the first letter of the magic at any
// offset but not the second, so all three letters have to be compared, and with their case.
INSTANTIATE_TEST_SUITE_P(Files, Id3v1Reject,
                         testing::Values(RejectCase{"Empty", ""},
                                         RejectCase{"OneByteShort", id3Block({}).substr(0, 127)},
                                         RejectCase{"OtherMagic", "TAF" + id3Block({}).substr(3)},
                                         RejectCase{"LowerCaseMagic", "tag" + id3Block({}).substr(3)},
                                         RejectCase{"TagNotAtEnd", mpegWithTag({}) + "x"},
                                         RejectCase{"NoTag", std::string(4000, 'T')}),
                         [](const testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

// With no audio in front, the tag starts at offset 0. This is the smallest file that is accepted,
// the counterpart of OneByteShort.
TEST(Id3v1, ExactlyTheTagIsEnough) {
  TagInfo tag = dirtyTag();
  ASSERT_TRUE(decoders::readId3v1(writeFile(id3Block({.title = "Only"})), tag));
  EXPECT_EQ(text(tag.title), u"Only");
}

TEST(Id3v1, MissingFileAndFolderReturnFalse) {
  TagInfo tag = dirtyTag();
  EXPECT_FALSE(decoders::readId3v1(freshFolder("tag") + "/missing.mp3", tag));
  // A folder exists under its path but has no tag bytes to give, so success in finding the path
  // must not count as success in reading it.
  EXPECT_FALSE(decoders::readId3v1(freshFolder("tag"), tag));
  EXPECT_FALSE(decoders::readId3v1("", tag));
}

// The tag's legacy bytes go through the one "ANSI" conversion; with a UTF-8
// locale, Latin-1 bytes are not valid UTF-8 and still read as the Windows
// Western code page would read them.
class Id3v1Locale : public test::Utf8LocaleTest {};

TEST_F(Id3v1Locale, Latin1AndUtf8TextsReadRight) {
  TagInfo tag = dirtyTag();
  // The title's E9 lacks its two continuation bytes and FC cannot start a UTF-8 sequence, so both
  // read as Windows Western. The album's C3 A9 and E2 82 AC are complete sequences. All three sit
  // in one tag, so one valid UTF-8 field must not pull the others along.
  const Id3Fields fields{.title = "Caf\xE9", .artist = "M\xFCller", .album = "Caf\xC3\xA9 \xE2\x82\xAC"};
  ASSERT_TRUE(decoders::readId3v1(writeFile(mpegWithTag(fields)), tag));
  EXPECT_EQ(text(tag.title), u"Café");
  EXPECT_EQ(text(tag.artist), u"Müller");
  EXPECT_EQ(text(tag.album), u"Café €");  // valid in the locale: taken as UTF-8
}

// A phone with the Chinese code page wrote this tag. uchardet alone is sure
// of the title only; a one-character artist of the rarer GBK characters
// reads as Japanese on its own. Read together, every field is Chinese.
TEST_F(Id3v1Locale, GbkFieldsAreReadTogether) {
  // GBK takes two bytes for each of these characters, so the title has 14 bytes and the album 2.
  // None of the fields is cut at its width, which would leave half a character.
  const Id3Fields fields{.title = encodeText("月亮代表我的心", "GBK"),
                         .artist = encodeText("邓丽君", "GBK"),
                         .album = encodeText("喆", "GBK"),
                         .comment = encodeText("经典老歌", "GBK")};
  TagInfo tag = dirtyTag();
  ASSERT_TRUE(decoders::readId3v1(writeFile(mpegWithTag(fields)), tag));
  EXPECT_EQ(text(tag.title), u"月亮代表我的心");
  EXPECT_EQ(text(tag.artist), u"邓丽君");  // was "µËÀö¾ý"
  EXPECT_EQ(text(tag.album), u"喆");
  EXPECT_EQ(text(tag.comment), u"经典老歌");
}

TEST_F(Id3v1Locale, FieldOfFourByteCharactersStaysWhole) {
  // Seven U+1F3B5 (28 bytes) and two letters: 16 units, well inside 30.
  std::string title;
  for (int i = 0; i < 7; ++i) title += "\xF0\x9F\x8E\xB5";
  // The two letters bring the title to 30 bytes, so the field has no padding zero and a copy that
  // stopped one byte early would lose the b.
  title += "ab";
  TagInfo tag = dirtyTag();
  ASSERT_TRUE(decoders::readId3v1(writeFile(mpegWithTag({.title = title})), tag));
  std::u16string expected;
  for (int i = 0; i < 7; ++i) expected += u"\U0001F3B5";
  EXPECT_EQ(text(tag.title), expected + u"ab");
}

// ------------------------------------------------------------ genre table

TEST(GenreTable, HasExactly148DistinctNames) {
  std::set<std::u16string_view> names;
  for (size_t i = 0; i < decoders::kGenreCount; ++i) {
    EXPECT_FALSE(decoders::genreName(i).empty()) << i;
    // The set compares the characters, not the addresses, so a name entered twice under different
    // indexes makes the set smaller than 148.
    names.insert(decoders::genreName(i));
  }
  EXPECT_EQ(decoders::kGenreCount, 148u);
  EXPECT_EQ(names.size(), 148u);
  EXPECT_TRUE(decoders::genreName(148).empty());
  // The largest index catches a bounds check that adds one before comparing, which would wrap to 0
  // and pass.
  EXPECT_TRUE(decoders::genreName(SIZE_MAX).empty());
}

TEST(GenreTable, SpotChecksAcrossTheList) {
  // A dropped or doubled entry shifts every name after it, so the checks reach from the first
  // index to the last. Spellings are compared as they stand, "Psychadelic" and "Bebob" included; a
  // tidied table entry fails here.
  const std::pair<size_t, std::u16string_view> checks[] = {
      {0, u"Blues"},
      {1, u"Classic Rock"},
      {2, u"Country"},
      {14, u"R&B"},
      {29, u"Jazz+Funk"},
      {40, u"AlternRock"},
      {60, u"Top 40"},
      {67, u"Psychadelic"},
      {79, u"Hard Rock"},
      {80, u"Folk"},
      {85, u"Bebob"},
      {93, u"Psychedelic Rock"},
      {109, u"Porn Groove"},
      {123, u"Acapella"},
      {127, u"Drum & Bass"},
      {133, u"Negerpunk"},
      {136, u"Christian Gangsta Rap"},
      {145, u"Anime"},
      {146, u"Jpop"},
      {147, u"Synthpop"},
  };
  for (const auto& [index, name] : checks) EXPECT_EQ(decoders::genreName(index), name) << index;
}

// --------------------------------------------------------- Vorbis comments

using SlotMember = char16_t (CommentSlots::*)[kCommentSlotUnits];

// Pairs a printable name with a pointer to member, so one loop can visit the slots and still say
// which one failed.
struct SlotInfo {
  const char* name;
  SlotMember member;
};
// The loops below see just what is listed here. A slot added to CommentSlots needs an entry too,
// or its content goes unchecked.
constexpr SlotInfo kAllSlots[] = {
    {"DATE", &CommentSlots::date},       {"TRACKNUMBER", &CommentSlots::trackNumber},
    {"TITLE", &CommentSlots::title},     {"ARTIST", &CommentSlots::artist},
    {"ALBUM", &CommentSlots::album},     {"GENRE", &CommentSlots::genre},
    {"COMMENT", &CommentSlots::comment},
};

CommentSlots dirtySlots() {
  CommentSlots slots;
  // Unlike dirtyTag(), this leaves no zero anywhere, so a slot must be searched within its own 64
  // units and not handed to text().
  std::fill_n(reinterpret_cast<char16_t*>(&slots), sizeof slots / sizeof(char16_t), u'x');
  return slots;
}

CommentSlots readAll(const std::vector<std::string>& entries) {
  // The views point into the caller's strings, which outlive the call. Nothing from them is needed
  // once the slots are filled.
  const std::vector<std::string_view> views(entries.begin(), entries.end());
  CommentSlots slots = dirtySlots();
  decoders::readComments(views, slots);
  return slots;
}

// Every slot is terminated inside its 64 units and nothing follows the text.
void expectSlotsWellFormed(const CommentSlots& slots) {
  for (const SlotInfo& s : kAllSlots) {
    // A reference to the array keeps its size in the type, where a plain pointer would lose it.
    const char16_t(&slot)[kCommentSlotUnits] = slots.*s.member;
    const size_t length = std::u16string_view(slot, kCommentSlotUnits).find(u'\0');
    // A failed ASSERT returns from this helper before the missing terminator's npos is used as an
    // offset in the next line.
    ASSERT_NE(length, std::u16string_view::npos) << s.name;
    EXPECT_TRUE(std::all_of(slot + length, slot + kCommentSlotUnits, [](char16_t c) { return c == 0; })) << s.name;
  }
}

// The slot must hold a zero. Without one, find() gives npos, and the string constructor throws for
// such a length.
std::u16string slotText(const CommentSlots& slots, SlotMember member) {
  return std::u16string(slots.*member, std::u16string_view(slots.*member, kCommentSlotUnits).find(u'\0'));
}

const std::u16string kNote = u"\U0001F3B5";  // U+1F3B5, the pair D83C DFB5

struct CommentCase {
  const char* name;
  std::vector<std::string> entries;
  std::vector<std::pair<SlotMember, std::u16string>> expected;  // every other slot empty
};
void PrintTo(const CommentCase& c, std::ostream* os) { *os << c.name; }

// A name is everything before the first '=' and has to match in full, apart from ASCII case:
// "aRtIsT" fills the artist, while "TITLE2", " TITLE" and "TITLE " are ignored. Later '=' signs
// belong to the value, so "COMMENT=a=b=c" gives "a=b=c".
class VorbisComments : public testing::TestWithParam<CommentCase> {};

TEST_P(VorbisComments, FillTheirSlots) {
  const CommentCase& c = GetParam();
  const CommentSlots slots = readAll(c.entries);
  expectSlotsWellFormed(slots);
  for (const SlotInfo& s : kAllSlots) {
    // Stays empty for a slot the case does not list, so a value that lands in the wrong slot fails
    // twice: once where it is missing and once where it appears.
    std::u16string want;
    for (const auto& [member, value] : c.expected) {
      if (member == s.member) want = value;
    }
    EXPECT_EQ(slotText(slots, s.member), want) << s.name;
  }
}

// A slot holds 63 units and a terminator. 61 letters and a surrogate pair make 63 and fit; after
// 62 letters the pair would need unit 64, so the text ends there and the following "b" is not
// moved up into the gap. Broken UTF-8 is dropped without taking good characters along: C3 before Z
// vanishes and Z stays. F4 90 80 80 would be U+110000, above the Unicode limit, so all four bytes
// go. The literal "a\x80\xBF" is split before "b" because b would extend the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Entries, VorbisComments,
    testing::Values(
        CommentCase{"EverySlot",
                    {"DATE=2004", "TRACKNUMBER=3/12", "TITLE=Ti", "ARTIST=Ar", "ALBUM=Al", "GENRE=Ge", "COMMENT=Co"},
                    {{&CommentSlots::date, u"2004"},
                     {&CommentSlots::trackNumber, u"3/12"},
                     {&CommentSlots::title, u"Ti"},
                     {&CommentSlots::artist, u"Ar"},
                     {&CommentSlots::album, u"Al"},
                     {&CommentSlots::genre, u"Ge"},
                     {&CommentSlots::comment, u"Co"}}},
        CommentCase{
            "LowerAndMixedCaseNames",
            {"title=Hello", "aRtIsT=Band", "tracknumber=5"},
            {{&CommentSlots::title, u"Hello"}, {&CommentSlots::artist, u"Band"}, {&CommentSlots::trackNumber, u"5"}}},
        CommentCase{
            "LaterReplacesEarlier", {"ALBUM=The first and longer one", "album=Two"}, {{&CommentSlots::album, u"Two"}}},
        CommentCase{"LaterEmptyValueReplaces", {"TITLE=Hi", "TITLE="}, {}},
        CommentCase{"WithoutEqualsSkipped", {"TITLE", "TITLEHello", "GENRE=Jazz"}, {{&CommentSlots::genre, u"Jazz"}}},
        CommentCase{"UnknownNamesIgnored",
                    {"PERFORMER=x", "TITLE2=y", " TITLE=z", "TITLE =w", "=v", "TİTLE=u", "ENCODER=e"},
                    {}},
        CommentCase{"ValueKeepsLaterEquals", {"COMMENT=a=b=c"}, {{&CommentSlots::comment, u"a=b=c"}}},
        CommentCase{"CutAt63", {"TITLE=" + std::string(100, 'a')}, {{&CommentSlots::title, std::u16string(63, u'a')}}},
        CommentCase{
            "TwoAndThreeByteSequences", {"ARTIST=Caf\xC3\xA9 \xE2\x82\xAC"}, {{&CommentSlots::artist, u"Café €"}}},
        CommentCase{"FourByteSequenceIsSurrogatePair",
                    {"TITLE=\xF0\x9F\x8E\xB5!"},
                    {{&CommentSlots::title, std::u16string{char16_t(0xD83C), char16_t(0xDFB5), u'!'}}}},
        CommentCase{"PairFillingUnits62And63",
                    {"TITLE=" + std::string(61, 'a') + "\xF0\x9F\x8E\xB5" + "b"},
                    {{&CommentSlots::title, std::u16string(61, u'a') + kNote}}},
        CommentCase{"PairThatDoesNotFitIsNotStarted",
                    {"TITLE=" + std::string(62, 'a') + "\xF0\x9F\x8E\xB5" + "b"},
                    {{&CommentSlots::title, std::u16string(62, u'a')}}},
        CommentCase{"StrayContinuationBytesDropped",
                    {"TITLE=a\x80\xBF"
                     "b"},
                    {{&CommentSlots::title, u"ab"}}},
        CommentCase{"TruncatedSequencesAtTheEnd",
                    {"TITLE=ab\xE2\x82", "ARTIST=cd\xF0\x9F\x8E", "ALBUM=ef\xC3"},
                    {{&CommentSlots::title, u"ab"}, {&CommentSlots::artist, u"cd"}, {&CommentSlots::album, u"ef"}}},
        CommentCase{"LeadWithoutContinuationDropped", {"TITLE=\xC3Z\xE2\x82Y"}, {{&CommentSlots::title, u"ZY"}}},
        CommentCase{"ImpossibleBytesDropped",
                    {"TITLE=\xF8\xFE\xFFx", "ARTIST=\xF4\x90\x80\x80y"},
                    {{&CommentSlots::title, u"x"}, {&CommentSlots::artist, u"y"}}}),
    [](const testing::TestParamInfo<CommentCase>& info) { return std::string(info.param.name); });

TEST(VorbisComments, ReadsTremorListByLengthNotTerminator) {
  char title[] = "TITLE=HelloWorld";                         // only the first 11 bytes belong to the entry
  char artist[] = {'A', 'R', 'T', 'I', 'S', 'T', '=', 'X'};  // no terminator at all
  char album[] = "ALBUM=skipped";
  char* texts[] = {title, artist, nullptr, album};
  // 11 covers "TITLE=" and "Hello", 6 + 5 bytes, so "World" must not show. The third entry has a
  // length but no text and the fourth has a text but length 0; both are skipped, and the list is
  // still walked to its end.
  int lengths[] = {11, static_cast<int>(sizeof artist), 5, 0};
  vorbis_comment list{texts, lengths, 4, nullptr};
  CommentSlots slots = dirtySlots();
  decoders::readComments(&list, slots);
  EXPECT_EQ(slotText(slots, &CommentSlots::title), u"Hello");
  EXPECT_EQ(slotText(slots, &CommentSlots::artist), u"X");
  EXPECT_EQ(slotText(slots, &CommentSlots::album), u"");
}

TEST(VorbisComments, NullOrEmptyTremorListGivesEmptySlots) {
  // The count says 3 while both arrays are null, so the count alone must not start a walk through
  // the entries.
  const vorbis_comment empty{nullptr, nullptr, 3, nullptr};
  const vorbis_comment* lists[] = {nullptr, &empty};
  for (const vorbis_comment* list : lists) {
    CommentSlots slots = dirtySlots();
    decoders::readComments(list, slots);
    const CommentSlots zero{};
    // Comparing the whole struct with a zeroed one shows that the leftovers are cleared even when
    // there is no comment to store.
    EXPECT_EQ(std::memcmp(&slots, &zero, sizeof slots), 0);
  }
}

// --------------------------------------------------------- into TagInfo

struct TrackCase {
  const char* value;
  int32_t track;
};

TEST(FillVorbisTag, TrackNumberParsesLikeWcstol) {
  // Leading blanks and a sign are accepted, and reading stops at the first other character: "3/12"
  // gives 3 and "x5" gives 0. Values beyond 32 bits stop at the nearest limit. 99999999999 still
  // fits a 64-bit long and has to be limited afterwards, while the 40-digit number overflows even
  // that.
  const TrackCase cases[] = {
      {"3/12", 3},
      {"7", 7},
      {"  12", 12},
      {"\t+4", 4},
      {"-2", -2},
      {"", 0},
      {"x5", 0},
      {"05 of 9", 5},
      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
      {"1234567890123456789012345678901234567890", INT32_MAX},
  };
  for (const TrackCase& c : cases) {
    const CommentSlots slots = readAll({std::string("TRACKNUMBER=") + c.value});
    TagInfo tag = dirtyTag();
    decoders::fillVorbisTag(slots, tag);
    EXPECT_EQ(tag.track, c.track) << '"' << c.value << '"';
  }
}

TEST(FillVorbisTag, CopiesFiveTextsOverAZeroedRecord) {
  // The 80 letters are already cut to 63 when the slot is filled, so the title arrives in the
  // record at full slot length.
  const CommentSlots slots =
      readAll({"TITLE=" + std::string(80, 't'), "ARTIST=Ar", "ALBUM=Al", "COMMENT=Co", "GENRE=Ge", "DATE=1987"});
  TagInfo tag = dirtyTag();
  // dirtyTag() leaves padding at 0, the very value expected below. Without this line that check
  // would pass even if the record were not zeroed.
  tag.padding = 0xFFFF;
  decoders::fillVorbisTag(slots, tag);
  const std::pair<const char16_t*, std::u16string> fields[] = {
      {tag.title, std::u16string(63, u't')},
      {tag.artist, u"Ar"},
      {tag.album, u"Al"},
      {tag.comment, u"Co"},
      {tag.genre, u"Ge"},
  };
  for (const auto& [field, want] : fields) {
    EXPECT_EQ(text(field), want);
    // Like wcsncpy: the rest of the field is zeros, not leftovers.
    EXPECT_TRUE(std::all_of(field + want.size(), field + MAP_TAG_TEXT_UNITS, [](char16_t c) { return c == 0; }));
  }
  EXPECT_EQ(tag.padding, 0) << "nothing of the caller's record is left";
  EXPECT_EQ(tag.year, 1987);
  // There is no TRACKNUMBER among the entries, so its slot is empty and parses to 0 in place of
  // the leftover -7.
  EXPECT_EQ(tag.track, 0);
}

TEST(FillVorbisTag, YearIsTheDigitsDateStartsWith) {
  struct YearCase {
    const char* date;
    int32_t year;
  };
  // At most four digits are taken, so "20240501" gives 2024, and fewer are enough, so "87" stays
  // 87. Unlike the track number, leading blanks are not skipped: " 2001" gives 0.
  const YearCase cases[] = {
      {"2004", 2004}, {"2024-05-01", 2024}, {"20240501", 2024}, {"1999 (remaster 2011)", 1999}, {"87", 87},
      {"", 0},        {"c. 1990", 0},       {" 2001", 0},
  };
  for (const YearCase& c : cases) {
    TagInfo tag = dirtyTag();
    decoders::fillVorbisTag(readAll({std::string("DATE=") + c.date}), tag);
    EXPECT_EQ(tag.year, c.year) << '"' << c.date << '"';
  }
  // A missing DATE and an empty one both leave an empty slot, and so both mean year 0.
  TagInfo tag = dirtyTag();
  decoders::fillVorbisTag(readAll({"TITLE=No date"}), tag);
  EXPECT_EQ(tag.year, 0) << "no DATE at all";
}

// ------------------------------------------------------ Ogg Vorbis files

std::string fixture(const std::string& name) { return std::string(CADENZO_FIXTURES) + "/" + name; }

TEST(VorbisFileTag, ReadsTheCommentsOfAFile) {
  TagInfo tag = dirtyTag();
  // The expected texts below are what the fixture file contains, and the engine tests further down
  // rely on the same file. Editing it means changing them too.
  ASSERT_TRUE(decoders::readVorbisFileTag(fixture("tags/comments.ogg"), tag));
  EXPECT_EQ(text(tag.title), u"Tagged Ogg");
  EXPECT_EQ(text(tag.artist), u"Müller & Söhne");
  EXPECT_EQ(text(tag.album), u"Über");
  EXPECT_EQ(text(tag.genre), u"Chanson");
  EXPECT_EQ(text(tag.comment), u"♪ second");
  EXPECT_EQ(tag.track, 3);
  EXPECT_EQ(tag.year, 2004) << "from DATE";
}

TEST(VorbisFileTag, OtherFilesAreRefusedAndTheTagUntouched) {
  // The inputs give up at different points: no file, no bytes, no Ogg page, a page start with
  // nothing usable behind it, and a real MP3. The "OggS" literal needs its explicit length of 6
  // because a zero follows the four letters.
  const std::string paths[] = {
      "",
      freshFolder("tag") + "/missing.ogg",
      writeFile(""),
      writeFile(mpegWithTag({})),
      writeFile(std::string("OggS\0\x02", 6) + std::string(200, '\0'), "bad.ogg"),
      fixture("mpeg/mpeg1-l3-mono-44100.mp3"),
  };
  for (const std::string& path : paths) {
    TagInfo tag = dirtyTag();
    // A refusal has to leave the caller's record as it was, so the reader may not zero or fill it
    // before the comments are known to be readable.
    const TagInfo before = tag;
    EXPECT_FALSE(decoders::readVorbisFileTag(path, tag)) << path;
    EXPECT_EQ(std::memcmp(&tag, &before, sizeof tag), 0) << path;
  }
}

}  // namespace
}  // namespace cadenzo::test

namespace cadenzo::test {
namespace {

// Through the engine: the open file's tag, twice, and the order in which the
// kinds are asked for a file's tag.
TEST(EngineTags, OpenFileTagIsStableAndFileTagsFollowTheKindOrder) {
  PlayerEngine engine;
  const std::string ogg = std::string(CADENZO_FIXTURES) + "/tags/comments.ogg";
  ASSERT_TRUE(engine.openFile(ogg));
  TagInfo first{}, second{};
  ASSERT_TRUE(engine.tag(first));
  // Asking a second time must give the same bytes, so reading the tag may not use up or change
  // what the open file holds.
  ASSERT_TRUE(engine.tag(second));
  EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
  EXPECT_EQ(first.track, 3);
  TagInfo byPath{};
  ASSERT_TRUE(engine.readFileTag(ogg, byPath));
  // The open file and the lookup by path have to agree in the whole record, including the units
  // behind each terminator.
  EXPECT_EQ(std::memcmp(&first, &byPath, sizeof first), 0);
  TagInfo none{};
  EXPECT_FALSE(engine.readFileTag(std::string(CADENZO_FIXTURES) + "/wave/pcm8-mono-8000.wav", none))
      << "WAVE files have no tag";
  EXPECT_FALSE(engine.readFileTag(std::string(CADENZO_FIXTURES) + "/mpeg/mpeg25-l3-8000.mp3", none))
      << "an MP3 without ID3v1";
}

// A caller's record full of leftovers comes back fully defined.
TEST(EngineTags, FileTagStartsFromAZeroedRecord) {
  PlayerEngine engine;
  const std::string ogg = std::string(CADENZO_FIXTURES) + "/tags/comments.ogg";
  TagInfo clean{};
  ASSERT_TRUE(engine.readFileTag(ogg, clean));
  TagInfo dirty = dirtyTag();
  // Goes through the C function with a dirty record, while the reference above came from the
  // engine method with a zeroed one. Equal bytes mean that the caller's starting content has no
  // influence.
  ASSERT_TRUE(mapReadFileTag(&engine, ogg.c_str(), &dirty));
  EXPECT_EQ(std::memcmp(&dirty, &clean, sizeof dirty), 0);
  EXPECT_EQ(dirty.year, 2004);
}

// The open file's comments, even once its path names nothing or another file.
TEST(EngineTags, OpenFileTagComesFromTheOpenFile) {
  const std::string folder = freshFolder("opentag");
  const std::string path = folder + "/song.ogg";
  const std::string other = std::string(CADENZO_FIXTURES) + "/vorbis/stereo-44100.ogg";
  {
    std::ifstream in(std::string(CADENZO_FIXTURES) + "/tags/comments.ogg", std::ios::binary);
    // The test deletes the file later, so it works on a copy of the fixture. The temporary stream
    // closes at the end of this statement, before the engine opens the copy.
    std::ofstream(path, std::ios::binary) << in.rdbuf();
  }
  PlayerEngine engine;
  ASSERT_TRUE(engine.openFile(path));
  // The order of the rounds matters: symlink() fails while the name exists, so the first round
  // removes it and the second puts the link in its place.
  for (int replaced = 0; replaced < 2; ++replaced) {
    if (replaced == 0) {
      // On POSIX systems this takes away the name, while a file already open keeps its data until
      // it is closed.
      ASSERT_EQ(unlink(path.c_str()), 0);
    } else {
      ASSERT_EQ(symlink(other.c_str(), path.c_str()), 0);
    }
    TagInfo tag = dirtyTag();
    // Opening the path again would fail in the first round and read the other Ogg file in the
    // second, so the expected title can only come from the file opened at the start.
    ASSERT_TRUE(mapGetTag(&engine, &tag)) << "path replaced: " << replaced;
    EXPECT_EQ(text(tag.title), u"Tagged Ogg");
    EXPECT_EQ(tag.year, 2004);
  }
}

}  // namespace
}  // namespace cadenzo::test
