// Why an open or a run failed, as mapGetLastError tells it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>

#include "cadenzo/map.h"
#include "engine/player_engine.h"
#include "tests/engine/notifications.h"
#include "tests/engine/tone_decoder.h"
#include "tests/support/engine_handle.h"
#include "tests/support/test_home.h"

namespace cadenzo::test {
namespace {

// Makes opens and runs fail in known ways, then compares the code and text that mapGetLastError
// reports. Each refusal case builds a bad path in a fresh folder, opens it on a new engine, and
// then opens a good WAVE file on the same engine to show that the reason is cleared. A separate
// test checks that FIFOs are refused by the content test and the tag read too. The last test
// drives PlayerEngine directly with a tone decoder, because there the open succeeds and the
// failure comes later, from the playback run, so it waits for the Stopped message before it reads
// the error.
struct LastError {
  int32_t code;
  std::string text;
};

// The buffer starts zeroed, so the text reads as empty if the call writes nothing. The returned
// string is a copy and stays valid after later engine calls.
LastError lastError(PlayerEngine* engine) {
  char text[MAP_TEXT_BYTES] = {};
  const int32_t code = mapGetLastError(engine, text, sizeof text);
  return {code, text};
}

// The temporary stream is destroyed at the end of its statement, so the bytes are flushed and the
// file is closed before the path is handed on. Empty bytes still create the file, which the Empty
// case relies on.
std::string writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// An ID3v2 tag of 16 bytes and nothing after it: MPEG by its looks, no frame.
std::string id3Only() { return std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(16, '\0'); }

// A plain blocking open of a FIFO for reading waits until a writer appears. No test opens a
// writer, so such an open would hang the test instead of failing it.
std::string fifo(const std::string& path) {
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  return path;
}

// The expected text is built from the system's own message for the error number, so it does not
// depend on one C library's wording.
std::string systemReason(int error) { return "cannot be read: " + std::system_category().message(error); }

struct RefusalCase {
  const char* name;
  // Makes the path to open in an empty folder.
  std::function<std::string(const std::string& folder)> make;
  int32_t code;
  std::string text;
  bool needsNonRoot = false;  // root reads files whatever their mode
};

// GoogleTest finds this by argument type and prints the case name instead of the bytes of the
// record.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class OpenRefusal : public ::testing::TestWithParam<RefusalCase> {
 protected:
  void SetUp() override { setenv("CADENZO_AUDIO", "null", 1); }
};

TEST_P(OpenRefusal, SaysWhyAndAGoodOpenClearsIt) {
  const RefusalCase& c = GetParam();
  // Permission checks do not stop root, so the open would get past the mode and fail for another
  // reason.
  if (c.needsNonRoot && geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
  const std::string path = c.make(freshFolder("refused"));
  const EngineHandle engine = createEngine();
  ASSERT_NE(engine.get(), nullptr);
  EXPECT_EQ(mapOpenFile(engine.get(), path.c_str()), 0);
  EXPECT_EQ(mapGetSourceKind(engine.get()), SOURCE_NONE);
  const LastError error = lastError(engine.get());
  EXPECT_EQ(error.code, c.code);
  EXPECT_EQ(error.text, c.text);

  // The same engine is used again, so a reason left over from the refused open would show up here.
  const std::string good = std::string(CADENZO_FIXTURES) + "/wave/pcm8-mono-8000.wav";
  ASSERT_EQ(mapOpenFile(engine.get(), good.c_str()), 1);
  const LastError cleared = lastError(engine.get());
  EXPECT_EQ(cleared.code, MAP_ERROR_NONE);
  EXPECT_EQ(cleared.text, "");
}

// ThroughAFile treats a regular file as a folder. The system reports that as ENOTDIR, not ENOENT,
// yet both are expected to read as no such file.
INSTANTIATE_TEST_SUITE_P(
    Engine, OpenRefusal,
    ::testing::Values(
        RefusalCase{"Missing", [](const std::string& f) { return f + "/missing.mp3"; }, MAP_ERROR_NO_SUCH_FILE,
                    "no such file"},
        RefusalCase{"ThroughAFile", [](const std::string& f) { return writeFile(f + "/song.mp3", "x") + "/inner.mp3"; },
                    MAP_ERROR_NO_SUCH_FILE, "no such file"},
        RefusalCase{"Folder", [](const std::string& f) { return f; }, MAP_ERROR_NOT_REGULAR_FILE, "not a regular file"},
        // Named like audio, so every decoder is asked; none may wait for a writer.
        RefusalCase{"FifoNamedMp3", [](const std::string& f) { return fifo(f + "/radio.mp3"); },
                    MAP_ERROR_NOT_REGULAR_FILE, "not a regular file"},
        RefusalCase{"FifoNamedOgg", [](const std::string& f) { return fifo(f + "/radio.ogg"); },
                    MAP_ERROR_NOT_REGULAR_FILE, "not a regular file"},
        RefusalCase{"SymlinkLoop",
                    [](const std::string& f) {
                      // The link points at itself, so resolving it ends in ELOOP before any file
                      // is reached.
                      const std::string path = f + "/loop.mp3";
                      EXPECT_EQ(symlink(path.c_str(), path.c_str()), 0);
                      return path;
                    },
                    MAP_ERROR_UNREADABLE, systemReason(ELOOP)},
        RefusalCase{"NoReadPermission",
                    [](const std::string& f) {
                      // The file is written first because mode 0 would also refuse the write. Its
                      // bytes are those of Id3TagWithoutFrames, so the mode alone makes the
                      // expected reason differ.
                      const std::string path = writeFile(f + "/locked.mp3", id3Only());
                      chmod(path.c_str(), 0);
                      return path;
                    },
                    MAP_ERROR_UNREADABLE, systemReason(EACCES), true},
        RefusalCase{"Text", [](const std::string& f) { return writeFile(f + "/notes.mp3", "just some words\n"); },
                    MAP_ERROR_NO_DECODER, "no decoder accepts it"},
        RefusalCase{"Empty", [](const std::string& f) { return writeFile(f + "/empty.wav", ""); }, MAP_ERROR_NO_DECODER,
                    "no decoder accepts it"},
        RefusalCase{"Id3TagWithoutFrames", [](const std::string& f) { return writeFile(f + "/tag.mp3", id3Only()); },
                    MAP_ERROR_NO_AUDIO_FRAMES, "no audio frames found"}),
    [](const auto& info) { return std::string(info.param.name); });

// The content tests and tag reads of a folder scan or playlist load refuse a
// FIFO at once, whatever its name, instead of waiting for a writer.
TEST(SpecialFiles, EveryContentTestAndTagReadRefusesAFifo) {
  const std::string folder = freshFolder("fifo");
  const EngineHandle engine = createEngine();
  ASSERT_NE(engine.get(), nullptr);
  for (const char* name : {"a.mp3", "b.ogg", "c.wav", "d"}) {
    const std::string path = fifo(folder + "/" + name);
    EXPECT_EQ(mapIsPlayable(engine.get(), path.c_str()), 0) << name;
    TagInfo tag{};
    // A non-zero mark shows up both a record that was filled and one that was merely zeroed.
    tag.year = 77;
    EXPECT_EQ(mapReadFileTag(engine.get(), path.c_str(), &tag), 0) << name;
    EXPECT_EQ(tag.year, 77) << "a refused read leaves the record alone";
  }
}

TEST(LastError, TextIsCutAtACharacterBoundary) {
  const EngineHandle engine = createEngine();
  ASSERT_NE(engine.get(), nullptr);
  EXPECT_EQ(lastError(engine.get()).code, MAP_ERROR_NONE) << "nothing has failed yet";
  ASSERT_EQ(mapOpenStream(engine.get(), "ftp://radio.example/"), 0);
  char small[7];
  EXPECT_EQ(mapGetLastError(engine.get(), small, sizeof small), MAP_ERROR_BAD_ADDRESS);
  EXPECT_STREQ(small, "not an");
  EXPECT_EQ(mapGetLastError(engine.get(), nullptr, 0), MAP_ERROR_BAD_ADDRESS) << "the text is optional";
  // The full text is still there after the cut read and the read without a buffer: asking for the
  // error does not use it up.
  EXPECT_EQ(lastError(engine.get()).text, "not an http:// address");
}

TEST(LastError, RunThatCannotOpenTheOutputSaysSoAndTheNextPlayClearsIt) {
  setenv("CADENZO_AUDIO", "no-such-backend", 1);
  std::vector<std::unique_ptr<engine::LocalDecoder>> decoders;
  decoders.push_back(std::make_unique<ToneDecoder>());
  PlayerEngine engine(std::move(decoders));
  Notifications notes;
  NotifyTarget target = notes.target();
  engine.setNotifyTarget(&target);
  ASSERT_TRUE(engine.openFile("tone:8000:1:1000"));
  // play() succeeds even though the backend name is unknown; the failure arrives only with the
  // Stopped message, whose error flag is 1.
  ASSERT_TRUE(engine.play());
  ASSERT_TRUE(notes.waitForState(PLAY_STOPPED));
  ASSERT_EQ(notes.states().back().lParam, 1);
  EXPECT_EQ(lastError(&engine).code, MAP_ERROR_OUTPUT_UNAVAILABLE);
  EXPECT_EQ(lastError(&engine).text, "the audio output cannot be opened");

  // The working backend is set before play(), or the second run could fail like the first and put
  // the reason back before it is read.
  setenv("CADENZO_AUDIO", "null", 1);
  ASSERT_TRUE(engine.play());
  EXPECT_EQ(lastError(&engine).code, MAP_ERROR_NONE) << "a new run starts without a reason";
  engine.stop();
  setenv("CADENZO_AUDIO", "null", 1);
}

}  // namespace
}  // namespace cadenzo::test
