// The playlist: the ordered entries the player works through, the current
// entry, the choice of the next and previous entry under the shuffle and
// repeat settings, the end-of-track rule and the default playlist kept across
// runs. The window owns the model, mirrors it through PlaylistListeners (the
// main list, and the playlist editor while it is open) and serves it through a
// PlaylistHost.
//
// Results are true for done and false for refused. Indexes out of range are
// refused (or give null / an empty text), never an error.
//
// Threads: user-interface thread only. The engine's WM_MAP_STATE messages
// reach the model through handleStateMessage when the window takes them off
// its queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cadenzo/map.h"
#include "playlist/playlist_entry.h"
#include "playlist/playlist_view.h"
#include "settings/settings.h"

namespace cadenzo::playlist {

// Keys of sortPlaylist.
enum SortKey : int32_t { kSortByFileName = 0, kSortByPath = 1, kSortByArtist = 3, kSortReverse = 100 };

// Rew and FF move the position by this much.
inline constexpr int32_t kSkipMs = 5000;

class PlaylistModel {
 public:
  // engine (may be null: every operation that needs the player refuses),
  // settings and host (null: one that does nothing) are not owned and must
  // outlive the model. The settings' Repeat, Shuffle, AddExisting,
  // SearchSubFolders, SaveDefPlayList, Resume, ResumeTrack, ResumeTime and
  // PlayOnStart are read and written in place; the output and streaming
  // options are handed to the engine before every open and play.
  PlaylistModel(PlayerEngine* engine, settings::Settings& settings, PlaylistHost* host = nullptr);
  PlaylistModel(const PlaylistModel&) = delete;
  PlaylistModel& operator=(const PlaylistModel&) = delete;

  // Not owned; each is told every change, in the order added, until removed.
  // Adding one twice adds it once.
  void addListener(PlaylistListener* listener);
  void removeListener(PlaylistListener* listener);
  // Extensions the decoder plug-ins declare, in plug-in order (without the
  // dot); addFolder searches for them after the built-in ones.
  void setPluginExtensions(std::vector<std::string> extensions);
  // The extensions of the audio files the player plays: the built-in ones,
  // then the plug-ins'.
  std::vector<std::string> playableExtensions() const;

  // ---- Editing
  // Adds the folder's audio files (and, with SearchSubFolders, its
  // subfolders' after them) through addFile; the number added.
  int32_t addFolder(const std::string& folder);
  // Appends one entry: refused without a player, for a duplicate and for a
  // path that is not playable. With a title the tags are not read. Adding to
  // an empty playlist opens the entry without playing it.
  bool addFile(const std::string& path, const std::optional<std::string>& title = std::nullopt);
  bool moveUp(int32_t index);
  bool moveDown(int32_t index);
  // The selected rows (ascending) one step each; refused as a whole when one
  // of them already stands at the end it moves to.
  bool moveRows(const std::vector<int32_t>& rows, bool up);
  bool deleteEntry(int32_t index);
  // The selected rows (ascending), from the bottom up.
  void deleteRows(const std::vector<int32_t>& rows);
  void clearPlaylist();
  // SortKey; the current entry stays current and every row keeps its
  // selection state. Other keys and an empty playlist are refused.
  bool sortPlaylist(int32_t key);

  // ---- Reading
  int32_t getEntryCount() const { return static_cast<int32_t>(entries_.size()); }
  const PlaylistEntry* getEntry(int32_t index) const;
  int32_t getCurrentIndex() const { return currentIndex_; }
  bool lastOpenSucceeded() const { return lastOpenSucceeded_; }
  // The title shown in the lists and written to playlist files; empty for no
  // entry. May cache the title in the entry's listTitle.
  std::string getDisplayTitle(int32_t index);
  // True when AddExisting is off and the path, lower-cased, is already listed.
  bool isDuplicate(const std::string& path) const;
  // A stream address, or an existing file that is not a folder.
  static bool isPlayable(const std::string& path);
  static bool isFolder(const std::string& path);
  static bool isStreamAddress(const std::string& path);

  // ---- Order
  // The index to go to next, or -1. autoAdvance: a track ended by itself;
  // failed: it ended by an error.
  int32_t nextIndex(bool autoAdvance, bool failed);
  // With shuffle on the current index (Previous restarts the entry); else
  // the one before, wrapping from the first to the last; -1 without a
  // current entry.
  int32_t previousIndex() const;
  // Clears every played mark; the entry count.
  int32_t clearPlayedMarks();

  // ---- Player
  // Opens entry 0 when there is no current entry; the current index.
  int32_t ensureCurrent();
  // Makes the entry current and opens it without playing; an entry that
  // fails to open still becomes current. Reopens only when the index is not
  // the current one or the last open failed.
  bool openEntry(int32_t index);
  // index -1 plays the current entry. A failed start is retried once after
  // reopening the entry.
  bool playEntry(int32_t index = -1);
  void togglePause();
  // Stops the player, then has the host discard every queued WM_MAP_STATE.
  void stopPlayback();
  void closePlayback();
  bool seekTo(int32_t ms);

  // ---- Commands of the player window
  void next();
  void previous();
  // target: the row selected in the main list, -1 for none.
  void playPause(int32_t target);
  void playStop(int32_t target);
  void stop();
  void rewind();
  void fastForward();
  void cycleRepeat();
  // 0 none, 1 all, 2 one; other values are ignored.
  void setRepeat(int32_t repeat);
  void toggleShuffle();

  // A WM_MAP_STATE the window took off its queue: Stopped runs the
  // end-of-track rule, Playing refreshes the current entry's stream
  // information and row text.
  void handleStateMessage(int32_t state, bool failed);

  // ---- Playlist files
  // Appends the entries of an M3U or PLS file, those whose file is missing
  // right now too (a drive not mounted yet must not cost the user the
  // entries); false when the path is no playlist file or cannot be read, which
  // is said once on stderr.
  bool loadPlaylistFile(const std::string& path);
  // Replaces the file with an M3U of the whole playlist; an empty playlist
  // leaves no file.
  bool savePlaylistFile(const std::string& path);
  // One entry of a playlist file in folder, resolved as resolvePlaylistEntry
  // does and kept whether its file exists or not.
  bool addPlaylistEntry(const std::string& folder, const std::string& entry,
                        const std::optional<std::string>& title = std::nullopt);
  // The user folder's "cadenzo.m3u".
  static std::string getDefaultPlaylistPath();

  // ---- Start and exit
  // Start without arguments: loads the default playlist (when
  // SaveDefPlayList is set) without opening anything, then the resume step
  // and PlayOnStart.
  void startWithDefaultPlaylist();
  // Start with arguments, or the arguments a second start hands over:
  // replaces the playlist with the folders, playlist files and files given
  // and plays the current entry.
  void startWithPaths(const std::vector<std::string>& paths);
  // Open File (add false) and Add File (add true) with the paths the file
  // browser returned.
  void openFiles(const std::vector<std::string>& paths, bool add);
  // At exit: remembers the resume position, closes the player and, with
  // SaveDefPlayList, saves the default playlist; false when that save
  // failed. A default playlist that could not be read at start is left as it
  // is, and so is the file when the playlist was empty all along (only a user
  // who emptied it deletes it). Saving the settings is the caller's job.
  bool shutdown();

 private:
  PlaylistEntry* entryAt(int32_t index) const;
  // addFile's rules; with mustExist false a missing file is kept (an entry of
  // a playlist file), an existing folder is still refused.
  bool addEntry(const std::string& path, const std::optional<std::string>& title, bool mustExist);
  // Reads a playlist file into the playlist; a file that exists but cannot be
  // read sets unreadable and is said on stderr, with consequence after the
  // reason.
  bool loadEntries(const std::string& path, bool& unreadable, std::string_view consequence = {});
  void appendEntry(std::unique_ptr<PlaylistEntry> entry);
  void forgetPath(const PlaylistEntry& entry);
  void applyPlayerOptions();
  template <typename Change, typename... Args>
  void notify(Change change, const Args&... args) {
    // On a copy: a listener may add or remove listeners while it is told.
    const std::vector<PlaylistListener*> listeners = listeners_;
    for (PlaylistListener* listener : listeners) (listener->*change)(args...);
  }
  // Gives the row its display title again when that changed.
  void refreshRowText(int32_t index);
  int32_t pickUnplayed();
  // Moves to n as Next and Previous do.
  void stepTo(int32_t n);
  void playOrToggle(int32_t target, bool stopCurrent);
  void endOfTrack(bool failed);
  // Nothing follows: open the first entry (or a random one) without playing.
  void stopAtEnd();
  // Plays n, or, when it cannot be opened, the first entry after it that
  // opens, trying each entry at most once.
  void playOnFrom(int32_t n);
  void playingStep();

  PlayerEngine* engine_;                      // not owned; may be null
  settings::Settings& settings_;              // not owned
  PlaylistHost* host_;                        // not owned; never null
  std::vector<PlaylistListener*> listeners_;  // not owned

  std::vector<std::unique_ptr<PlaylistEntry>> entries_;
  // How many entries stand under each folded path, for a constant-time
  // duplicate test.
  std::unordered_map<std::string, int32_t> foldedPaths_;
  int32_t currentIndex_ = -1;
  // Set by every open that reaches the player.
  bool lastOpenSucceeded_ = false;
  // The playlist held an entry at some time in this run.
  bool everHadEntries_ = false;
  // The default playlist existed at start but could not be read.
  bool defaultPlaylistUnreadable_ = false;
  // The entry to resume could not be opened at start; until another entry
  // opens, ResumeTrack and ResumeTime keep their values.
  bool resumePending_ = false;
  std::mt19937 random_;
  std::vector<std::string> pluginExtensions_;
};

}  // namespace cadenzo::playlist
