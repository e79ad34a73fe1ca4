/*
 * The tests check a file reader against small files made in fresh folders. They cover reads up to
 * and past the end, seeking from each origin, the behaviour of a closed reader and the refusal of
 * anything but regular files. The read position is shared by read and seek, so the order of calls
 * within a test decides the expected offsets.
 */
#include "platform/file_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "tests/support/test_home.h"

namespace cadenzo::test {
namespace {

using platform::FileReader;

std::string writeFile(const std::string& bytes) {
  const std::string path = freshFolder("reader") + "/data.bin";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a test opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(FileReader, ReadsAndReachesEndWithTrueAndZeroBytes) {
  FileReader reader;
  ASSERT_TRUE(reader.open(writeFile("0123456789")));
  EXPECT_EQ(reader.size(), 10);
  char buffer[16] = {};
  uint32_t got = 0;
  ASSERT_TRUE(reader.read(buffer, 4, got));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // Asks for 16 bytes with 6 left: a short read succeeds, and got tells how much of the buffer is
  // new.
  ASSERT_TRUE(reader.read(buffer, 16, got));
  EXPECT_EQ(got, 6u);
  ASSERT_TRUE(reader.read(buffer, 16, got)) << "end of file is a true result";
  EXPECT_EQ(got, 0u);
}

TEST(FileReader, SeekMethods) {
  FileReader reader;
  ASSERT_TRUE(reader.open(writeFile("abcdefghij")));
  // The position goes to 3, then 3 + 2 = 5, then 10 - 1 = 9; reading 'j' moves it to 10, which the
  // check after the failed seek relies on.
  EXPECT_EQ(reader.seek(3, FileReader::kFromBegin), 3);
  EXPECT_EQ(reader.seek(2, FileReader::kFromCurrent), 5);
  EXPECT_EQ(reader.seek(-1, FileReader::kFromEnd), 9);
  char c = 0;
  uint32_t got = 0;
  ASSERT_TRUE(reader.read(&c, 1, got));
  EXPECT_EQ(c, 'j');
  EXPECT_EQ(reader.seek(-20, FileReader::kFromBegin), FileReader::kSeekFailed);
  EXPECT_EQ(reader.seek(0, FileReader::kFromCurrent), 10) << "a failed seek leaves the position";
  // Far past the end is allowed, as on the platform: reads then give 0 bytes.
  const int64_t far = int64_t{5} << 32;
  EXPECT_EQ(reader.seek(far, FileReader::kFromBegin), far);
  ASSERT_TRUE(reader.read(&c, 1, got));
  EXPECT_EQ(got, 0u);
}

TEST(FileReader, ClosedReaderFailsWithoutTouchingTheSystem) {
  FileReader reader;
  EXPECT_EQ(reader.seek(0, FileReader::kFromBegin), FileReader::kSeekFailed);
  EXPECT_EQ(FileReader::kSeekFailed, int64_t{0x7FFFFFFFFFFFFFFF});
  char c = 0;
  // got and errno start with wrong values, so the checks show that the failed read sets both to 0.
  uint32_t got = 7;
  errno = 5;
  EXPECT_FALSE(reader.read(&c, 1, got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(errno, 0) << "closed is not a read error";
  EXPECT_FALSE(reader.open("/no/such/file"));
  EXPECT_FALSE(reader.isOpen());
  EXPECT_FALSE(reader.open(freshFolder("dir"))) << "a folder is not a file";
  ASSERT_TRUE(reader.open(writeFile("x")));
  reader.close();
  EXPECT_EQ(reader.seek(0, FileReader::kFromBegin), FileReader::kSeekFailed);
}

// Only regular files are read. A FIFO without a writer would block a
// blocking open for ever; with a writer present (held here) the old open went
// through and the reader would then wait for data.
TEST(FileReader, RefusesEverythingButARegularFile) {
  const std::string folder = freshFolder("special");
  const std::string fifo = folder + "/song.mp3";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FileReader reader;
  EXPECT_FALSE(reader.open(fifo)) << "a FIFO without a writer";
  // Opening for both reading and writing succeeds on Linux without a second process at the other
  // end, and holds a writer in place during the next attempt.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  EXPECT_FALSE(reader.open(fifo)) << "a FIFO with a writer";
  ::close(writer);
  EXPECT_FALSE(reader.open("/dev/null")) << "a device";
  EXPECT_FALSE(reader.isOpen());
  const std::string link = folder + "/link.mp3";
  ASSERT_EQ(symlink(writeFile("abc").c_str(), link.c_str()), 0);
  ASSERT_TRUE(reader.open(link)) << "a link to a regular file is one";
  char buffer[4] = {};
  uint32_t got = 0;
  ASSERT_TRUE(reader.read(buffer, 4, got));
  EXPECT_EQ(std::string(buffer, got), "abc");
}

}  // namespace
}  // namespace cadenzo::test
