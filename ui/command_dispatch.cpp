#include "ui/command_dispatch.h"

#include <algorithm>

#include "lyrics/lyrics_commands.h"
#include "ui/command_ids.h"

namespace cadenzo::ui {
namespace {

constexpr MappableCommand kMappable[] = {
    {kCmdPlayPause, "Play/Pause"},
    {kCmdPlayStop, "Play/Stop"},
    {kCmdStop, "Stop"},
    {kCmdRewind, "Rew"},
    {kCmdFastForward, "FF"},
    {kCmdPrevious, "Previous"},
    {kCmdNext, "Next"},
    {kCmdRepeat, "Repeat"},
    {lyrics::kCmdLyricsModeStep, "Lyrics Mode"},
    {lyrics::kCmdMarkAB, "Mark A-B"},
    {lyrics::kCmdMarkSentence, "Mark Sentence"},
    {lyrics::kCmdLyricsForward, "Lyrics Forward 0.5s"},
    {lyrics::kCmdLyricsBackward, "Lyrics Backward 0.5s"},
    {kCmdBacklight, "Turn on/off Backlight"},
    {kCmdOpenFile, "Open File"},
    {kCmdAddFile, "Add File"},
    {kCmdModifyPlaylist, "Modify Playlist"},
    {kCmdSavePlaylist, "Save PlayList"},
    {kCmdVolumeUp, "Volume up"},
    {kCmdVolumeDown, "Volume down"},
    {kCmdQuit, "Exit"},
};

}  // namespace

bool dispatchCommand(int id, PlayerCommands& commands) {
  switch (id) {
    case kCmdOpenFile: commands.openFiles(false); return true;
    case kCmdAddFile: commands.openFiles(true); return true;
    case kCmdMoveUp: commands.moveSelectedRows(true); return true;
    case kCmdMoveDown: commands.moveSelectedRows(false); return true;
    case kCmdDelete: commands.deleteSelectedRows(); return true;
    case kCmdDeleteAll: commands.deleteAllRows(); return true;
    case kCmdSavePlaylist: commands.savePlaylistAs(); return true;
    case kCmdPlayPause: commands.playPause(); return true;
    case kCmdPlayStop: commands.playStop(); return true;
    case kCmdStop: commands.stop(); return true;
    case kCmdPrevious: commands.previous(); return true;
    case kCmdNext: commands.next(); return true;
    case kCmdRewind: commands.rewind(); return true;
    case kCmdFastForward: commands.fastForward(); return true;
    case kCmdRepeat: commands.cycleRepeat(); return true;
    case kCmdRepeatNone: commands.setRepeat(0); return true;
    case kCmdRepeatAll: commands.setRepeat(1); return true;
    case kCmdRepeatOne: commands.setRepeat(2); return true;
    case kCmdShuffle: commands.toggleShuffle(); return true;
    case kCmdVolumeUp: commands.changeVolume(true); return true;
    case kCmdVolumeDown: commands.changeVolume(false); return true;
    case lyrics::kCmdShowPlaylist:
    case lyrics::kCmdShowPlaylistAndLyrics:
    case lyrics::kCmdShowLyrics:
    case lyrics::kCmdShowLyricsAndComparison:
    case lyrics::kCmdLyricsModeStep:
    case lyrics::kCmdOneSentence:
    case lyrics::kCmdMultiSentence:
    case lyrics::kCmdLyricsForward:
    case lyrics::kCmdLyricsBackward:
    case lyrics::kCmdMarkAB:
    case lyrics::kCmdMarkSentence:
      commands.lyricsCommand(id);
      return true;
    case kCmdMapping: commands.showMapping(); return true;
    case kCmdAbout: commands.showAbout(); return true;
    case kCmdQuit:
    case kCmdClose:
      commands.quit();
      return true;
    case kCmdShowWindow: commands.showWindow(); return true;
    default: return false;
  }
}

std::span<const MappableCommand> mappableCommands() { return kMappable; }

bool isMappable(int id) {
  return std::any_of(std::begin(kMappable), std::end(kMappable), [id](const MappableCommand& c) { return c.id == id; });
}

}  // namespace cadenzo::ui
