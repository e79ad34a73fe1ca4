/*
 * Pins down text conversion in three groups: between UTF-8 and UTF-16, from a numbered code page,
 * and from ANSI bytes whose code page has to be guessed. The first two rest on tables of bytes and
 * expected results. The ANSI tests go round instead: test::encodeText turns a UTF-8 text into a
 * legacy charset, and ansiToUtf8 gets only the bytes and must bring the text back. Random-input
 * tests add the rule that the output is valid UTF-8 whatever came in. The ANSI tests share a
 * fixture because some of them switch the global locale.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/legacy_text.h"
#include "tests/support/utf8_locale.h"

namespace cadenzo::platform {
namespace {

using namespace std::string_literals;

// ---- UTF-8 / UTF-16 ----------------------------------------------------------

TEST(Utf, EveryScalarValueRoundTrips) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates are not scalar values and have no UTF-8 form of their own, so they cannot
    // round-trip.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::u16string utf16;
    if (cp >= 0x10000) {
      // Builds the surrogate pair by hand so that the converter is not checked against itself. For
      // U+1F600 the offset is 0xF600: the upper ten bits are 0x3D and give 0xD83D, the lower ten
      // are 0x200 and give 0xDE00.
      utf16 = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
               static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
    } else {
      utf16 = {static_cast<char16_t>(cp)};
    }
    const std::string utf8 = utf16ToUtf8(utf16);
    const size_t expectedLength = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    // The checks in this loop are fatal, so a broken converter reports one code point instead of
    // over a million.
    ASSERT_EQ(utf8.size(), expectedLength) << std::hex << static_cast<uint32_t>(cp);
    ASSERT_TRUE(isValidUtf8(utf8)) << std::hex << static_cast<uint32_t>(cp);
    ASSERT_EQ(utf8ToUtf16(utf8), utf16) << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(Utf, KnownEncodings) {
  EXPECT_EQ(utf8ToUtf16("A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), u"A\u00E9\u4E2D\U0001F600");
  EXPECT_EQ(utf16ToUtf8(u"A\u00E9\u4E2D\U0001F600\U0010FFFF"), "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
  // The s suffix keeps the null as a character. A plain literal would end at it, and the test
  // would compare just "a" with "a".
  EXPECT_EQ(utf8ToUtf16("a\0b"s), u"a\0b"s);
  EXPECT_EQ(utf8ToUtf16(""), u"");
}

// One input for the decoder. For invalid bytes, decoded also fixes how many replacement characters
// come out, not merely that there are some.
struct Utf8Case {
  std::string bytes;
  bool valid;
  std::u16string decoded;  // what utf8ToUtf16 makes of it
};

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, ValidityAndReplacement) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
  EXPECT_EQ(utf8ToUtf16(c.bytes), c.decoded);
  // Decoding has already replaced what was bad, so encoding the result again must give valid UTF-8
  // even for the invalid rows.
  EXPECT_TRUE(isValidUtf8(utf16ToUtf8(utf8ToUtf16(c.bytes))));
}

// The number of replacements follows one rule: a sequence that began correctly and was cut short
// gives one U+FFFD for all its bytes, and a byte that cannot start or continue a sequence gives
// one by itself. F0 9F 98 at the end is a good beginning, so it gives one. In E0 80 AF the 80 may
// not follow E0, so each of the three bytes is replaced separately.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Decoding,
    ::testing::Values(Utf8Case{"\x7F", true, u"\x7F"},                                   //
                      Utf8Case{"\xC2\x80", true, u"\u0080"},                             // smallest two-byte
                      Utf8Case{"\xED\x9F\xBF", true, u"\uD7FF"},                         // below the surrogates
                      Utf8Case{"\xEE\x80\x80", true, u"\uE000"},                         // above the surrogates
                      Utf8Case{"\xEF\xBF\xBF", true, u"\uFFFF"},                         //
                      Utf8Case{"\xF0\x90\x80\x80", true, u"\U00010000"},                 // smallest four-byte
                      Utf8Case{"\xF4\x8F\xBF\xBF", true, u"\U0010FFFF"},                 // largest
                      Utf8Case{"\xC0\xAF", false, u"\uFFFD\uFFFD"},                      // overlong '/'
                      Utf8Case{"\xC1\xBF", false, u"\uFFFD\uFFFD"},                      // overlong
                      Utf8Case{"\xE0\x80\xAF", false, u"\uFFFD\uFFFD\uFFFD"},            // overlong
                      Utf8Case{"\xF0\x8F\xBF\xBF", false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong
                      Utf8Case{"\xED\xA0\x80", false, u"\uFFFD\uFFFD\uFFFD"},            // high surrogate
                      Utf8Case{"\xED\xBF\xBF", false, u"\uFFFD\uFFFD\uFFFD"},            // low surrogate
                      Utf8Case{"\xF4\x90\x80\x80", false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // U+110000
                      Utf8Case{"\xF5\x80\x80\x80", false, u"\uFFFD\uFFFD\uFFFD\uFFFD"},  //
                      Utf8Case{"\xF8\x88\x80\x80\x80", false, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // five-byte form
                      Utf8Case{"\xFF\xFE", false, u"\uFFFD\uFFFD"},                                //
                      Utf8Case{"a\x80z", false, u"a\uFFFDz"},                                      // stray trail byte
                      Utf8Case{"\xC3", false, u"\uFFFD"},                                          // cut at the end
                      Utf8Case{"\xF0\x9F\x98", false, u"\uFFFD"},                                  // cut at the end
                      Utf8Case{"\xF0\x9F\x98"
                               "A",
                               false,
                               u"\uFFFD"
                               "A"},  // cut before ASCII
                      Utf8Case{"\xE4\xB8"
                               "\xC3\xA9",
                               false, u"\uFFFD\u00E9"},  // cut before a valid one
                      Utf8Case{"\xC3\xA9\xC3", false, u"\u00E9\uFFFD"}));

TEST(Utf, Utf16ToUtf8ReplacesUnpairedSurrogates) {
  struct Case {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"\xD800"s, "\xEF\xBF\xBD"},
      {u"\xDC00"s, "\xEF\xBF\xBD"},
      {u"\xDE00\xD83D"s, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // pair in the wrong order
      {u"a\xD83D"s, "a\xEF\xBF\xBD"},                  // high surrogate at the end
      {u"\xD83Dx"s, "\xEF\xBF\xBDx"},
      {u"\xD83D\xD83D\xDE00"s, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf16ToUtf8(c.in), c.out);
}

TEST(Utf, ControlsBecomeSpaces) {
  // Each control byte turns into exactly one space, so the length in bytes does not change: "\r\n"
  // becomes two spaces, not one. Bytes of multi-byte UTF-8 characters are 0x80 or higher and so
  // are never taken for controls.
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a\nb\r\nc", "a b  c"},
      {"\x1B[2J\x1B]0;title\x07", " [2J ]0;title "},
      {"\x01\x1F\x20\x7F", "   \x7F"},  // DEL and space are no C0 controls
      {"\0x"s, " x"},
      {"\xE4\xB8\xAD\t\xC3\xA9", "\xE4\xB8\xAD \xC3\xA9"},  // UTF-8 around it stays whole
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(controlsToSpaces(c.in), c.out) << c.in;
}

TEST(Utf, Utf16leBytes) {
  EXPECT_EQ(utf16leBytesToUtf8("A\0\xE9\0"s), "A\xC3\xA9");
  // The low byte comes first: "-N" is 2D 4E and reads as U+4E2D. The next four bytes read as D83D
  // DE00, a pair that must be joined into one four-byte character rather than converted unit by
  // unit.
  EXPECT_EQ(utf16leBytesToUtf8("-N\x3D\xD8\x00\xDE"s), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16leBytesToUtf8("A\0B"s), "A");  // odd last byte dropped
  // A high surrogate followed by an ordinary letter: only the surrogate is replaced and the A
  // survives. The literal is split because the hex escape would otherwise swallow the A as another
  // digit.
  EXPECT_EQ(utf16leBytesToUtf8("\x3D\xD8"
                               "A\0"s),
            "\xEF\xBF\xBD"
            "A");
  EXPECT_EQ(utf16leBytesToUtf8(""), "");
  // A single byte is not a whole unit, so it yields empty text and not a replacement character.
  EXPECT_EQ(utf16leBytesToUtf8("\x01"), "");
}

// ---- code pages --------------------------------------------------------------

struct CodePageCase {
  int codePage;
  std::string bytes;
  std::string utf8;
};

class CodePages : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodePages, Convert) {
  const CodePageCase& c = GetParam();
  const std::optional<std::string> text = codePageToUtf8(c.codePage, c.bytes);
  // Fatal, because dereferencing an empty optional on the next line would be undefined behaviour.
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, c.utf8);
}

// Each row names its code page, so nothing is guessed here. Code page 1200 reads two bytes per
// unit, low byte first: E9 00 is é, while 00 DC is the lone surrogate DC00 and is replaced. The
// split literals again keep a following letter out of a hex escape.
INSTANTIATE_TEST_SUITE_P(
    Table, CodePages,
    ::testing::Values(CodePageCase{936, "\xD6\xD0\xCE\xC4 ok", "中文 ok"}, CodePageCase{936, "\x80", "€"},
                      CodePageCase{950, "\xA4\xA4\xA4\xE5", "中文"},
                      CodePageCase{932, "\x93\xFA\x96\x7B\xB1\\", "日本ｱ\\"},  // CP932 keeps 0x5C a backslash
                      CodePageCase{949, "\xC7\xD1\xB1\xDB", "한글"}, CodePageCase{874, "\xA1\x80", "ก€"},
                      CodePageCase{1250, "Dvo\xF8\xE1k \x9A", "Dvořák š"},
                      CodePageCase{1251, "\xCA\xE8\xED\xEE", "Кино"}, CodePageCase{1252, "Caf\xE9 \x80\x96", "Café €–"},
                      CodePageCase{1253, "\xE1\xE2", "αβ"}, CodePageCase{1254, "\xF0\xFE", "ğş"},
                      CodePageCase{1255, "\xF9\xEC", "של"}, CodePageCase{1256, "\xC7", "ا"},
                      CodePageCase{1257, "\xE0", "ą"},
                      CodePageCase{1258, "\xE0", "à"},  // a converter that holds the last letter back must flush it
                      CodePageCase{65001, "\xC3\xA9", "é"}, CodePageCase{1200, "\xE9\0"s, "é"},
                      // Bad bytes are replaced and the rest still converts.
                      CodePageCase{936, "\xD6\xD0\xFF\xCE\xC4", "中\uFFFD文"},
                      CodePageCase{936, "\xD6\xD0\xCE", "中\uFFFD"},  // lead byte cut off at the end
                      CodePageCase{932, "\x82", "\uFFFD"},
                      CodePageCase{950,
                                   "\xA4\xA4\xFF\xFF"
                                   "a",
                                   "中\uFFFD\uFFFD"
                                   "a"},
                      CodePageCase{1252,
                                   "\x81"
                                   "a\x8D",
                                   "\uFFFD"
                                   "a\uFFFD"},
                      CodePageCase{874,
                                   "\xDB"
                                   "a",
                                   "\uFFFD"
                                   "a"},
                      CodePageCase{65001, "a\xFF\xC3\xA9\xED\xA0\x80", "a\uFFFDé\uFFFD\uFFFD\uFFFD"},
                      CodePageCase{1200,
                                   "\0\xDC"
                                   "A\0"s,
                                   "\uFFFD"
                                   "A"},
                      CodePageCase{936, "", ""}));

TEST(CodePages, UnknownCodePageIsRefused) {
  // An unsupported number gives no value at all, which differs from the empty text that empty
  // input gives. The list includes the direct neighbours of the accepted range, 1249 and 1259, and
  // -936, which must not be accepted for its digits.
  for (int codePage : {0, 1, 437, 1249, 1259, 1201, 65000, 20127, -936}) {
    EXPECT_FALSE(codePageToUtf8(codePage, "abc").has_value()) << codePage;
  }
}

TEST(CodePages, ArbitraryBytesGiveValidUtf8) {
  // A fixed seed yields the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  const int codePages[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 65001, 1200};
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 64, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    for (int codePage : codePages) {
      const std::optional<std::string> text = codePageToUtf8(codePage, bytes);
      ASSERT_TRUE(text.has_value());
      ASSERT_TRUE(isValidUtf8(*text)) << codePage;
      // Code page 1200 is left out because one lone byte legitimately gives empty text there. For
      // the others, non-empty input must leave at least something, if only a replacement
      // character.
      if (codePage != 1200) {
        ASSERT_EQ(text->empty(), bytes.empty()) << codePage;
      }
    }
  }
}

// ---- ANSI texts --------------------------------------------------------------

// Lyrics files as a Chinese, Taiwanese or Japanese phone would have saved them.
const std::string kSimplifiedLyrics =
    "[ti:夜空里的星]\n[ar:林小雨]\n"
    "[00:01.00]夜空里的星星在闪烁\n[00:05.50]我一个人走在回家的路上\n"
    "[00:10.20]风吹过窗前的那棵老树\n[00:15.80]想起你曾经温柔的笑容\n"
    "[00:20.30]时间带走了多少梦想\n[00:25.10]可我的心依然为你歌唱\n";
const std::string kTraditionalLyrics =
    "[ti:雨後的街道]\n[ar:陳靜]\n"
    "[00:01.00]雨後的街道還留著你的影子\n[00:06.00]我們曾經說過永遠不分離\n"
    "[00:11.00]燈光照亮了寂寞的夜晚\n[00:16.00]聽見遠方傳來熟悉的旋律\n"
    "[00:21.00]請你記得這首為你寫的歌\n";
const std::string kJapaneseLyrics =
    "[ti:春の風]\n[ar:山田花子]\n"
    "[00:01.00]春の風が優しく吹いて\n[00:05.00]桜の花びらが舞い落ちる\n"
    "[00:09.00]君と歩いたあの道を\n[00:13.00]今もひとりで思い出している\n"
    "[00:17.00]遠い空に願いをかけて\n[00:21.00]明日はきっと晴れるだろう\n";
const std::string kKoreanLyrics =
    "[ti:봄날의 노래]\n[ar:김하늘]\n"
    "[00:01.00]봄날의 햇살이 창가에 내려와\n[00:05.00]너와 함께 걷던 그 길을 생각해\n"
    "[00:09.00]바람이 불어와 꽃잎이 흩날리고\n[00:13.00]나는 오늘도 너를 기다려\n";
// Phone paths use backslashes, which Shift-JIS proper would turn into yen signs.
const std::string kJapanesePlaylist =
    "#EXTM3U\n#EXTINF:215,山田花子 - 春の風\n\\Storage Card\\音楽\\山田花子\\春の風.mp3\n"
    "#EXTINF:198,山田花子 - 桜の花びら\n\\Storage Card\\音楽\\山田花子\\桜の花びら.mp3\n";
// In Windows-1252 these letters would read as accented Latin ones, also without any invalid byte:
// CA is К here and Ê there. Only a right guess brings the text back.
const std::string kRussianLyrics =
    "[ti:Белый снег]\n[ar:Ночная Река]\n"
    "[00:01.00]Белый снег ложится на дорогу\n[00:05.00]Мы идём с тобою понемногу\n";
// Windows-1250 and Windows-1252 share many letters, so the ones that differ decide: F8 is ř here
// but ø in Windows-1252.
const std::string kCzechLyrics =
    "[ti:Píseň o řece]\n[ar:Jiří Novák]\n"
    "[00:01.00]Řeka teče tiše přes údolí\n[00:05.00]večer se ptáci vrací domů\n";
// The quotes and the dash are stored as 84, 93 and 96. ISO-8859-1 has control characters there, so
// the text comes back only if the bytes are read as Windows-1252.
const std::string kGermanLyrics =
    "[ti:Über den Fluss]\n[ar:Jürgen Weiß]\n"
    "[00:01.00]„Über den Fluss“ – so heißt das Lied\n[00:05.00]Die Mädchen tanzen, müde und schön\n";

// Runs with a chosen global locale and puts the previous one back.
class AnsiText : public test::Utf8LocaleTest {};

// The text serves as both source and expected result: it is encoded into the charset, and the
// guess must restore it. The charset is never handed to the function under test.
struct AnsiCase {
  const char* name;
  const char* charset;  // what the file was saved in
  std::string text;     // UTF-8
};

// Has to stay below the lyrics constants. The entries copy those strings during static
// initialisation, which runs from top to bottom within a file, so a table placed above them would
// read strings not yet constructed.
const AnsiCase kAnsiCases[] = {
    {"gbk", "GBK", kSimplifiedLyrics},
    {"big5", "BIG5", kTraditionalLyrics},
    {"shift-jis", "SHIFT_JIS", kJapaneseLyrics},
    {"shift-jis-playlist", "CP932", kJapanesePlaylist},
    {"uhc", "CP949", kKoreanLyrics},
    {"windows-1251", "CP1251", kRussianLyrics},
    {"windows-1250", "CP1250", kCzechLyrics},
    {"windows-1252-lyrics", "CP1252", kGermanLyrics},
    // Short tag texts, on which a charset detector guesses wildly.
    {"cafe", "CP1252", "Café Müller"},
    {"elise", "CP1252", "Für Elise – Beethoven"},
    {"miserables", "CP1252", "Les Misérables"},
    {"senora", "CP1252", "Señora"},
    {"naive", "CP1252", "naïve"},
    {"hansel", "CP1252", "Hänsel und Gretel"},
    {"sigur-ros", "CP1252", "Sigur Rós – Hoppípolla"},
    {"latin1", "ISO-8859-1", "Crème brûlée à la carte"},
};

// Short texts on which uchardet is unsure or wrong (it takes the first GBK
// text for Greek, the Western ones for Nordic or Baltic ones): a CJK reading
// that is mostly ideographs, kana or hangul wins over a single-byte guess,
// and Latin words stay Latin though two of their bytes may form a GBK pair.
const AnsiCase kShortAnsiCases[] = {
    {"gbk-lyric", "GBK", "你好世界歌词"},
    {"gbk-lyrics-line", "GBK", "[00:01.00]你好世界歌词\r\n"},
    {"gbk-artist", "GBK", "邓丽君"},
    {"gbk-title", "GBK", "七里香"},
    {"gbk-with-latin", "GBK", "周杰伦 - Jay Chou"},
    {"gbk-beyond-gb2312", "GBK", "陶喆"},
    {"big5-artist", "BIG5", "周杰倫"},
    {"big5-ascii-trails", "BIG5", "你好"},
    {"shift-jis-hiragana", "SHIFT_JIS", "こんにちは"},
    {"shift-jis-katakana", "SHIFT_JIS", "アイウ"},
    {"shift-jis-name", "SHIFT_JIS", "宇多田ヒカル"},
    {"shift-jis-kanji-only", "SHIFT_JIS", "山田花子"},
    {"cafe", "CP1252", "Café"},
    {"senor", "CP1252", "Señor Müller"},  // "ño" and "ül" are valid GBK pairs
    {"bjork", "CP1252", "Björk"},
    {"motorhead", "CP1252", "Motörhead"},
    {"edith", "CP1252", "Édith Piaf"},
    {"madchen", "CP1252", "Mädchen in Uniform"},
    {"garcon", "CP1252", "Garçon"},
    {"arger", "CP1252", "Ärger"},  // a valid Shift-JIS halfwidth katakana
    {"grusse", "CP1252", "Grüße aus München"},
    {"plage", "CP1252", "Où est la plage?"},
    {"degrees", "CP1252", "25°C"},  // "°C" is a valid Big5 pair
    {"one-accent", "CP1252", "né 1970"},
    {"oeuvre", "CP1252", "Œuvre"},  // a Shift-JIS kanji
    {"skoda", "CP1252", "Škoda"},
};

TEST_F(AnsiText, ShortTexts) {
  // The result must not depend on the locale, so each text is read under both.
  for (const char* locale : {"C.UTF-8", "C"}) {
    // setlocale returns null when a locale is not installed. Going on would silently test the
    // previous locale again.
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
    for (const AnsiCase& c : kShortAnsiCases) {
      const std::string bytes = test::encodeText(c.text, c.charset);
      ASSERT_FALSE(isValidUtf8(bytes)) << c.name;
      EXPECT_EQ(ansiToUtf8(bytes), c.text) << c.name << " in " << locale;
    }
  }
}

// A tag's fields are decoded together, so a longer field can settle the code page for a short one.
// The result must keep the order and number of fields, with empty fields still empty and plain
// ASCII such as "Title" unchanged.
TEST_F(AnsiText, FieldsOfOneRecordShareTheirCodePage) {
  struct Case {
    const char* name;
    const char* charset;
    std::vector<std::string> fields;  // UTF-8
  } cases[] = {
      {"gbk-tag", "GBK", {"月亮代表我的心", "邓丽君", "", "经典"}},
      {"big5-tag", "BIG5", {"月亮代表我的心", "鄧麗君", "精選"}},
      {"latin-tag", "CP1252", {"Für Elise", "Beethoven", "Klavierstücke", ""}},
      {"ascii-and-gbk", "GBK", {"Title", "邓丽君"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> bytes;
    for (const std::string& field : c.fields) bytes.push_back(test::encodeText(field, c.charset));
    // The views point into the strings in bytes, so they are made only once that vector is
    // complete. Growing it later could move the strings and leave the views dangling.
    EXPECT_EQ(ansiFieldsToUtf8(std::vector<std::string_view>(bytes.begin(), bytes.end())), c.fields) << c.name;
  }
  EXPECT_TRUE(ansiFieldsToUtf8({}).empty());
  // Bytes no single code page fits still come out as valid text, field by field.
  const std::vector<std::string> mixed = ansiFieldsToUtf8({test::encodeText("邓丽君", "GBK"), "\xFF\xFE\x80"});
  // The size is checked fatally because the next line indexes both elements.
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_TRUE(isValidUtf8(mixed[0]) && isValidUtf8(mixed[1]));
}

TEST_F(AnsiText, LegacyCharsetsInUtf8Locale) {
  for (const AnsiCase& c : kAnsiCases) {
    const std::string bytes = test::encodeText(c.text, c.charset);
    // Input that is valid UTF-8 is returned unchanged, so such a case would never reach the
    // guessing.
    ASSERT_FALSE(isValidUtf8(bytes)) << c.name;  // else the case would prove nothing
    EXPECT_EQ(ansiToUtf8(bytes), c.text) << c.name;
  }
}

TEST_F(AnsiText, LegacyCharsetsInAsciiLocale) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  for (const AnsiCase& c : kAnsiCases) EXPECT_EQ(ansiToUtf8(test::encodeText(c.text, c.charset)), c.text) << c.name;
  // In the "C" locale non-ASCII bytes are never valid, so UTF-8 is found by detection.
  EXPECT_EQ(ansiToUtf8(kJapaneseLyrics), kJapaneseLyrics);
}

TEST_F(AnsiText, Utf8AndAsciiPassThrough) {
  // Short UTF-8 that a detector takes for Greek or Baltic text must stay as it is.
  const std::string texts[] = {"",    "plain ASCII [00:01.00]\r\n", kSimplifiedLyrics, "Café Müller", "中", "ü",
                               "Zoë", "\xEF\xBB\xBFwith BOM"};
  // The text with a byte order mark also comes back whole, its first three bytes included, so a
  // caller that does not want the mark has to strip it.
  for (const std::string& text : texts) EXPECT_EQ(ansiToUtf8(text), text);
}

// One byte offers no context to guess from, so a fixed fallback has to apply. Five of the listed
// bytes have no character in Windows-1252 and become U+FFFD.
TEST_F(AnsiText, SingleBytesFallBackToWindows1252) {
  struct Case {
    unsigned char byte;
    char16_t expected;
  } cases[] = {{0x80, 0x20AC}, {0x8A, 0x0160}, {0x93, 0x201C}, {0x96, 0x2013}, {0x9F, 0x0178},
               {0x81, 0xFFFD}, {0x8D, 0xFFFD}, {0x8F, 0xFFFD}, {0x90, 0xFFFD}, {0x9D, 0xFFFD}};
  for (const Case& c : cases) {
    // Going on to UTF-16 allows a comparison by code unit: byte 80 becomes E2 82 AC in UTF-8 and
    // then 0x20AC.
    EXPECT_EQ(utf8ToUtf16(ansiToUtf8(std::string(1, static_cast<char>(c.byte)))), std::u16string(1, c.expected))
        << int(c.byte);
  }
  // From A0 to FF the Windows-1252 byte equals the code point, so the loop needs no table. The
  // counter is an int because an unsigned char could never exceed 0xFF and the loop would not end.
  for (int b = 0xA0; b <= 0xFF; ++b) {
    EXPECT_EQ(utf8ToUtf16(ansiToUtf8(std::string(1, static_cast<char>(b)))),
              std::u16string(1, static_cast<char16_t>(b)))
        << b;
  }
}

TEST_F(AnsiText, ArbitraryBytesGiveValidUtf8) {
  std::mt19937 random(99);
  for (int round = 0; round < 500; ++round) {
    std::string bytes(random() % 300, '\0');
    // Mixing in lower-case letters makes lead bytes meet ASCII and gives runs that look partly
    // like words, which purely random bytes would seldom do.
    for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 'a' + random() % 26 : random());
    const std::string text = ansiToUtf8(bytes);
    ASSERT_TRUE(isValidUtf8(text));
    // A loose lower bound, as legacy characters may take more or fewer bytes in UTF-8: 299 bytes
    // must give at least 149. Integer division makes it 0 for a single byte.
    ASSERT_GE(text.size(), bytes.size() / 2);  // nothing is silently dropped wholesale
  }
}

TEST_F(AnsiText, ConcurrentCallsAgree) {
  const std::string gbk = test::encodeText(kSimplifiedLyrics, "GBK");
  const std::string sjis = test::encodeText(kJapaneseLyrics, "SHIFT_JIS");
  std::vector<std::thread> threads;
  // One counter per thread, sized before the threads start. Each thread writes only its own
  // element, so no lock or atomic is needed.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is captured by copy because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // Even threads read the GBK text and odd ones the Shift-JIS text, so state leaking from
        // one call into another would show up as a wrong guess.
        if (ansiToUtf8(t % 2 == 0 ? gbk : sjis) != (t % 2 == 0 ? kSimplifiedLyrics : kJapaneseLyrics)) {
          ++failures[t];
        }
        // The result is an optional, and an empty one compares unequal to any string, so a refused
        // code page counts as a failure too.
        if (codePageToUtf8(932, sjis) != kJapaneseLyrics) ++failures[t];
      }
    });
  }
  // All threads must have finished before the counters are read below.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace cadenzo::platform
