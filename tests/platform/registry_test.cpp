/*
 * Exercises RegistryStore, a tree of keys with typed values, and the functions that read and
 * replace whole files. The store tests lead from the in-memory interface through the text form to
 * the file on disk, often by letting a second store read what the first one wrote. The table of
 * malformed texts serves both the parser test and the test of damaged files. Many file tests
 * compare the folder's contents with an exact list, so that a leftover temporary file shows up.
 * Tests that need a first use of the user store or a process-wide file size limit do that part in
 * a child process.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "tests/support/deep_registry_key.h"
#include "tests/support/test_home.h"
#include "tests/support/unreadable_files.h"

namespace cadenzo::platform {
namespace {

namespace fs = std::filesystem;

// The path is four levels deep, so setting a value here in an empty store also creates the three
// parent keys.
const std::string kMain = "Software\\Brightfern\\Cadenzo\\MP3";

std::string readFile(const std::string& path) {
  std::string s;
  // A failed read is recorded with its path, but the test goes on with whatever string is
  // returned.
  EXPECT_TRUE(readWholeFile(path, s)) << path;
  return s;
}

// The temporary stream truncates an existing file and is closed at the end of the statement, so
// the bytes can be read back at once. Binary mode keeps them exactly as given.
void writeRaw(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // A directory iterator promises no order, so the names are sorted to be compared with a fixed
  // list. Names with a leading dot are included, which is how leftover temporary files are
  // noticed.
  std::sort(names.begin(), names.end());
  return names;
}

// A main-key value as a store of its own reads it back from the file.
std::optional<uint32_t> reloadedDword(const std::string& path, const std::string& name) {
  RegistryStore again(path);
  // The load is checked on its own, because a failed load and a missing value would both end in
  // nullopt.
  EXPECT_TRUE(again.load()) << path;
  return again.dword(kMain, name);
}

RegistryValue dwordValue(uint32_t v) { return RegistryValue::ofDword(v); }
RegistryValue stringValue(std::string v) { return RegistryValue::ofString(std::move(v)); }
RegistryValue binaryValue(std::vector<uint8_t> v) { return RegistryValue::ofBinary(std::move(v)); }

void expectSameValue(const std::optional<RegistryValue>& got, const RegistryValue& want) {
  ASSERT_TRUE(got.has_value());
  // The types must agree before a member is compared, since only the member belonging to the type
  // is looked at below. A mismatch ends this helper, not the test that called it.
  ASSERT_EQ(got->type, want.type);
  switch (want.type) {
    case RegistryType::Dword: EXPECT_EQ(got->dword, want.dword); break;
    case RegistryType::String: EXPECT_EQ(got->text, want.text); break;
    case RegistryType::Binary: EXPECT_EQ(got->binary, want.binary); break;
  }
}

std::vector<uint8_t> bytesUpTo(size_t n) {
  std::vector<uint8_t> v(n);
  // The cast keeps the low eight bits: the bytes start 5, 42, 79, and at index 7 the sum 264
  // becomes 8. Because 37 is odd, 256 bytes in a row take every value once, so longer arrays cover
  // all bytes.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37 + 5);
  return v;
}

// ---- round trip through the file ----

struct RoundTripCase {
  const char* key;
  const char* name;
  RegistryValue value;
};

// The values sit at the edges of the text form: the smallest and largest 32-bit number, empty
// strings and arrays, quotes, backslashes and line breaks. "Escape-looking" holds a backslash
// followed by the letter n, which must come back as two characters, while "Lines" holds real line
// breaks. An empty name is the key's default value and an empty key is the root.
const std::vector<RoundTripCase>& roundTripCases() {
  static const std::vector<RoundTripCase> cases = {
      {"Software\\Brightfern\\Cadenzo\\MP3", "OutputBufferLen", dwordValue(500)},
      {"Software\\Brightfern\\Cadenzo\\MP3", "ResumeTrack", dwordValue(0xFFFFFFFFu)},
      {"Software\\Brightfern\\Cadenzo\\MP3", "SurroundEnable", dwordValue(0)},
      {"Software\\Brightfern\\Cadenzo\\MP3", "LastDir", stringValue("/home/user/Music/")},
      {"Software\\Brightfern\\Cadenzo\\MP3", "SkinFile", stringValue("")},
      {"Software\\Brightfern\\Cadenzo\\MP3", "Quotes", stringValue("say \"hi\" and \"\"")},
      {"Software\\Brightfern\\Cadenzo\\MP3", "Backslashes", stringValue("C:\\Lyrics\\\\x\\")},
      {"Software\\Brightfern\\Cadenzo\\MP3", "QuoteAfterBackslash", stringValue("\\\"")},
      {"Software\\Brightfern\\Cadenzo\\MP3", "Lines", stringValue("one\ntwo\r\nthree\rfour\n")},
      {"Software\\Brightfern\\Cadenzo\\MP3", "Escape-looking", stringValue("\\n is not a newline")},
      {"Software\\Brightfern\\Cadenzo\\MP3", "Chinese", stringValue("月亮代表我的心")},
      {"Software\\Brightfern\\Cadenzo\\MP3", "Blanks", stringValue("  padded\t ")},
      {"Software\\Brightfern\\Cadenzo\\MP3", "LyricsFont", binaryValue(bytesUpTo(92))},
      {"Software\\Brightfern\\Cadenzo\\MP3", "Empty", binaryValue({})},
      {"Software\\Brightfern\\Cadenzo\\MP3", "TwoBytes", binaryValue({0x0a, 0xff})},
      {"Software\\Brightfern\\Cadenzo\\MP3", "Long", binaryValue(bytesUpTo(4000))},
      {"Software\\Brightfern\\Cadenzo\\MP3\\Bookmark", "BookMark0", stringValue("/music/a \"b\".mp3")},
      {"Software\\Brightfern\\Cadenzo\\MP3\\Key", "KeyCmd0", dwordValue(40027)},
      {"Software\\Classes\\.mp3", "", stringValue("Cadenzo AudioFile")},
      {"Software\\Classes\\.mp3", "Cadenzo Backup", stringValue("")},
      {"Software\\Odd \"names\" ]here[", "name \\with\\ \"quotes\"\nand a line", dwordValue(7)},
      {"Software\\歌词", "名字", stringValue("值")},
      {"", "AtTheRoot", dwordValue(9)},
  };
  return cases;
}

TEST(RegistryRoundTrip, EveryValueSurvivesSaveAndLoad) {
  const std::string path = test::freshFolder() + "/registry.reg";
  RegistryStore written(path);
  for (const auto& c : roundTripCases()) written.setValue(c.key, c.name, c.value);
  // This key has neither values nor subkeys, so only its own header line can carry it through the
  // file.
  written.createKey("Software\\Empty\\Leaf");
  ASSERT_TRUE(written.save());

  RegistryStore read(path);
  ASSERT_TRUE(read.load());
  for (const auto& c : roundTripCases()) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.name);
    expectSameValue(read.value(c.key, c.name), c.value);
  }
  EXPECT_TRUE(read.keyExists("Software\\Empty\\Leaf"));
  EXPECT_TRUE(read.subkeys("Software\\Empty\\Leaf").empty());
  // Saving what was loaded gives the same bytes: the file form is deterministic.
  EXPECT_EQ(read.toText(), readFile(path));
  // One store was filled call by call and the other from the file, yet both print alike: the order
  // in which entries were added does not show in the text.
  EXPECT_EQ(read.toText(), written.toText());
}

// The typed getters and the generic value() agree, and a getter of the wrong type finds nothing.
TEST(RegistryRoundTrip, TypedGettersMatchTheStoredType) {
  // This test neither loads nor saves, so the store needs no file path.
  RegistryStore store("");
  store.setDword(kMain, "D", 0x1f);
  store.setString(kMain, "S", "text");
  store.setBinary(kMain, "B", {1, 2, 3});
  EXPECT_EQ(store.dword(kMain, "D"), 0x1fu);
  EXPECT_EQ(store.string(kMain, "S"), "text");
  EXPECT_EQ(store.binary(kMain, "B"), (std::vector<uint8_t>{1, 2, 3}));
  // A getter does not convert: asking for the number 0x1f as a string gives nothing, just as a
  // missing name or key does.
  EXPECT_FALSE(store.string(kMain, "D"));
  EXPECT_FALSE(store.binary(kMain, "S"));
  EXPECT_FALSE(store.dword(kMain, "B"));
  EXPECT_FALSE(store.dword(kMain, "Missing"));
  EXPECT_FALSE(store.dword("Software\\Nowhere", "D"));
  // A value changes type when set again.
  store.setString(kMain, "D", "now text");
  EXPECT_FALSE(store.dword(kMain, "D"));
  EXPECT_EQ(store.string(kMain, "D"), "now text");
}

// ---- the file form ----

TEST(RegistryText, WritesTheDocumentedForm) {
  // Values are added out of order on purpose. The text puts the default value first, written as
  // "@", and then sorts without regard to case, so "beta" comes between "Alpha" and "empty".
  // Numbers are padded to eight lower-case digits: 0x1f becomes 0000001f.
  RegistryStore store("");
  store.setDword("Software\\App", "beta", 0x1f);
  store.setString("Software\\App", "Alpha", "a \"q\" \\ \n\r");
  store.setBinary("Software\\App", "Gamma", {0x0a, 0xff});
  store.setBinary("Software\\App", "empty", {});
  store.setString("Software\\App", "", "def");
  store.setDword("Software\\App", "Max", 0xFFFFFFFFu);
  // The other spelling of "App" reaches the existing key, so "Zed" is printed below "App".
  // Ignoring case also puts "b" before "Zed", where plain byte order would do the reverse.
  store.createKey("Software\\app\\Zed");
  store.createKey("Software\\App\\b");
  EXPECT_EQ(store.toText(),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\App]\n"
            "@=\"def\"\n"
            "\"Alpha\"=\"a \\\"q\\\" \\\\ \\n\\r\"\n"
            "\"beta\"=dword:0000001f\n"
            "\"empty\"=hex:\n"
            "\"Gamma\"=hex:0a,ff\n"
            "\"Max\"=dword:ffffffff\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\App\\b]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\App\\Zed]\n"
            "\n");
}

TEST(RegistryText, EmptyStoreIsJustTheHeader) {
  RegistryStore store("");
  EXPECT_EQ(store.toText(), "REGEDIT4\n\n");
  // The blank line that toText writes after the header is not required when reading.
  ASSERT_TRUE(store.fromText("REGEDIT4\n"));
  EXPECT_TRUE(store.subkeys("").empty());
}

struct AcceptedText {
  const char* what;
  const char* text;
};

// Each text must give exactly: key "Software\App" with "A"=dword:0000001f,
// "B"=hex:0a,bc,03,04, "S"="x y" and an empty subkey "Sub".
const AcceptedText kAccepted[] = {
    {"as written",
     "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\App]\n\"A\"=dword:0000001f\n\"B\"=hex:0a,bc,03,04\n"
     "\"S\"=\"x y\"\n\n[HKEY_CURRENT_USER\\Software\\App\\Sub]\n\n"},
    {"CRLF line ends",
     "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\App]\r\n\"A\"=dword:0000001f\r\n\"B\"=hex:0a,bc,03,04\r\n"
     "\"S\"=\"x y\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\App\\Sub]\r\n"},
    {"comments, blank lines, no final newline",
     "REGEDIT4\n; written by hand\n\n\n[HKEY_CURRENT_USER\\Software\\App]\n;\"A\"=dword:00000009\n"
     "\"A\"=dword:0000001f\n\n\"B\"=hex:0a,bc,03,04\n  ; indented comment\n\"S\"=\"x y\"\n"
     "[HKEY_CURRENT_USER\\Software\\App\\Sub]"},
    {"hex continued over lines",
     "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\App]\n\"A\"=dword:0000001f\n\"B\"=hex:0a,\\\n  bc,\\\r\n"
     "  03,04\n\"S\"=\"x y\"\n[HKEY_CURRENT_USER\\Software\\App\\Sub]\n"},
    {"key split over two headers, later value wins, other case",
     "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\App]\n\"A\"=dword:00000005\n\"B\"=hex:0a,bc,03,04\n"
     "[hkey_current_user\\SOFTWARE\\app]\n\"a\"=dword:1f\n\"S\"=\"x y\"\n"
     "[HKEY_CURRENT_USER\\Software\\App\\Sub]\n"},
    {"doubled and trailing separators, upper-case hex digits",
     "REGEDIT4\n[HKEY_CURRENT_USER\\\\Software\\\\App\\]\n\"A\"=dword:0000001F\n\"B\"=hex:0A,Bc,03,04\n"
     "\"S\"=\"x y\"\n[HKEY_CURRENT_USER\\Software\\App\\Sub\\]\n"},
    {"UTF-8 byte-order mark",
     "\xEF\xBB\xBFREGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\App]\n\"A\"=dword:0000001f\n\"B\"=hex:0a,bc,03,04\n"
     "\"S\"=\"x y\"\n\n[HKEY_CURRENT_USER\\Software\\App\\Sub]\n\n"},
    {"byte-order mark and CRLF line ends",
     "\xEF\xBB\xBFREGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\App]\r\n\"A\"=dword:0000001f\r\n\"B\"=hex:0a,bc,03,04\r\n"
     "\"S\"=\"x y\"\r\n[HKEY_CURRENT_USER\\Software\\App\\Sub]\r\n"},
};

// Each form both as text and as the file that load() reads.
TEST(RegistryText, ReadsEveryTolerableForm) {
  // One path serves all cases, as each writeRaw replaces the file of the round before.
  const std::string path = test::freshFolder() + "/registry.reg";
  for (const auto& c : kAccepted) {
    SCOPED_TRACE(c.what);
    RegistryStore fromText("");
    ASSERT_TRUE(fromText.fromText(c.text));
    writeRaw(path, c.text);
    RegistryStore loaded(path);
    ASSERT_TRUE(loaded.load());
    // Both stores must pass the same expectations, so a form accepted as text cannot be refused or
    // read differently as a file.
    for (const RegistryStore* store : {&fromText, &loaded}) {
      EXPECT_EQ(store->subkeys(""), std::vector<std::string>{"Software"});
      EXPECT_EQ(store->subkeys("Software\\App"), std::vector<std::string>{"Sub"});
      // In the case with two headers "A" is first 5 and then set to 1f through the name "a". There
      // must still be one value, listed under its first spelling and holding the later number.
      EXPECT_EQ(store->valueNames("Software\\App"), (std::vector<std::string>{"A", "B", "S"}));
      EXPECT_EQ(store->dword("Software\\App", "A"), 0x1fu);
      EXPECT_EQ(store->string("Software\\App", "S"), "x y");
      EXPECT_EQ(store->binary("Software\\App", "B"), (std::vector<uint8_t>{0x0a, 0xbc, 3, 4}));
    }
    // The mark is not written back.
    EXPECT_TRUE(loaded.toText().starts_with("REGEDIT4\n"));
  }
}

// Each header names its key from the root, whichever header came before.
TEST(RegistryText, HeadersFindTheirKeysWhateverCameBefore) {
  RegistryStore store("");
  ASSERT_TRUE(store.fromText(
      "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\App]\n\"A\"=dword:1\n[HKEY_CURRENT_USER\\Software\\Apple]\n"
      "\"B\"=dword:2\n[HKEY_CURRENT_USER\\Software\\App\\Sub]\n[HKEY_CURRENT_USER\\SOFTWARE\\APP\\Sub\\Deeper]\n"
      "\"C\"=dword:3\n[HKEY_CURRENT_USER\\Software\\App\\\\Sub2]\n[HKEY_CURRENT_USER]\n\"D\"=dword:4\n"));
  // "App" is the beginning of "Apple" as text but not as a key path. A reader that compares
  // headers by prefix alone would put "Apple" or its value in the wrong place.
  EXPECT_EQ(store.subkeys("Software"), (std::vector<std::string>{"App", "Apple"}));
  // "Sub2" comes from a header with a doubled separator, which must not produce a key with an
  // empty name in between.
  EXPECT_EQ(store.subkeys("Software\\App"), (std::vector<std::string>{"Sub", "Sub2"}));
  EXPECT_EQ(store.valueNames("Software\\App"), std::vector<std::string>{"A"});
  EXPECT_EQ(store.dword("Software\\Apple", "B"), 2u);
  EXPECT_EQ(store.dword("Software\\App\\Sub\\Deeper", "C"), 3u);
  // A header with nothing after the root name leads back to the root, even after deeper keys.
  EXPECT_EQ(store.dword("", "D"), 4u);
}

// Each entry has to fail both in fromText and as a file given to load. The list must stay longer
// than kKeptDamagedFiles, because the test of kept files uses it to reach that limit. The entries
// are C strings, so a text with a zero byte inside would be cut short there.
const char* const kMalformed[] = {
    "",
    "\n",
    "REGEDIT5\n[HKEY_CURRENT_USER\\A]\n",
    "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n",
    "; comment first\nREGEDIT4\n",
    "REGEDIT4\n\"A\"=dword:00000001\n",            // value before any key
    "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n",  // another root
    "REGEDIT4\n[HKEY_CURRENT_USERS\\Software]\n",
    "REGEDIT4\n[-HKEY_CURRENT_USER\\Software]\n",
    "REGEDIT4\n[HKEY_CURRENT_USER\\Software\n",                // unclosed header
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:100000000\n",  // over 32 bits
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:0000001g\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:-1\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:00000001 x\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=qword:00000001\n",  // unknown type
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex(2):41,00\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=-\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=1\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:0g\n",  // bad hex
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:0a,\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:0a,,ff\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:a\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:0a ff\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:0a,\\\n",  // continuation at end of file
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=\"text\n",     // missing quote
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=\"te\"xt\"\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=\"text\\\"\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=\"bad \\t escape\"\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A=dword:00000001\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\" = dword:00000001\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"\"=dword:00000001\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n@dword:00000001\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\nA=dword:00000001\n",  // unquoted name
    "REGEDIT4\n[HKEY_CURRENT_USER]\ngarbage\n",
    "REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:00000001\n\x01\x02\xff\n",
    "\xEF\xBB\xBF\xEF\xBB\xBFREGEDIT4\n",           // the mark twice
    "REGEDIT4\n\xEF\xBB\xBF[HKEY_CURRENT_USER]\n",  // a mark inside the text
    "\xEF\xBBREGEDIT4\n",                           // part of a mark
};

TEST(RegistryText, RejectsMalformedTextAndKeepsTheStore) {
  for (const char* text : kMalformed) {
    // PrintToString shows line breaks and control bytes as escapes, which keeps the failing entry
    // readable.
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    RegistryStore store("");
    // The store is filled before parsing because many entries fail only after a valid header or
    // even a valid value. A parser that changed the store as it went would lose "Kept" or mix in
    // new keys.
    store.setDword(kMain, "Kept", 3);
    EXPECT_FALSE(store.fromText(text));
    EXPECT_EQ(store.dword(kMain, "Kept"), 3u);
  }
}

// ---- keys ----

TEST(RegistryKeys, PathsAndNamesIgnoreAsciiCaseAndKeepSpelling) {
  RegistryStore store("");
  store.setDword("Software\\Brightfern\\Cadenzo\\MP3", "OutputBufferLen", 500);
  EXPECT_EQ(store.dword("SOFTWARE\\brightfern\\CADENZO\\mp3", "outputbufferlen"), 500u);
  // Leading, doubled and trailing separators are skipped, so this names the same key as the plain
  // path.
  EXPECT_EQ(store.dword("\\Software\\\\Brightfern\\Cadenzo\\MP3\\", "OUTPUTBUFFERLEN"), 500u);
  EXPECT_TRUE(store.keyExists("software"));
  // The empty path means the root.
  EXPECT_TRUE(store.keyExists(""));

  // Setting through another spelling changes the value, not the name.
  store.setDword("software\\BRIGHTFERN\\cadenzo\\Mp3", "OUTPUTbufferLEN", 250);
  EXPECT_EQ(store.dword(kMain, "OutputBufferLen"), 250u);
  // The first spelling stays for the life of the value; a second entry here would mean that lookup
  // and insertion compare names differently.
  EXPECT_EQ(store.valueNames(kMain), std::vector<std::string>{"OutputBufferLen"});
  EXPECT_EQ(store.subkeys("Software"), std::vector<std::string>{"Brightfern"});

  // Only ASCII folds: "É" and "é" are different names.
  store.setDword(kMain, "É", 1);
  store.setDword(kMain, "é", 2);
  EXPECT_EQ(store.dword(kMain, "É"), 1u);
  EXPECT_EQ(store.dword(kMain, "é"), 2u);
}

TEST(RegistryKeys, SubkeysAndValueNamesAreSortedWithoutCase) {
  RegistryStore store("");
  for (const char* name : {"Power", "bookmark", "Key", "Alpha"}) store.createKey(kMain + "\\" + name);
  // Sorting by bytes would put "bookmark" last, after "Power".
  EXPECT_EQ(store.subkeys(kMain), (std::vector<std::string>{"Alpha", "bookmark", "Key", "Power"}));
  store.setDword(kMain, "b", 1);
  store.setDword(kMain, "A", 1);
  store.setString(kMain, "", "default");
  // The default value has the empty name and therefore sorts before all others.
  EXPECT_EQ(store.valueNames(kMain), (std::vector<std::string>{"", "A", "b"}));
  // A missing key gives an empty list, the same as a key without children; keyExists tells the two
  // apart.
  EXPECT_TRUE(store.subkeys("Software\\Missing").empty());
  EXPECT_TRUE(store.valueNames("Software\\Missing").empty());
}

TEST(RegistryKeys, CreateKeyMakesParents) {
  RegistryStore store("");
  EXPECT_FALSE(store.keyExists(kMain));
  // One call creates the whole path, but a sibling such as "Key" must not appear with it.
  store.createKey(kMain + "\\Bookmark");
  EXPECT_TRUE(store.keyExists("Software"));
  EXPECT_TRUE(store.keyExists(kMain));
  EXPECT_TRUE(store.keyExists(kMain + "\\Bookmark"));
  EXPECT_FALSE(store.keyExists(kMain + "\\Key"));
}

TEST(RegistryKeys, DeleteTreeRemovesTheWholeBranchOnly) {
  RegistryStore store("");
  // The branch to be deleted has a subkey with a value of its own, while a sibling branch and a
  // value on the parent are there to show what must survive.
  store.setString(kMain + "\\Bookmark", "BookMark0", "/a.mp3");
  store.setDword(kMain + "\\Bookmark\\Deeper", "X", 1);
  store.setDword(kMain + "\\Key", "KeyCmd0", 40027);
  store.setDword(kMain, "Repeat", 1);

  // The path is given in another spelling, so deletion has to find keys by the same rules as the
  // getters.
  EXPECT_TRUE(store.deleteTree(kMain + "\\BOOKMARK"));
  EXPECT_FALSE(store.keyExists(kMain + "\\Bookmark"));
  EXPECT_FALSE(store.keyExists(kMain + "\\Bookmark\\Deeper"));
  EXPECT_FALSE(store.string(kMain + "\\Bookmark", "BookMark0"));
  EXPECT_EQ(store.dword(kMain + "\\Key", "KeyCmd0"), 40027u);
  EXPECT_EQ(store.dword(kMain, "Repeat"), 1u);

  // The result tells whether something was removed, so a second deletion of the same branch
  // returns false.
  EXPECT_FALSE(store.deleteTree(kMain + "\\Bookmark"));
  EXPECT_FALSE(store.deleteTree("Software\\Nowhere\\Deep"));
  // The root is never dropped through an empty path.
  EXPECT_FALSE(store.deleteTree(""));
  // A lone separator names no key either and so means the root, just like the empty path.
  EXPECT_FALSE(store.deleteTree("\\"));
  EXPECT_EQ(store.dword(kMain, "Repeat"), 1u);

  // A rewritten subkey starts empty.
  store.setString(kMain + "\\bookmark", "BookMark3", "/c.mp3");
  // "BookMark0" must not come back: the new key has to be a fresh one, not the deleted branch made
  // visible again.
  EXPECT_EQ(store.valueNames(kMain + "\\Bookmark"), std::vector<std::string>{"BookMark3"});
}

TEST(RegistryKeys, DeleteValue) {
  RegistryStore store("");
  store.setDword(kMain, "Repeat", 1);
  EXPECT_TRUE(store.deleteValue(kMain, "REPEAT"));
  EXPECT_FALSE(store.dword(kMain, "Repeat"));
  // Removing the last value leaves an empty key behind; a key goes away only when its tree is
  // deleted.
  EXPECT_TRUE(store.keyExists(kMain));
  EXPECT_FALSE(store.deleteValue(kMain, "Repeat"));
  EXPECT_FALSE(store.deleteValue("Software\\Nowhere", "Repeat"));
}

// A key name with a line break could not be written back; such paths are
// refused so that a save never produces a file the next start rejects.
TEST(RegistryKeys, KeyNamesWithLineBreaksAreRefused) {
  const std::string path = test::freshFolder() + "/registry.reg";
  RegistryStore store(path);
  store.setDword("Software\\bad\nname", "A", 1);
  store.createKey("Software\\also\rbad");
  EXPECT_FALSE(store.keyExists("Software\\bad\nname"));
  EXPECT_FALSE(store.dword("Software\\bad\nname", "A"));
  // Not even "Software" may exist here: the path has to be checked as a whole before its first
  // part is created.
  EXPECT_TRUE(store.subkeys("").empty());
  // After the refusals the store is still usable, and a good value saves and loads.
  store.setDword(kMain, "A", 1);
  ASSERT_TRUE(store.save());
  RegistryStore again(path);
  EXPECT_TRUE(again.load());
  EXPECT_EQ(again.dword(kMain, "A"), 1u);
}

TEST(RegistryKeys, KeysNestUpToTheLimit) {
  // The two paths differ by one level, so the limit itself is tested as allowed and the next level
  // as refused.
  const std::string atLimit = test::deepKeyPath(RegistryStore::kMaxKeyDepth);
  const std::string tooDeep = test::deepKeyPath(RegistryStore::kMaxKeyDepth + 1);
  RegistryStore store("");
  store.setDword(atLimit, "Depth", 1);
  EXPECT_EQ(store.dword(atLimit, "Depth"), 1u);
  store.createKey(tooDeep);
  store.setDword(tooDeep, "Depth", 2);
  EXPECT_FALSE(store.keyExists(tooDeep));
  EXPECT_FALSE(store.dword(tooDeep, "Depth"));
  // A path that is too deep is refused, not cut at the limit, and leaves no child under the
  // deepest allowed key.
  EXPECT_TRUE(store.subkeys(atLimit).empty());

  // Setters and parser must share one limit. If the setters allowed more, a store could save a
  // file that its next load rejects.
  RegistryStore again("");
  ASSERT_TRUE(again.fromText(store.toText()));
  EXPECT_EQ(again.toText(), store.toText());
  EXPECT_TRUE(again.fromText(test::deepKeyFile(RegistryStore::kMaxKeyDepth)));
  EXPECT_FALSE(again.fromText(test::deepKeyFile(RegistryStore::kMaxKeyDepth + 1)));
  // One level more after the headers of every level above it, as files are written.
  EXPECT_FALSE(again.fromText(store.toText() + "[HKEY_CURRENT_USER\\" + tooDeep + "]\n"));
}

// ---- load and save ----

TEST(RegistryFile, MissingFileGivesAnEmptyStore) {
  RegistryStore store(test::freshFolder() + "/registry.reg");
  store.setDword(kMain, "Stale", 1);
  // A file that does not exist counts as a successful load, as on a first start. The value set
  // before is dropped all the same, because loading replaces the contents.
  EXPECT_TRUE(store.load());
  EXPECT_FALSE(store.keyExists("Software"));
}

TEST(RegistryFile, LoadReplacesTheContents) {
  const std::string path = test::freshFolder() + "/registry.reg";
  writeRaw(path, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\X]\n\"Fresh\"=dword:00000002\n");
  RegistryStore store(path);
  // This key is not in the file, so it would survive if load merged the file into the store.
  store.setDword(kMain, "Stale", 1);
  ASSERT_TRUE(store.load());
  EXPECT_FALSE(store.keyExists(kMain));
  EXPECT_EQ(store.dword("Software\\X", "Fresh"), 2u);
}

TEST(RegistryFile, SaveCreatesMissingFolders) {
  // Two folders below the fresh one are missing, so creating just the last of them would not be
  // enough.
  const std::string path = test::freshFolder() + "/config/cadenzo/registry.reg";
  RegistryStore store(path);
  store.setDword(kMain, "Repeat", 2);
  ASSERT_TRUE(store.save());
  RegistryStore again(path);
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.dword(kMain, "Repeat"), 2u);
}

// Every damaged file is kept, the newest as ".bad", until the oldest of
// kKeptDamagedFiles makes room for the next.
TEST(RegistryFile, DamagedFilesAreKeptAsideNewestFirst) {
  const std::string folder = test::freshFolder();
  const std::string path = folder + "/registry.reg";
  // Age 0 is the newest and has no number: ages 0, 1 and 2 give ".bad", ".bad.1" and ".bad.2".
  const auto keptName = [](size_t age) {
    return age == 0 ? std::string("registry.reg.bad") : "registry.reg.bad." + std::to_string(age);
  };
  std::vector<std::string> written;
  for (const char* text : kMalformed) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    writeRaw(path, text);
    // Inserting at the front keeps the newest text at index 0, so the index into written is also
    // the age in the file name.
    written.insert(written.begin(), text);
    RegistryStore store(path);
    // Here a failed load must empty the store, so that the run starts from defaults; a failed
    // fromText, in contrast, leaves the contents alone.
    store.setDword(kMain, "Stale", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.load());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cadenzo: settings file " + path + " is damaged; kept as " + path + ".bad, using defaults\n");
    EXPECT_FALSE(store.keyExists("Software"));
    // The damaged file is moved, not copied, which frees its name for the next save.
    EXPECT_FALSE(fs::exists(path));

    // Until the limit is reached all files written so far are kept; from then on the count stays
    // the same and the oldest text drops out each round.
    const size_t kept = std::min(written.size(), size_t{RegistryStore::kKeptDamagedFiles});
    std::vector<std::string> names;
    for (size_t age = 0; age < kept; ++age) {
      names.push_back(keptName(age));
      EXPECT_EQ(readFile(folder + "/" + keptName(age)), written[age]) << keptName(age);
    }
    std::sort(names.begin(), names.end());
    // The comparison is exact, so it also fails for a kept file beyond the limit or for a
    // temporary file left behind.
    EXPECT_EQ(folderNames(folder), names);

    // The defaults then save normally beside the kept files.
    ASSERT_TRUE(store.save());
    // Saving the defaults must not push the kept files along or overwrite the newest one.
    EXPECT_EQ(readFile(path + ".bad"), text);
    fs::remove(path);
  }
  // With a shorter list of texts the oldest file would never have to make way, and the loop would
  // pass without testing that.
  EXPECT_GT(written.size(), size_t{RegistryStore::kKeptDamagedFiles}) << "the limit was reached";
}

// What the folder holds, names, kinds, permissions and contents, to show
// that nothing in it changed.
std::string describeFolder(const std::string& folder) {
  std::vector<std::string> lines;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // symlink_status describes a link itself and not what it points to, so a link put in place of
    // a file would show as a change.
    const auto status = fs::symlink_status(e.path());
    std::string line = fs::relative(e.path(), folder).string() + " " + std::to_string(static_cast<int>(status.type())) +
                       " " + std::to_string(static_cast<unsigned>(status.permissions()));
    std::string contents;
    // Contents are added only where they can be read. For an ordinary user a file of mode 0 is
    // described by its name, kind and permissions alone.
    if (status.type() == fs::file_type::regular && readWholeFile(e.path().string(), contents)) line += " " + contents;
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

// "Repeat" is 2 here and the test sets 9, so a reading tells whether it came from the planted file
// or from a later save.
const std::string kGoodFile =
    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brightfern\\Cadenzo\\MP3]\n\"Repeat\"=dword:00000002\n";

// plant runs before the first load and repair after the refused saves; both receive the path of
// the settings file. After repair that path must hold kGoodFile, because the test then expects
// "Repeat" to be 2.
struct KeptFileCase {
  const char* what;
  const char* loadWarning;                         // what load() says, after "cadenzo: "
  std::function<void(const std::string&)> plant;   // puts the file in place
  std::function<void(const std::string&)> repair;  // what the user does about it
};

const std::vector<KeptFileCase>& keptFileCases() {
  static const std::vector<KeptFileCase> cases = {
      {"no read permission", "cannot read settings file",
       [](const std::string& path) {
         // The contents are written first, since the file could not be opened for writing once its
         // mode is 0.
         writeRaw(path, kGoodFile);
         ::chmod(path.c_str(), 0);
       },
       [](const std::string& path) { ::chmod(path.c_str(), 0600); }},
      {"a folder in its place", "cannot read settings file",
       [](const std::string& path) {
         fs::create_directory(path);
         // The file inside makes any damage to the folder visible when its contents are described
         // again.
         writeRaw(path + "/inside", "kept");
       },
       [](const std::string& path) {
         fs::remove_all(path);
         writeRaw(path, kGoodFile);
       }},
      // Every place a damaged file could be kept is a folder with contents.
      {"damaged, and no place to keep it aside", "settings file",
       [](const std::string& path) {
         // The text lacks the header line, so it can be read but not parsed, and load has to try
         // to move it aside.
         writeRaw(path, "damaged");
         for (int age = 0; age < RegistryStore::kKeptDamagedFiles; ++age) {
           const std::string kept = path + ".bad" + (age == 0 ? "" : "." + std::to_string(age));
           // A file cannot be renamed over a folder, and one with contents cannot be removed by a
           // plain rmdir, so each of these places stays occupied.
           fs::create_directory(kept);
           writeRaw(kept + "/inside", "kept");
         }
       },
       [](const std::string& path) {
         for (int age = 0; age < RegistryStore::kKeptDamagedFiles; ++age)
           fs::remove_all(path + ".bad" + (age == 0 ? "" : "." + std::to_string(age)));
         // The damaged file itself is still at its path and is overwritten here.
         writeRaw(path, kGoodFile);
       }},
  };
  return cases;
}

// A file that was not loaded is never replaced by the defaults: every save
// of the run is refused, said once, until a load succeeds.
TEST(RegistryFile, FileThatWasNotLoadedIsNeverReplaced) {
  for (const auto& c : keptFileCases()) {
    SCOPED_TRACE(c.what);
    const std::string folder = test::freshFolder();
    const std::string path = folder + "/registry.reg";
    c.plant(path);
    // The picture is taken after planting, so it is the state that load and both saves have to
    // leave as it is.
    const std::string before = describeFolder(folder);
    RegistryStore store(path);
    {
      test::FilePermissionsEnforced asAnyUser;
      // Root can read a file of mode 0, so the first case would load normally if permissions did
      // not bind this process. The test stops here when they cannot be enforced.
      ASSERT_TRUE(asAnyUser.enforced());
      testing::internal::CaptureStderr();
      EXPECT_FALSE(store.load());
      const std::string err = testing::internal::GetCapturedStderr();
      // One problem gives one line. Together with the check of its beginning this rules out a
      // second message from a lower level.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_TRUE(err.starts_with(std::string("cadenzo: ") + c.loadWarning + " " + path)) << err;

      // The store stays usable in memory, and there is now a change that a save would have to
      // write.
      store.setDword(kMain, "Repeat", 9);
      testing::internal::CaptureStderr();
      EXPECT_FALSE(store.save());
      // The second save is refused as well but adds no message: the captured text below holds the
      // line once.
      EXPECT_FALSE(store.save());
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                "cadenzo: settings not saved: " + path + " could not be loaded and is kept as it is\n");
    }
    EXPECT_EQ(describeFolder(folder), before);

    c.repair(path);
    // The same store object recovers. The successful load lifts the refusal, and the save that
    // follows goes through to the file.
    ASSERT_TRUE(store.load());
    EXPECT_EQ(store.dword(kMain, "Repeat"), 2u);
    store.setDword(kMain, "Repeat", 9);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(reloadedDword(path, "Repeat"), 9u);
  }
}

// 100 000 levels in 200 KB: once loaded, saving and destroying the tree
// recursed once per level and overflowed the stack at every quit.
TEST(RegistryFile, DeepKeyFileIsKeptAsideAndTheStoreStaysWhole) {
  const std::string path = test::freshFolder() + "/registry.reg";
  const std::string deep = test::deepKeyFile(100000);
  writeRaw(path, deep);
  {
    // The inner scope makes the store's destructor run before the last checks, so destroying the
    // tree is part of what is tested.
    RegistryStore store(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.load());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cadenzo: settings file " + path + " is damaged; kept as " + path + ".bad, using defaults\n");
    EXPECT_EQ(readFile(path + ".bad"), deep);
    // The same text is refused without a file too, so the limit is not just a rule of load.
    EXPECT_FALSE(store.fromText(deep));
    // The same depth is tried through the interface; if the call created the keys, the save below
    // would have to walk all of them.
    store.createKey(test::deepKeyPath(100000));
    store.setDword(kMain, "Repeat", 1);
    // Saving works here although the load failed, because the damaged file could be moved aside
    // and nothing is left to protect at the path.
    ASSERT_TRUE(store.save());
  }
  EXPECT_EQ(reloadedDword(path, "Repeat"), 1u);
  // No header for a key starting with "a" may be in the file, so the deep path was not stored in
  // shortened form either.
  EXPECT_EQ(readFile(path).find("[HKEY_CURRENT_USER\\a"), std::string::npos);
}

TEST(RegistryFile, UserStoreLivesAtTheRegistryPath) {
  // Both calls must return the same object, so all callers share one set of settings.
  EXPECT_EQ(&RegistryStore::user(), &RegistryStore::user());
  EXPECT_EQ(RegistryStore::user().filePath(), registryFilePath());
}

// Runs in a fresh process so that this is really the store's first use.
TEST(RegistryFileDeathTest, UserStoreLoadsTheFileOnFirstUse) {
  // In this style the child starts the test program anew instead of continuing from a fork. After
  // a plain fork the user store might already have been created by the test above.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child writes the file before its first call of user() and reports through its exit code: 0
  // when "Repeat" reads 2, otherwise 1.
  EXPECT_EXIT(
      {
        const std::string path = registryFilePath();
        makeFolders(fs::path(path).parent_path().string());
        writeRaw(path,
                 "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brightfern\\Cadenzo\\MP3]\n\"Repeat\"=dword:00000002\n");
        std::exit(RegistryStore::user().dword(kMain, "Repeat") == 2u ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(RegistryFile, ConcurrentUseKeepsEveryWrite) {
  RegistryStore store(test::freshFolder() + "/registry.reg");
  constexpr int kThreads = 4, kValues = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&store, t] {
      // Each thread writes under its own key, so no thread replaces another's value and every
      // write can be counted at the end. All of them still share the tree and the parent keys.
      const std::string key = kMain + "\\T" + std::to_string(t);
      for (int i = 0; i < kValues; ++i) {
        store.setDword(key, "V" + std::to_string(i), static_cast<uint32_t>(i));
        // This is true for i = 0, 50, 100, 150, 200 and 250, which makes six saves per thread and
        // 24 in all, running among the writes of the other threads.
        if (i % 50 == 0) {
          EXPECT_TRUE(store.save());
          // The results of these two calls are not used; they put readers of the whole tree and of
          // the shared parent beside the writers.
          store.toText();
          store.subkeys(kMain);
        }
      }
    });
  }
  // The threads hold a reference to store, so they have to end before it is saved for the last
  // time and destroyed.
  for (auto& th : threads) th.join();
  // The last save inside a loop comes at i = 250, so the values after that are certain to be in
  // the file only through this one.
  ASSERT_TRUE(store.save());
  RegistryStore again(store.filePath());
  ASSERT_TRUE(again.load());
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(again.valueNames(kMain + "\\T" + std::to_string(t)).size(), static_cast<size_t>(kValues));
}

// ---- atomic replacement ----

TEST(AtomicFile, ReplacesContentsAndLeavesNoTemporaryFile) {
  const std::string folder = test::freshFolder();
  const std::string path = folder + "/list.m3u";
  // The old contents are longer than the new ones, so a write in place without truncation would
  // leave a tail behind.
  writeRaw(path, "old contents that are longer than the new ones");
  ::chmod(path.c_str(), 0640);
  // The length is passed because the string has a zero byte inside; without it the constructor
  // would stop after "a".
  std::string binary("a\0b\xff\n", 5);
  ASSERT_TRUE(writeFileAtomically(path, binary));
  EXPECT_EQ(readFile(path), binary);
  // The replacement is a new file, so the old file's permissions have to be carried over to it.
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
  // Empty contents are a valid replacement and give an empty file, not a failure.
  ASSERT_TRUE(writeFileAtomically(path, ""));
  EXPECT_EQ(readFile(path), "");
  EXPECT_EQ(folderNames(folder), std::vector<std::string>{"list.m3u"});
}

TEST(AtomicFile, LongFileNamesStillSave) {
  const std::string folder = test::freshFolder();
  // A temporary name adds two dots, eight characters and ".tmp", 14 bytes in all. With 250 that
  // makes 264, over the usual limit of 255 bytes for a file name, so the target's name has to be
  // cut in the temporary one.
  const std::string name(250, 'n');
  ASSERT_TRUE(writeFileAtomically(folder + "/" + name, "x"));
  EXPECT_EQ(folderNames(folder), std::vector<std::string>{name});
}

// Failures that hold for root as well, so that they work in CI containers:
// permission bits would not stop root.
TEST(AtomicFile, FailureLeavesTheTargetAndNoTemporaryFile) {
  const std::string folder = test::freshFolder();

  // The target is a folder with contents: the rename over it fails.
  const std::string dirTarget = folder + "/target";
  fs::create_directory(dirTarget);
  writeRaw(dirTarget + "/inside", "kept");
  // This failure comes late, when the new contents have already been written, so the temporary
  // file has to be removed on this path too.
  EXPECT_FALSE(writeFileAtomically(dirTarget, "new"));
  EXPECT_EQ(readFile(dirTarget + "/inside"), "kept");

  // The folder part is a file: nothing can be created.
  writeRaw(folder + "/plain", "kept too");
  EXPECT_FALSE(writeFileAtomically(folder + "/plain/child", "new"));
  EXPECT_EQ(readFile(folder + "/plain"), "kept too");

  // The folder does not exist.
  EXPECT_FALSE(writeFileAtomically(folder + "/missing/child", "new"));
  // An empty path names no target and is refused like the others.
  EXPECT_FALSE(writeFileAtomically("", "new"));

  // One listing at the end covers all the failures above: the two things planted here are still
  // there and nothing else is.
  EXPECT_EQ(folderNames(folder), (std::vector<std::string>{"plain", "target"}));
}

// A write that fails part-way (here: the file size limit, which binds root
// too and behaves like a full disk) leaves the old file whole. Runs in a
// child process because the limit is process-wide.
TEST(AtomicFileDeathTest, FailedWriteKeepsTheOldFile) {
  // This style forks and runs the statement in the child, which therefore has the store as filled
  // so far, with "Big" in it.
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string folder = test::freshFolder();
  const std::string path = folder + "/registry.reg";
  RegistryStore store(path);
  store.setDword(kMain, "Repeat", 1);
  ASSERT_TRUE(store.save());
  const std::string old = readFile(path);
  // The array exists only in memory. In the file each byte takes two digits, so the text is over
  // 200,000 characters, far beyond the limit of 4096 bytes set below.
  store.setBinary(kMain, "Big", std::vector<uint8_t>(100000, 0xab));

  auto saveUnderLimit = [&] {
    // Crossing the limit raises SIGXFSZ, which by default ends the process. Ignoring it lets the
    // write return an error instead, so the failure path is reached.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    // Exit code 2 keeps a limit that could not be set apart from a write that wrongly succeeded,
    // which gives 1.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
    const bool direct = writeFileAtomically(folder + "/other", std::string(100000, 'x'));
    const bool saved = store.save();
    // _Exit leaves without running destructors or exit handlers, which in the forked child are
    // copies of the parent's.
    std::_Exit(!direct && !saved ? 0 : 1);
  };
  // The limit ends with the child; the parent then looks at what the child left on disk.
  EXPECT_EXIT(saveUnderLimit(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile(path), old);
  // Neither "other" nor a temporary file from the two failed writes may be left.
  EXPECT_EQ(folderNames(folder), std::vector<std::string>{"registry.reg"});
  RegistryStore again(path);
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.dword(kMain, "Repeat"), 1u);
}

TEST(AtomicFile, ReadWholeFile) {
  const std::string folder = test::freshFolder();
  // The old text shows whether a failed read touches its output; it must still be there after the
  // four failures below.
  std::string s = "stale";
  EXPECT_FALSE(readWholeFile(folder + "/missing", s));
  EXPECT_FALSE(readWholeFile(folder, s));
  // Neither may block: a FIFO without a writer, a device without an end.
  ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
  EXPECT_FALSE(readWholeFile(folder + "/fifo", s));
  EXPECT_FALSE(readWholeFile("/dev/zero", s));
  EXPECT_EQ(s, "stale");
  std::string big(200000, '\0');
  // The cast keeps the low eight bits, so the pattern runs through all byte values, among them
  // zero and line breaks, and none may end the reading early.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  writeRaw(folder + "/big", big);
  ASSERT_TRUE(readWholeFile(folder + "/big", s));
  // The same string still held "stale", so equality also shows that a successful read replaces the
  // output and does not append to it.
  EXPECT_EQ(s, big);
}

struct TempNameCase {
  std::string name;
  bool ours;
};

// An accepted name is a dot, one to 64 bytes of target name, a dot, eight ASCII letters or digits
// and ".tmp". In ".x.00000000.tmp" the target is "x". Lengths count bytes, so the name with a
// two-byte character has eight bytes in the middle and fails because two of them are not ASCII.
const std::vector<TempNameCase>& tempNameCases() {
  static const std::vector<TempNameCase> cases = {
      {".registry.reg.Ab3dE5gH.tmp", true},
      {".cadenzo.m3u.zzzzzzzz.tmp", true},
      {".x.00000000.tmp", true},
      {"..hidden.ABCDEFGH.tmp", true},                       // the target's own name starts with a dot
      {"." + std::string(64, 'n') + ".aB3dE5gH.tmp", true},  // a long name, cut
      {"." + std::string(63, 'n') + ".aB3dE5gH.tmp", true},  // cut before a two-byte character
      {"." + std::string(65, 'n') + ".aB3dE5gH.tmp", false},
      {"..Ab3dE5gH.tmp", false},  // no target name
      {".Ab3dE5gH.tmp", false},
      {"registry.reg.Ab3dE5gH.tmp", false},  // no leading dot
      {"x.registry.reg.Ab3dE5gH.tmp", false},
      {".registry.reg.Ab3dE5g.tmp", false},    // seven characters
      {".registry.reg.Ab3dE5gHi.tmp", false},  // nine
      {".registry.reg.Ab3d-5gH.tmp", false},
      {".registry.reg.Ab3d\xC3\xA9gH.tmp", false},
      {".registry.reg.Ab3dE5gH.TMP", false},
      {".registry.reg.Ab3dE5gH.tmp~", false},
      {".registry.reg.Ab3dE5gH", false},
      {".registry.reg.tmp", false},
      {"registry.reg", false},
      {"registry.reg.bad", false},
      {"", false},
  };
  return cases;
}

TEST(AtomicFile, TempNamesAreRecognisedExactly) {
  // The decision rests on the text of the name alone; no such files have to exist for this test.
  for (const auto& c : tempNameCases()) EXPECT_EQ(isAtomicTempName(c.name), c.ours) << c.name;
}

void setAge(const std::string& path, std::chrono::seconds age) {
  const timespec when{std::time(nullptr) - static_cast<time_t>(age.count()), 0};
  const timespec times[2] = {when, when};
  // Both times are set back, so it does not matter which one is looked at. The flag makes a link's
  // own times change, not those of the file it points to.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(AtomicFile, OnlyStaleTempFilesAreRemoved) {
  using std::chrono::minutes;
  const std::string folder = test::freshFolder();
  const std::string elsewhere = test::freshFolder();
  const auto plant = [&](const std::string& name, minutes age) {
    writeRaw(folder + "/" + name, "left over");
    setAge(folder + "/" + name, age);
  };
  // The limit used below is 10 minutes. This file at 11 must go, and the one at 9 must stay
  // although its name fits just as well.
  plant(".registry.reg.Ab3dE5gH.tmp", minutes(11));
  plant(".cadenzo.m3u.zzzzzzzz.tmp", minutes(600));
  plant(".registry.reg.Fr3shN0w.tmp", minutes(9));
  // The names that are not ours are planted far over the limit, so only the name check can save
  // them. The empty name is skipped, since no file can have it.
  for (const auto& c : tempNameCases())
    if (!c.ours && !c.name.empty()) plant(c.name, minutes(600));
  // A link and a folder with our names stay, and so does what the link names.
  writeRaw(elsewhere + "/target", "not ours");
  // The link's name and age both fit, so the kind of entry is what must keep it. Its target lies
  // in another folder, where a change through the link would be noticed.
  fs::create_symlink(elsewhere + "/target", folder + "/.link.Ab3dE5gH.tmp");
  setAge(folder + "/.link.Ab3dE5gH.tmp", minutes(600));
  fs::create_directory(folder + "/.folder.Ab3dE5gH.tmp");
  // The folder is aged for the same reason: otherwise its recent time alone would explain why it
  // stays.
  setAge(folder + "/.folder.Ab3dE5gH.tmp", minutes(600));
  // The expected rest is taken from the real listing, minus the two files that should go, so names
  // added to the table are covered without changing this test.
  std::vector<std::string> kept = folderNames(folder);
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [](const std::string& name) {
                              return name == ".registry.reg.Ab3dE5gH.tmp" || name == ".cadenzo.m3u.zzzzzzzz.tmp";
                            }),
             kept.end());

  // The result is the number of files removed; the files that stay do not count.
  EXPECT_EQ(removeStaleTempFiles(folder, minutes(10)), 2);
  EXPECT_EQ(folderNames(folder), kept);
  EXPECT_EQ(readFile(elsewhere + "/target"), "not ours");
  // A missing folder is no error and gives 0, the same as a folder with nothing to remove.
  EXPECT_EQ(removeStaleTempFiles(folder + "/missing", minutes(10)), 0);
}

}  // namespace
}  // namespace cadenzo::platform
