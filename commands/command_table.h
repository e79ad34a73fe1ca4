// The player's commands: the identifier a menu item, a soft key or a mapped
// phone key sends to the main window, with its menu text, its row text on the
// "Mapping" page and whether its operation is still to come with its page.
// Menus, the dispatch, the key map and the Mapping page all read this table.
#pragma once

#include <cstdint>
#include <span>

namespace cadenzo::commands {

enum Command : uint16_t {
  kCmdClose = 1,  // posts a close, as the window manager does
  kCmdVolumeUp = 122,
  kCmdVolumeDown = 124,
  kCmdSavePlaylist = 40001,
  kCmdAddFile = 40002,
  kCmdAbout = 40003,
  kCmdQuit = 40004,
  kCmdModifyPlaylist = 40015,
  kCmdRepeat = 40016,  // steps "Repeat" none -> all -> one -> none
  kCmdShuffle = 40017,
  kCmdOpenFile = 40018,
  kCmdPlayPause = 40027,
  kCmdShowWindow = 40034,  // shows and raises a hidden window; a second start sends it
  kCmdStop = 40036,
  kCmdPrevious = 40037,
  kCmdNext = 40038,
  kCmdDelete = 40051,
  kCmdMoveDown = 40052,
  kCmdMoveUp = 40053,
  kCmdRepeatNone = 40054,
  kCmdRepeatAll = 40055,
  kCmdRepeatOne = 40056,
  kCmdDeleteAll = 40063,
  kCmdTimer = 40073,
  kCmdRewind = 40074,
  kCmdFastForward = 40075,
  kCmdShowPlaylist = 40077,
  kCmdShowLyrics = 40078,
  kCmdShowLyricsAndComparison = 40097,
  kCmdPlayStop = 40098,
  kCmdShowPlaylistAndLyrics = 40101,
  kCmdBass = 40138,
  kCmdReverb = 40146,
  kCmdVolume = 40147,
  kCmdSurround = 40148,
  kCmdEqualizer = 40171,
  kCmdOneSentence = 40196,
  kCmdMultiSentence = 40197,
  kCmdMapping = 40198,
  kCmdPreferences = 40199,
  kCmdLyricsModeStep = 40202,  // steps "ShowMode"; sent by a mapped key only
  kCmdMarkAB = 40203,
  kCmdAssociate = 40206,
  kCmdLyricsBackward = 40222,  // lines half a second later
  kCmdLyricsForward = 40223,   // lines half a second earlier
  kCmdSkin = 40224,
  kCmdLyricsSetting = 40227,
  kCmdMarkSentence = 40253,
  kCmdBacklight = 40254,
  kCmdManageBookmarks = 40261,
  kCmdBookmarkFirst = 20000,  // opens bookmark id - kCmdBookmarkFirst
  kCmdBookmarkLast = 20007,
};

struct CommandInfo {
  Command id;
  const char* menuText;     // nullptr: no menu item (the bookmark items show their names)
  const char* mappingText;  // the Mapping page's row; nullptr: no key may send it
  bool waitsForPage;        // no operation until its page comes; the dispatch drops it

  constexpr bool mappable() const { return mappingText != nullptr; }
};

inline constexpr bool kWaits = true;

// The mappable commands come first, in the Mapping page's row order.
inline constexpr CommandInfo kCommands[] = {
    {kCmdPlayPause, "Play/Pause", "Play/Pause", false},
    {kCmdPlayStop, "Play/Stop", "Play/Stop", false},
    {kCmdStop, "Stop", "Stop", false},
    {kCmdRewind, "Rew", "Rew", false},
    {kCmdFastForward, "FF", "FF", false},
    {kCmdPrevious, "Previous", "Previous", false},
    {kCmdNext, "Next", "Next", false},
    {kCmdRepeat, "Repeat", "Repeat", false},
    {kCmdLyricsModeStep, "Lyrics Mode", "Lyrics Mode", false},
    {kCmdMarkAB, "Mark A-B", "Mark A-B", false},
    {kCmdMarkSentence, "Mark Sentence", "Mark Sentence", false},
    {kCmdLyricsForward, "Forward 0.5s", "Lyrics Forward 0.5s", false},
    {kCmdLyricsBackward, "Backward 0.5s", "Lyrics Backward 0.5s", false},
    {kCmdBacklight, "Turn on/off Backlight", "Turn on/off Backlight", kWaits},
    {kCmdOpenFile, "Open File", "Open File", false},
    {kCmdAddFile, "Add", "Add File", false},
    {kCmdModifyPlaylist, "Modify Playlist...", "Modify Playlist", false},
    {kCmdSavePlaylist, "Save PlayList...", "Save PlayList", false},
    {kCmdVolumeUp, "Volume up", "Volume up", false},
    {kCmdVolumeDown, "Volume down", "Volume down", false},
    {kCmdQuit, "Quit", "Exit", false},
    // Menus and the window only.
    {kCmdClose, nullptr, nullptr, false},
    {kCmdShowWindow, nullptr, nullptr, false},
    {kCmdMoveUp, "Up", nullptr, false},
    {kCmdMoveDown, "Down", nullptr, false},
    {kCmdDelete, "Delete", nullptr, false},
    {kCmdDeleteAll, "Delete All", nullptr, false},
    {kCmdRepeatNone, "Repeat None", nullptr, false},
    {kCmdRepeatAll, "Repeat All", nullptr, false},
    {kCmdRepeatOne, "Repeat One", nullptr, false},
    {kCmdShuffle, "Shuffle", nullptr, false},
    {kCmdShowPlaylist, "Playlist", nullptr, false},
    {kCmdShowPlaylistAndLyrics, "Playlist and Lyrics", nullptr, false},
    {kCmdShowLyrics, "Lyrics", nullptr, false},
    {kCmdShowLyricsAndComparison, "Lyrics and Comparison", nullptr, false},
    {kCmdOneSentence, "One Sentence", nullptr, false},
    {kCmdMultiSentence, "Multi-Sentence", nullptr, false},
    {kCmdMapping, "Mapping...", nullptr, false},
    {kCmdAbout, "About...", nullptr, false},
    {kCmdVolume, "Volume...", nullptr, false},
    {kCmdEqualizer, "Equalizer...", nullptr, false},
    {kCmdBass, "Bass...", nullptr, false},
    {kCmdReverb, "Reverb...", nullptr, false},
    {kCmdSurround, "Surround...", nullptr, false},
    {kCmdTimer, "Timer...", nullptr, kWaits},
    {kCmdPreferences, "Preferences...", nullptr, false},
    {kCmdSkin, "Skin...", nullptr, false},
    {kCmdLyricsSetting, "Lyrics Setting...", nullptr, false},
    {kCmdAssociate, "Associate...", nullptr, kWaits},
    {kCmdManageBookmarks, "Manage...", nullptr, false},
    {Command{kCmdBookmarkFirst + 0}, nullptr, nullptr, false},
    {Command{kCmdBookmarkFirst + 1}, nullptr, nullptr, false},
    {Command{kCmdBookmarkFirst + 2}, nullptr, nullptr, false},
    {Command{kCmdBookmarkFirst + 3}, nullptr, nullptr, false},
    {Command{kCmdBookmarkFirst + 4}, nullptr, nullptr, false},
    {Command{kCmdBookmarkFirst + 5}, nullptr, nullptr, false},
    {Command{kCmdBookmarkFirst + 6}, nullptr, nullptr, false},
    {Command{kCmdBookmarkLast}, nullptr, nullptr, false},
};

// The entry of id; nullptr for an identifier that is no command.
const CommandInfo* findCommand(int id);
// The "Mapping" page's rows, in order.
std::span<const CommandInfo> mappableCommands();
bool isMappable(int id);
// The menu text of id; "" when it has none.
const char* menuText(int id);

}  // namespace cadenzo::commands
