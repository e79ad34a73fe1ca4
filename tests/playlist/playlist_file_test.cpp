/*
 * Checks how playlists are read from M3U and PLS text, written back as M3U, and turned to and from
 * file URIs. The table tests write a case's text to a real file in a fresh folder, parse it and
 * hand the result to one comparison helper; PLS results are also compared with a plain key-by-key
 * INI lookup. Saving is checked as exact text, by reading the file back, and by looking at which
 * names remain in the folder after an empty or failed save.
 */
#include "playlist/playlist_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <dirent.h>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "playlist/file_uri.h"
#include "skinfile/ini_reader.h"
#include "tests/support/test_home.h"

namespace cadenzo::playlist {
namespace {

using Entries = std::vector<PlaylistFileEntry>;

// Binary mode keeps CR LF, NUL and invalid UTF-8 bytes exactly as a case gives them. An existing
// file is replaced, and the stream closes on return, so a reader called next finds the complete
// text.
void writeRaw(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string readRaw(const std::string& path) {
  std::string bytes;
  platform::readWholeFile(path, bytes);
  return bytes;
}

// Names come in the order readdir gives, which is unspecified, so callers compare against an empty
// list or a single name. A folder that cannot be opened looks the same as an empty one.
std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    // readdir also reports these two entries, so without the test an empty folder would not
    // compare as empty.
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// A folder holding a few audio files, a subfolder and a nested playlist.
struct MusicFolder {
  // The member initializer runs before the constructor body, so the folder exists by the time
  // files are put in it.
  std::string root = test::freshFolder();
  MusicFolder() {
    // Must come before the loop: an ofstream creates no folders, so sub/d.mp3 could not be written
    // otherwise.
    mkdir((root + "/sub").c_str(), 0755);
    for (const char* name : {"a.mp3", "b c.mp3", "sub/d.mp3", "inner.m3u"}) writeRaw(root + "/" + name, "x");
  }
};

TEST(IsPlaylistFile, ExtensionRule) {
  // Letter case does not matter, and the last extension of the last path part decides:
  // "/m/list.m3u.mp3" and "/m/a.pls/song" are refused, while "/m/.m3u", which has nothing before
  // the dot, is accepted.
  const struct {
    const char* path;
    bool expected;
  } cases[] = {
      {"/m/list.m3u", true},      {"/m/LIST.M3U", true}, {"/m/list.m3u8", true},   {"list.PlS", true},
      {"/m/list.pls", true},      {"/m/list.m3", false}, {"/m/list.mp3", false},   {"/m/list", false},
      {"/m/m3u", false},          {"", false},           {"/m/a.pls/song", false}, {"/m/.m3u", true},
      {"/m/list.m3u.mp3", false}, {"/m/list.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPlaylistFile(c.path), c.expected) << c.path;
}

// A path relative to the music folder (or a full path or address when it
// begins with "/" or "http").
struct ExpectedEntry {
  std::string path;
  // No value means that the playlist gave no title. That differs from an empty one: "Title1=" in a
  // PLS file expects "".
  std::optional<std::string> title;
};

struct ReadCase {
  const char* name;
  // A std::string rather than a C string, so that a case can carry a NUL byte inside its text.
  std::string text;
  std::vector<ExpectedEntry> expected;
};

void expectEntries(const MusicFolder& music, const Entries& got, const std::vector<ExpectedEntry>& expected,
                   const std::string& name) {
  // Guards the indexing below. A failed ASSERT leaves this helper alone, so the caller goes on
  // with its next case.
  ASSERT_EQ(got.size(), expected.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) {
    const std::string& want = expected[i].path;
    const std::string path = want.starts_with("/") || want.starts_with("http") ? want : music.root + "/" + want;
    EXPECT_EQ(got[i].path, path) << name << " entry " << i;
    EXPECT_EQ(got[i].title, expected[i].title) << name << " entry " << i;
    // The readers do not take over the length: "#EXTINF:123, My Song" still gives -1.
    EXPECT_EQ(got[i].durationSeconds, -1) << name << " entry " << i;
  }
}

TEST(ReadM3u, Cases) {
  const MusicFolder music;
  const std::string other = test::freshFolder();
  writeRaw(other + "/x.mp3", "x");
  std::string otherBackslashed = other + "/x.mp3";
  // Turns "/dir/x.mp3" into "\dir\x.mp3", which the reader has to map back to the path with
  // forward slashes.
  for (char& c : otherBackslashed) c = c == '/' ? '\\' : c;
  // A title waits for the next path line and is used up by it. "First" then "Second" before a.mp3
  // gives "Second", but a later EXTINF with no comma or a blank title leaves "First" in place. The
  // NUL case passes its length, 5 + 1 + 4 + 1 = 11, because a string built from the literal alone
  // would stop at the NUL.
  const ReadCase cases[] = {
      {"title after comma and blank", "#EXTM3U\n#EXTINF:123, My Song\na.mp3\n", {{"a.mp3", "My Song"}}},
      {"later title wins", "#EXTINF:1,First\n#EXTINF:2,Second\na.mp3\n", {{"a.mp3", "Second"}}},
      {"no comma keeps title", "#EXTINF:1,First\n#EXTINF:2\na.mp3\n", {{"a.mp3", "First"}}},
      {"blank title keeps title", "#EXTINF:1,First\n#EXTINF:2,   \na.mp3\n", {{"a.mp3", "First"}}},
      {"EXTINF is case-sensitive", "#extinf:1,Low\na.mp3\n", {{"a.mp3", std::nullopt}}},
      {"title is used once", "#EXTINF:1,T\na.mp3\nb c.mp3\n", {{"a.mp3", "T"}, {"b c.mp3", std::nullopt}}},
      {"trailing spaces", "a.mp3   \nb c.mp3 ", {{"a.mp3", std::nullopt}, {"b c.mp3", std::nullopt}}},
      {"title trailing spaces", "#EXTINF:-1,  Song  \na.mp3\n", {{"a.mp3", "Song"}}},
      {"CR LF", "#EXTM3U\r\n#EXTINF:5,T\r\na.mp3\r\n\r\nb c.mp3  \r\n", {{"a.mp3", "T"}, {"b c.mp3", std::nullopt}}},
      {"comments and blank lines", "\n# note\n\n#EXTM3U\nsub/d.mp3\n\n", {{"sub/d.mp3", std::nullopt}}},
      {"Windows relative path", "sub\\d.mp3\n", {{"sub/d.mp3", std::nullopt}}},
      {"Windows absolute path", otherBackslashed + "\n", {{other + "/x.mp3", std::nullopt}}},
      {"absolute path as written", other + "/x.mp3\n", {{other + "/x.mp3", std::nullopt}}},
      {"missing file joined to folder", "gone.mp3\n", {{"gone.mp3", std::nullopt}}},
      {"missing absolute path as written", "/gone/x.mp3\n", {{"/gone/x.mp3", std::nullopt}}},
      {"byte-order mark", "\xEF\xBB\xBF#EXTM3U\na.mp3\n", {{"a.mp3", std::nullopt}}},
      {"file URI", "#EXTINF:-1,T\nfile:///gone/line%0Afeed%20%E9.mp3\n", {{"/gone/line\nfeed \xE9.mp3", "T"}}},
      {"file URI with localhost", "FILE://localhost/gone/x.mp3\n", {{"/gone/x.mp3", std::nullopt}}},
      {"stream address kept",
       "#EXTINF:-1,Radio\nhttp://radio.example:8000/live\n",
       {{"http://radio.example:8000/live", "Radio"}}},
      {"nested playlist is an entry", "inner.m3u\n", {{"inner.m3u", std::nullopt}}},
      {"NUL ends a line", std::string("a.mp3\0junk\n", 11), {{"a.mp3", std::nullopt}}},
      {"empty file", "", {}},
  };
  for (const ReadCase& c : cases) {
    const std::string path = music.root + "/list.m3u";
    writeRaw(path, c.text);
    const auto got = readM3u(path);
    // Checked before the dereference. The empty file must pass here too: it gives a list without
    // entries, not a failed read.
    ASSERT_TRUE(got) << c.name;
    expectEntries(music, *got, c.expected, c.name);
  }
}

// The same lookups done one by one with the shared INI reader.
Entries plsByIniReader(const std::string& path) {
  skinfile::IniFile file;
  file.open(path);
  Entries entries;
  // There is no upper bound; the first missing number ends the list. File1, File2 and File4
  // therefore give two entries, whatever NumberOfEntries says.
  for (int n = 1;; ++n) {
    const auto entry = skinfile::readIniValue(file, "playlist", "File" + std::to_string(n));
    if (!entry) break;
    entries.push_back({resolvePlaylistEntry(playlistFolder(path), *entry),
                       skinfile::readIniValue(file, "playlist", "Title" + std::to_string(n)), -1});
  }
  return entries;
}

TEST(ReadPls, Cases) {
  const MusicFolder music;
  // Section and key names must match exactly, including letter case and no blank before "=". The
  // first [playlist] section and the first of two equal keys win. NumberOfEntries is no guide: a
  // file claiming 999999 that holds just File999999 yields nothing, since File1 is missing.
  const ReadCase cases[] = {
      {"titles",
       "[playlist]\nNumberOfEntries=2\nFile1=a.mp3\nTitle1=One\nFile2=http://radio.example/x\n",
       {{"a.mp3", "One"}, {"http://radio.example/x", std::nullopt}}},
      {"gap ends the list",
       "[playlist]\nFile1=a.mp3\nFile2=b c.mp3\nFile4=sub/d.mp3\n",
       {{"a.mp3", std::nullopt}, {"b c.mp3", std::nullopt}}},
      {"section letter case", "[Playlist]\nFile1=a.mp3\n", {}},
      {"key letter case", "[playlist]\nfile1=a.mp3\n", {}},
      {"no section", "File1=a.mp3\n", {}},
      {"blank before equals", "[playlist]\nFile1 =a.mp3\n", {}},
      {"first section only",
       "[playlist]\nFile1=a.mp3\n[other]\n[playlist]\nFile2=b c.mp3\n",
       {{"a.mp3", std::nullopt}}},
      {"first key wins", "[playlist]\nFile1=a.mp3\nFile1=b c.mp3\n", {{"a.mp3", std::nullopt}}},
      {"comments, CR LF, trailing spaces",
       "; c\r\n[playlist]\r\n;File1=b c.mp3\r\nFile1=a.mp3  \r\nTitle1=T \r\n",
       {{"a.mp3", "T"}}},
      {"empty title is given", "[playlist]\nFile1=a.mp3\nTitle1=\n", {{"a.mp3", ""}}},
      {"other sections first", "[x]\nFile1=b c.mp3\n[playlist]\nFile1=sub\\d.mp3\n", {{"sub/d.mp3", std::nullopt}}},
      {"nested playlist is an entry", "[playlist]\nFile1=inner.m3u\n", {{"inner.m3u", std::nullopt}}},
      {"claims more than it holds", "[playlist]\nNumberOfEntries=999999\nFile999999=a.mp3\n", {}},
      {"byte-order mark", "\xEF\xBB\xBF[playlist]\nFile1=a.mp3\n", {{"a.mp3", std::nullopt}}},
  };
  for (const ReadCase& c : cases) {
    const std::string path = music.root + "/list.pls";
    writeRaw(path, c.text);
    const auto got = readPls(path);
    ASSERT_TRUE(got) << c.name;
    expectEntries(music, *got, c.expected, c.name);
    // A second opinion on the same file: the reader under test must agree with separate lookups of
    // FileN and TitleN. The size check keeps the indexing below within both lists.
    const Entries reference = plsByIniReader(path);
    ASSERT_EQ(got->size(), reference.size()) << c.name;
    for (size_t i = 0; i < reference.size(); ++i) {
      EXPECT_EQ((*got)[i].path, reference[i].path) << c.name;
      EXPECT_EQ((*got)[i].title, reference[i].title) << c.name;
    }
  }
}

TEST(ReadPlaylistFile, ByExtensionAndUnreadable) {
  const MusicFolder music;
  writeRaw(music.root + "/l.PLS", "[playlist]\nFile1=a.mp3\n");
  writeRaw(music.root + "/l.m3u8", "b c.mp3\n");
  // The text would be a valid M3U list, so the refusal below rests on the extension.
  writeRaw(music.root + "/l.txt", "a.mp3\n");
  const auto pls = readPlaylistFile(music.root + "/l.PLS");
  // The && keeps size() from being called on a result that holds no list.
  ASSERT_TRUE(pls && pls->size() == 1);
  EXPECT_EQ((*pls)[0].path, music.root + "/a.mp3");
  const auto m3u = readPlaylistFile(music.root + "/l.m3u8");
  ASSERT_TRUE(m3u && m3u->size() == 1);
  EXPECT_EQ((*m3u)[0].path, music.root + "/b c.mp3");
  EXPECT_FALSE(readPlaylistFile(music.root + "/l.txt"));
  // A missing file, a folder and an empty path. Both readers are called directly, so the extension
  // plays no part in these refusals.
  for (const std::string& bad : {music.root + "/missing.m3u", music.root + "/sub", std::string()}) {
    EXPECT_FALSE(readM3u(bad)) << bad;
    EXPECT_FALSE(readPls(bad)) << bad;
  }
}

TEST(PlaylistFolder, Cases) {
  EXPECT_EQ(playlistFolder("/m/list.m3u"), "/m");
  // A playlist in the root has the folder "", not "/", so joining with "/" gives "/gone.mp3"
  // without a doubled slash. A bare file name means the current folder, ".".
  EXPECT_EQ(playlistFolder("/list.m3u"), "");
  EXPECT_EQ(playlistFolder("list.m3u"), ".");
  EXPECT_EQ(resolvePlaylistEntry("", "gone.mp3"), "/gone.mp3");
}

TEST(SaveM3u, RelativeAbsoluteAndStreamLines) {
  // Zero milliseconds stands for an unknown length and becomes -1. Other values are cut to whole
  // seconds, so 999 gives 0 and 185999 gives 185.
  EXPECT_EQ(m3uDurationSeconds(0), -1);
  EXPECT_EQ(m3uDurationSeconds(999), 0);
  EXPECT_EQ(m3uDurationSeconds(185999), 185);
  // "/mx/b.mp3" starts with the same letters as the folder "/m" but is not inside it, so it must
  // stay absolute; a bare prefix test would cut it wrongly. An entry without a title still gets
  // its line, as "#EXTINF:4,".
  const Entries entries = {
      {"/m/a.mp3", "A", 185},
      {"/m/sub/d.mp3", "D", m3uDurationSeconds(0)},
      {"/mx/b.mp3", "B 100%", 3},
      {"/other/m/c.mp3", std::nullopt, 4},
      {"http://radio.example/m/live", "Radio", -1},
  };
  EXPECT_EQ(formatM3u("/m", entries),
            "#EXTM3U\n#EXTINF:185,A\na.mp3\n#EXTINF:-1,D\nsub/d.mp3\n#EXTINF:3,B 100%\n/mx/b.mp3\n"
            "#EXTINF:4,\n/other/m/c.mp3\n#EXTINF:-1,Radio\nhttp://radio.example/m/live\n");
  // Case-sensitive folder test; a playlist in "/" holds paths without the root.
  EXPECT_EQ(formatM3u("/M", {{"/m/a.mp3", "A", 1}}), "#EXTM3U\n#EXTINF:1,A\n/m/a.mp3\n");
  // Dropping the root slash loses nothing: for a playlist with folder "", resolving "m/a.mp3" puts
  // the slash back.
  EXPECT_EQ(formatM3u("", {{"/m/a.mp3", "A", 1}}), "#EXTM3U\n#EXTINF:1,A\nm/a.mp3\n");
}

// A name that cannot stand on a line as it is becomes a file URI; a title
// loses its line breaks and its invalid bytes, so the file stays one UTF-8
// line per field and reads back in the right code page.
TEST(SaveM3u, OddNamesAndTitles) {
  // A lone \xE9 byte is not valid UTF-8, so that path needs a URI and that title gets U+FFFD in
  // its place. Each line break in a title becomes one blank, which is why "lines\r" ends in a
  // space. A "%" in a name needs no URI, as plain lines are not percent-decoded.
  const Entries entries = {
      {"/m/line\nfeed.mp3", "two\nlines\r", 1},
      {"/m/caf\xE9.mp3", "caf\xE9", 2},
      {"/m/50% off.mp3", "x", 3},
  };
  EXPECT_EQ(formatM3u("/m", entries),
            "#EXTM3U\n#EXTINF:1,two lines \nfile:///m/line%0Afeed.mp3\n#EXTINF:2,caf\uFFFD\nfile:///m/caf%E9.mp3\n"
            "#EXTINF:3,x\n50% off.mp3\n");
}

TEST(FileUri, Cases) {
  // Scheme and host ignore letter case, and a host other than localhost is refused. Broken escapes
  // such as "%zz" or a final "%4" stay as written, while "%00" is refused because a path cannot
  // contain NUL.
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///m/a.mp3", "/m/a.mp3"},  {"file:///m/a%20b%2Fc.mp3", "/m/a b/c.mp3"},
      {"File://LocalHost/m/x", "/m/x"}, {"file:///m/100%.mp3", "/m/100%.mp3"},
      {"file:///m/%zz%4", "/m/%zz%4"},  {"file:///m/%ff", "/m/\xFF"},
      {"file:///m/%00x", std::nullopt}, {"file://server/share/x", std::nullopt},
      {"file:relative", std::nullopt},  {"/m/a.mp3", std::nullopt},
      {"http://radio/x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pathFromFileUri(c.uri), c.path) << c.uri;
  for (const std::string path : {"/a b/\n\r%/\xFF\xFE.mp3", "/plain-name_1.~mp3", "/東京.mp3"}) {
    const std::string uri = toFileUri(path);
    // Line breaks, blanks and bytes above ASCII must have been escaped, so the URI fits on one
    // playlist line.
    EXPECT_TRUE(uri.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/:%") ==
                std::string::npos)
        << uri;
    EXPECT_EQ(pathFromFileUri(uri), path);
  }
  EXPECT_TRUE(needsFileUri("/m/a\nb"));
  EXPECT_TRUE(needsFileUri("/m/\xE9"));
  EXPECT_FALSE(needsFileUri("/m/東京 50%.mp3"));
}

TEST(SaveM3u, RoundTripKeepsPathsAndTitles) {
  const char* oldLocale = std::setlocale(LC_CTYPE, nullptr);
  // Copied at once, because the next setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = oldLocale ? oldLocale : "C";
  std::setlocale(LC_CTYPE, "C.UTF-8");
  const MusicFolder music;
  const std::string other = test::freshFolder();
  writeRaw(other + "/x.mp3", "x");
  const Entries entries = {
      {music.root + "/a.mp3", "Café 東京 — Ünïcödé", 10},
      {"http://radio.example:8000/stream?id=7", "Радио", -1},
      {music.root + "/sub/d.mp3", "50% off", 1},
      {other + "/x.mp3", std::nullopt, 2},
      {music.root + "/inner.m3u", "Inner", 3},
  };
  // saveM3u writes M3U text under either name, so the .pls file is read back with readM3u and not
  // by its extension.
  for (const char* name : {"/saved.m3u", "/saved.pls"}) {
    const std::string path = music.root + name;
    ASSERT_TRUE(saveM3u(path, entries));
    EXPECT_TRUE(readRaw(path).starts_with("#EXTM3U\n#EXTINF:10,Café 東京 — Ünïcödé\na.mp3\n"));
    const auto back = readM3u(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ((*back)[i].path, entries[i].path) << i;
      // A missing title is written as nothing after the comma, which reads back as no title.
      // Lengths are not compared, since the reader gives -1 for them.
      EXPECT_EQ((*back)[i].title, entries[i].title.value_or("").empty() ? std::nullopt : entries[i].title) << i;
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(SaveM3u, EmptyPlaylistLeavesNoFile) {
  const std::string folder = test::freshFolder();
  const std::string path = folder + "/list.m3u";
  writeRaw(path, "old");
  // Saving no entries removes the old file. The second call below finds nothing to remove and must
  // still succeed.
  EXPECT_TRUE(saveM3u(path, {}));
  EXPECT_TRUE(folderNames(folder).empty());
  EXPECT_TRUE(saveM3u(path, {}));
  // A folder in the playlist's place cannot be removed like a file, so the save has to report
  // failure and leave it there.
  mkdir((folder + "/dir.m3u").c_str(), 0755);
  EXPECT_FALSE(saveM3u(folder + "/dir.m3u", {}));
  EXPECT_FALSE(saveM3u(folder + "/missing/list.m3u", {{"/a.mp3", "A", 1}}));
  EXPECT_FALSE(saveM3u("", {{"/a.mp3", "A", 1}}));
  // The failed saves may leave neither a partial nor a temporary file behind.
  EXPECT_EQ(folderNames(folder), std::vector<std::string>{"dir.m3u"});
}

// A save that fails part-way (the file size limit behaves like a full disk)
// leaves the old playlist whole. In a child: the limit is process-wide.
TEST(SaveM3uDeathTest, FailedSaveKeepsTheOldFile) {
  // The "fast" style forks the running test, so the child goes straight to the statement with the
  // path and entries built here. The "threadsafe" style would run the test again from its start in
  // a new process.
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string folder = test::freshFolder();
  const std::string path = folder + "/list.m3u";
  ASSERT_TRUE(saveM3u(path, {{folder + "/a.mp3", "A", 1}}));
  const std::string old = readRaw(path);
  // Each entry needs over 200 bytes, so the text comes to more than 400,000 bytes, far past the
  // 4096 allowed in the child.
  const Entries big(2000, PlaylistFileEntry{folder + "/" + std::string(200, 'b') + ".mp3", "B", 2});
  auto saveUnderLimit = [&] {
    // By default this signal kills the process at the size limit. Ignored, it lets the write fail
    // with an error that saveM3u can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
    // Exit code 0 means that the save reported failure, as it should; 1 means it claimed success,
    // and 2 that the limit could not be set. _Exit ends the child without running the parent's
    // exit handlers or destructors.
    std::_Exit(saveM3u(path, big) ? 1 : 0);
  };
  EXPECT_EXIT(saveUnderLimit(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(readRaw(path), old);
  // A temporary file left over from the broken save would show up as a second name.
  EXPECT_EQ(folderNames(folder), std::vector<std::string>{"list.m3u"});
}

// Files no player wrote: huge, with huge lines, or junk; each must read in
// one pass without crashing.
TEST(ReadHostile, LargeAndJunkFiles) {
  const MusicFolder music;
  const std::string path = music.root + "/hostile";
  std::string many;
  // Even numbers write a path and odd ones a title, so 100000 lines hold 50000 entries.
  for (int i = 0; i < 100000; ++i) many += i % 2 ? "#EXTINF:1,T\n" : "a.mp3\n";
  writeRaw(path, many);
  auto got = readM3u(path);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 50000u);

  // Far longer than a file name may be on disk, yet the reader must return both the path and the
  // title uncut.
  const std::string longName(100000, 'n');
  writeRaw(path, "#EXTINF:1," + std::string(100000, 't') + "\n" + longName + "\n");
  got = readM3u(path);
  ASSERT_TRUE(got && got->size() == 1);
  EXPECT_EQ((*got)[0].path, music.root + "/" + longName);
  EXPECT_EQ((*got)[0].title, std::string(100000, 't'));

  std::string junk(70000, '\0');
  // Computed from the index, so the bytes are the same on each run: index 0 gives 0 and index 1
  // gives 187. The checks below ask for a list, whatever it holds.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 2654435761u) >> 13);
  writeRaw(path, junk);
  EXPECT_TRUE(readM3u(path));
  EXPECT_TRUE(readPls(path));

  std::string pls = "[playlist]\nNumberOfEntries=999999\n";
  // Numbered without a gap from File1, so 30000 entries are expected although the header claims
  // 999999.
  for (int i = 1; i <= 30000; ++i) pls += "File" + std::to_string(i) + "=a.mp3\n";
  writeRaw(path, pls);
  got = readPls(path);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 30000u);
}

}  // namespace
}  // namespace cadenzo::playlist
