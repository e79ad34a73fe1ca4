// The player window on the real engine for tests: small WAVE files, the
// user's registry store and default playlist reset for each test, and waits
// with generous limits (a bound against hanging, never a timing check).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cadenzo/map.h"
#include "platform/registry.h"
#include "playlist/playlist_model.h"
#include "settings/registry_keys.h"
#include "tests/support/test_home.h"
#include "tests/support/wave_builder.h"
#include "ui/main_window.h"

namespace cadenzo::test {

inline constexpr int kWaitMs = 20000;

// 16-bit mono 8000 Hz: 16 bytes a millisecond, so positions in ms map to
// whole samples.
inline Bytes toneSamples(int ms, uint32_t seed) { return noise(static_cast<size_t>(ms) * 16, seed); }
inline std::string writeTone(const std::string& path, int ms, uint32_t seed = 1) {
  return WaveBuilder().fmt(pcmFmt(1, 8000, 16)).data(toneSamples(ms, seed)).write(path);
}

inline long fileSize(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = freshFolder("mw");
    // The registry store is the process's own (loaded once from the test
    // home); each test starts it empty, and without a default playlist.
    platform::RegistryStore::user().deleteTree("Software");
    std::remove(playlist::PlaylistModel::getDefaultPlaylistPath().c_str());
    setenv("CADENZO_AUDIO", "null", 1);
  }
  void TearDown() override {
    window_.reset();
    setenv("CADENZO_AUDIO", "null", 1);
  }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  static void setStored(const char* name, uint32_t value) {
    platform::RegistryStore::user().setDword(settings::kMainKey, name, value);
  }
  // The registry file as saved, read afresh.
  static std::optional<uint32_t> savedDword(const char* name) {
    platform::RegistryStore file(platform::RegistryStore::user().filePath());
    if (!file.load()) return std::nullopt;
    return file.dword(settings::kMainKey, name);
  }

  ui::MainWindow& open(const std::vector<std::string>& paths) {
    window_ = std::make_unique<ui::MainWindow>(QSize(176, 220), 1);
    window_->onShutDown = [this] { ++shutDowns_; };
    EXPECT_TRUE(window_->create());
    window_->show();
    window_->start(paths);
    return *window_;
  }
  void closeWindow() {
    window_->close();
    ASSERT_TRUE(window_->isShutDown());
  }
  int32_t state() const { return mapGetState(window_->engine()); }
  int32_t current() const { return window_->playlist().getCurrentIndex(); }
  bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kWaitMs); }
  bool waitForState(int32_t wanted) {
    return waitFor([&] { return state() == wanted; });
  }

  std::string folder_;
  std::unique_ptr<ui::MainWindow> window_;
  int shutDowns_ = 0;
};

}  // namespace cadenzo::test
