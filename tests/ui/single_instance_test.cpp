// The single-instance hand-over: its frames, and two claims on one name.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QTest>
#include <QtEndian>
#include <cstring>

#include "commands/command_table.h"
#include "tests/support/test_home.h"
#include "ui/single_instance.h"

namespace cadenzo::ui {
namespace {

using Paths = std::vector<std::string>;

// Checks how a later start of the player hands its paths to the one already running, from single
// bytes up to real sockets. be32 builds big-endian words for frames written by hand, while
// encodeFrame and FrameReader are tested against each other. The claim tests keep all instances in
// this one process: the first claim listens on the name, later ones connect, send their messages
// and report kHandedOver, and the first passes them on through onCommand and onPaths.
QByteArray be32(uint32_t value) {
  char bytes[4];
  qToBigEndian(value, bytes);
  return QByteArray(bytes, 4);
}

TEST(SingleInstanceFrames, RoundTripInPiecesOfAnySize) {
  const ForwardedMessage sent[] = {
      {commands::kCmdShowWindow, {}},
      {kForwardPathsId, {"/music/my song.mp3", "/b.ogg", "http://radio.example/live", "/\xe6\xad\x8c.mp3"}},
  };
  QByteArray stream;
  for (const ForwardedMessage& m : sent) stream.append(encodeFrame(m));
  // Pieces of 1 and 3 bytes cut even the four-byte length field apart; the last size sends both
  // frames at once.
  for (qsizetype piece : {qsizetype{1}, qsizetype{3}, qsizetype{7}, stream.size()}) {
    FrameReader reader;
    std::vector<ForwardedMessage> received;
    // mid() cuts the last piece short at the end of the stream.
    for (qsizetype at = 0; at < stream.size(); at += piece) {
      ASSERT_TRUE(reader.append(stream.mid(at, piece)));
      // Messages are taken after every piece, so each must come out exactly once.
      for (ForwardedMessage& m : reader.takeMessages()) received.push_back(std::move(m));
    }
    ASSERT_EQ(received.size(), 2u) << piece;
    EXPECT_EQ(received[0].id, static_cast<uint32_t>(commands::kCmdShowWindow));
    EXPECT_EQ(received[1].id, kForwardPathsId);
    EXPECT_EQ(received[1].paths, sent[1].paths);
  }
}

TEST(SingleInstanceFrames, RefusesMalformedStreams) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // The length counts the four-byte identifier and the body, so 8 is 4 + 4 and 10 is 4 + 6. The
  // oversized frame is refused on its length alone, before any body arrives. In the last case both
  // paths have their NUL, but the one that closes the list is absent. Byte counts are passed
  // because the bodies contain NULs.
  const Case cases[] = {
      {"length below the identifier", be32(2) + QByteArray(2, 'x')},
      {"length above the limit", be32(kMaxFrameBytes + 1)},
      {"paths without the closing NUL", be32(8) + be32(kForwardPathsId) + QByteArray("/a\0b", 4)},
      {"no body after the identifier", be32(4) + be32(kForwardPathsId)},
      {"no closing NUL after the last path", be32(10) + be32(kForwardPathsId) + QByteArray("/a\0/b\0", 6)},
  };
  for (const Case& c : cases) {
    FrameReader reader;
    EXPECT_FALSE(reader.append(c.bytes)) << c.name;
    EXPECT_TRUE(reader.takeMessages().empty()) << c.name;
    // Broken for good: a sound frame after it is not taken.
    EXPECT_FALSE(reader.append(encodeFrame({commands::kCmdShowWindow, {}}))) << c.name;
  }
}

TEST(SingleInstanceFrames, AnUnfinishedFrameWaitsForTheRest) {
  FrameReader reader;
  const QByteArray frame = encodeFrame({kForwardPathsId, {"/a.mp3"}});
  // Holds back only the last byte: the reader must neither fail nor give out a partial message.
  ASSERT_TRUE(reader.append(frame.left(frame.size() - 1)));
  EXPECT_TRUE(reader.takeMessages().empty());
  ASSERT_TRUE(reader.append(frame.right(1)));
  EXPECT_EQ(reader.takeMessages().size(), 1u);
}

TEST(SingleInstanceName, OneNamePerSettingsFolder) {
  const std::string base = test::freshFolder("names");
  const std::string folder = base + "/settings";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base + "/other")));
  // A link to the settings folder must lead to the same name as the folder itself.
  ASSERT_EQ(::symlink(folder.c_str(), (base + "/link").c_str()), 0);
  const QString name = SingleInstance::serverNameFor(folder);
  // The user's id is part of the name, so two users get different names.
  EXPECT_TRUE(name.startsWith(QStringLiteral("Lyrics Player-%1-").arg(getuid()))) << name.toStdString();

  struct Case {
    std::string spelling;
    bool same;
  };
  const Case cases[] = {
      {folder + "/", true},   {folder + "/.", true},    {base + "/other/../settings", true},
      {base + "/link", true}, {base + "/other", false}, {base + "/settings2", false},  // not there yet
      {base, false},
  };
  // Compares names, not paths: any spelling that resolves to the folder gives the same one.
  for (const Case& c : cases) {
    EXPECT_EQ(SingleInstance::serverNameFor(c.spelling) == name, c.same) << c.spelling;
  }
  // A folder that doesn't exist can't be resolved on disk, yet a trailing slash must still make no
  // difference.
  EXPECT_EQ(SingleInstance::serverNameFor(base + "/missing/"), SingleInstance::serverNameFor(base + "/missing"));
}

// Each test listens in a temporary folder of its own, so no running player
// of the user is reached.
class SingleInstanceTest : public ::testing::Test {
 protected:
  // The name is a full path, which the stale-socket test also uses directly as the socket's file.
  void SetUp() override { name_ = QString::fromStdString(test::freshFolder("si") + "/Lyrics Player-test"); }
  QString name_;
};

TEST_F(SingleInstanceTest, SecondClaimHandsItsPathsToTheFirst) {
  SingleInstance first(name_);
  std::vector<uint32_t> commands;
  std::vector<Paths> forwarded;
  // The callbacks are set before claim(), so they are in place when the first message comes in.
  first.onCommand = [&](uint32_t c) { commands.push_back(c); };
  first.onPaths = [&](const Paths& p) { forwarded.push_back(p); };
  ASSERT_EQ(first.claim({}), SingleInstance::Role::kFirst);

  const Paths paths{"/music/my song.mp3", "/other.ogg"};
  SingleInstance second(name_);
  EXPECT_EQ(second.claim(paths), SingleInstance::Role::kHandedOver);
  // The first instance lives on this same thread and needs its event loop; qWaitFor keeps that
  // running until the paths arrive.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !forwarded.empty(); }, 20000));
  // A claim with paths also asks for the window, and that command arrives no later than the paths.
  EXPECT_EQ(commands, std::vector<uint32_t>{static_cast<uint32_t>(commands::kCmdShowWindow)});
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0], paths);
}

TEST_F(SingleInstanceTest, SecondClaimWithoutPathsOnlyShowsTheWindow) {
  SingleInstance first(name_);
  int commands = 0;
  int pathLists = 0;
  first.onCommand = [&](uint32_t) { ++commands; };
  first.onPaths = [&](const Paths&) { ++pathLists; };
  ASSERT_EQ(first.claim({}), SingleInstance::Role::kFirst);
  SingleInstance second(name_);
  ASSERT_EQ(second.claim({}), SingleInstance::Role::kHandedOver);
  ASSERT_TRUE(QTest::qWaitFor([&] { return commands == 1; }, 20000));
  SingleInstance third(name_);
  ASSERT_EQ(third.claim({"/x.mp3"}), SingleInstance::Role::kHandedOver);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pathLists == 1; }, 20000));
  // The third claim brought paths and a show command: 1 + 1 = 2.
  EXPECT_EQ(commands, 2);
}

TEST_F(SingleInstanceTest, GarbageFromAClientIsDroppedAndTheServerGoesOn) {
  SingleInstance first(name_);
  std::vector<Paths> forwarded;
  first.onPaths = [&](const Paths& p) { forwarded.push_back(p); };
  ASSERT_EQ(first.claim({}), SingleInstance::Role::kFirst);
  QLocalSocket rogue;
  rogue.connectToServer(name_);
  ASSERT_TRUE(rogue.waitForConnected(5000));
  // The length is far above kMaxFrameBytes, so the reader refuses the stream.
  rogue.write(be32(0xFFFFFFFF) + QByteArray(64, 'z'));
  rogue.flush();
  // The client doesn't hang up by itself; the state changes because the server closes the
  // connection.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rogue.state() == QLocalSocket::UnconnectedState; }, 20000));

  SingleInstance second(name_);
  ASSERT_EQ(second.claim({"/after.mp3"}), SingleInstance::Role::kHandedOver);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !forwarded.empty(); }, 20000));
  EXPECT_EQ(forwarded[0], Paths{"/after.mp3"});
}

TEST_F(SingleInstanceTest, StaleSocketOfACrashedRunIsReplaced) {
  // A bound socket whose owner is gone: the file stays, nobody accepts.
  const QByteArray path = QFile::encodeName(name_);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, so the zeroed structure keeps a NUL after the path. A very long temporary
  // folder would stop the test here.
  ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  // bind() creates the socket file, and without listen() a connection to it is refused.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(QFile::exists(name_));

  SingleInstance first(name_);
  int commands = 0;
  first.onCommand = [&](uint32_t) { ++commands; };
  ASSERT_EQ(first.claim({}), SingleInstance::Role::kFirst);
  SingleInstance second(name_);
  // A hand-over that succeeds shows the first one is really listening under the old name.
  EXPECT_EQ(second.claim({}), SingleInstance::Role::kHandedOver);
  EXPECT_TRUE(QTest::qWaitFor([&] { return commands == 1; }, 20000));
}

}  // namespace
}  // namespace cadenzo::ui
