// A playlist model on the real engine (wav-fast output) for tests: a window
// stand-in that queues the engine's messages and lets the test take them off
// on its own thread, a list view that mirrors the rows, and small media files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "decoders/mpeg_file_decoder.h"
#include "decoders/vorbis_file_decoder.h"
#include "decoders/wave_decoder.h"
#include "engine/player_engine.h"
#include "platform/sync.h"
#include "playlist/playlist_model.h"
#include "tests/engine/tone_decoder.h"
#include "tests/support/audio_files.h"
#include "tests/support/test_home.h"
#include "tests/support/wave_builder.h"

namespace cadenzo::test {

// Plays files that hold "HELD <ms>" as an 8000 Hz mono tone of that length,
// except that a run stays Playing, producing nothing, until the test finishes
// it or the player stops it.
class HeldDecoder : public ToneDecoder {
 public:
  enum class Outcome { kHold, kEnd, kError };

  bool probe(const std::string& path) override { return !toneFor(path).empty(); }
  bool open(const std::string& path, engine::SourceFormat& format, uint64_t& totalSamples) override {
    const std::string tone = toneFor(path);
    if (tone.empty() || !ToneDecoder::open(tone, format, totalSamples)) return false;
    position_ = 0;
    return true;
  }
  bool seek(uint64_t target, uint64_t& landed) override {
    if (!ToneDecoder::seek(target, landed)) return false;
    position_ = landed;
    return true;
  }
  void rewindAfterRun(engine::DecodeLoop& loop) override {
    position_ = 0;
    ToneDecoder::rewindAfterRun(loop);
  }
  // Before the run announces Playing, so a test that saw Playing sees this.
  void beginRun() override { runStartFrame_ = static_cast<int64_t>(position_.load()); }
  engine::DecodeResult decodeLoop(engine::DecodeLoop& loop) override {
    while (!loop.stopRequested()) {
      if (!loop.beginStep()) continue;
      loop.endStep();
      const Outcome outcome = outcome_.exchange(Outcome::kHold);
      if (outcome == Outcome::kError) return engine::kDecodeError;
      if (outcome == Outcome::kEnd) return engine::kDecodeEnd;
      platform::sleepMs(1);
    }
    return engine::kDecodeStopped;
  }

  // Ends the run that holds (or the next one) with this outcome.
  void finish(Outcome outcome) { outcome_ = outcome; }
  // The frame the latest run started at; -1 before any run.
  int64_t runStartFrame() const { return runStartFrame_; }

  static constexpr uint32_t kRate = 8000;

 private:
  static std::string toneFor(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int ms = -1;
    if (!(in >> magic >> ms) || magic != "HELD" || ms < 0) return {};
    return "tone:8000:1:" + std::to_string(ms);
  }
  std::atomic<uint64_t> position_{0};  // frames; set under the engine's locks
  std::atomic<Outcome> outcome_{Outcome::kHold};
  std::atomic<int64_t> runStartFrame_{-1};
};

// The window's side: a message queue filled from any engine thread, taken off
// by the test (the user-interface thread) and handed to the model.
class QueueHost : public playlist::PlaylistHost {
 public:
  NotifyTarget target() { return NotifyTarget{&QueueHost::post, this}; }
  void attach(playlist::PlaylistModel* model) { model_ = model; }

  // Waits for a queued WM_MAP_STATE with this state, then hands the queued
  // messages to the model in order up to and including it. False when none
  // came within the limit (a bound against hanging, not a timing check).
  bool deliverThrough(int32_t state) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      const bool arrived = changed_.wait_for(lock, std::chrono::seconds(20), [&] { return queuedIndex(state) >= 0; });
      if (!arrived) return false;
    }
    for (;;) {
      uint32_t message = 0;
      uintptr_t wParam = 0;
      intptr_t lParam = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return true;
        message = queue_.front().message;
        wParam = queue_.front().wParam;
        lParam = queue_.front().lParam;
        queue_.pop_front();
      }
      if (message != WM_MAP_STATE) continue;
      model_->handleStateMessage(static_cast<int32_t>(wParam), lParam != 0);
      if (static_cast<int32_t>(wParam) == state) return true;
    }
  }
  // A track ended by itself or by an error and the model took the message.
  bool deliverTrackEnd() { return deliverThrough(PLAY_STOPPED); }

  // Waits until a WM_MAP_STATE with this state is queued, delivering nothing.
  bool waitQueued(int32_t state) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return queuedIndex(state) >= 0; });
  }
  size_t queuedStates() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const Queued& q : queue_) n += q.message == WM_MAP_STATE ? 1 : 0;
    return n;
  }
  // Runs started since the host was made (every mapPlay that starts one
  // posts Starting at once, on the caller's thread).
  int startsPosted() const { return starts_; }

  // PlaylistHost
  void discardStateMessages() override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(queue_, [](const Queued& q) { return q.message == WM_MAP_STATE; });
    ++discards;
  }
  void loadLyrics(const std::string& path) override {
    lyricsFor.push_back(path);
    lyrics = true;
  }
  bool lyricsLoaded() const override { return lyrics; }
  void dropLyrics() override { lyrics = false; }
  void clearAbMarks() override { ++abClears; }
  void playOptionsChanged() override { ++optionRedraws; }
  playlist::RowState rowState(int32_t row) const override {
    const auto found = rows.find(row);
    return found != rows.end() ? found->second : playlist::RowState{};
  }

  std::vector<std::string> lyricsFor;
  bool lyrics = false;
  int abClears = 0;
  int discards = 0;
  int optionRedraws = 0;
  std::map<int32_t, playlist::RowState> rows;  // what rowState answers

 private:
  struct Queued {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  static void post(void* self, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    auto* host = static_cast<QueueHost*>(self);
    std::lock_guard<std::mutex> lock(host->mutex_);
    if (message != WM_MAP_STATE) return;
    if (static_cast<int32_t>(wParam) == PLAY_STARTING) ++host->starts_;
    host->queue_.push_back({message, wParam, lParam});
    host->changed_.notify_all();
  }
  long queuedIndex(int32_t state) const {
    for (size_t i = 0; i < queue_.size(); ++i) {
      const Queued& q = queue_[i];
      if (q.message == WM_MAP_STATE && static_cast<int32_t>(q.wParam) == state) return static_cast<long>(i);
    }
    return -1;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Queued> queue_;  // guarded by mutex_
  std::atomic<int> starts_{0};
  playlist::PlaylistModel* model_ = nullptr;
};

// A list view that follows the model row for row.
class MirrorListener : public playlist::PlaylistListener {
 public:
  struct Row {
    std::string text;
    playlist::RowState state;
  };
  void rowAppended(int32_t row, const std::string& text) override {
    EXPECT_EQ(row, static_cast<int32_t>(rows.size()));
    rows.push_back({text, {}});
  }
  void rowsSwapped(int32_t a, int32_t b) override {
    std::swap(rows.at(static_cast<size_t>(a)), rows.at(static_cast<size_t>(b)));
  }
  void rowRemoved(int32_t row) override { rows.erase(rows.begin() + row); }
  void rowsCleared() override { rows.clear(); }
  void rowsReordered(const std::vector<playlist::SortedRow>& sorted) override {
    ASSERT_EQ(sorted.size(), rows.size());
    for (size_t i = 0; i < sorted.size(); ++i) rows[i] = {sorted[i].text, sorted[i].state};
  }
  void rowTextChanged(int32_t row, const std::string& text) override { rows.at(static_cast<size_t>(row)).text = text; }
  void currentRowChanged(int32_t row) override { currentChanges.push_back(row); }
  void currentRowOpened(int32_t row) override { opened.push_back(row); }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Row& r : rows) out.push_back(r.text);
    return out;
  }

  std::vector<Row> rows;
  std::vector<int32_t> currentChanges;  // every row an open made current
  std::vector<int32_t> opened;          // rows whose open succeeded
};

// ---- media files (the tone and tagged MPEG ones are in tests/support/audio_files.h)

inline std::string writeHeld(const std::string& path, int ms = 3000) {
  std::ofstream(path, std::ios::binary) << "HELD " << ms << "\n";
  return path;
}

// Exists, but no decoder takes it.
inline std::string writeCorrupt(const std::string& path) {
  std::ofstream(path, std::ios::binary) << "this is not audio at all";
  return path;
}

inline std::string writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// ---- the fixture

class PlaylistModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = freshFolder("pl");
    savedHome_ = std::getenv("CADENZO_HOME");
    // The default playlist lives in the user folder: one per test.
    setenv("CADENZO_HOME", (folder_ + "/home").c_str(), 1);
    setenv("CADENZO_AUDIO", ("wav-fast:" + folder_ + "/out.wav").c_str(), 1);
    std::vector<std::unique_ptr<engine::LocalDecoder>> decoders;
    auto held = std::make_unique<HeldDecoder>();
    held_ = held.get();
    decoders.push_back(std::move(held));
    decoders.push_back(std::make_unique<decoders::MpegFileDecoder>());
    decoders.push_back(std::make_unique<decoders::VorbisFileDecoder>());
    decoders.push_back(std::make_unique<decoders::WaveDecoder>());
    engine_ = std::make_unique<PlayerEngine>(std::move(decoders));
    target_ = host_.target();
    mapSetNotifyWindow(engine_.get(), &target_);
    model_ = std::make_unique<playlist::PlaylistModel>(engine_.get(), settings_, &host_);
    model_->addListener(&view_);
    host_.attach(model_.get());
  }
  void TearDown() override {
    model_.reset();
    mapSetNotifyWindow(engine_.get(), nullptr);
    engine_.reset();
    setenv("CADENZO_HOME", savedHome_.c_str(), 1);
  }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  std::string tone(const std::string& name, int ms = 100) { return writeTone(path(name), ms); }
  std::string held(const std::string& name, int ms = 3000) { return writeHeld(path(name), ms); }
  // Adds every path; each must be taken.
  void addAll(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) ASSERT_TRUE(model_->addFile(p)) << p;
  }
  int32_t state() { return mapGetState(engine_.get()); }
  int32_t sourceKind() { return mapGetSourceKind(engine_.get()); }
  // Each row of the mirror says what the model would show now.
  void expectRowsInStep() {
    std::vector<std::string> modelTexts;
    for (int32_t i = 0; i < model_->getEntryCount(); ++i) modelTexts.push_back(model_->getDisplayTitle(i));
    EXPECT_EQ(view_.texts(), modelTexts);
  }
  std::vector<std::string> entryNames() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < model_->getEntryCount(); ++i) {
      const std::string& p = model_->getEntry(i)->path;
      names.push_back(p.substr(p.rfind('/') + 1));
    }
    return names;
  }

  std::string folder_;
  std::string savedHome_;
  QueueHost host_;
  MirrorListener view_;
  settings::Settings settings_;
  NotifyTarget target_{};
  HeldDecoder* held_ = nullptr;
  std::unique_ptr<PlayerEngine> engine_;
  std::unique_ptr<playlist::PlaylistModel> model_;
};

// A fixture for a table of cases; every case type has a `name`, which also
// names the instantiated test.
template <typename Case, typename Base = PlaylistModelTest>
class CaseTest : public Base, public ::testing::WithParamInterface<Case> {};

struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

}  // namespace cadenzo::test
