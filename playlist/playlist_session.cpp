// The playlist at program start and exit, and the paths a start or the file
// browser hands over.
#include "platform/paths.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_model.h"

namespace cadenzo::playlist {

void PlaylistModel::startWithDefaultPlaylist() {
  if (settings_.saveDefPlayList == 0) return;
  // Held at 0 while loading, so that no add opens an entry.
  currentIndex_ = 0;
  const std::string path = getDefaultPlaylistPath();
  loadEntries(path, defaultPlaylistUnreadable_, "; it is kept as it is and not saved over");
  currentIndex_ = -1;
  if (settings_.resume != 0 && settings_.resumeTrack != -1 && settings_.resumeTrack < getEntryCount()) {
    // The resume entry's file may be missing only for now (a drive not
    // mounted yet): its place is kept for the next start.
    resumePending_ = !openEntry(settings_.resumeTrack);
    if (currentIndex_ == -1) {
      ensureCurrent();
    } else if (!resumePending_) {
      seekTo(settings_.resumeTime);
      settings_.resumeTime = 0;
    }
  } else {
    ensureCurrent();
  }
  if (settings_.playOnStart != 0) playEntry(-1);
}

void PlaylistModel::startWithPaths(const std::vector<std::string>& paths) {
  clearPlaylist();
  for (const std::string& path : paths) {
    if (isFolder(path)) {
      addFolder(path);
    } else if (isPlaylistFile(path)) {
      loadPlaylistFile(path);
    } else {
      addFile(path);
    }
  }
  host_->refreshView();
  playEntry(-1);
}

void PlaylistModel::openFiles(const std::vector<std::string>& paths, bool add) {
  // Done with nothing ticked is no choice: the playlist and playback stay.
  if (paths.empty()) return;
  if (!add) clearPlaylist();
  for (const std::string& path : paths) {
    if (isPlaylistFile(path)) {
      loadPlaylistFile(path);
    } else {
      addFile(path);
    }
  }
  if (!add && !entries_.empty()) playEntry(-1);
  host_->refreshView();
}

bool PlaylistModel::shutdown() {
  if (settings_.resume != 0 && !(resumePending_ && currentIndex_ == settings_.resumeTrack)) {
    settings_.resumeTrack = currentIndex_;
    settings_.resumeTime = engine_ != nullptr ? mapGetPosition(engine_) : 0;
  }
  closePlayback();
  if (engine_ != nullptr) mapCloseDevice(engine_);
  if (settings_.saveDefPlayList == 0 || defaultPlaylistUnreadable_) return true;
  if (entries_.empty() && !everHadEntries_) return true;
  platform::makeFolders(platform::userFolder());
  return savePlaylistFile(getDefaultPlaylistPath());
}

}  // namespace cadenzo::playlist
