/*
 * Maps a command identifier to one call on PlayerCommands through a single switch, and reports
 * whether the identifier was known. It keeps no state: the player object does the work, and
 * related identifiers share a method by passing a flag, a mode or the identifier itself.
 */
#include "ui/command_dispatch.h"

#include "commands/command_table.h"
#include "commands/player_modes.h"

namespace cadenzo::ui {

using namespace commands;

// True means that an operation was called, not that it succeeded.
bool dispatchCommand(int id, PlayerCommands& player) {
  switch (id) {
    // The flag separates the pair: false for opening, true for adding.
    case kCmdOpenFile: player.openFiles(false); return true;
    case kCmdAddFile: player.openFiles(true); return true;
    case kCmdMoveUp: player.moveSelectedRows(true); return true;
    case kCmdMoveDown: player.moveSelectedRows(false); return true;
    case kCmdDelete: player.deleteSelectedRows(); return true;
    case kCmdDeleteAll: player.deleteAllRows(); return true;
    case kCmdSavePlaylist: player.savePlaylistAs(); return true;
    case kCmdModifyPlaylist: player.showPlaylistEditor(); return true;
    case kCmdPlayPause: player.playPause(); return true;
    case kCmdPlayStop: player.playStop(); return true;
    case kCmdStop: player.stop(); return true;
    case kCmdPrevious: player.previous(); return true;
    case kCmdNext: player.next(); return true;
    case kCmdRewind: player.rewind(); return true;
    case kCmdFastForward: player.fastForward(); return true;
    // Steps to the next repeat mode, while the three cases below set a fixed one whatever the
    // current mode is.
    case kCmdRepeat: player.cycleRepeat(); return true;
    case kCmdRepeatNone: player.setRepeat(commands::kRepeatNone); return true;
    case kCmdRepeatAll: player.setRepeat(commands::kRepeatAll); return true;
    case kCmdRepeatOne: player.setRepeat(commands::kRepeatOne); return true;
    case kCmdShuffle: player.toggleShuffle(); return true;
    case kCmdVolumeUp: player.changeVolume(true); return true;
    case kCmdVolumeDown: player.changeVolume(false); return true;
    // These identifiers share one handler and are passed on unchanged, so lyricsCommand must tell
    // them apart itself; a new lyrics command needs a label here to reach it.
    case kCmdShowPlaylist:
    case kCmdShowPlaylistAndLyrics:
    case kCmdShowLyrics:
    case kCmdShowLyricsAndComparison:
    case kCmdLyricsModeStep:
    case kCmdOneSentence:
    case kCmdMultiSentence:
    case kCmdLyricsForward:
    case kCmdLyricsBackward:
    case kCmdMarkAB:
    case kCmdMarkSentence: player.lyricsCommand(id); return true;
    case kCmdMapping: player.showMapping(); return true;
    case kCmdAbout: player.showAbout(); return true;
    case kCmdPreferences: player.showPreferences(); return true;
    case kCmdLyricsSetting: player.showLyricsSetting(); return true;
    case kCmdSkin: player.showSkinSetting(); return true;
    case kCmdManageBookmarks: player.showBookmarks(); return true;
    case kCmdVolume: player.showVolume(); return true;
    case kCmdEqualizer: player.showEqualizer(); return true;
    case kCmdBass: player.showBassBoost(); return true;
    case kCmdReverb: player.showReverb(); return true;
    case kCmdSurround: player.showSurround(); return true;
    case kCmdQuit:
    case kCmdClose: player.quit(); return true;
    case kCmdShowWindow: player.showWindow(); return true;
    default:
      // Bookmarks are an inclusive range rather than separate cases, and the player gets a
      // zero-based index: with kCmdBookmarkFirst at 20000, id 20003 opens bookmark 3.
      if (id >= kCmdBookmarkFirst && id <= kCmdBookmarkLast) {
        player.openBookmark(id - kCmdBookmarkFirst);
        return true;
      }
      // Identifiers without a case, such as kCmdTimer, end here with the player untouched.
      return false;
  }
}

}  // namespace cadenzo::ui
