// What the command dispatch asks of the main window: one operation per
// command group. The main window implements it; tests give a recorder.
#pragma once

namespace cadenzo::ui {

class PlayerCommands {
 public:
  virtual ~PlayerCommands() = default;
  // Playlist soft key.
  virtual void openFiles(bool add) = 0;        // Open File / Add
  virtual void moveSelectedRows(bool up) = 0;  // Up / Down
  virtual void deleteSelectedRows() = 0;       // Delete
  virtual void deleteAllRows() = 0;            // Delete All
  virtual void savePlaylistAs() = 0;           // Save PlayList...
  virtual void showPlaylistEditor() = 0;       // Modify Playlist...
  // Transport.
  virtual void playPause() = 0;
  virtual void playStop() = 0;
  virtual void stop() = 0;
  virtual void previous() = 0;
  virtual void next() = 0;
  virtual void rewind() = 0;
  virtual void fastForward() = 0;
  virtual void cycleRepeat() = 0;
  virtual void setRepeat(int mode) = 0;  // 0 none, 1 all, 2 one
  virtual void toggleShuffle() = 0;
  virtual void changeVolume(bool up) = 0;
  // Lyrics timeline commands (display modes, sentence modes, timing, marks).
  virtual void lyricsCommand(int command) = 0;
  // Pages.
  virtual void showMapping() = 0;
  virtual void showAbout() = 0;
  virtual void showPreferences() = 0;
  virtual void showLyricsSetting() = 0;
  virtual void showSkinSetting() = 0;
  // The effect pages.
  virtual void showVolume() = 0;
  virtual void showEqualizer() = 0;
  virtual void showBassBoost() = 0;
  virtual void showReverb() = 0;
  virtual void showSurround() = 0;
  // Bookmarks: slot 0 to 7 replaces the playlist.
  virtual void openBookmark(int slot) = 0;
  virtual void showBookmarks() = 0;  // "Manage..."
  // Window.
  virtual void quit() = 0;        // Quit, Exit and command 1: close as WM_CLOSE does
  virtual void showWindow() = 0;  // kCmdShowWindow, from a second start
};

}  // namespace cadenzo::ui
