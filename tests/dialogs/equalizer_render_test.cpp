// From the Equalizer page to the speaker: once a preset is chosen on the
// page, the player sounds exactly as cadenzo-render does when it is given
// that preset's values on its command line.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <cstdlib>
#include <string>

#include "dialogs/equalizer_page.h"
#include "tests/dialogs/preset_fixture.h"
#include "tests/engine/notifications.h"
#include "tests/support/engine_handle.h"
#include "tests/support/run_tool.h"
#include "tests/support/test_home.h"
#include "tests/support/wav_file.h"

namespace cadenzo::test {
namespace {

const std::string kSong = std::string(CADENZO_FIXTURES) + "/mpeg/mpeg1-l3-cbr128-stereo-44100.mp3";

// Joins the numbers with commas and no spaces, so {1, 20} becomes "1,20" and stays a single
// command-line argument.
std::string list(std::initializer_list<int32_t> values) {
  std::string text;
  for (int32_t v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

// The tool's options for what the preset sets.
std::string renderOptions(const PresetValues& v) {
  // The text starts with a space so that it can be appended straight to the command. After --eq
  // come twelve numbers: the switch, the preamp and the ten bands. Surround and chorus are passed
  // without a delay.
  const EqualizerSettings& e = v.equalizer;
  return " --eq " +
         list({e.enable, e.preamp, e.bands[0], e.bands[1], e.bands[2], e.bands[3], e.bands[4], e.bands[5], e.bands[6],
               e.bands[7], e.bands[8], e.bands[9]}) +
         " --bass " + std::to_string(v.bassBoost) + " --surround " + list({v.surround.enable, v.surround.rate}) +
         " --chorus " + list({v.chorus.enable, v.chorus.rate}) + " --reverb " +
         list({v.reverb.enable, v.reverb.delay, v.reverb.rate}) + " --echo " +
         list({v.echo.enable, v.echo.delay, v.echo.rate});
}

WavFile render(const std::string& options) {
  const std::string out = freshFolder("rendered") + "/out.wav";
  // The test has set CADENZO_AUDIO in its own environment by now and the tool would inherit it, so
  // it is removed for this one command.
  const ToolRun run = runTool("env -u CADENZO_AUDIO " + std::string(CADENZO_RENDER) + " '" + kSong + "'" + options +
                              " -o '" + out + "' 2>/dev/null");
  EXPECT_EQ(run.status, 0) << options;
  return readWavFile(out);
}

TEST(EqualizerPageRender, APresetChosenOnThePageSoundsAsTheToolWithItsValues) {
  const PresetValues hall = hallPreset();
  const std::string presets = freshFolder("presets");
  writePresetFile(presets, "Hall", hall);
  Notifications notes;  // outlives the engine, which may post until it is gone
  const NotifyTarget target = notes.target();
  EngineHandle engine = createEngine();
  mapSetNotifyWindow(engine.get(), &target);

  std::string presetName;
  {
    // The page lives only in this block. What it set must therefore remain in the engine after the
    // page is destroyed, as playback starts later.
    dialogs::EqualizerPage page(engine.get(), presetName, settings::listPresets({presets}));
    page.show();
    QTest::keyClick(page.presetList(), Qt::Key_Right);
    ASSERT_EQ(page.presetList()->currentText(), "Hall");
    dialogs::Page::press(page.leftSoftKey());
  }
  ASSERT_EQ(presetName, "Hall");

  const std::string played = freshFolder("played") + "/out.wav";
  setenv("CADENZO_AUDIO", ("wav-fast:" + played).c_str(), 1);
  ASSERT_TRUE(mapOpenFile(engine.get(), kSong.c_str()));
  // Drops what was posted up to here, so that the wait below cannot be satisfied by a stop
  // reported before playback began.
  notes.clear();
  const bool started = mapPlay(engine.get()) != 0;
  const bool stopped = started && notes.waitForState(PLAY_STOPPED);
  // Set before the assertion, which may leave the test, so that no later playback in this process
  // writes to the file.
  setenv("CADENZO_AUDIO", "null", 1);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(notes.stopFlag(), 0);

  const WavFile player = readWavFile(played);
  const WavFile tool = render(renderOptions(hall));
  ASSERT_TRUE(player.ok && tool.ok);
  // Two empty or very short outputs would compare equal, so a minimum length is required first.
  ASSERT_GT(player.frames(), 44100u);
  EXPECT_EQ(player.channels, tool.channels);
  EXPECT_EQ(player.rate, tool.rate);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both sample buffers.
  EXPECT_TRUE(player.data == tool.data) << "the player's output differs from cadenzo-render's";
  // The comparison above would also hold if player and tool both ignored the preset. Rendering
  // without options shows that the values really change the sound.
  EXPECT_FALSE(player.data == render("").data) << "the preset is heard";
}

}  // namespace
}  // namespace cadenzo::test
