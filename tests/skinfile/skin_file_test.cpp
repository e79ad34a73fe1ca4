/*
 * Checks reading and writing of skin files from two sides: `readSkinValues`, which falls back to
 * built-in defaults, and the pair `writeSkinDraft` and `readSkinDraft`, which edits a skin. Tests
 * write a small file into a fresh folder, read it back and compare colours, flags and bitmap
 * paths. The round trip joins both sides by reading one saved draft through each reader. The last
 * test lowers a process-wide file size limit, so it must put the limit and the signal handler back
 * before it checks results.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "skinfile/skin_builder_file.h"
#include "skinfile/skin_format.h"
#include "tests/support/test_home.h"

namespace cadenzo::skinfile {
namespace {

// The line end belongs to the constant, so a body can be appended directly and `kHeader.size()` is
// the offset of the first key line.
constexpr std::string_view kHeader = "[Cadenzo Skin SmartPhone]\r\n";

// The file name is fixed, so a second call with the same folder replaces the earlier file and
// returns the same path.
std::string writeSkin(const std::string& folder, const std::string& body) {
  const std::string path = folder + "/test.osk";
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function that returns a string.
  EXPECT_TRUE(platform::writeFileAtomically(path, body));
  return path;
}

std::string readFile(const std::string& path) {
  std::string contents;
  EXPECT_TRUE(platform::readWholeFile(path, contents)) << path;
  return contents;
}

void expectAllDefaults(const SkinValues& skin) {
  // Relies on the enum values running from 0 in the same order as the `colors` array.
  for (size_t i = 0; i < kSkinColorCount; ++i)
    EXPECT_EQ(skin.colors[i], defaultSkinColor(static_cast<SkinColorKey>(i)))
        << skinColorKeyName(static_cast<SkinColorKey>(i));
  EXPECT_FALSE(skin.displayPanel);
  EXPECT_TRUE(skin.showPlaylist);
  // Joining the five paths gives an empty string only if each one is empty.
  EXPECT_EQ(skin.sizedBackgroundPath + skin.backgroundPath + skin.numberPath + skin.statusPath + skin.playOptionPath,
            "");
}

// The first number goes into the lowest byte: "1,2,3" is 1 + 512 + 196608 = 197121. Each part is
// reduced to its low 8 bits, so 300 becomes 44 and -1 becomes 255, and a part without digits
// counts as 0. Fewer than two commas give -1, which no real colour can equal, since those lie
// between 0 and 0xffffff. Text after a third comma is ignored.
TEST(ParseSkinColor, ThreeCommaSeparatedBytes) {
  const struct {
    const char* text;
    SkinColor expected;
  } cases[] = {
      {"1,2,3", 1 + 256 * 2 + 65536 * 3},
      {"255,255,255", 0xffffff},
      {"300,0,0", 44},
      {"0,0,256", 0},
      {"-1,0,0", 255},
      {" 1, 2, 3", makeSkinColor(1, 2, 3)},
      {"1,2,3,4", makeSkinColor(1, 2, 3)},
      {",,", 0},
      {"a,b,c", 0},
      {"255,0", -1},
      {"255", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(parseSkinColor(c.text), c.expected) << '"' << c.text << '"';
}

TEST(SkinDefaults, MatchTheBuiltInSkin) {
  EXPECT_EQ(skinColorKeyName(SkinColorKey::Disp), "DispColor");
  EXPECT_EQ(skinColorKeyName(SkinColorKey::BMarkBack), "BMarkBackColor");
  EXPECT_EQ(defaultSkinColor(SkinColorKey::Info), makeSkinColor(15, 88, 139));
  EXPECT_EQ(defaultSkinColor(SkinColorKey::PlaylistText), makeSkinColor(0, 174, 239));
  EXPECT_EQ(defaultSkinColor(SkinColorKey::BMark), makeSkinColor(248, 13, 118));
  // Default construction alone must already yield the built-in colours, without any file being
  // read.
  const SkinValues skin;
  EXPECT_EQ(skin.panelColor(1), makeSkinColor(15, 88, 139));   // InfoColor
  EXPECT_EQ(skin.panelColor(5), makeSkinColor(159, 213, 27));  // PeekColorR
  EXPECT_EQ(skin.listColor(0), makeSkinColor(237, 237, 237));  // PlaylistBackColor
  EXPECT_EQ(skin.listColor(5), makeSkinColor(243, 251, 11));   // BMarkBackColor
  // Both lookups take indexes 0 to 5; a value just below, just above or far outside gives 0
  // instead of reading past the table.
  for (const int outside : {-1, 6, 100}) {
    EXPECT_EQ(skin.panelColor(outside), 0);
    EXPECT_EQ(skin.listColor(outside), 0);
  }
}

TEST(PlayerSkin, EmptyOrMissingPathGivesTheBuiltInSkin) {
  expectAllDefaults(readSkinValues("", 176, 220));
  expectAllDefaults(readSkinValues(test::freshFolder() + "/none.osk", 176, 220));
}

TEST(PlayerSkin, BackgroundForTheScreenSize) {
  const std::string folder = test::freshFolder();
  const std::string generic = writeSkin(folder, std::string(kHeader) + "Background=any.bmp\r\n");
  // Without a key for a particular size, the sized path stays empty at both screen sizes and the
  // general path is still filled in, joined to the skin's own folder.
  for (const auto& [width, height] : {std::pair{176, 220}, std::pair{240, 320}}) {
    const SkinValues skin = readSkinValues(generic, width, height);
    EXPECT_EQ(skin.sizedBackgroundPath, "");
    EXPECT_EQ(skin.backgroundPath, folder + "/any.bmp");
  }
  const std::string both =
      writeSkin(folder, std::string(kHeader) + "Background=any.bmp\r\nBackground176x220=small.bmp\r\n");
  // Both paths are reported side by side, so the sized bitmap does not replace the general one.
  // For 240x320 the 176x220 key does not count.
  EXPECT_EQ(readSkinValues(both, 176, 220).sizedBackgroundPath, folder + "/small.bmp");
  EXPECT_EQ(readSkinValues(both, 176, 220).backgroundPath, folder + "/any.bmp");
  EXPECT_EQ(readSkinValues(both, 240, 320).sizedBackgroundPath, "");
}

struct SkinCase {
  const char* name;
  std::string body;  // after the section line
  SkinColorKey key;
  SkinColor expected;
};

void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.name; }

class PlayerSkinColor : public ::testing::TestWithParam<SkinCase> {};

// The header is put before each body, so a body that starts with a section line leaves the first
// section empty.
TEST_P(PlayerSkinColor, ReplacesTheDefaultOnlyWhenValid) {
  const SkinCase& c = GetParam();
  const std::string path = writeSkin(test::freshFolder(), std::string(kHeader) + c.body);
  EXPECT_EQ(readSkinValues(path, 176, 220).color(c.key), c.expected);
}

// "1,2" has one comma, so it is rejected and PeekL keeps its default 185,188,21, whereas "300,0,0"
// counts as valid and becomes 44. In SecondSectionIgnored the header appears twice in a row; the
// search ends at the second one, so SeekColor keeps its default. FirstOfTwoSections has its key
// before the second header and gets 4,5,6.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerSkinColor,
    ::testing::Values(
        SkinCase{"Valid", "PeekColorL=1,2,3\r\n", SkinColorKey::PeekL, makeSkinColor(1, 2, 3)},
        SkinCase{"OneComma", "PeekColorL=1,2\r\n", SkinColorKey::PeekL, makeSkinColor(185, 188, 21)},
        SkinCase{"ReducedTo8Bits", "PeekColorL=300,0,0\r\n", SkinColorKey::PeekL, 44},
        SkinCase{"SpacesAroundEquals", "PeekColorL = 1,2,3\r\n", SkinColorKey::PeekL, makeSkinColor(185, 188, 21)},
        SkinCase{"LowerCaseKey", "dispcolor=1,2,3\r\n", SkinColorKey::Disp, makeSkinColor(237, 237, 237)},
        SkinCase{"Empty", "LyricsColor=\r\n", SkinColorKey::Lyrics, makeSkinColor(46, 99, 165)},
        SkinCase{"SecondSectionIgnored", "[Cadenzo Skin SmartPhone]\r\nSeekColor=1,2,3\r\n", SkinColorKey::Seek,
                 makeSkinColor(24, 87, 166)},
        SkinCase{"FirstOfTwoSections", "SeekColor=4,5,6\r\n[Cadenzo Skin SmartPhone]\r\nSeekColor=1,2,3\r\n",
                 SkinColorKey::Seek, makeSkinColor(4, 5, 6)},
        SkinCase{"OtherSection", "[Other]\r\nTitleColor=1,2,3\r\n", SkinColorKey::Title, 0xffffff}),
    [](const auto& info) { return std::string(info.param.name); });

// A key that is absent, empty or in the wrong case leaves the default, which is off for the panel
// and on for the playlist. Other text is read as a number, and anything but 0 means on. So
// "Playlist=" keeps the playlist while "Playlist=no" hides it.
TEST(PlayerSkin, Flags) {
  const struct {
    const char* body;
    bool displayPanel;
    bool showPlaylist;
  } cases[] = {
      {"Disp=1\r\nPlaylist=0\r\n", true, false},
      {"Disp=7\r\nPlaylist=1\r\n", true, true},
      {"Disp=0\r\n", false, true},
      {"Disp=\r\nPlaylist=\r\n", false, true},
      {"Disp=yes\r\nPlaylist=no\r\n", false, false},  // not a number: 0
      {"disp=1\r\nplaylist=0\r\n", false, true},
  };
  for (const auto& c : cases) {
    const SkinValues skin = readSkinValues(writeSkin(test::freshFolder(), std::string(kHeader) + c.body), 176, 220);
    EXPECT_EQ(skin.displayPanel, c.displayPanel) << c.body;
    EXPECT_EQ(skin.showPlaylist, c.showPlaylist) << c.body;
  }
}

// A draft whose colours and bitmaps all differ, with the bitmaps in a folder
// of their own.
SkinDraft makeDraft(const std::string& sourceFolder) {
  // Colour i is (10 + i, 100 + i, 200 + i), so both a mixed-up key and swapped channels would show
  // in a comparison.
  SkinDraft draft;
  for (size_t i = 0; i < kSkinColorCount; ++i)
    draft.colors[i] = makeSkinColor(static_cast<int>(10 + i), static_cast<int>(100 + i), static_cast<int>(200 + i));
  // Pointers to members let one loop fill four separate fields. This array and `names` run in
  // parallel, so their order must stay the same.
  std::string SkinDraft::*fields[] = {&SkinDraft::backgroundPath, &SkinDraft::statusPath, &SkinDraft::numberPath,
                                      &SkinDraft::playOptionPath};
  const char* names[] = {"back.bmp", "status.bmp", "number.bmp", "option.bmp"};
  for (int i = 0; i < 4; ++i) {
    draft.*fields[i] = sourceFolder + "/" + names[i];
    // Each bitmap contains its own name, for example "BMback.bmp", so a copy made under the wrong
    // name is noticed.
    EXPECT_TRUE(platform::writeFileAtomically(draft.*fields[i], std::string("BM") + names[i]));
  }
  return draft;
}

TEST(BuilderSkin, RoundTripThroughThePlayer) {
  // Source and target differ, so the bitmaps can turn up beside the skin only if saving copies
  // them.
  const std::string source = test::freshFolder();
  const std::string target = test::freshFolder();
  const SkinDraft draft = makeDraft(source);
  const std::string path = target + "/mine.osk";
  ASSERT_TRUE(writeSkinDraft(path, draft));

  std::vector<std::string> keys;
  const std::string text = readFile(path);
  // `rfind` with position 0 tests whether the text starts with the header. The loop below begins
  // right after it, hence ASSERT.
  ASSERT_EQ(text.rfind(kHeader, 0), 0u);
  for (size_t pos = kHeader.size(); pos < text.size();) {
    const size_t end = text.find("\r\n", pos);
    // Must stop the test here: `npos + 2` wraps to 1, which would send the loop back to the start
    // of the text without end.
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    keys.push_back(text.substr(pos, text.find('=', pos) - pos));
    pos = end + 2;
  }
  const std::vector<std::string> expectedKeys = {
      "PeekColorL",        "PeekColorR", "LyricsHighLightColor", "LyricsColor", "PlaylistBackColor",
      "PlaylistTextColor", "SeekColor",  "BMarkBackColor",       "BMarkColor",  "TitleColor",
      "DispColor",         "InfoColor",  "Background176x220",    "Status",      "Number",
      "PlayOption"};
  // Compares the order as well as the names. The order in the file is not that of the enum:
  // PeekColorL is written first although its index is 4.
  EXPECT_EQ(keys, expectedKeys);
  // Index 4 gives 10 + 4, 100 + 4 and 200 + 4. The leading CR LF in the search text ties the match
  // to the start of a line.
  EXPECT_NE(text.find("\r\nPeekColorL=14,104,204\r\n"), std::string::npos);
  // The bare file name is stored, without the folder, and the readers join it to the folder of the
  // skin file.
  EXPECT_NE(text.find("\r\nBackground176x220=back.bmp\r\n"), std::string::npos);

  for (const char* name : {"back.bmp", "status.bmp", "number.bmp", "option.bmp"})
    EXPECT_EQ(readFile(target + "/" + name), std::string("BM") + name);

  const SkinValues skin = readSkinValues(path, 176, 220);
  EXPECT_EQ(skin.colors, draft.colors);
  EXPECT_EQ(skin.sizedBackgroundPath, target + "/back.bmp");
  // The draft's background is saved under the sized key alone, so the general path stays empty
  // here, while `readSkinDraft` below takes its `backgroundPath` from that sized key.
  EXPECT_EQ(skin.backgroundPath, "");
  EXPECT_EQ(skin.statusPath, target + "/status.bmp");
  EXPECT_EQ(skin.numberPath, target + "/number.bmp");
  EXPECT_EQ(skin.playOptionPath, target + "/option.bmp");

  const SkinDraft reread = readSkinDraft(path);
  EXPECT_EQ(reread.colors, draft.colors);
  EXPECT_EQ(reread.backgroundPath, target + "/back.bmp");
  EXPECT_EQ(reread.statusPath, target + "/status.bmp");
  EXPECT_EQ(reread.numberPath, target + "/number.bmp");
  EXPECT_EQ(reread.playOptionPath, target + "/option.bmp");

  // Saving again from the skin's own folder keeps the bitmaps.
  ASSERT_TRUE(writeSkinDraft(path, reread));
  // Each bitmap's source is now also its destination, so a copy that emptied the destination first
  // would lose the picture.
  EXPECT_EQ(readFile(target + "/number.bmp"), "BMnumber.bmp");
  EXPECT_EQ(readSkinDraft(path).numberPath, target + "/number.bmp");
}

TEST(BuilderSkin, BitmapsThatDoNotExistWriteNoKey) {
  const std::string folder = test::freshFolder();
  SkinDraft draft = makeDraft(folder);
  // Three ways to have no usable bitmap: a path to nothing, an empty path and a folder. None of
  // them makes the save fail; the key is just left out.
  draft.statusPath = folder + "/gone.bmp";
  draft.numberPath = "";
  draft.playOptionPath = folder;  // a folder is no bitmap file
  const std::string path = folder + "/s.osk";
  ASSERT_TRUE(writeSkinDraft(path, draft));
  const std::string text = readFile(path);
  EXPECT_NE(text.find("Background176x220=back.bmp"), std::string::npos);
  // The equals sign keeps "Disp=" from matching "DispColor=" and "Background=" from matching the
  // sized key. Version, Disp, Playlist and the general background are not written by a draft at
  // all.
  for (const char* key : {"Status=", "Number=", "PlayOption=", "Version=", "Disp=", "Playlist=", "\nBackground="})
    EXPECT_EQ(text.find(key), std::string::npos) << key;
  const SkinDraft reread = readSkinDraft(path);
  EXPECT_EQ(reread.statusPath, "");
  EXPECT_EQ(reread.numberPath, "");
  EXPECT_EQ(reread.playOptionPath, "");
}

// Unlike `readSkinValues`, the draft reader does not use the built-in colours: "InfoColor=5" has
// too few commas and becomes white, as does the absent TitleColor. Numbers that are too large are
// still reduced, so 300 gives 44. A file that does not exist reads as white too.
TEST(BuilderSkin, MissingOrMalformedColoursReadAsWhite) {
  const std::string path = writeSkin(
      test::freshFolder(), std::string(kHeader) + "DispColor=1,2,3\r\nInfoColor=5\r\nSeekColor=300,2,300\r\n");
  const SkinDraft draft = readSkinDraft(path);
  EXPECT_EQ(draft.colors[static_cast<size_t>(SkinColorKey::Disp)], makeSkinColor(1, 2, 3));
  EXPECT_EQ(draft.colors[static_cast<size_t>(SkinColorKey::Info)], 0xffffff);
  EXPECT_EQ(draft.colors[static_cast<size_t>(SkinColorKey::Seek)], makeSkinColor(44, 2, 44));
  EXPECT_EQ(draft.colors[static_cast<size_t>(SkinColorKey::Title)], 0xffffff);
  EXPECT_EQ(readSkinDraft(test::freshFolder() + "/none.osk").colors[0], 0xffffff);
}

// The write is made to fail by a file size limit (the tests may run as root,
// so permissions cannot make it fail).
TEST(BuilderSkin, FailingSaveLeavesTheOldFileAndBitmaps) {
  const std::string source = test::freshFolder();
  const std::string target = test::freshFolder();
  const std::string path = target + "/old.osk";
  const std::string oldText = std::string(kHeader) + "DispColor=1,2,3\r\n";
  ASSERT_TRUE(platform::writeFileAtomically(path, oldText));
  // Has the same name as the draft's background, so a save that copied bitmaps before the skin
  // file was certain to succeed would overwrite it.
  ASSERT_TRUE(platform::writeFileAtomically(target + "/back.bmp", "old bitmap"));
  const SkinDraft draft = makeDraft(source);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write that exceeds the limit return
  // an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // The bitmaps, such as the 10 bytes of "BMback.bmp", fit within 64 bytes, but the header with
  // its 27 bytes and twelve colour lines does not. So it is the skin text that fails. Only the
  // soft limit is lowered, which lets the process raise it again without special rights.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, so that the limit and the handler are restored first and
  // do not affect other tests.
  const bool saved_ok = writeSkinDraft(path, draft);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(readFile(path), oldText);
  EXPECT_EQ(readFile(target + "/back.bmp"), "old bitmap");
  // The two entries are old.osk and back.bmp. The count also shows that none of the draft's other
  // three bitmaps was left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(target)) ++entries;
  EXPECT_EQ(entries, 2) << "no temporary file is left";
}

}  // namespace
}  // namespace cadenzo::skinfile
