/*
 * Drives wave output devices from the selection text down to the bytes, positions and header flags
 * that come out, and compares them with what was submitted. A typical test sets CADENZO_AUDIO
 * through AudioSelection, opens a device whose callback fills a Recorder, writes Blocks under the
 * Recorder's mutex, and polls with eventually() because playback runs on another thread. File
 * backends are closed before their output is read back and compared with played(). Position tests
 * skip the environment and hand in a driver whose delay, state or clock the test steers. The
 * Recorder and the blocks are shared with the device by address, so they must stay alive while it
 * can still use them.
 */
#include "platform/wave_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/alsa_pcm.h"
#include "platform/registry.h"
#include "platform/wave_driver.h"
#include "platform/wave_volume.h"
#include "tests/support/fake_steady_clock.h"
#include "tests/support/test_home.h"

namespace cadenzo::platform {

// Readable test names for format parameters.
void PrintTo(const PcmFormat& f, std::ostream* os) {
  *os << f.channels << " ch, " << f.samplesPerSec << " Hz, " << f.bitsPerSample << " bits";
}

namespace {

using namespace std::chrono_literals;

// Selects the backend for one test and puts the binary's choice back after it.
class AudioSelection {
 public:
  explicit AudioSelection(const std::string& text) {
    const char* old = std::getenv("CADENZO_AUDIO");
    // The text is copied before setenv runs, because the pointer from getenv may stop being valid
    // once the variable is changed.
    if (old != nullptr) saved_ = old;
    setenv("CADENZO_AUDIO", text.c_str(), 1);
  }
  ~AudioSelection() {
    if (saved_) {
      setenv("CADENZO_AUDIO", saved_->c_str(), 1);
    } else {
      unsetenv("CADENZO_AUDIO");
    }
  }
  // A copy would restore the variable a second time, possibly in the middle of another test's
  // selection.
  AudioSelection(const AudioSelection&) = delete;
  AudioSelection& operator=(const AudioSelection&) = delete;

 private:
  // Empty means the variable was not set at all, which the destructor restores with unsetenv. A
  // variable set to an empty string is a different case and is put back as such.
  std::optional<std::string> saved_;
};

// Polls until the condition holds; generous, since only progress is tested.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 10s) {
  // Uses the real steady clock, so a test with a fake clock can still time out here. The condition
  // is tried before the deadline is looked at, so it runs at least once even with a limit of zero.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Collects the callbacks. Its mutex is also held by the test around write(),
// as the player's output does: a device calling back with its own lock held
// would deadlock against that.
struct Recorder {
  std::mutex mutex;
  std::vector<WaveHeader*> done;  // guarded by mutex
  int opens = 0;                  // guarded by mutex
  int closes = 0;                 // guarded by mutex
  // A slow callback, to show whether reset() waits for the calls it causes.
  std::atomic<int> doneDelayMs{0};

  static void callback(WaveDevice*, uint32_t message, uintptr_t instance, WaveHeader* header) {
    // The instance value is the address of the Recorder given at open. Tests therefore declare the
    // Recorder before the device, so that it is destroyed after it.
    auto* self = reinterpret_cast<Recorder*>(instance);
    // The sleep comes before the lock. A slow callback then delays the device without keeping the
    // test out of the mutex.
    if (message == kWomDone) std::this_thread::sleep_for(std::chrono::milliseconds(self->doneDelayMs.load()));
    std::lock_guard<std::mutex> guard(self->mutex);
    if (message == kWomDone) self->done.push_back(header);
    if (message == kWomOpen) ++self->opens;
    if (message == kWomClose) ++self->closes;
  }
  size_t doneCount() {
    // The mutex is not recursive, so this must not be called while the test itself holds it, as
    // writeAll and the check after a reset do.
    std::lock_guard<std::mutex> guard(mutex);
    return done.size();
  }
};

// Bytes that differ from frame to frame, so a lost or repeated chunk shows.
std::vector<uint8_t> pattern(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> out(bytes);
  // Unsigned arithmetic wraps at 32 bits by definition, so the same seed gives the same bytes on
  // each run.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : out) {
    x = x * 1103515245u + 12345u;
    // Takes bits 16 to 23 of the state. The low bits of such a generator repeat after very few
    // steps, which could hide a shifted or repeated chunk.
    b = static_cast<uint8_t>(x >> 16);
  }
  return out;
}

// Headers with their data; they never move once made.
struct Block {
  std::vector<uint8_t> bytes;
  WaveHeader header;
};
using Blocks = std::vector<std::unique_ptr<Block>>;

Blocks makeBlocks(const std::vector<size_t>& sizes, uint32_t seed = 1) {
  Blocks blocks;
  for (size_t size : sizes) {
    // Each block has its own allocation, so growing the vector moves the pointers and not the
    // headers. The device and the Recorder identify a header by its address.
    auto block = std::make_unique<Block>();
    // The seed goes up per block, so two blocks of equal size hold different bytes and a swap
    // between them is noticed.
    block->bytes = pattern(size, seed++);
    block->header.data = block->bytes.data();
    block->header.bufferLength = static_cast<uint32_t>(size);
    blocks.push_back(std::move(block));
  }
  return blocks;
}

Blocks blocksOfMs(const PcmFormat& f, int count, uint32_t ms) {
  // The division gives whole frames before the frame size is applied, so no block ends inside a
  // frame. At 44100 Hz, 16-bit stereo, 100 ms is 4410 frames times 4 bytes, or 17640 bytes.
  return makeBlocks(std::vector<size_t>(count, size_t{f.samplesPerSec} * ms / 1000 * f.blockAlign));
}

void writeAll(WaveDevice& device, Recorder& recorder, Blocks& blocks) {
  // Held over the whole batch, so no callback can be recorded until the last block is queued. A
  // failed ASSERT below leaves just this function; the calling test goes on.
  std::lock_guard<std::mutex> guard(recorder.mutex);
  for (auto& block : blocks) {
    ASSERT_EQ(device.prepareHeader(&block->header), kWaveOk);
    ASSERT_EQ(device.write(&block->header), kWaveOk);
  }
}

std::unique_ptr<WaveDevice> openDevice(const PcmFormat& format, Recorder& recorder) {
  std::unique_ptr<WaveDevice> device;
  const uint32_t code = WaveDevice::open(device, format, &Recorder::callback, reinterpret_cast<uintptr_t>(&recorder));
  // EXPECT is used because ASSERT cannot return from a function with a result. The device pointer
  // may be null on failure, which is what the callers' ASSERT_NE catches.
  EXPECT_EQ(code, kWaveOk);
  return device;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string and no error of its own. The comparison or
  // the size check in wavData then fails.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Starts at the highest byte and shifts down to the lowest: 10 27 00 00 becomes 0x2710, or
  // 10000. The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the
  // others. The caller must make sure that four bytes exist at the offset.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}
uint16_t le16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

// Checks the RIFF layout for the format and returns the sample bytes.
std::string wavData(const std::string& file, const PcmFormat& f) {
  EXPECT_GE(file.size(), 44u);
  // The EXPECT above does not stop the function, and the checks below read offsets up to 43.
  if (file.size() < 44) return {};
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  // The RIFF size counts what follows its own first 8 bytes, including a pad byte after odd data.
  EXPECT_EQ(le32(file, 4), file.size() - 8);
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(file, 16), 16u);
  EXPECT_EQ(le16(file, 20), 1);
  EXPECT_EQ(le16(file, 22), f.channels);
  EXPECT_EQ(le32(file, 24), f.samplesPerSec);
  EXPECT_EQ(le32(file, 28), f.samplesPerSec * f.blockAlign);
  EXPECT_EQ(le16(file, 32), f.blockAlign);
  EXPECT_EQ(le16(file, 34), f.bitsPerSample);
  EXPECT_EQ(file.substr(36, 4), "data");
  const uint32_t dataBytes = le32(file, 40);
  // RIFF chunks are padded to an even length, but the data size leaves the pad out. With 5419 data
  // bytes the file is 44 + 5419 + 1 = 5464 bytes long and the size field still says 5419.
  const size_t padBytes = dataBytes % 2;
  EXPECT_EQ(file.size(), 44 + dataBytes + padBytes);
  if (padBytes) {
    EXPECT_EQ(file.back(), '\0');
  }
  // Leaves out the pad byte, and cuts a data size that claims more than the file holds down to the
  // bytes that are there.
  return file.substr(44, std::min<size_t>(dataBytes, file.size() - 44));
}

// Whole frames of every block, in order: what the device must play.
std::string played(const Blocks& blocks, const PcmFormat& f) {
  std::string out;
  for (const auto& block : blocks) {
    // The partial frame is dropped per block and is not joined to the start of the next one. With
    // 4-byte frames a 30-byte block counts as 28 bytes, and a 1-byte block as none.
    const size_t whole = block->bytes.size() - block->bytes.size() % f.blockAlign;
    out.append(reinterpret_cast<const char*>(block->bytes.data()), whole);
  }
  return out;
}

TEST(WaveBackendTest, ParsesTheSelection) {
  using Kind = WaveBackendChoice::Kind;
  struct Case {
    const char* text;
    Kind kind;
    const char* argument;
  };
  // Just the first prefix is split off, so colons and commas in the rest belong to the argument,
  // as in "hw:0,0". An empty text means ALSA's default PCM, while a prefix with nothing after it
  // is refused. Matching is case-sensitive and covers the whole word, so "NULL" and "nullx" are
  // unknown.
  const Case cases[] = {
      {"", Kind::Alsa, "default"},
      {"alsa", Kind::Alsa, "default"},
      {"alsa:null", Kind::Alsa, "null"},
      {"alsa:hw:0,0", Kind::Alsa, "hw:0,0"},
      {"null", Kind::Null, ""},
      {"wav:/tmp/a b.wav", Kind::WavFile, "/tmp/a b.wav"},
      {"wav-fast:o.wav", Kind::WavFast, "o.wav"},
      {"alsa:", Kind::Unknown, ""},
      {"wav:", Kind::Unknown, ""},
      {"wav-fast:", Kind::Unknown, ""},
      {"wav-fast", Kind::Unknown, ""},
      {"pulse", Kind::Unknown, ""},
      {"NULL", Kind::Unknown, ""},
      {"nullx", Kind::Unknown, ""},
  };
  for (const Case& c : cases) {
    const WaveBackendChoice choice = parseWaveBackend(c.text);
    EXPECT_EQ(choice.kind, c.kind) << c.text;
    // The argument has no meaning for an unknown kind, so its value is left open.
    if (c.kind != Kind::Unknown) {
      EXPECT_EQ(choice.argument, c.argument) << c.text;
    }
  }
}

TEST(WaveDeviceTest, UnusableBackendHasNoDevice) {
  // The first three texts fail in parsing. The last one parses as an ALSA selection and fails
  // because no PCM has that name; the caller must see the same result either way.
  for (const char* text : {"pulse", "wav:", "alsa:", "alsa:cadenzo_no_such_pcm"}) {
    SCOPED_TRACE(text);
    const AudioSelection audio(text);
    EXPECT_EQ(WaveDevice::deviceCount(), 0u);
    Recorder recorder;
    std::unique_ptr<WaveDevice> device;
    EXPECT_EQ(WaveDevice::open(device, makePcmFormat(2, 44100, 16), &Recorder::callback,
                               reinterpret_cast<uintptr_t>(&recorder)),
              kWaveBadDevice);
    EXPECT_EQ(device, nullptr);
    // Can be read without the mutex, since no device exists that could call back. A failed open
    // must not announce itself with kWomOpen.
    EXPECT_EQ(recorder.opens, 0);
  }
}

TEST(WaveDeviceTest, RejectsFormatsItCannotPlay) {
  const AudioSelection audio("null");
  EXPECT_EQ(WaveDevice::deviceCount(), 1u);
  PcmFormat misaligned = makePcmFormat(2, 44100, 16);
  // Two channels of 16 bits take 4 bytes per frame, so a frame size of 2 contradicts the other
  // fields although each value is plausible alone.
  misaligned.blockAlign = 2;
  PcmFormat floatTag = makePcmFormat(2, 44100, 32);
  // The layout stays a valid 32-bit one, so the tag alone has to cause the refusal.
  floatTag.formatTag = 3;
  for (const PcmFormat& f : {makePcmFormat(2, 44100, 12), makePcmFormat(0, 44100, 16), makePcmFormat(9, 44100, 16),
                             makePcmFormat(2, 0, 16), misaligned, floatTag}) {
    std::unique_ptr<WaveDevice> device;
    EXPECT_EQ(WaveDevice::open(device, f, nullptr, 0), kWaveBadFormat) << testing::PrintToString(f);
    EXPECT_EQ(device, nullptr);
  }
}

// One second of PCM through the real ALSA backend, on ALSA's "null" PCM.
class AlsaNullTest : public ::testing::TestWithParam<PcmFormat> {};

TEST_P(AlsaNullTest, PlaysOneSecondToTheEnd) {
  const AudioSelection audio("alsa:null");
  ASSERT_EQ(WaveDevice::deviceCount(), 1u) << "alsa-lib defines pcm.null in its standard configuration";
  const PcmFormat f = GetParam();
  Recorder recorder;
  auto device = openDevice(f, recorder);
  ASSERT_NE(device, nullptr);
  // The player's order: paused while it queues, then playing.
  ASSERT_EQ(device->pause(), kWaveOk);
  // Ten blocks of 100 ms make exactly one second, so the end position equals the sample rate: 10
  // times 2205 frames at 22050 Hz, for example.
  Blocks blocks = blocksOfMs(f, 10, 100);
  writeAll(*device, recorder, blocks);
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(recorder.doneCount(), 0u) << "a paused device consumed audio";
  EXPECT_EQ(device->positionSamples(), 0u);
  ASSERT_EQ(device->restart(), kWaveOk);
  EXPECT_TRUE(eventually([&] { return device->positionSamples() >= f.samplesPerSec; }))
      << "position " << device->positionSamples();
  // The poll above accepts an overshoot; this check does not. The position must stop at the number
  // of frames written.
  EXPECT_EQ(device->positionSamples(), f.samplesPerSec);
  // Polled separately from the position, because the last callback may arrive a little after the
  // position reaches the end.
  EXPECT_TRUE(eventually([&] { return recorder.doneCount() == blocks.size(); }));
  ASSERT_EQ(device->reset(), kWaveOk);
  EXPECT_EQ(device->positionSamples(), 0u);
  EXPECT_EQ(device->close(), kWaveOk);
  // Read without the mutex: once close() has returned, the close message must have been delivered
  // and no further callback follows.
  EXPECT_EQ(recorder.opens, 1);
  EXPECT_EQ(recorder.closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, AlsaNullTest,
                         ::testing::Values(makePcmFormat(1, 8000, 8), makePcmFormat(2, 44100, 16),
                                           makePcmFormat(2, 48000, 24), makePcmFormat(1, 22050, 32)));

// ALSA's "file" PCM (over "null") records the bytes the backend wrote.
TEST(AlsaFileTest, WritesTheSubmittedBytes) {
  for (const PcmFormat& f : {makePcmFormat(2, 44100, 16), makePcmFormat(2, 48000, 24), makePcmFormat(1, 8000, 8)}) {
    SCOPED_TRACE(testing::PrintToString(f));
    const std::string path = test::freshFolder("alsafile") + "/out.raw";
    // After "alsa:" is split off, ALSA gets the rest as the name of its "file" PCM with that PCM's
    // own arguments. The fresh folder per format keeps the output of an earlier round out of the
    // comparison.
    const AudioSelection audio("alsa:file:FILE=" + path + ",FORMAT=raw");
    Recorder recorder;
    auto device = openDevice(f, recorder);
    ASSERT_NE(device, nullptr);
    Blocks blocks = blocksOfMs(f, 3, 100);
    writeAll(*device, recorder, blocks);
    // Three blocks of 100 ms are 3/10 of a second: 13230 frames at 44100 Hz. The multiplication
    // comes first, so the integer division loses nothing for these rates.
    ASSERT_TRUE(eventually([&] { return device->positionSamples() == 3 * f.samplesPerSec / 10; }));
    // Closing before the read makes sure the written bytes have reached the file.
    ASSERT_EQ(device->close(), kWaveOk);
    EXPECT_EQ(readFile(path), played(blocks, f));
  }
}

// wav-fast stores exactly the whole frames submitted, with a correct header.
class WavFastTest : public ::testing::TestWithParam<PcmFormat> {};

TEST_P(WavFastTest, StoresExactlyWhatWasSubmitted) {
  const PcmFormat f = GetParam();
  const std::string path = test::freshFolder("wavfast") + "/out.wav";
  const AudioSelection audio("wav-fast:" + path);
  Recorder recorder;
  auto device = openDevice(f, recorder);
  ASSERT_NE(device, nullptr);
  // Odd sizes: 8-bit mono ends on an odd byte count (pad byte); the last
  // block carries a partial frame in wider formats, which is not played.
  const size_t frame = f.blockAlign;
  Blocks blocks = makeBlocks({frame * 1001, frame * 4410, 1, frame * 7 + frame / 2});
  writeAll(*device, recorder, blocks);
  // A block without a whole frame must come back as well. With 4-byte frames the 1-byte block
  // plays nothing, yet its header counts here.
  ASSERT_TRUE(eventually([&] { return recorder.doneCount() == blocks.size(); }));
  // For 16-bit stereo the blocks hold 1001, 4410, 0 and 7 whole frames, so the position is 5418.
  // For 8-bit mono the single byte is a frame too, which gives 5419.
  EXPECT_EQ(device->positionSamples(), played(blocks, f).size() / frame);
  ASSERT_EQ(device->close(), kWaveOk);
  EXPECT_EQ(wavData(readFile(path), f), played(blocks, f));
  for (const auto& block : blocks) {
    // Both bits are compared at once: done must be set and in-queue must be cleared.
    EXPECT_EQ(block->header.flags & (kWhdrDone | kWhdrInQueue), kWhdrDone);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WavFastTest,
                         ::testing::Values(makePcmFormat(1, 8000, 8), makePcmFormat(2, 11025, 8),
                                           makePcmFormat(1, 22050, 16), makePcmFormat(2, 44100, 16),
                                           makePcmFormat(2, 48000, 24)));

TEST(WavFileTest, EachOpenRecreatesTheFile) {
  const std::string path = test::freshFolder("wavfast") + "/out.wav";
  const AudioSelection audio("wav-fast:" + path);
  Recorder recorder;
  {
    auto device = openDevice(makePcmFormat(2, 44100, 16), recorder);
    // Much longer than the 333 bytes of the second round, so a file that was reopened without
    // being emptied would keep a visible tail. The format and the seed differ too, so an old
    // header or old data would show.
    Blocks blocks = makeBlocks({40000});
    writeAll(*device, recorder, blocks);
    ASSERT_TRUE(eventually([&] { return recorder.doneCount() == 1; }));
    ASSERT_EQ(device->close(), kWaveOk);
  }
  const PcmFormat mono8 = makePcmFormat(1, 8000, 8);
  auto device = openDevice(mono8, recorder);
  Blocks blocks = makeBlocks({333}, 7);
  writeAll(*device, recorder, blocks);
  // The Recorder is shared by both rounds, so its count goes on from 1.
  ASSERT_TRUE(eventually([&] { return recorder.doneCount() == 2; }));
  ASSERT_EQ(device->close(), kWaveOk);
  EXPECT_EQ(wavData(readFile(path), mono8), played(blocks, mono8));
}

// "wav:" plays in real time and stores only what has been heard.
TEST(WavFileTest, RealTimeFileHoldsWhatWasHeard) {
  const PcmFormat f = makePcmFormat(1, 8000, 16);
  const std::string path = test::freshFolder("wav") + "/out.wav";
  const AudioSelection audio("wav:" + path);
  Recorder recorder;
  {
    auto device = openDevice(f, recorder);
    Blocks blocks = blocksOfMs(f, 2, 100);
    writeAll(*device, recorder, blocks);
    // Two blocks of 100 ms at 8000 Hz are 1600 frames. Once all of them have been heard, the file
    // must hold the full 3200 bytes.
    ASSERT_TRUE(eventually([&] { return device->positionSamples() == 1600; }));
    ASSERT_EQ(device->close(), kWaveOk);
    EXPECT_EQ(wavData(readFile(path), f), played(blocks, f));
  }
  auto device = openDevice(f, recorder);
  Blocks blocks = blocksOfMs(f, 8, 100);
  writeAll(*device, recorder, blocks);
  ASSERT_TRUE(eventually([&] { return device->positionSamples() > 0; }));
  // What was taken but not yet heard at the pause is dropped by the reset.
  ASSERT_EQ(device->pause(), kWaveOk);
  // Read after the pause, when the position stands still, and before the reset, which sets it to
  // 0.
  const uint64_t heard = device->positionSamples();
  ASSERT_EQ(device->reset(), kWaveOk);
  ASSERT_EQ(device->close(), kWaveOk);
  const std::string data = wavData(readFile(path), f);
  const std::string all = played(blocks, f);
  // Makes sure the cut fell inside the 6400 queued frames. Had everything been heard, the size
  // check below would say nothing about dropped audio.
  ASSERT_LT(heard * f.blockAlign, all.size());
  EXPECT_EQ(data.size(), heard * f.blockAlign);
  EXPECT_EQ(data, all.substr(0, data.size())) << "the file must hold the heard start of the audio";
}

class NullDeviceTest : public ::testing::Test {
 protected:
  // Declared first and so destroyed last. A device local to a test body is gone before the
  // fixture, so it does not outlive the selection or the Recorder.
  const AudioSelection audio_{"null"};
  const PcmFormat format_ = makePcmFormat(2, 44100, 16);
  Recorder recorder_;
};

TEST_F(NullDeviceTest, ResetReturnsEveryQueuedHeaderBeforeReturning) {
  auto device = openDevice(format_, recorder_);
  Blocks blocks = blocksOfMs(format_, 10, 100);
  writeAll(*device, recorder_, blocks);
  ASSERT_TRUE(eventually([&] { return device->positionSamples() > 0; }));
  // With about a second of audio queued, many callbacks remain for the reset to cause. At 2 ms
  // each, a reset that did not wait for them would return with the list still incomplete.
  recorder_.doneDelayMs = 2;
  ASSERT_EQ(device->reset(), kWaveOk);
  recorder_.doneDelayMs = 0;
  {
    std::lock_guard<std::mutex> guard(recorder_.mutex);
    ASSERT_EQ(recorder_.done.size(), blocks.size()) << "reset returned before every header came back";
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(recorder_.done[i], &blocks[i]->header) << "headers must come back in order";
      // The prepared flag stays set: a reset takes headers out of the queue but does not unprepare
      // them.
      EXPECT_EQ(blocks[i]->header.flags & (kWhdrDone | kWhdrInQueue | kWhdrPrepared), kWhdrDone | kWhdrPrepared);
    }
  }
  EXPECT_EQ(device->positionSamples(), 0u);
  // The device plays on after a reset, counting from 0.
  Blocks more = blocksOfMs(format_, 1, 50);
  writeAll(*device, recorder_, more);
  // 50 ms at 44100 Hz are 2205 frames. A larger value would mean that frames from before the reset
  // are still counted.
  EXPECT_TRUE(eventually([&] { return device->positionSamples() == 2205; })) << device->positionSamples();
  EXPECT_TRUE(eventually([&] { return recorder_.doneCount() == blocks.size() + 1; }));
  EXPECT_EQ(device->close(), kWaveOk);
}

TEST_F(NullDeviceTest, ResetKeepsThePause) {
  auto device = openDevice(format_, recorder_);
  ASSERT_EQ(device->pause(), kWaveOk);
  Blocks blocks = blocksOfMs(format_, 3, 100);
  writeAll(*device, recorder_, blocks);
  ASSERT_EQ(device->reset(), kWaveOk);
  // A paused device still hands back its queue on reset, and does so before reset() returns, so no
  // polling is needed.
  EXPECT_EQ(recorder_.doneCount(), 3u);
  Blocks more = blocksOfMs(format_, 1, 50);
  writeAll(*device, recorder_, more);
  // Twice the length of the queued 50 ms, so a device that had lost its pause would be finished by
  // now.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(recorder_.doneCount(), 3u) << "the device played after a reset while paused";
  EXPECT_EQ(device->positionSamples(), 0u);
  ASSERT_EQ(device->restart(), kWaveOk);
  EXPECT_TRUE(eventually([&] { return device->positionSamples() == 2205; }));
  // Three headers from the reset and one played. The count is read without polling, so the header
  // must be back by the time the position reaches its end.
  EXPECT_EQ(recorder_.doneCount(), 4u);
  EXPECT_EQ(device->close(), kWaveOk);
}

TEST_F(NullDeviceTest, PauseFreezesConsumptionAndPosition) {
  auto device = openDevice(format_, recorder_);
  Blocks blocks = blocksOfMs(format_, 5, 100);
  writeAll(*device, recorder_, blocks);
  ASSERT_TRUE(eventually([&] { return device->positionSamples() > 0; }));
  ASSERT_EQ(device->pause(), kWaveOk);
  const uint64_t position = device->positionSamples();
  const size_t done = recorder_.doneCount();
  // The pause has to fall inside the audio, or standing still afterwards would prove nothing.
  EXPECT_LT(done, blocks.size());
  // Longer than one 100 ms block, so a device that went on would show it in the position and in
  // the number of returned headers.
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(device->positionSamples(), position);
  EXPECT_EQ(recorder_.doneCount(), done);
  ASSERT_EQ(device->restart(), kWaveOk);
  // Five blocks of 4410 frames give 22050. The exact total shows that the pause neither lost nor
  // repeated frames.
  EXPECT_TRUE(eventually([&] { return device->positionSamples() == 5 * 4410u; })) << device->positionSamples();
  EXPECT_EQ(recorder_.doneCount(), blocks.size());
  EXPECT_EQ(device->close(), kWaveOk);
}

// Walks one header through its states: unprepared, prepared, queued, returned, unprepared again.
// The order matters, since each refusal is tested in the state that causes it, and the refused
// calls must leave that state as it was.
TEST_F(NullDeviceTest, HeaderRules) {
  auto device = openDevice(format_, recorder_);
  ASSERT_EQ(device->pause(), kWaveOk);  // keeps the header queued
  Blocks blocks = makeBlocks({4096});
  WaveHeader& header = blocks[0]->header;
  EXPECT_EQ(device->write(&header), kWaveUnprepared);
  EXPECT_EQ(device->write(nullptr), kWaveInvalidParam);
  ASSERT_EQ(device->prepareHeader(&header), kWaveOk);
  ASSERT_EQ(device->write(&header), kWaveOk);
  EXPECT_EQ(header.flags & (kWhdrInQueue | kWhdrDone), kWhdrInQueue);
  EXPECT_EQ(device->write(&header), kWaveStillPlaying);
  EXPECT_EQ(device->unprepareHeader(&header), kWaveStillPlaying);
  // A refused close leaves the device open, which the working reset below relies on.
  EXPECT_EQ(device->close(), kWaveStillPlaying);
  ASSERT_EQ(device->reset(), kWaveOk);
  EXPECT_EQ(recorder_.doneCount(), 1u);
  EXPECT_EQ(device->unprepareHeader(&header), kWaveOk);
  EXPECT_EQ(header.flags & kWhdrPrepared, 0u);
  ASSERT_EQ(device->close(), kWaveOk);
  EXPECT_EQ(recorder_.opens, 1);
  // Close was called twice up to here, but the refused call must not send a close message.
  EXPECT_EQ(recorder_.closes, 1);
  // The header is unprepared again at this point, so the result shows that the closed device is
  // reported ahead of the state of the header.
  EXPECT_EQ(device->write(&header), kWaveInvalidHandle);
  EXPECT_EQ(device->pause(), kWaveInvalidHandle);
  EXPECT_EQ(device->reset(), kWaveInvalidHandle);
  EXPECT_EQ(device->close(), kWaveInvalidHandle);
}

TEST_F(NullDeviceTest, DestroyingAnOpenDeviceReturnsItsHeaders) {
  auto device = openDevice(format_, recorder_);
  ASSERT_EQ(device->pause(), kWaveOk);
  Blocks blocks = blocksOfMs(format_, 2, 100);
  writeAll(*device, recorder_, blocks);
  // This is the reset of the unique_ptr, which destroys the device, and not WaveDevice::reset().
  // Doing it here keeps the blocks alive while their headers are handed back; at the end of the
  // scope they would go first.
  device.reset();
  EXPECT_EQ(recorder_.doneCount(), 2u);
  EXPECT_EQ(recorder_.closes, 1);
}

TEST(WaveVolumeTest, ScalesEachDepthAndChannel) {
  struct Case {
    const char* name;
    PcmFormat format;
    uint32_t volume;
    std::vector<int64_t> in, out;  // sample values (8-bit: the unsigned byte)
  };
  // The low 16 bits of the volume scale the first channel and the high 16 bits the second; mono
  // follows the low half. 0x8000 is a half and 0xFFFF leaves samples unchanged. A third channel
  // gets the mean: half and zero turn 1000 into 250. 8-bit samples are scaled around their middle
  // of 128, so 255 is 127 above it, becomes 63 and ends as 191, and a muted channel holds 128
  // rather than 0.
  const Case cases[] = {
      {"8-bit mono half", makePcmFormat(1, 8000, 8), 0xFFFF8000, {255, 0, 128, 129}, {191, 64, 128, 128}},
      {"8-bit stereo mute right", makePcmFormat(2, 8000, 8), 0x0000FFFF, {200, 200}, {200, 128}},
      {"16-bit stereo half, quarter",
       makePcmFormat(2, 44100, 16),
       0x40008000,
       {1000, 1000, -1000, -32768},
       {500, 250, -500, -8192}},
      {"16-bit three channels", makePcmFormat(3, 44100, 16), 0x00008000, {1000, 1000, 1000}, {500, 0, 250}},
      {"24-bit mono half", makePcmFormat(1, 48000, 24), 0x00008000, {8388607, -8388608}, {4194303, -4194304}},
      {"32-bit stereo half, full",
       makePcmFormat(2, 48000, 32),
       0xFFFF8000,
       {INT32_MIN, INT32_MAX},
       {-1073741824, INT32_MAX}},
      {"16-bit silence", makePcmFormat(1, 8000, 16), 0, {32767, -32768}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int bytes = c.format.bitsPerSample / 8;
    std::vector<uint8_t> data;
    for (int64_t v : c.in) {
      // Stores the sample in little-endian two's complement, cut to its width. As 16 bits, -1000
      // is 0xFC18 and becomes the bytes 18 FC. Going through uint64_t keeps the shift free of sign
      // handling.
      for (int i = 0; i < bytes; ++i) data.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    }
    // The count is in frames, not samples: four 16-bit stereo values are two frames.
    applyWaveVolume(c.volume, c.format, data.data(), c.in.size() / c.format.channels);
    for (size_t s = 0; s < c.out.size(); ++s) {
      uint64_t raw = 0;
      for (int i = 0; i < bytes; ++i) raw |= uint64_t{data[s * bytes + i]} << (8 * i);
      int64_t value = static_cast<int64_t>(raw);
      // Restores the sign of a value narrower than 64 bits. In 24 bits 0xC00000 reads as 12582912,
      // and less 16777216 that is -4194304. 8-bit samples are unsigned and are left alone.
      if (bytes > 1 && (raw >> (8 * bytes - 1))) value -= int64_t{1} << (8 * bytes);
      EXPECT_EQ(value, c.out[s]) << "sample " << s;
    }
  }
}

// ------------------------------------------------------------ position

// A backend whose delay and clock state the test sets. It takes up to
// `budgetFrames` in all; a write beyond that waits until the test lets it go
// (or a second has passed), so the device thread stays inside write() and
// reports nothing new while the test moves the clock.
struct GatedBackend {
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t budgetFrames = 0;   // guarded by mutex
  uint64_t writtenFrames = 0;  // guarded by mutex
  bool waiting = false;        // guarded by mutex: a write is held at the gate
  bool released = false;       // guarded by mutex
  std::atomic<uint64_t> delayFrames{0};
  std::atomic<bool> clockRunning{false};

  void release() {
    std::lock_guard<std::mutex> guard(mutex);
    // One-way: after a release later writes take their frames at once, so the device can finish
    // its work without being held again.
    released = true;
    changed.notify_all();
  }
  bool waitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate also covers a write that was held before this call began. False means that no
    // write reached the gate within ten seconds.
    return changed.wait_for(lock, 10s, [&] { return waiting; });
  }
};

class GatedDriver final : public WaveDriver {
 public:
  // The backend is shared because the device takes ownership of the driver, while the test goes on
  // steering and watching its state.
  explicit GatedDriver(std::shared_ptr<GatedBackend> backend) : backend_(std::move(backend)) {}
  uint32_t open(const PcmFormat&) override { return kWaveOk; }
  int64_t write(const uint8_t*, uint32_t frames) override {
    std::unique_lock<std::mutex> lock(backend_->mutex);
    if (backend_->released) return frames;
    // Cannot wrap below zero, since no call adds more than what is left of the budget. A budget of
    // 800 and a request of 1600 gives 800 now, and the next call finds 0 left and waits.
    const uint64_t taken = std::min<uint64_t>(frames, backend_->budgetFrames - backend_->writtenFrames);
    if (taken > 0) {
      backend_->writtenFrames += taken;
      return static_cast<int64_t>(taken);
    }
    backend_->waiting = true;
    backend_->changed.notify_all();
    backend_->changed.wait_for(lock, 1s, [&] { return backend_->released; });
    backend_->waiting = false;
    // Reports no frames taken even when the release ended the wait. The frames are accepted by a
    // later call, so this call's data is not counted as written.
    return 0;
  }
  // Needs no lock because both values are atomic. They are two separate reads, which is enough
  // here since the test sets them before the device is opened.
  Delay delay() override { return {backend_->delayFrames.load(), backend_->clockRunning.load()}; }
  void flush() override {}
  bool pause() override { return true; }
  void resume() override {}
  void drop() override {}
  void close() override {}

 private:
  std::shared_ptr<GatedBackend> backend_;
};

struct BetweenReportsCase {
  const char* name;
  uint64_t delayFrames;
  bool clockRunning;
  int advanceMs;
  uint64_t expectedPosition;
};

class DevicePositionTest : public ::testing::TestWithParam<BetweenReportsCase> {};

// 8000 Hz: 800 frames written, then the device thread is held in write().
TEST_P(DevicePositionTest, WrittenMinusDelayRunOnByTheClock) {
  const BetweenReportsCase& c = GetParam();
  const PcmFormat f = makePcmFormat(1, 8000, 16);
  auto backend = std::make_shared<GatedBackend>();
  backend->budgetFrames = 800;
  backend->delayFrames = c.delayFrames;
  backend->clockRunning = c.clockRunning;
  // Moves just when the test advances it, so the real time spent waiting for the gate does not
  // enter the position.
  test::FakeSteadyClock clock;
  Recorder recorder;
  std::unique_ptr<WaveDevice> device;
  ASSERT_EQ(WaveDevice::openOnDriver(std::make_unique<GatedDriver>(backend), clock.now(), device, f,
                                     &Recorder::callback, reinterpret_cast<uintptr_t>(&recorder)),
            kWaveOk);
  // 200 ms are 1600 frames, twice the budget, so the device is bound to run into the gate.
  Blocks blocks = blocksOfMs(f, 1, 200);
  writeAll(*device, recorder, blocks);
  // The clock may move only after the device thread is held. Otherwise a newer delay report could
  // arrive after the advance and the run-on would start from it.
  ASSERT_TRUE(backend->waitUntilHeld());
  clock.advance(std::chrono::milliseconds(c.advanceMs));
  EXPECT_EQ(device->positionSamples(), c.expectedPosition);
  // Must come before the reset, which would otherwise have to wait for the held write to time out.
  backend->release();
  ASSERT_EQ(device->reset(), kWaveOk);
  EXPECT_EQ(device->positionSamples(), 0u);
  ASSERT_EQ(device->close(), kWaveOk);
}

INSTANTIATE_TEST_SUITE_P(Cases, DevicePositionTest,
                         ::testing::Values(BetweenReportsCase{"DelaySubtracted", 300, true, 0, 500},
                                           BetweenReportsCase{"RunsOnWithTheClock", 300, true, 25, 700},
                                           BetweenReportsCase{"NeverPastWhatWasWritten", 300, true, 100, 800},
                                           BetweenReportsCase{"StandsWhileTheBackendClockStands", 300, false, 100, 500},
                                           BetweenReportsCase{"DelayBeyondTheWrittenFrames", 5000, false, 0, 0}),
                         [](const ::testing::TestParamInfo<BetweenReportsCase>& info) {
                           return std::string(info.param.name);
                         });

// A PCM that takes every frame and answers with the state and delay the test
// sets, standing in for alsa-lib under the ALSA backend.
struct StandInPcmState {
  std::atomic<AlsaPcm::State> state{AlsaPcm::State::kRunning};
  std::atomic<int> delayResult{0};
  std::atomic<int64_t> delayFrames{0};
};

class StandInPcm final : public AlsaPcm {
 public:
  explicit StandInPcm(std::shared_ptr<StandInPcmState> shared) : shared_(std::move(shared)) {}
  uint32_t open(const PcmFormat& format, Setup& setup) override {
    // 150 ms of buffer and 30 ms of period: 6615 and 1323 frames at 44100 Hz.
    setup.bufferFrames = format.samplesPerSec * 150 / 1000;
    setup.periodFrames = format.samplesPerSec * 30 / 1000;
    setup.canPause = true;
    return kWaveOk;
  }
  int64_t writeFrames(const uint8_t*, uint32_t frames) override { return frames; }
  int wait(int) override { return 1; }
  int delay(int64_t& frames) override {
    // The frame count is filled in even when the result is an error, so the failing case shows
    // that the driver ignores the number it was given.
    frames = shared_->delayFrames;
    return shared_->delayResult;
  }
  State state() override { return shared_->state; }
  int64_t avail() override { return 0; }
  int start() override { return 0; }
  int pause(bool) override { return 0; }
  int drop() override { return 0; }
  int prepare() override { return 0; }
  int recover(int) override { return 0; }
  void close() override {}

 private:
  std::shared_ptr<StandInPcmState> shared_;
};

struct AlsaDelayCase {
  const char* name;
  AlsaPcm::State state;
  int delayResult;
  // Signed, because a PCM can report a negative delay, which the driver has to turn into 0.
  int64_t pcmDelayFrames;
  uint64_t expectedDelay;
  bool expectedRunning;
};

class AlsaDelayTest : public ::testing::TestWithParam<AlsaDelayCase> {};

// 1000 frames written to the PCM.
TEST_P(AlsaDelayTest, DelayOfThePcmCappedAtWhatWasWritten) {
  const AlsaDelayCase& c = GetParam();
  auto pcm = std::make_shared<StandInPcmState>();
  pcm->state = c.state;
  pcm->delayResult = c.delayResult;
  pcm->delayFrames = c.pcmDelayFrames;
  auto driver = makeAlsaDriver(std::make_unique<StandInPcm>(pcm));
  ASSERT_EQ(driver->open(makePcmFormat(2, 44100, 16)), kWaveOk);
  // 1000 frames of 4 bytes, the frame size of 16-bit stereo.
  const std::vector<uint8_t> data(1000 * 4);
  ASSERT_EQ(driver->write(data.data(), 1000), 1000);
  const WaveDriver::Delay delay = driver->delay();
  EXPECT_EQ(delay.frames, c.expectedDelay);
  EXPECT_EQ(delay.clockRunning, c.expectedRunning);
  driver->drop();
  EXPECT_EQ(driver->delay().frames, 0u) << "nothing written since the drop is waiting";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlsaDelayTest,
    ::testing::Values(AlsaDelayCase{"Running", AlsaPcm::State::kRunning, 0, 300, 300, true},
                      AlsaDelayCase{"Draining", AlsaPcm::State::kDraining, 0, 200, 200, true},
                      AlsaDelayCase{"LatencyBeyondWhatWasWritten", AlsaPcm::State::kRunning, 0, 1500, 1000, true},
                      AlsaDelayCase{"NotStartedYet", AlsaPcm::State::kPrepared, 0, 1000, 1000, false},
                      AlsaDelayCase{"Paused", AlsaPcm::State::kPaused, 0, 400, 400, false},
                      AlsaDelayCase{"UnderRun", AlsaPcm::State::kXrun, 0, 250, 0, false},
                      AlsaDelayCase{"DelayFails", AlsaPcm::State::kRunning, -EPIPE, 250, 0, false},
                      AlsaDelayCase{"NegativeDelay", AlsaPcm::State::kRunning, 0, -5, 0, false}),
    [](const ::testing::TestParamInfo<AlsaDelayCase>& info) { return std::string(info.param.name); });

// Through the whole device layer: what the ALSA backend took, less the PCM's
// delay, is the position (the clock held still, so nothing runs on).
TEST(AlsaDevicePositionTest, PositionIsWhatWasTakenLessThePcmDelay) {
  const PcmFormat f = makePcmFormat(2, 44100, 16);
  auto pcm = std::make_shared<StandInPcmState>();
  pcm->delayFrames = 3000;
  test::FakeSteadyClock clock;
  Recorder recorder;
  std::unique_ptr<WaveDevice> device;
  ASSERT_EQ(WaveDevice::openOnDriver(makeAlsaDriver(std::make_unique<StandInPcm>(pcm)), clock.now(), device, f,
                                     &Recorder::callback, reinterpret_cast<uintptr_t>(&recorder)),
            kWaveOk);
  Blocks blocks = blocksOfMs(f, 2, 100);
  writeAll(*device, recorder, blocks);
  // Headers come back when the backend has taken their frames, although 3000 of them still count
  // as unheard.
  ASSERT_TRUE(eventually([&] { return recorder.doneCount() == blocks.size(); }));
  EXPECT_TRUE(eventually([&] { return device->positionSamples() == 8820u - 3000u; })) << device->positionSamples();
  pcm->state = AlsaPcm::State::kXrun;
  // No write follows the change of state, so the device has to ask the driver again by itself. The
  // delay then drops to 0 and the position moves from 5820 to 8820.
  EXPECT_TRUE(eventually([&] { return device->positionSamples() == 8820u; }))
      << "after an under-run everything written has been heard";
  ASSERT_EQ(device->close(), kWaveOk);
}

// The percent the volume page and the main view show, and the volume a
// percent gives.
TEST(WaveVolumeTest, PercentOfTheLouderChannelAndBothChannelsOfAPercent) {
  const struct {
    int32_t percent;
    uint32_t channel;
  } toDevice[] = {{0, 0}, {10, 6553}, {30, 19660}, {50, 32767}, {90, 58981}, {100, 65535}, {-10, 0}, {150, 65535}};
  for (const auto& c : toDevice) {
    EXPECT_EQ(waveVolumeOfPercent(c.percent), c.channel | c.channel << 16) << c.percent;
  }
  const struct {
    uint32_t volume;
    int32_t percent;
  } fromDevice[] = {{0xFFFFFFFF, 100}, {0x00007FFF, 49}, {0x7FFF0000, 49}, {0x1999FFFF, 100}, {0, 0}, {0x028F028F, 0}};
  for (const auto& c : fromDevice) EXPECT_EQ(waveVolumePercent(c.volume), c.percent) << c.volume;
}

class WaveVolumeDeviceTest : public ::testing::Test {
 protected:
  // The volume belongs to the class and not to one device, so it would carry over into later
  // tests. TearDown also runs after a failed ASSERT in the test body.
  void TearDown() override { WaveDevice::setVolume(kFullWaveVolume); }
};

TEST_F(WaveVolumeDeviceTest, GainReachesTheOutputOnlyAndIsKept) {
  const uint32_t volume = 0x40008000;  // left half, right quarter
  WaveDevice::setVolume(volume);
  EXPECT_EQ(WaveDevice::volume(), volume);
  // A second store, loaded from the same file, shows that the value was saved there and not merely
  // kept in memory.
  RegistryStore saved(RegistryStore::user().filePath());
  ASSERT_TRUE(saved.load());
  EXPECT_EQ(saved.dword("ControlPanel\\Volume", "Volume"), volume);

  const PcmFormat f = makePcmFormat(2, 44100, 16);
  const std::string path = test::freshFolder("volume") + "/out.wav";
  const AudioSelection audio("wav-fast:" + path);
  Recorder recorder;
  auto device = openDevice(f, recorder);
  const int16_t samples[] = {1000, 1000, -1000, -1000, 32767, 32767};
  Blocks blocks = makeBlocks({sizeof samples});
  std::memcpy(blocks[0]->bytes.data(), samples, sizeof samples);
  // Copied before the write, so a gain applied in place to the caller's buffer would be noticed.
  const std::vector<uint8_t> original = blocks[0]->bytes;
  writeAll(*device, recorder, blocks);
  ASSERT_TRUE(eventually([&] { return recorder.doneCount() == 1; }));
  ASSERT_EQ(device->close(), kWaveOk);
  EXPECT_EQ(blocks[0]->bytes, original) << "the caller's data must stay untouched";
  const std::string data = wavData(readFile(path), f);
  // Has to stop the test on a mismatch, because the copy below reads the full 12 bytes.
  ASSERT_EQ(data.size(), sizeof samples);
  int16_t out[6];
  std::memcpy(out, data.data(), sizeof out);
  // Left is halved and right quartered, with fractions dropped: 32767 gives 16383 and 8191.
  const int16_t expected[] = {500, 250, -500, -250, 16383, 8191};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << "sample " << i;

  WaveDevice::setVolume(kFullWaveVolume);
  // The store still holds what it read earlier, so it must be loaded again to see the new value.
  ASSERT_TRUE(saved.load());
  EXPECT_EQ(saved.dword("ControlPanel\\Volume", "Volume"), kFullWaveVolume);
}

}  // namespace
}  // namespace cadenzo::platform
