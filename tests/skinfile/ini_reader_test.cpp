/*
 * Pins down how INI text is searched, by giving small inputs and the exact result each must yield.
 * Texts are mostly handed over in memory through `IniFile::fromBytes`, while two tests go through
 * `open` and real files in fresh folders. Both routes end in `readIniValue`, whose empty optional
 * means "not found" and whose empty string means "found without a value". Long lines and
 * pseudo-random bytes then check that odd input does not upset the search, and the last test
 * covers turning a value's text into an integer.
 */
#include "skinfile/ini_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "platform/atomic_file.h"
#include "tests/support/test_home.h"

namespace cadenzo::skinfile {
namespace {

using namespace std::string_literals;

struct LookupCase {
  const char* name;
  // A std::string, not a C string, so that a case can hold NUL bytes inside its text.
  std::string text;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

// GoogleTest finds this overload by argument type and prints the case name instead of dumping the
// bytes of the struct.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, FindsExactlyTheFirstSectionsKey) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(readIniValue(IniFile::fromBytes(c.text), c.section, c.key), c.expected);
}

// Matching is exact in case and spacing. In "[S]\nA=1\n[S]\nK=second\n" the second header ends the
// first section, so K is not found. In the NUL cases the `s` suffix keeps the bytes after `\0`:
// the line "K\0=x" is cut to "K", has no equals sign and is skipped, so the next line gives "v".
// The names become parts of test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookup,
    ::testing::Values(LookupCase{"Plain", "[S]\nK=v\n", "S", "K", "v"},
                      LookupCase{"LastLineWithoutLineEnd", "[S]\nK=v", "S", "K", "v"},
                      LookupCase{"CrLfLineEnds", "[S]\r\nA=1\r\nK=v w\r\n", "S", "K", "v w"},
                      LookupCase{"ByteOrderMarkBeforeTheFirstSection", "\xEF\xBB\xBF[S]\r\nK=v\r\n", "S", "K", "v"},
                      LookupCase{"CrLfAndTrailingSpaces", "[S]\r\nK=v  \r\n", "S", "K", "v"},
                      LookupCase{"LeadingSpacesKept", "[S]\nK=  v  \n", "S", "K", "  v"},
                      LookupCase{"TrailingTabKept", "[S]\nK=v\t\n", "S", "K", "v\t"},
                      LookupCase{"EmptyValueIsFound", "[S]\nK=\n", "S", "K", ""},
                      LookupCase{"ValueKeepsLaterEquals", "[S]\nK=a=b\n", "S", "K", "a=b"},
                      LookupCase{"SpacesAroundEquals", "[S]\nK = v\n", "S", "K", std::nullopt},
                      LookupCase{"SpaceBeforeEquals", "[S]\nK =v\n", "S", "K", std::nullopt},
                      LookupCase{"SpacedKeyMatchesItsOwnText", "[S]\nK =v\n", "S", "K ", "v"},
                      LookupCase{"LowerCaseKey", "[S]\nenable=1\n", "S", "Enable", std::nullopt},
                      LookupCase{"LowerCaseSection", "[playlist]\nFile1=a\n", "Playlist", "File1", std::nullopt},
                      LookupCase{"OnlyFirstSectionOfName", "[S]\nA=1\n[S]\nK=second\n", "S", "K", std::nullopt},
                      LookupCase{"FirstSectionWins", "[S]\nK=first\n[S]\nK=second\n", "S", "K", "first"},
                      LookupCase{"FirstKeyWins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
                      LookupCase{"OtherSectionFirst", "[T]\nK=t\n[S]\nK=s\n", "S", "K", "s"},
                      LookupCase{"NextSectionEndsSearch", "[S]\nA=1\n[T]\nK=t\n", "S", "K", std::nullopt},
                      LookupCase{"KeyBeforeAnySection", "K=v\n[S]\nA=1\n", "S", "K", std::nullopt},
                      LookupCase{"CommentSkipped", "[S]\n;K=c\nK=v\n", "S", "K", "v"},
                      LookupCase{"LineWithoutEqualsSkipped", "[S]\nK\nK=v\n", "S", "K", "v"},
                      LookupCase{"TextAfterBracketIgnored", "[S] note\nK=v\n", "S", "K", "v"},
                      LookupCase{"UnclosedSectionMatchesNothing", "[S\nK=v\n", "S", "K", std::nullopt},
                      LookupCase{"UnclosedSectionEndsSearch", "[S]\nA=1\n[S\nK=v\n", "S", "K", std::nullopt},
                      LookupCase{"SectionNameNotTrimmed", "[ S ]\nK=v\n", "S", "K", std::nullopt},
                      LookupCase{"NulCutsTheLine", "[S]\nK\0=x\nK=v\n"s, "S", "K", "v"},
                      LookupCase{"NulCutsTheValue", "[S]\nK=ab\0cd\n"s, "S", "K", "ab"},
                      LookupCase{"Utf8Value", "[S]\nK=歌词.bmp\n", "S", "K", "歌词.bmp"},
                      LookupCase{"EmptyFile", "", "S", "K", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A default-constructed file and one whose `open` failed behave alike: lookups report "not found"
// rather than failing.
TEST(IniFile, ClosedOrMissingFileFindsNothing) {
  EXPECT_EQ(readIniValue(IniFile(), "S", "K"), std::nullopt);
  IniFile file;
  EXPECT_FALSE(file.open(test::freshFolder() + "/missing.ini"));
  EXPECT_FALSE(file.open(""));
  EXPECT_FALSE(file.open(test::freshFolder()));  // a folder
  EXPECT_EQ(readIniValue(file, "S", "K"), std::nullopt);
}

TEST(IniFile, ReadsFromDiskAndEveryLookupStartsAtTheTop) {
  const std::string path = test::freshFolder() + "/a.ini";
  ASSERT_TRUE(platform::writeFileAtomically(path, "[S]\r\nB=2\r\nA=1\r\n"));
  IniFile file;
  ASSERT_TRUE(file.open(path));
  // A stands after B in the file, so reaching A passes B. Finding B next, and then A again, works
  // only if no position is carried over from one lookup to the next.
  EXPECT_EQ(readIniValue(file, "S", "A"), "1");
  EXPECT_EQ(readIniValue(file, "S", "B"), "2");
  EXPECT_EQ(readIniValue(file, "S", "A"), "1");
}

// A long line is read whole: its value is not cut and its middle is never
// taken for a line of its own.
TEST(IniFile, LinesOfAHundredThousandBytes) {
  // The two bytes taken off are for "K=", which makes the whole line exactly 100000 bytes.
  const std::string longValue(100000 - 2, 'x');
  EXPECT_EQ(readIniValue(IniFile::fromBytes("[S]\nK=" + longValue + "\n"), "S", "K"), longValue);

  // "[T]" begins at byte 259 (2 + 257) and "K=evil" at byte 518 (259 + 3 + 256) of one single
  // line. Were either taken for the start of a line, the first would end section S and the second
  // would supply a wrong value.
  std::string junk = "J=" + std::string(257, 'a') + "[T]" + std::string(256, 'b') + "K=evil";
  junk.resize(100000, 'c');
  const IniFile file = IniFile::fromBytes("[S]\n" + junk + "\nK=good\n");
  EXPECT_EQ(readIniValue(file, "S", "K"), "good");
}

TEST(IniFile, BinaryJunkNeverBreaksALookup) {
  // The fixed seed makes each run produce the same bytes, so a failure can be repeated. Unsigned
  // arithmetic wraps by definition, and the state carries on from round to round.
  uint32_t state = 12345;
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    // Gives 1 to 3000 bytes; the first round has 1 + 12345 % 3000 = 346.
    const size_t size = 1 + (state % 3000);
    for (size_t i = 0; i < size; ++i) {
      state = state * 1664525u + 1013904223u;
      // Mostly arbitrary bytes, with the characters the reader looks for.
      static const char kSpecial[] = "[]=;\r\n \0";
      // About one byte in four comes from the table. The index 0 to 7 reaches the written-out NUL
      // but not the terminator the literal adds after it. The choice, the index and the plain byte
      // use different bits of the state.
      bytes += (state >> 24) % 4 == 0 ? kSpecial[(state >> 8) % 8] : static_cast<char>(state >> 16);
    }
    const IniFile file = IniFile::fromBytes(bytes);
    const auto value = readIniValue(file, "S", "K");
    // Random input seldom holds the key, so not finding it is accepted; a value that is found must
    // still obey the line and trimming rules. The emptiness test comes first because `back()` on
    // an empty string is undefined.
    if (value) {
      EXPECT_EQ(value->find('\n'), std::string::npos);
      EXPECT_TRUE(value->empty() || value->back() != ' ');
    }
  }
  // Junk lines before and inside the section do not hide the key.
  const std::string junk = "\x01\x80\x9f\xc3(\x00\xfe=\xff"s;
  EXPECT_EQ(readIniValue(IniFile::fromBytes(junk + "\n[S]\n" + junk + "\nK=v\n"), "S", "K"), "v");
}

// Leading white space and one sign are accepted, then digits up to the first other character: "
// -7x" gives -7 and "1 2" gives 1. Text without digits gives 0, and "007" is 7 because a leading
// zero does not mean octal. Numbers out of range stop at the nearest limit instead of wrapping.
TEST(ParseIniInteger, ReadsLikeWcstolBase10) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"100", 100},
      {"  -7x", -7},
      {"+3", 3},
      {"\t42", 42},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"1 2", 1},
      {"007", 7},
      {"2147483647", kMax},
      {"99999999999999999999", kMax},
      {"-2147483648", kMin},
      {"-99999999999999999999", kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(parseIniInteger(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace cadenzo::skinfile
