// The `cadenzo` program itself, run as a process on the offscreen platform:
// the single-instance hand-over, a timed quit through the normal shutdown,
// the resume on the next run and the screenshot options.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogs/version.h"
#include "platform/registry.h"
#include "settings/registry_keys.h"
#include "tests/support/wav_file.h"
#include "tests/support/without_display.h"
#include "tests/ui/window_harness.h"
#include "ui/program_options.h"

namespace cadenzo::test {
namespace {

// Runs the real program in processes of their own. Each test gets fresh settings, temporary and
// media folders, and environment() points the program at them, so neither the user's player nor
// another test shares a socket or a registry file. The tests see the program from outside only:
// exit codes, sockets, and the files it leaves.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = freshFolder("home");
    // The socket of the single instance lives here, away from any player
    // the user runs.
    temp_ = freshFolder("tmp");
    media_ = freshFolder("media");
  }

  // Starts from the full system environment, as the program may need its other variables, and
  // overrides what decides where it reads, writes and plays. The XDG folders are removed so that
  // none from the user's session is picked up. Tests get a copy and may change it further.
  QProcessEnvironment environment(const std::string& audio) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CADENZO_HOME", QString::fromStdString(home_));
    env.insert("TMPDIR", QString::fromStdString(temp_));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("CADENZO_AUDIO", QString::fromStdString(audio));
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DATA_HOME");
    return env;
  }
  void start(QProcess& process, const QStringList& arguments, const std::string& audio = "null") const {
    startIn(process, environment(audio), arguments);
  }
  void startIn(QProcess& process, const QProcessEnvironment& env, const QStringList& arguments) const {
    // Environment and channel mode take effect at start(), so they are set first. Only standard
    // error is forwarded to the test's own; standard output stays readable through the QProcess.
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(CADENZO_PROGRAM), arguments);
    // A failed ASSERT leaves this function only, not the test. In runIn the wait for a process
    // that never started then fails too, and the result is -1.
    ASSERT_TRUE(process.waitForStarted(kWaitMs));
  }
  // Runs to the end; the exit code (-1 when it did not end normally).
  int run(const QStringList& arguments, const std::string& audio = "null") const {
    return runIn(environment(audio), arguments);
  }
  int runIn(const QProcessEnvironment& env, const QStringList& arguments) const {
    QProcess process;
    startIn(process, env, arguments);
    // The exit code means something only after a normal end, so a timeout of one minute and a
    // crash both give -1. On a timeout the QProcess destructor kills the child.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return -1;
    return process.exitCode();
  }

  // True once count players listen on sockets in the temporary folder.
  bool waitForListeners(int count) const {
    // Both calls take an error code and so do not throw when the folder or an entry vanishes while
    // it is being listed; a folder that cannot be read counts as 0 sockets.
    const auto listening = [this] {
      int sockets = 0;
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(temp_, error)) sockets += entry.is_socket(error);
      return sockets;
    };
    // Waits for the exact number: one socket too many runs into the timeout just as one too few
    // does.
    return QTest::qWaitFor([&] { return listening() == count; }, kWaitMs);
  }
  std::string registryPath() const { return home_ + "/registry.reg"; }
  // Loads the file anew on every call, because another process writes it. A file that cannot be
  // loaded gives no value, which differs from a stored 0.
  std::optional<uint32_t> saved(const char* name) const {
    platform::RegistryStore store(registryPath());
    if (!store.load()) return std::nullopt;
    return store.dword(settings::kMainKey, name);
  }
  void storeBefore(const char* name, uint32_t value) const {
    platform::RegistryStore store(registryPath());
    // The result is ignored on purpose: before the first run there is no file yet. When there is
    // one, its other values are kept by the save.
    store.load();
    store.setDword(settings::kMainKey, name, value);
    ASSERT_TRUE(store.save());
  }
  static QString q(const std::string& text) { return QString::fromStdString(text); }

  std::string home_, temp_, media_;
};

TEST_F(ProgramTest, SecondStartHandsItsPathToTheFirstAndExitsZero) {
  const std::string out = media_ + "/out.wav";
  const std::string first = writeTone(media_ + "/first.wav", 200, 1);
  QDir().mkpath(q(media_ + "/with space"));
  const std::string quoted = writeTone(media_ + "/with space/my song.wav", 500, 2);

  QProcess running;
  // Ten minutes are far beyond the length of the test, so the first player cannot quit, and save
  // its settings, on its own; it is killed at the end.
  start(running, {"--quit-after", "600", q(first)}, "wav-fast:" + out);
  // Without this wait the second start might find nobody listening and become a player itself.
  ASSERT_TRUE(waitForListeners(1)) << "the first listens";

  EXPECT_EQ(run({q(quoted)}, "wav-fast:" + out), 0);
  EXPECT_FALSE(QFile::exists(q(registryPath()))) << "no second window ran and saved its settings";
  // The first replaced its playlist with the one path and played it through.
  const Bytes expected = toneSamples(500, 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return readWavFile(out).data == expected; }, kWaitMs));
  EXPECT_EQ(running.state(), QProcess::Running);
  running.kill();
  running.waitForFinished(kWaitMs);
}

TEST_F(ProgramTest, TwoSettingsFoldersRunTwoPlayersSideBySide) {
  // Two users' worth of players in one temporary folder; each start goes to
  // the player of its own settings folder.
  struct Player {
    std::string home, out;
    QProcessEnvironment env;
    QProcess process;
  };
  // QProcess cannot be copied, so neither can Player; that is why the loops below take references.
  Player players[2];
  const std::string first = writeTone(media_ + "/first.wav", 200, 1);
  for (int i = 0; i < 2; ++i) {
    Player& p = players[i];
    p.home = freshFolder("home");
    p.out = media_ + "/out" + std::to_string(i) + ".wav";
    p.env = environment("wav-fast:" + p.out);
    // Only the settings folder differs between the two. TMPDIR stays the same, so both sockets lie
    // in one folder and have to be told apart there.
    p.env.insert("CADENZO_HOME", q(p.home));
    startIn(p.process, p.env, {"--quit-after", "600", q(first)});
    // Expects 1 and then 2 sockets: the second player must open its own and not hand its path to
    // the first.
    ASSERT_TRUE(waitForListeners(i + 1)) << "player " << i << " listens";
  }
  for (Player& p : players) EXPECT_EQ(p.process.state(), QProcess::Running);

  // A later start with the second folder, spelled another way, reaches the
  // second player only; then one with the first folder the first.
  const std::string second = writeTone(media_ + "/second.wav", 300, 2);
  QProcessEnvironment again = players[1].env;
  // The added "/." changes the text of the path but not the folder, so the hand-over must not
  // depend on the spelling.
  again.insert("CADENZO_HOME", q(players[1].home + "/."));
  EXPECT_EQ(runIn(again, {q(second)}), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return readWavFile(players[1].out).data == toneSamples(300, 2); }, kWaitMs));
  const std::string third = writeTone(media_ + "/third.wav", 400, 3);
  EXPECT_EQ(runIn(players[0].env, {q(third)}), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return readWavFile(players[0].out).data == toneSamples(400, 3); }, kWaitMs));
  EXPECT_EQ(readWavFile(players[1].out).data, toneSamples(300, 2)) << "the second kept its own song";
  for (Player& p : players) {
    EXPECT_EQ(p.process.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(q(p.home + "/registry.reg"))) << "no start ran a window of its own and quit";
    p.process.kill();
    p.process.waitForFinished(kWaitMs);
  }
}

TEST_F(ProgramTest, TimedQuitSavesAndTheNextRunResumes) {
  for (const char* name : {"b.wav", "a.wav", "c.wav"}) writeTone(media_ + "/" + name, 20000);
  // Written before the program starts. The first run keeps the value in the same file, so the
  // second run resumes too.
  storeBefore("Resume", 1);
  ASSERT_EQ(run({"--quit-after", "1.5", q(media_)}), 0);
  // Compares an optional with a number, so a value that was never stored fails as well.
  EXPECT_EQ(saved("ResumeTrack"), 0u);
  const std::optional<uint32_t> resumeTime = saved("ResumeTime");
  ASSERT_TRUE(resumeTime.has_value());
  EXPECT_GT(*resumeTime, 0u) << "the first entry played until the quit";
  std::ifstream m3u(home_ + "/cadenzo.m3u");
  std::stringstream text;
  text << m3u.rdbuf();
  EXPECT_NE(text.str().find(media_ + "/c.wav"), std::string::npos) << text.str();

  // Without arguments: the default playlist, the same entry, stopped at the
  // same place, which the next quit stores again.
  const std::string shot = media_ + "/shot.png";
  ASSERT_EQ(run({"--zoom", "2", "--screenshot", q(shot), "--quit-after", "0.5"}), 0);
  EXPECT_EQ(saved("ResumeTrack"), 0u);
  // Half a second of playing would have moved the position; the same number shows that the entry
  // was opened where it stopped and stayed stopped.
  EXPECT_EQ(saved("ResumeTime"), resumeTime);
  const QImage picture(q(shot));
  // Twice the 176 by 220 that zoom 1 gives in the series test below.
  EXPECT_EQ(picture.size(), QSize(352, 440));
}

TEST_F(ProgramTest, ScreenshotSeriesIsNumberedWithoutGaps) {
  // Neither level of this path exists yet, so the program has to create both.
  const std::string shots = media_ + "/shots/deeper";
  // 1.5 seconds at one picture every 0.2 make about seven. The exact number depends on the
  // machine, so the test asks only for some pictures and for their numbering.
  ASSERT_EQ(run({"--zoom", "1", "--screenshot-every", "0.2", "--screenshot-dir", q(shots), "--quit-after", "1.5"}), 0);
  const QStringList files = QDir(q(shots)).entryList(QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty());
  for (int i = 0; i < files.size(); ++i) {
    // Numbers start at 1 and are filled to five digits, so index 0 must be cadenzo-00001.png and
    // sorting by name is sorting by number. Were 00003 missing, index 2 would hold 00004 and fail.
    EXPECT_EQ(files[i], QStringLiteral("cadenzo-%1.png").arg(i + 1, 5, 10, QLatin1Char('0')));
  }
  EXPECT_EQ(QImage(q(shots) + "/" + files.front()).size(), QSize(176, 220));
}

TEST_F(ProgramTest, BadOptionsEndWithoutAWindow) {
  EXPECT_EQ(run({"--zoom", "0"}), 2);
  EXPECT_EQ(run({"--screenshot", "/tmp/x.png"}), 2) << "a picture needs --quit-after";
  EXPECT_EQ(run({"--help"}), 0);
  // Running the player to its timed quit writes this file, as the tests above rely on; its absence
  // shows that none of the three got that far.
  EXPECT_FALSE(QFile::exists(q(registryPath())));
}

TEST_F(ProgramTest, HelpAndVersionNeedNoDisplay) {
  const QProcessEnvironment env = withoutDisplay(environment("null"));
  struct Case {
    QStringList arguments;
    std::string output;
  };
  // The usage text comes from the program's own function, so a change of wording needs no change
  // here. The last case shows that --version ends the run even with a zoom and a song beside it.
  const Case cases[] = {
      {{"--help"}, ui::programUsage()},
      {{"--version"}, std::string("cadenzo ") + kVersion + "\n"},
      {{"--zoom", "2", "--version", "song.mp3"}, std::string("cadenzo ") + kVersion + "\n"},
  };
  for (const Case& c : cases) {
    QProcess process;
    startIn(process, env, c.arguments);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(process.exitCode(), 0) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), c.output);
  }
  EXPECT_FALSE(QFile::exists(q(registryPath())));
}

TEST_F(ProgramTest, UnwritablePictureFailsTheRun) {
  // The folders are not made for a single screenshot, unlike those of --screenshot-dir, so the
  // picture cannot be written and the run ends with 1 instead of 0.
  EXPECT_EQ(run({"--screenshot", q(media_ + "/missing/folder/x.png"), "--quit-after", "0.2"}), 1);
}

// Temporary files of saves a crash cut short, planted with an age.
void plantSaveLeftover(const std::string& path, int ageMinutes) {
  // The unnamed stream is closed at the end of the statement; a write still pending would later
  // reset the modification time set below.
  std::ofstream(path) << "left over";
  const auto when = QDateTime::currentDateTime().addSecs(-60 * ageMinutes);
  QFile file(QString::fromStdString(path));
  // setFileTime works on an open file only, and ReadWrite opens it without cutting its content.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

TEST_F(ProgramTest, StartRemovesStaleSaveLeftoversOnlyWhenItHoldsTheName) {
  // Settings and data in folders of their own, so that both are cleaned.
  const auto foldersBelow = [this](const std::string& name) {
    QProcessEnvironment env = environment("null");
    // Replaces the one settings folder of environment() by separate XDG folders for settings and
    // data, made in advance so that leftovers can be planted before the program runs.
    env.remove("CADENZO_HOME");
    env.insert("XDG_CONFIG_HOME", q(home_ + "/" + name + "/config"));
    env.insert("XDG_DATA_HOME", q(home_ + "/" + name + "/data"));
    QDir().mkpath(q(home_ + "/" + name + "/config/cadenzo"));
    QDir().mkpath(q(home_ + "/" + name + "/data/cadenzo"));
    return env;
  };
  const QProcessEnvironment own = foldersBelow("own");
  const std::string config = home_ + "/own/config/cadenzo", data = home_ + "/own/data/cadenzo";
  const std::string staleSettings = config + "/.registry.reg.Ab3dE5gH.tmp";
  const std::string stalePlaylist = data + "/.cadenzo.m3u.zzzzzzzz.tmp";
  const std::string fresh = config + "/.registry.reg.Fr3shN0w.tmp";
  const std::string notOurs = data + "/.notes.txt.swp";
  // The ages lie on both sides of the limit: 11 minutes is stale, 9 is not. The last file is old
  // enough but does not have the name of a save, so a cleaning that went by age alone would fail
  // here.
  plantSaveLeftover(staleSettings, 11);
  plantSaveLeftover(stalePlaylist, 11);
  plantSaveLeftover(fresh, 9);
  plantSaveLeftover(notOurs, 11);
  ASSERT_EQ(runIn(own, {"--quit-after", "0.2"}), 0);
  EXPECT_TRUE(QFile::exists(q(config + "/registry.reg"))) << "the run saved where it was looked for";
  EXPECT_FALSE(QFile::exists(q(staleSettings)));
  EXPECT_FALSE(QFile::exists(q(stalePlaylist)));
  EXPECT_TRUE(QFile::exists(q(fresh))) << "a save of that age may still be running";
  EXPECT_TRUE(QFile::exists(q(notOurs)));

  // A start that hands over to the player of its settings folder leaves its
  // own data folder alone (one the running player never looks at).
  QProcessEnvironment second = own;
  // Same settings folder, other data folder: the settings decide whom a start hands over to, so
  // this one must reach the running player.
  second.insert("XDG_DATA_HOME", q(home_ + "/second/data"));
  QDir().mkpath(q(home_ + "/second/data/cadenzo"));
  const std::string secondPlaylist = home_ + "/second/data/cadenzo/.cadenzo.m3u.zzzzzzzz.tmp";
  // Old enough to be removed by any start that becomes the player, so its survival shows that this
  // start cleaned nothing.
  plantSaveLeftover(secondPlaylist, 11);
  QProcess running;
  startIn(running, own, {"--quit-after", "600"});
  // The order is needed: started before the first listens, the second would take the name itself
  // and clean its folder.
  ASSERT_TRUE(waitForListeners(1)) << "the first listens";
  EXPECT_EQ(runIn(second, {}), 0) << "it handed over and ended";
  EXPECT_TRUE(QFile::exists(q(secondPlaylist)));
  EXPECT_FALSE(QFile::exists(q(home_ + "/second/data/cadenzo/cadenzo.m3u"))) << "no playlist saved there";
  running.kill();
  running.waitForFinished(kWaitMs);
}

}  // namespace
}  // namespace cadenzo::test
