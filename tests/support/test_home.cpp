#include "tests/support/test_home.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace cadenzo::test {
namespace {

struct TestHome {
  std::string path;
  TestHome() {
    std::string templ = (std::filesystem::temp_directory_path() / "cadenzo-test-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = templ;
    setenv("CADENZO_HOME", path.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    // Tests never reach a sound card unless they ask for a backend themselves.
    setenv("CADENZO_AUDIO", "null", 0);
  }
  ~TestHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

TestHome& home() {
  static TestHome instance;
  return instance;
}

// Set the environment before main() and before any test asks for it.
const bool kInitialised = (home(), true);

}  // namespace

const std::string& testHome() { return home().path; }

std::string freshFolder(const std::string& prefix) {
  static std::atomic<int> counter{0};
  auto folder = std::filesystem::path(testHome()) / (prefix + "-" + std::to_string(counter.fetch_add(1)));
  std::filesystem::create_directories(folder);
  return folder.string();
}

}  // namespace cadenzo::test
