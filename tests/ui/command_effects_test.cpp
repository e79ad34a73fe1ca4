// Every command a key may send does something one can see on the playing
// window, except those the table marks as waiting for their pages; those do
// nothing yet, and one that starts doing something must lose the mark.
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "commands/command_table.h"
#include "dialogs/page.h"
#include "platform/wave_device.h"
#include "tests/ui/window_harness.h"

namespace cadenzo::test {
namespace {

// What a command may change, read from the window; the position separately,
// since it moves while playing.
struct Observed {
  int32_t state = 0;
  int32_t current = 0;
  int32_t repeat = 0;
  int32_t shuffle = 0;
  int32_t showMode = 0;
  int32_t sentenceMode = 0;
  int32_t pointAMs = 0;
  int32_t pointBMs = 0;
  double firstLyricTime = 0;
  uint32_t volume = 0;
  bool shutDown = false;

  bool operator==(const Observed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Observed& o) {
  return out << "state " << o.state << " current " << o.current << " repeat " << o.repeat << " shuffle " << o.shuffle
             << " show " << o.showMode << " sentence " << o.sentenceMode << " A " << o.pointAMs << " B " << o.pointBMs
             << " lyric " << o.firstLyricTime << " volume " << o.volume << " shut down " << o.shutDown;
}

// A seek: the position is this far from where plain playing would have taken it.
constexpr int64_t kSeekSeenMs = 2000;

class CommandEffectTest : public WindowTest, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    volumeBefore_ = platform::WaveDevice::volume();
    platform::WaveDevice::setVolume(0x8000 | 0x8000u << 16);
  }
  void TearDown() override {
    WindowTest::TearDown();
    platform::WaveDevice::setVolume(volumeBefore_);
  }

  // The middle one of three minute-long tracks plays from 10 s, with lyrics;
  // no track ends while a test waits.
  ui::MainWindow& playing() {
    const std::string music = freshFolder("music");
    for (const char* name : {"a", "b", "c"}) writeTone(music + "/" + name + ".wav", 60000);
    std::ofstream(music + "/b.lrc") << "[00:01.00]one\n[00:09.00]two\n[00:15.00]three\n";
    ui::MainWindow& window = open({music});
    EXPECT_TRUE(window.playlist().playEntry(1));
    EXPECT_TRUE(waitForState(PLAY_PLAYING));
    EXPECT_TRUE(window.playlist().seekTo(10000));
    EXPECT_TRUE(window.lyrics().loaded());
    return window;
  }

  Observed observe() {
    ui::MainWindow& w = *window_;
    Observed o;
    o.state = state();
    o.current = current();
    o.repeat = w.settings().repeat;
    o.shuffle = w.settings().shuffle;
    o.showMode = w.timeline().showMode();
    o.sentenceMode = w.timeline().sentenceMode();
    o.pointAMs = w.timeline().pointAMs();
    o.pointBMs = w.timeline().pointBMs();
    o.firstLyricTime = w.lyrics().timings().empty() ? -1 : w.lyrics().timings().front().time;
    o.volume = platform::WaveDevice::volume();
    o.shutDown = w.isShutDown();
    return o;
  }
  int32_t position() const { return mapGetPosition(window_->engine()); }

  uint32_t volumeBefore_ = 0;
};

TEST_P(CommandEffectTest, AMappableCommandActsUnlessItWaitsForItsPage) {
  const commands::CommandInfo& command = commands::mappableCommands()[GetParam()];
  SCOPED_TRACE(command.mappingText);
  ui::MainWindow& window = playing();
  ASSERT_TRUE(waitFor([&] { return position() >= 10000; }));
  const Observed before = observe();
  const int32_t positionBefore = position();
  QElapsedTimer playedFor;
  playedFor.start();

  // A page the command opens is noted and closed, so the command returns.
  QString pageShown;
  QTimer::singleShot(0, &window, [&] {
    if (dialogs::Page* page = window.topPage()) {
      pageShown = page->title();
      page->finish(0);
    }
  });
  window.runCommand(command.id);
  QCoreApplication::processEvents();

  const auto acted = [&] {
    return !(observe() == before) || std::abs(position() - positionBefore - playedFor.elapsed()) > kSeekSeenMs ||
           !pageShown.isEmpty();
  };
  if (command.waitsForPage) {
    EXPECT_FALSE(acted()) << "acts now; drop its waiting mark. " << observe();
  } else {
    EXPECT_TRUE(waitFor(acted)) << "no effect seen: " << observe();
  }
}

INSTANTIATE_TEST_SUITE_P(Mappable, CommandEffectTest, ::testing::Range(size_t{0}, commands::mappableCommands().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           const commands::CommandInfo& c = commands::mappableCommands()[info.param];
                           return "Cmd" + std::to_string(c.id) + (c.waitsForPage ? "_waits" : "");
                         });

}  // namespace
}  // namespace cadenzo::test
