// Construction, editing and reading of the playlist.
#include "playlist/playlist_model.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "platform/sync.h"
#include "playlist/folder_scan.h"
#include "playlist/playlist_file.h"
#include "playlist/text_fold.h"

namespace cadenzo::playlist {
namespace {

// Stands in when no host is given, so host_ is never null and its callers need no test. It is made
// on first use and shared by all models.
PlaylistHost& idleHost() {
  static PlaylistHost host;
  return host;
}

}  // namespace

PlaylistModel::PlaylistModel(PlayerEngine* engine, settings::Settings& settings, PlaylistHost* host)
    : engine_(engine),
      settings_(settings),
      host_(host != nullptr ? host : &idleHost()),
      random_(platform::tickCountMs()) {}

void PlaylistModel::addListener(PlaylistListener* listener) {
  // A listener registered twice would be told of each change twice.
  if (listener != nullptr && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void PlaylistModel::removeListener(PlaylistListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void PlaylistModel::setPluginExtensions(std::vector<std::string> extensions) {
  pluginExtensions_ = std::move(extensions);
}

std::vector<std::string> PlaylistModel::playableExtensions() const { return audioExtensions(pluginExtensions_); }

// Returns null for an index outside the list, including the -1 that currentIndex_ holds when
// nothing is current; callers rely on this as their range check.
PlaylistEntry* PlaylistModel::entryAt(int32_t index) const {
  if (index < 0 || index >= getEntryCount()) return nullptr;
  return entries_[static_cast<size_t>(index)].get();
}

const PlaylistEntry* PlaylistModel::getEntry(int32_t index) const { return entryAt(index); }

bool PlaylistModel::isStreamAddress(const std::string& path) { return playlist::isStreamAddress(path); }

bool PlaylistModel::isPlayable(const std::string& path) {
  if (isStreamAddress(path)) return true;
  struct stat info {};
  // Anything that exists and is not a folder passes; whether it can be read or decoded is not
  // tested.
  return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool PlaylistModel::isFolder(const std::string& path) {
  struct stat info {};
  return !isStreamAddress(path) && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PlaylistModel::isDuplicate(const std::string& path) const {
  // With addExisting on, the same path may be in the list several times, which is why foldedPaths_
  // holds counts.
  if (settings_.addExisting != 0) return false;
  return foldedPaths_.contains(foldCase(path));
}

bool PlaylistModel::addFile(const std::string& path, const std::optional<std::string>& title) {
  return addEntry(path, title, true);
}

bool PlaylistModel::addEntry(const std::string& path, const std::optional<std::string>& title, bool mustExist) {
  if (engine_ == nullptr || path.empty() || isDuplicate(path)) return false;
  // Files added directly must exist. Entries from a playlist may be missing, and only a folder is
  // refused.
  if (mustExist ? !isPlayable(path) : isFolder(path)) return false;
  auto entry = std::make_unique<PlaylistEntry>();
  if (title) {
    // A given title, even an empty one, means that the file's tags are not read here.
    entry->listTitle = *title;
  } else {
    mapReadFileTag(engine_, path.c_str(), &entry->tags);
  }
  entry->path = path;
  entry->foldedPath = foldCase(path);
  appendEntry(std::move(entry));
  ensureCurrent();
  return true;
}

void PlaylistModel::appendEntry(std::unique_ptr<PlaylistEntry> entry) {
  everHadEntries_ = true;
  // A new key starts at 0. This has to come before the move below, which leaves entry null.
  ++foldedPaths_[entry->foldedPath];
  entries_.push_back(std::move(entry));
  const int32_t row = getEntryCount() - 1;
  // getDisplayTitle works by index, so the entry must already be in entries_. The text is stored
  // as sent, so refreshRowText can later compare against it.
  entries_.back()->rowText = getDisplayTitle(row);
  notify(&PlaylistListener::rowAppended, row, entries_.back()->rowText);
}

void PlaylistModel::forgetPath(const PlaylistEntry& entry) {
  const auto found = foldedPaths_.find(entry.foldedPath);
  // With two copies of a path, removing one takes the count from 2 to 1 and isDuplicate still
  // finds it; the key goes with the last copy.
  if (found != foldedPaths_.end() && --found->second <= 0) foldedPaths_.erase(found);
}

bool PlaylistModel::moveUp(int32_t index) {
  if (index <= 0 || index >= getEntryCount()) return false;
  std::swap(entries_[static_cast<size_t>(index)], entries_[static_cast<size_t>(index - 1)]);
  // currentIndex_ follows the entry, not the row. With 3 current, moveUp(3) makes it 2, while
  // moveUp(4) pushes the current entry down to 4.
  if (currentIndex_ == index) {
    currentIndex_ = index - 1;
  } else if (currentIndex_ == index - 1) {
    currentIndex_ = index;
  }
  notify(&PlaylistListener::rowsSwapped, index - 1, index);
  return true;
}

bool PlaylistModel::moveDown(int32_t index) {
  if (index < 0 || index >= getEntryCount() - 1) return false;
  return moveUp(index + 1);
}

bool PlaylistModel::moveRows(const std::vector<int32_t>& rows, bool up) {
  if (rows.empty()) return false;
  // rows must be in ascending order. When the outermost one is already at the edge nothing moves,
  // so the selection keeps its shape.
  if (up ? rows.front() <= 0 : rows.back() >= getEntryCount() - 1) return false;
  if (up) {
    // Going up, the lowest index moves first: rows 2 and 3 become 1 and 2. In the other order the
    // two would only trade places with each other. Going down needs the reverse for the same
    // reason.
    for (int32_t row : rows) moveUp(row);
  } else {
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) moveDown(*row);
  }
  return true;
}

void PlaylistModel::deleteRows(const std::vector<int32_t>& rows) {
  // Working from the end keeps the remaining indexes valid, provided that rows is ascending.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) deleteEntry(*row);
}

bool PlaylistModel::deleteEntry(int32_t index) {
  if (entryAt(index) == nullptr) return false;
  // This needs the entry's foldedPath, so it must come before the erase.
  forgetPath(*entries_[static_cast<size_t>(index)]);
  entries_.erase(entries_.begin() + index);
  notify(&PlaylistListener::rowRemoved, index);
  if (entries_.empty()) {
    closePlayback();
    currentIndex_ = -1;
    host_->dropLyrics();
    host_->refreshView();
    return true;
  }
  if (index == currentIndex_) {
    stopPlayback();
    host_->refreshView();
    // After the erase, index names the entry that moved up into the gap, so the old value would
    // mark the wrong one as current.
    currentIndex_ = -1;
    // The following entry now has the same index. Deleting the last of five leaves index 4 with a
    // count of 4, so entry 0 is opened instead.
    openEntry(index < getEntryCount() ? index : 0);
  } else if (index < currentIndex_) {
    // With 5 current, deleting 2 moves the current entry to 4; playback is left alone.
    --currentIndex_;
  }
  return true;
}

void PlaylistModel::clearPlaylist() {
  closePlayback();
  currentIndex_ = -1;
  entries_.clear();
  foldedPaths_.clear();
  notify(&PlaylistListener::rowsCleared);
  host_->refreshView();
}

void PlaylistModel::refreshRowText(int32_t index) {
  PlaylistEntry* entry = entryAt(index);
  if (entry == nullptr) return;
  std::string text = getDisplayTitle(index);
  // Unchanged text sends no notification, so repeated calls cost the listeners nothing.
  if (text == entry->rowText) return;
  entry->rowText = std::move(text);
  notify(&PlaylistListener::rowTextChanged, index, entry->rowText);
}

}  // namespace cadenzo::playlist
