// The player window's playlist commands and its reaction to the player's
// state messages.
#include "commands/player_modes.h"
#include "playlist/playlist_model.h"

namespace cadenzo::playlist {

void PlaylistModel::stepTo(int32_t n) {
  if (n == -1 || engine_ == nullptr) return;
  const bool wasStopped = mapGetState(engine_) == PLAY_STOPPED;
  openEntry(n);
  if (!wasStopped) playEntry(-1);
}

// Manual Next wraps from the last entry to the first whatever Repeat says.
void PlaylistModel::next() { stepTo(nextIndex(false, false)); }

void PlaylistModel::previous() { stepTo(previousIndex()); }

void PlaylistModel::playOrToggle(int32_t target, bool stopCurrent) {
  if (engine_ == nullptr || target < 0) return;
  switch (mapGetState(engine_)) {
    case PLAY_STOPPED: playEntry(target); break;
    case PLAY_PLAYING:
    case PLAY_PAUSED:
      if (target != currentIndex_) {
        playEntry(target);
      } else if (stopCurrent) {
        stop();
      } else {
        togglePause();
      }
      break;
    case PLAY_STARTING: togglePause(); break;
    default: break;
  }
}

void PlaylistModel::playPause(int32_t target) { playOrToggle(target, false); }

void PlaylistModel::playStop(int32_t target) { playOrToggle(target, true); }

void PlaylistModel::stop() {
  if (engine_ == nullptr) return;
  const bool stopped = mapGetState(engine_) == PLAY_STOPPED;
  if (settings_.resume != 0 && !stopped) settings_.resumeTime = mapGetPosition(engine_);
  // A second Stop releases the audio device.
  if (stopped) mapCloseDevice(engine_);
  stopPlayback();
  if (settings_.shuffle != 0) {
    clearPlayedMarks();
    if (PlaylistEntry* current = entryAt(currentIndex_)) current->played = true;
  }
  if (settings_.resume != 0) {
    seekTo(settings_.resumeTime);
    settings_.resumeTime = 0;
  }
  host_->refreshView();
}

// The player bounds the position.
void PlaylistModel::rewind() {
  if (engine_ != nullptr) seekTo(mapGetPosition(engine_) - kSkipMs);
}

void PlaylistModel::fastForward() {
  if (engine_ != nullptr) seekTo(mapGetPosition(engine_) + kSkipMs);
}

void PlaylistModel::handleStateMessage(int32_t state, bool failed) {
  if (engine_ == nullptr) return;
  if (state == PLAY_STOPPED) {
    endOfTrack(failed);
  } else if (state == PLAY_PLAYING) {
    playingStep();
  }
}

void PlaylistModel::endOfTrack(bool failed) {
  stopPlayback();
  if (settings_.repeat == commands::kRepeatOne) {
    if (failed) {
      closePlayback();
      openEntry(currentIndex_);
    } else {
      playEntry(-1);
    }
    return;
  }
  const int32_t n = nextIndex(true, failed);
  if (n == -1) {
    stopAtEnd();
  } else if (failed) {
    openEntry(n);
  } else {
    playOnFrom(n);
  }
}

void PlaylistModel::stopAtEnd() {
  host_->refreshView();
  // With shuffle the first call cleared the marks, so this one picks a
  // random entry. Nothing plays.
  openEntry(settings_.shuffle != 0 ? nextIndex(true, false) : 0);
}

// A track ran to its end and the next entry's file is missing or unreadable:
// the music goes on with the first entry after it that opens. Under Repeat
// All that is at most one round; an entry that opens but cannot start ends
// the search, since the next would not start either.
void PlaylistModel::playOnFrom(int32_t n) {
  for (int32_t tries = getEntryCount(); tries > 0; --tries) {
    if (playEntry(n) || lastOpenSucceeded_) return;
    // Not picked again by shuffle in this cycle.
    if (settings_.shuffle != 0) entryAt(n)->played = true;
    n = nextIndex(true, false);
    if (n == -1) {
      stopAtEnd();
      return;
    }
  }
}

void PlaylistModel::playingStep() {
  PlaylistEntry* current = entryAt(currentIndex_);
  if (current == nullptr) return;
  mapGetStreamInfo(engine_, &current->streamInfo);
  host_->refreshView();
  refreshRowText(currentIndex_);
}

}  // namespace cadenzo::playlist
