// Which entry comes next or before, under the shuffle and repeat settings,
// and the commands that change those settings.
#include <algorithm>

#include "commands/player_modes.h"
#include "platform/sync.h"
#include "playlist/playlist_model.h"

namespace cadenzo::playlist {

int32_t PlaylistModel::clearPlayedMarks() {
  for (auto& entry : entries_) entry->played = false;
  return getEntryCount();
}

// Draws modulo the count until an unplayed entry comes up; the caller makes
// sure one exists.
int32_t PlaylistModel::pickUnplayed() {
  const auto count = static_cast<uint32_t>(entries_.size());
  for (;;) {
    // The draw is unsigned, so the remainder lies in 0 to count - 1: 4294967295 with 10 entries
    // gives 5. An empty list would divide by zero; nextIndex returns before that.
    const uint32_t index = static_cast<uint32_t>(random_()) % count;
    if (!entries_[index]->played) return static_cast<int32_t>(index);
  }
}

int32_t PlaylistModel::nextIndex(bool autoAdvance, bool failed) {
  if (entryAt(currentIndex_) == nullptr) return -1;
  // With both flags false the end of the list wraps to 0 even under kRepeatNone; with 5 entries,
  // index 4 gives 0 then, but -1 when a track ended by itself.
  const bool stopAtEnd = failed || (autoAdvance && settings_.repeat == commands::kRepeatNone);
  if (settings_.shuffle == 0) {
    if (currentIndex_ < getEntryCount() - 1) return currentIndex_ + 1;
    return stopAtEnd ? -1 : 0;
  }
  const bool anyUnplayed = std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return !e->played; });
  if (!anyUnplayed) {
    // Cleared before either way out: the pick below would loop forever with every entry marked,
    // and after a -1 the next round still starts with all entries unplayed.
    clearPlayedMarks();
    if (stopAtEnd) return -1;
  }
  return pickUnplayed();
}

int32_t PlaylistModel::previousIndex() const {
  if (entryAt(currentIndex_) == nullptr) return -1;
  if (settings_.shuffle != 0) return currentIndex_;
  return currentIndex_ > 0 ? currentIndex_ - 1 : getEntryCount() - 1;
}

void PlaylistModel::cycleRepeat() {
  // Steps 0, 1, 2 and back to 0; a stored value outside that range, such as 7, also lands on 0.
  settings_.repeat = settings_.repeat >= commands::kRepeatNone && settings_.repeat < commands::kRepeatOne
                         ? settings_.repeat + 1
                         : commands::kRepeatNone;
  host_->playOptionsChanged();
}

void PlaylistModel::setRepeat(int32_t repeat) {
  if (repeat < commands::kRepeatNone || repeat > commands::kRepeatOne) return;
  settings_.repeat = repeat;
  host_->playOptionsChanged();
}

void PlaylistModel::toggleShuffle() {
  if (settings_.shuffle == 0) {
    settings_.shuffle = 1;
    random_.seed(platform::tickCountMs());
    // Counts the current entry as played, so the first pick falls on another one while any is
    // unplayed.
    if (PlaylistEntry* current = entryAt(currentIndex_)) current->played = true;
  } else {
    settings_.shuffle = 0;
    clearPlayedMarks();
  }
  host_->playOptionsChanged();
}

}  // namespace cadenzo::playlist
