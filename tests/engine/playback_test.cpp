// The playback thread's write path, through the engine with a test decoder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/player_engine.h"
#include "tests/engine/notifications.h"
#include "tests/engine/tone_decoder.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_file.h"

namespace cadenzo::test {
namespace {

// Plays generated tones through the engine into WAVE files and compares the files with this
// function, which gives the sample expected at a source frame. The values run from 100 to 1099 and
// are never zero, so a zero in the output comes from silence or from processing, not from the
// tone. A test sets options and output file, opens a tone and calls playToEnd, which returns once
// Stopped is posted; only then is the file read. The expected lengths show a tone's numbers to be
// rate, channels, milliseconds, leading silence and trailing silence.
int16_t toneSample(uint64_t frame) { return static_cast<int16_t>(frame % 1000 + 100); }

class Playback : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::unique_ptr<engine::LocalDecoder>> decoders;
    decoders.push_back(std::make_unique<ToneDecoder>());
    engine_ = std::make_unique<PlayerEngine>(std::move(decoders));
    target_ = notes_.target();
    engine_->setNotifyTarget(&target_);
  }
  // Sends the output to a fresh WAVE file that the wav-fast backend writes.
  std::string renderToFile() {
    // Call this before the run it is meant for. The replay test reads two outputs after both runs
    // are over, so each call has to give a path of its own.
    const std::string path = freshFolder("play") + "/out.wav";
    setenv("CADENZO_AUDIO", ("wav-fast:" + path).c_str(), 1);
    return path;
  }
  // Starts from the engine's current options, so the fields not named here keep their values.
  void setOptions(int32_t prebuffer, bool suppressZero, bool fade) {
    OutputOptions options = engine_->outputOptions();
    options.prebuffer = prebuffer;
    options.suppressZeroSamples = suppressZero;
    options.fade = fade;
    ASSERT_TRUE(engine_->setOutputOptions(options));
  }
  // Plays to the natural end; returns the Stopped message's error flag.
  intptr_t playToEnd() {
    // Old messages go first; otherwise waitForState would find the Stopped of an earlier run and
    // return before this one has ended.
    notes_.clear();
    EXPECT_TRUE(engine_->play());
    EXPECT_TRUE(notes_.waitForState(PLAY_STOPPED));
    return notes_.states().back().lParam;
  }

  // Members are destroyed in reverse order, so the engine goes first and can still post to target_
  // and notes_ while it shuts down.
  Notifications notes_;
  NotifyTarget target_{};
  std::unique_ptr<PlayerEngine> engine_;
};

// Holds the playback thread inside its first level message (posted just
// before the first sounding block is queued, the device not yet started), so
// the test can read the position at that moment.
class FirstLevelsGate {
 public:
  NotifyTarget target() { return NotifyTarget{&FirstLevelsGate::post, this}; }
  bool waitArrived() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return arrived_; });
  }
  // The wait in post has no time limit, so the playback thread stays parked until this is called.
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  // Runs on the playback thread. The wait gives up the mutex while it sleeps, which lets
  // waitArrived and release take it from the test's thread. Once arrived_ is set, later level
  // messages return at once, so only the first one blocks.
  static void post(void* self, uint32_t id, uintptr_t, intptr_t) {
    auto* gate = static_cast<FirstLevelsGate*>(self);
    if (id != WM_MAP_LEVELS) return;
    std::unique_lock<std::mutex> lock(gate->mutex_);
    if (gate->arrived_) return;
    gate->arrived_ = true;
    gate->changed_.notify_all();
    gate->changed_.wait(lock, [gate] { return gate->released_; });
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool released_ = false;
};

TEST_F(Playback, LeadingSilenceIsSkippedAndCountedInThePosition) {
  setOptions(10, true, false);
  ASSERT_TRUE(engine_->openFile("tone:8000:1:4000:1000"));
  FirstLevelsGate gate;
  const NotifyTarget gateTarget = gate.target();
  engine_->setNotifyTarget(&gateTarget);
  renderToFile();
  ASSERT_TRUE(engine_->play());
  ASSERT_TRUE(gate.waitArrived());
  EXPECT_EQ(engine_->position(), 1000) << "the skipped second counts";
  // The thread is let go before stop(), which would otherwise be asked to end a run that is parked
  // in the gate.
  gate.release();
  engine_->stop();
  // playToEnd waits on notes_, so the messages must go there again; the gate would drop the
  // Stopped message.
  engine_->setNotifyTarget(&target_);

  const std::string path = renderToFile();
  ASSERT_EQ(playToEnd(), 0);
  const WavFile out = readWavFile(path);
  ASSERT_TRUE(out.ok);
  // Of the 4 s, the first is silent and skipped, which leaves 3 s or 24000 frames.
  ASSERT_EQ(out.frames(), 3u * 8000u);
  EXPECT_EQ(out.samples16()[0], toneSample(8000)) << "starts at the first sounding frame";
}

struct TailCase {
  const char* name;
  const char* tone;
  bool suppressZero;
  size_t expectedFrames;
  int32_t seekMs = 0;  // where the run starts
};

class TailCut : public Playback, public ::testing::WithParamInterface<TailCase> {};

TEST_P(TailCut, TrailingSilenceWithinTheLastTenSeconds) {
  const TailCase& c = GetParam();
  const std::string path = renderToFile();
  setOptions(10, c.suppressZero, false);
  ASSERT_TRUE(engine_->openFile(c.tone));
  if (c.seekMs != 0) {
    ASSERT_TRUE(engine_->seek(c.seekMs));
  }
  EXPECT_EQ(playToEnd(), 0) << "a cut tail is a normal end";
  EXPECT_EQ(readWavFile(path).frames(), c.expectedFrames);
}

// CutAtTheSilence keeps 20 s less 3 s, or 136000 frames. In TenMillisecondsIsNotEnough the silence
// is 80 frames and all 96000 are kept: it must last longer than 10 ms to be cut.
// CutPast32BitsOfFrames starts 24000 frames below 2^32 and its sound ends 16000 above it, which
// gives the 40000 frames expected.
INSTANTIATE_TEST_SUITE_P(
    Engine, TailCut,
    ::testing::Values(TailCase{"CutAtTheSilence", "tone:8000:1:20000:0:3000", true, 17u * 8000u},
                      TailCase{"NeverCutWithoutSuppression", "tone:8000:1:20000:0:3000", false, 20u * 8000u},
                      TailCase{"NeverCutUnderTenSeconds", "tone:8000:1:5000:0:2000", true, 5u * 8000u},
                      TailCase{"TenMillisecondsIsNotEnough", "tone:8000:1:12000:0:10", true, 12u * 8000u},
                      // 2^32 + 40000 frames (about 149 h), played from 8 s before its end: the
                      // frame counts pass 32 bits on the way.
                      TailCase{"CutPast32BitsOfFrames", "tone:8000:1:536875912:0:3000", true, 5u * 8000u, 536867912}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playback, FadeInOnlyAfterASeekIntoTheMiddle) {
  const std::string fromStart = renderToFile();
  setOptions(10, false, true);
  ASSERT_TRUE(engine_->openFile("tone:44100:2:3000"));
  ASSERT_EQ(playToEnd(), 0);
  const auto whole = readWavFile(fromStart).samples16();
  ASSERT_GT(whole.size(), 4000u);
  // The samples are interleaved stereo, so the step of 2 checks the left channel of the first 1000
  // frames. They must be unchanged although fade is on.
  for (size_t i = 0; i < 2000; i += 2) ASSERT_EQ(whole[i], toneSample(i / 2)) << "frame " << i / 2;

  const std::string afterSeek = renderToFile();
  // The seek is made while stopped and must carry over into the next play(). Output frame 0 is
  // then source frame 44100, and 2 s remain.
  ASSERT_TRUE(engine_->seek(1000));
  ASSERT_EQ(playToEnd(), 0);
  const auto faded = readWavFile(afterSeek).samples16();
  ASSERT_EQ(faded.size() / 2, 2u * 44100u);
  EXPECT_EQ(faded[0], 0) << "the ramp starts from silence";
  // At 44100 Hz a ramp of 0.75 s covers 33075 frames, so frame 1000 lies inside it and frame 40000
  // beyond it. The tone is 200 at both places.
  const uint64_t frame = 1000;
  EXPECT_LT(faded[frame * 2], toneSample(44100 + frame));
  EXPECT_GT(faded[frame * 2], 0);
  EXPECT_EQ(faded[40000 * 2], toneSample(44100 + 40000)) << "the ramp lasts 0.75 s";
}

class Prebuffer : public Playback, public ::testing::WithParamInterface<int32_t> {};

// A source that ends before the prebuffer is filled must still be played out and stopped;
// otherwise playToEnd waits until its limit.
TEST_P(Prebuffer, ShortAndLongSourcesPlayToTheEnd) {
  for (const char* tone : {"tone:44100:2:50", "tone:44100:2:2000"}) {
    const std::string path = renderToFile();
    setOptions(GetParam(), false, false);
    ASSERT_TRUE(engine_->openFile(tone));
    ASSERT_EQ(playToEnd(), 0) << tone;
    // Widened to 64 bits before the multiplication. The two tones give 2205 and 88200 frames.
    const uint64_t expected = static_cast<uint64_t>(engine_->duration()) * 44100 / 1000;
    EXPECT_EQ(readWavFile(path).frames(), expected) << tone;
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, Prebuffer, ::testing::Values(0, 10, 100));

TEST_F(Playback, ReplayAfterANaturalEndStartsFromTheBeginning) {
  setOptions(10, true, false);
  ASSERT_TRUE(engine_->openFile("tone:8000:2:12000:0:1000"));
  const std::string first = renderToFile();
  ASSERT_EQ(playToEnd(), 0);
  const std::string second = renderToFile();
  ASSERT_EQ(playToEnd(), 0);
  const WavFile a = readWavFile(first), b = readWavFile(second);
  // Cut at the first block whose trailing silence passes 10 ms.
  EXPECT_GE(a.frames(), 11u * 8000u);
  // The 80 frames are 10 ms at 8000 Hz, the most silence that may be left after the 11 s of sound.
  EXPECT_LT(a.frames(), 11u * 8000u + 80u) << "tail cut the first time";
  EXPECT_EQ(b.data, a.data) << "the end detection was cleared for the second run";
  EXPECT_EQ(b.samples16()[0], toneSample(0));
}

TEST_F(Playback, ChorusAndSurroundRunOnStereoOnly) {
  const EffectParams surround{1, 0, 100}, chorus{1, 0, 50};
  engine_->setEffect(MAP_EFFECT_SURROUND, surround);
  engine_->setEffect(MAP_EFFECT_CHORUS, chorus);
  struct Case {
    const char* tone;
    bool changed;
  };
  for (const Case& c : {Case{"tone:8000:1:500", false}, Case{"tone:8000:2:500", true}}) {
    const std::string path = renderToFile();
    ASSERT_TRUE(engine_->openFile(c.tone));
    ASSERT_EQ(playToEnd(), 0);
    const auto samples = readWavFile(path).samples16();
    ASSERT_FALSE(samples.empty());
    const int channels = c.changed ? 2 : 1;
    size_t differing = 0;
    // Both channels of a stereo tone carry the same value, so the sample index is divided by the
    // channel count to get the frame. The count must stay 0 for mono, where the effects may touch
    // nothing.
    for (size_t i = 0; i < samples.size(); ++i) differing += samples[i] != toneSample(i / channels);
    EXPECT_EQ(differing > 0, c.changed) << c.tone;
  }
}

// lastLevelsBeforeStop searches back from the newest message, so a run that posts no levels at all
// fails here as well.
TEST_F(Playback, LevelsArePostedAndClearedAtTheEnd) {
  engine_->setLevelMeter(true);
  renderToFile();
  ASSERT_TRUE(engine_->openFile("tone:8000:1:500"));
  ASSERT_EQ(playToEnd(), 0);
  // The final level message of a run is (0, 0), posted before Stopped.
  EXPECT_TRUE(notes_.lastLevelsBeforeStop(0, 0));
}

}  // namespace
}  // namespace cadenzo::test
