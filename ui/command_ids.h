// The player's command identifiers: what a menu item, a soft key or a mapped
// phone key sends to the main window. The lyrics timeline's own commands are
// in lyrics/lyrics_commands.h.
#pragma once

#include "lyrics/lyrics_commands.h"

namespace cadenzo::ui {

enum Command : int {
  kCmdClose = 1,                 // post close
  kCmdVolumeUp = 122,            // "Volume up"
  kCmdVolumeDown = 124,          // "Volume down"
  kCmdSavePlaylist = 40001,      // "Save PlayList..."
  kCmdAddFile = 40002,           // "Add" / "Add File"
  kCmdAbout = 40003,             // "About..."
  kCmdQuit = 40004,              // "Quit" ("Exit")
  kCmdModifyPlaylist = 40015,    // "Modify Playlist..."
  kCmdRepeat = 40016,            // "Repeat": 0 -> 1 -> 2 -> 0
  kCmdShuffle = 40017,           // "Shuffle"
  kCmdOpenFile = 40018,          // "Open File"
  kCmdPlayPause = 40027,         // "Play/Pause"
  kCmdShowWindow = 40034,        // show and raise a hidden window (a second start sends it)
  kCmdStop = 40036,              // "Stop"
  kCmdPrevious = 40037,          // "Previous"
  kCmdNext = 40038,              // "Next"
  kCmdDelete = 40051,            // "Delete"
  kCmdMoveDown = 40052,          // "Down"
  kCmdMoveUp = 40053,            // "Up"
  kCmdRepeatNone = 40054,        // "Repeat None"
  kCmdRepeatAll = 40055,         // "Repeat All"
  kCmdRepeatOne = 40056,         // "Repeat One"
  kCmdDeleteAll = 40063,         // "Delete All"
  kCmdTimer = 40073,             // "Timer..."
  kCmdRewind = 40074,            // "Rew"
  kCmdFastForward = 40075,       // "FF"
  kCmdPlayStop = 40098,          // "Play/Stop"
  kCmdBass = 40138,              // "Bass..."
  kCmdReverb = 40146,            // "Reverb..."
  kCmdVolume = 40147,            // "Volume..."
  kCmdSurround = 40148,          // "Surround..."
  kCmdEqualizer = 40171,         // "Equalizer..."
  kCmdMapping = 40198,           // "Mapping..."
  kCmdPreferences = 40199,       // "Preferences..."
  kCmdAssociate = 40206,         // "Associate..."
  kCmdSkin = 40224,              // "Skin..."
  kCmdLyricsSetting = 40227,     // "Lyrics Setting..."
  kCmdBacklight = 40254,         // "Turn on/off Backlight"
  kCmdManageBookmarks = 40261,   // "Manage..."
  kCmdBookmarkFirst = 20000,     // 20000..20007: open bookmark n - 20000
  kCmdBookmarkLast = 20007,
};

}  // namespace cadenzo::ui
