// Opening, playing and stopping entries in the player.
#include "playlist/playlist_model.h"

namespace cadenzo::playlist {

void PlaylistModel::applyPlayerOptions() {
  const OutputOptions output = settings_.outputOptions();
  const StreamingOptions streaming = settings_.streamingOptions();
  mapSetOutputOptions(engine_, &output);
  mapSetStreamingOptions(engine_, &streaming);
}

int32_t PlaylistModel::ensureCurrent() {
  if (currentIndex_ == -1) openEntry(0);
  return currentIndex_;
}

bool PlaylistModel::openEntry(int32_t index) {
  PlaylistEntry* entry = entryAt(index);
  if (entry == nullptr || engine_ == nullptr) return false;
  stopPlayback();
  host_->refreshView();
  applyPlayerOptions();
  // The stop above has already rewound the open entry.
  if (index == currentIndex_ && lastOpenSucceeded_) return true;

  const bool stream = isStreamAddress(entry->path);
  const char* path = entry->path.c_str();
  const bool opened = (stream ? mapOpenStream(engine_, path) : mapOpenFile(engine_, path)) != 0;
  // A stream has no lyrics; the last song's must not run on its clock.
  if (stream) host_->dropLyrics();
  if (opened) {
    if (!stream) host_->loadLyrics(entry->path);
    mapGetStreamInfo(engine_, &entry->streamInfo);
    TagInfo tag{};
    if (mapGetTag(engine_, &tag) != 0) entry->tags = tag;
    if (settings_.shuffle != 0) entry->played = true;
  }
  host_->hideVolumeIndication();
  if (opened) {
    resumePending_ = false;
  } else {
    host_->openFailed();
  }
  currentIndex_ = index;
  host_->refreshView();
  notify(&PlaylistListener::currentRowChanged, index);
  lastOpenSucceeded_ = opened;
  if (opened) notify(&PlaylistListener::currentRowOpened, index);
  // Tags read at the open may give the row a new title.
  refreshRowText(index);
  return opened;
}

bool PlaylistModel::playEntry(int32_t index) {
  if (engine_ == nullptr) return false;
  if (index == -1 || index == currentIndex_) {
    index = currentIndex_;
    PlaylistEntry* current = entryAt(index);
    if (current != nullptr && !host_->lyricsLoaded()) host_->loadLyrics(current->path);
    // Played again without a reopen (the shuffle pick fell on the entry that
    // just ended): it still counts for this cycle, or it could come up again
    // and again.
    if (current != nullptr && settings_.shuffle != 0) current->played = true;
  } else if (!openEntry(index)) {
    return false;
  }
  host_->clearAbMarks();
  applyPlayerOptions();
  if (mapPlay(engine_) != 0) return true;
  // The retry must really reopen: after closePlayback (a failed run under
  // Repeat One) the player holds nothing although the last open succeeded.
  lastOpenSucceeded_ = false;
  openEntry(index);
  return mapPlay(engine_) != 0;
}

void PlaylistModel::togglePause() {
  if (engine_ != nullptr) mapPause(engine_);
}

void PlaylistModel::stopPlayback() {
  if (engine_ == nullptr) return;
  mapStop(engine_);
  host_->discardStateMessages();
}

void PlaylistModel::closePlayback() {
  if (engine_ == nullptr) return;
  stopPlayback();
  mapClose(engine_);
}

bool PlaylistModel::seekTo(int32_t ms) { return engine_ != nullptr && mapSeek(engine_, ms) != 0; }

}  // namespace cadenzo::playlist
