// A PlayerCommands that records every operation it is asked for, one text
// per call ("openFiles(add)", "lyricsCommand(40077)", ...).
#pragma once

#include <string>
#include <vector>

#include "ui/player_commands.h"

namespace cadenzo::ui::test {

// Each override appends one text and does nothing else, so a test can run a command such as quit
// or openFiles without a player, a dialog or a window. Tests compare these texts literally, so
// changing one here means changing the expected strings too.
class CommandRecorder : public PlayerCommands {
 public:
  // The flag is spelled out as add or open, so a swapped argument shows up as a different text.
  void openFiles(bool add) override { calls.push_back(add ? "openFiles(add)" : "openFiles(open)"); }
  void moveSelectedRows(bool up) override { calls.push_back(up ? "moveSelectedRows(up)" : "moveSelectedRows(down)"); }
  void deleteSelectedRows() override { calls.push_back("deleteSelectedRows"); }
  void deleteAllRows() override { calls.push_back("deleteAllRows"); }
  void savePlaylistAs() override { calls.push_back("savePlaylistAs"); }
  void showPlaylistEditor() override { calls.push_back("showPlaylistEditor"); }
  void playPause() override { calls.push_back("playPause"); }
  void playStop() override { calls.push_back("playStop"); }
  void stop() override { calls.push_back("stop"); }
  void previous() override { calls.push_back("previous"); }
  void next() override { calls.push_back("next"); }
  void rewind() override { calls.push_back("rewind"); }
  void fastForward() override { calls.push_back("fastForward"); }
  void cycleRepeat() override { calls.push_back("cycleRepeat"); }
  // The mode is recorded as given, without a range check: mode 2 becomes "setRepeat(2)".
  void setRepeat(int mode) override { calls.push_back("setRepeat(" + std::to_string(mode) + ")"); }
  void toggleShuffle() override { calls.push_back("toggleShuffle"); }
  void changeVolume(bool up) override { calls.push_back(up ? "changeVolume(up)" : "changeVolume(down)"); }
  // Several command ids share this operation, so the id is kept in the text to show which one
  // arrived.
  void lyricsCommand(int command) override { calls.push_back("lyricsCommand(" + std::to_string(command) + ")"); }
  void showMapping() override { calls.push_back("showMapping"); }
  void showAbout() override { calls.push_back("showAbout"); }
  void showPreferences() override { calls.push_back("showPreferences"); }
  void showLyricsSetting() override { calls.push_back("showLyricsSetting"); }
  void showSkinSetting() override { calls.push_back("showSkinSetting"); }
  // Takes the slot, not the command id: command 20007 is expected to arrive as slot 7.
  void openBookmark(int slot) override { calls.push_back("openBookmark(" + std::to_string(slot) + ")"); }
  void showBookmarks() override { calls.push_back("showBookmarks"); }
  void showVolume() override { calls.push_back("showVolume"); }
  void showEqualizer() override { calls.push_back("showEqualizer"); }
  void showBassBoost() override { calls.push_back("showBassBoost"); }
  void showReverb() override { calls.push_back("showReverb"); }
  void showSurround() override { calls.push_back("showSurround"); }
  void quit() override { calls.push_back("quit"); }
  void showWindow() override { calls.push_back("showWindow"); }

  // Texts in call order. Nothing here empties it, so a test that runs several cases on one
  // recorder has to clear it between them.
  std::vector<std::string> calls;
};

}  // namespace cadenzo::ui::test
