/*
 * Checks which folders the path functions choose for different environments, that the program
 * folder is the one holding the running test binary, and how creating, listing and joining treat
 * odd input. Tests that change environment variables use a fixture that saves and restores them,
 * because the environment belongs to the whole process. Tests that touch the disk build what they
 * need below a fresh folder.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_home.h"

namespace cadenzo::platform {
namespace {

// Sets the variables the folder functions read and restores them afterwards,
// so the binary's CADENZO_HOME survives for the other tests.
class Environment : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"CADENZO_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"};

  // The values are copied into strings because a later setenv may invalidate what getenv returned.
  // An unset variable is kept as nullopt, apart from an empty one, so that it is unset again
  // afterwards.
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    // saved_ was filled in the order of kNames, so the same index pairs a name with its value.
    for (size_t i = 0; i < saved_.size(); ++i) set(kNames[i], saved_[i]);
  }
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(Environment, FolderPrecedence) {
  using Value = std::optional<std::string>;
  // CADENZO_HOME is used as it stands for both folders, while an XDG folder gets "/cadenzo"
  // appended: "/d" gives "/d/cadenzo". A trailing slash is not doubled, so "/e/" gives
  // "/e/cadenzo".
  struct Case {
    const char* what;
    Value cadenzoHome, xdgData, xdgConfig, home;
    std::string user, config;
  } cases[] = {
      {"CADENZO_HOME wins", "/c", "/d", "/e", "/h", "/c", "/c"},
      {"XDG next", std::nullopt, "/d", "/e", "/h", "/d/cadenzo", "/e/cadenzo"},
      {"only one XDG", std::nullopt, std::nullopt, "/e/", "/h", "/h/.local/share/cadenzo", "/e/cadenzo"},
      {"home last", std::nullopt, std::nullopt, std::nullopt, "/h", "/h/.local/share/cadenzo", "/h/.config/cadenzo"},
      {"empty counts as unset", "", "", "", "/h/", "/h/.local/share/cadenzo", "/h/.config/cadenzo"},
      {"relative XDG ignored", std::nullopt, "data", "conf", "/h", "/h/.local/share/cadenzo", "/h/.config/cadenzo"},
  };
  // Each round sets or unsets all four variables, so nothing carries over from the case before.
  for (const Case& c : cases) {
    set("CADENZO_HOME", c.cadenzoHome);
    set("XDG_DATA_HOME", c.xdgData);
    set("XDG_CONFIG_HOME", c.xdgConfig);
    set("HOME", c.home);
    EXPECT_EQ(userFolder(), c.user) << c.what;
    EXPECT_EQ(configFolder(), c.config) << c.what;
    EXPECT_EQ(registryFilePath(), c.config + "/registry.reg") << c.what;
  }
}

TEST_F(Environment, WithoutHomeUsesThePasswordEntry) {
  unsetenv("CADENZO_HOME");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  const std::string folder = configFolder();
  EXPECT_FALSE(folder.empty());
  // The home folder depends on the account that runs the tests, so just the fixed end of the path
  // is compared.
  EXPECT_EQ(folder.substr(folder.size() - std::string("/.config/cadenzo").size()), "/.config/cadenzo");
}

TEST(Paths, ProgramFolderHoldsTheRunningBinary) {
  const std::string folder = programFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder[0], '/');
  EXPECT_NE(folder.back(), '/');
  struct stat info;
  // This ties the test to the name of its executable: renaming platform_tests breaks it.
  EXPECT_EQ(stat((folder + "/platform_tests").c_str(), &info), 0) << folder;
}

TEST(Paths, MakeFolders) {
  const std::string base = test::freshFolder("mk");
  const std::string deep = base + "/a/b/c";
  EXPECT_TRUE(makeFolders(deep));
  struct stat info;
  ASSERT_EQ(stat(deep.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_TRUE(makeFolders(deep));  // already there
  EXPECT_TRUE(makeFolders(base + "/a/"));

  std::ofstream(base + "/file") << "x";
  // A path that exists counts as success only if it is a folder; a plain file fails, both as the
  // target and as a parent.
  EXPECT_FALSE(makeFolders(base + "/file"));
  EXPECT_FALSE(makeFolders(base + "/file/sub"));
  EXPECT_FALSE(makeFolders(""));
}

TEST(Paths, ListFolderSortsByByteAndFollowsLinks) {
  const std::string folder = test::freshFolder("ls");
  // The last expected name starts with byte 0xC3, which must sort after "z" (0x7A); comparing
  // signed chars would put it first. Digits are not read as numbers, so "10" comes before "9".
  for (const char* name : {"b", "a", "B", "\xC3\xA9", "z", "a b", "10", "9"}) std::ofstream(folder + "/" + name) << "x";
  ASSERT_TRUE(makeFolders(folder + "/dir"));
  // A relative link target is resolved from the folder that holds the link, so "dir" means the
  // folder created just above.
  ASSERT_EQ(symlink("dir", (folder + "/linkdir").c_str()), 0);
  // A link to nothing is still listed, but not as a folder.
  ASSERT_EQ(symlink("missing", (folder + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("a", (folder + "/linkfile").c_str()), 0);

  const std::vector<FolderEntry> entries = listFolder(folder);
  std::vector<std::string> names;
  std::vector<std::string> folders;
  for (const FolderEntry& entry : entries) {
    names.push_back(entry.name);
    if (entry.isFolder) folders.push_back(entry.name);
  }
  const std::vector<std::string> expectedNames = {"10",       "9",   "B",       "a",        "a b", "b",
                                                  "dangling", "dir", "linkdir", "linkfile", "z",   "\xC3\xA9"};
  EXPECT_EQ(names, expectedNames);
  EXPECT_EQ(folders, (std::vector<std::string>{"dir", "linkdir"}));
}

TEST(Paths, ListFolderOfWhatIsNoFolder) {
  const std::string folder = test::freshFolder("ls");
  // A fresh folder lists as empty, so "." and ".." are left out. The other inputs give the same
  // result, and a caller cannot tell them from an empty folder.
  EXPECT_TRUE(listFolder(folder).empty());
  EXPECT_TRUE(listFolder(folder + "/missing").empty());
  std::ofstream(folder + "/file") << "x";
  EXPECT_TRUE(listFolder(folder + "/file").empty());
  EXPECT_TRUE(listFolder("").empty());
}

// Slashes meeting at the seam become one, but a root folder keeps its slash. An empty part adds no
// separator, so "a" and "" give "a", whereas "a" and "/" give "a/".
TEST(Paths, JoinPath) {
  struct Case {
    std::string folder, name, joined;
  } cases[] = {
      {"a", "b", "a/b"},     {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
      {"a//", "//b", "a/b"}, {"/", "b", "/b"},   {"/x/y", "z.mp3", "/x/y/z.mp3"},
      {"", "b", "b"},        {"a", "", "a"},     {"a", "b/c", "a/b/c"},
      {"a", "/", "a/"},
  };
  for (const Case& c : cases) EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

}  // namespace
}  // namespace cadenzo::platform
