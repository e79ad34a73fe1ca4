// Sorting the playlist; the current entry and each row's selection state
// travel with their entries.
#include <algorithm>
#include <numeric>
#include <string_view>

#include "playlist/playlist_model.h"
#include "playlist/text_fold.h"

namespace cadenzo::playlist {
namespace {

// Bits of sortMark, which carry a row's state inside its entry while the entry's index changes.
constexpr int32_t kMarkFocused = 0x0001;
constexpr int32_t kMarkSelected = 0x0002;
constexpr int32_t kMarkCurrent = 0x8000;

std::string_view fileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The artist text up to its terminator; an entry without tags has none and
// sorts first. Compared code unit by code unit.
std::u16string_view artist(const TagInfo& tags) {
  std::u16string_view units(tags.artist, MAP_TAG_TEXT_UNITS);
  // Without a terminator find gives npos, and substr then keeps the whole array.
  return units.substr(0, units.find(u'\0'));
}

}  // namespace

bool PlaylistModel::sortPlaylist(int32_t key) {
  if (key != kSortByFileName && key != kSortByPath && key != kSortByArtist && key != kSortReverse) return false;
  if (entries_.empty()) return false;
  // The host knows rows by their old index, so their state must be collected before anything
  // moves.
  for (int32_t i = 0; i < getEntryCount(); ++i) {
    const RowState state = host_->rowState(i);
    entries_[static_cast<size_t>(i)]->sortMark = (i == currentIndex_ ? kMarkCurrent : 0) |
                                                 (state.selected ? kMarkSelected : 0) |
                                                 (state.focused ? kMarkFocused : 0);
  }

  if (key == kSortReverse) {
    std::reverse(entries_.begin(), entries_.end());
  } else {
    // Old positions are sorted instead of the entries: file names b, a, c give the order 1, 0, 2.
    std::vector<size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (key == kSortByArtist) {
      // Stable, so entries with the same artist keep their present order among themselves.
      std::stable_sort(order.begin(), order.end(),
                       [&](size_t a, size_t b) { return artist(entries_[a]->tags) < artist(entries_[b]->tags); });
    } else {
      // Folded once per entry rather than at each comparison; keys are looked up by old position,
      // like the entries.
      std::vector<std::string> keys;
      keys.reserve(entries_.size());
      for (const auto& entry : entries_) {
        keys.push_back(key == kSortByPath ? entry->foldedPath : foldCase(fileName(entry->path)));
      }
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    }
    std::vector<std::unique_ptr<PlaylistEntry>> sorted;
    sorted.reserve(entries_.size());
    // Each move leaves a null pointer in entries_, so nothing may read the list until the next
    // line replaces it.
    for (size_t i : order) sorted.push_back(std::move(entries_[i]));
    entries_ = std::move(sorted);
  }

  // Without a current entry no mark is set and currentIndex_ stays -1.
  for (int32_t i = 0; i < getEntryCount(); ++i) {
    if ((entries_[static_cast<size_t>(i)]->sortMark & kMarkCurrent) != 0) currentIndex_ = i;
  }
  std::vector<SortedRow> rows;
  rows.reserve(entries_.size());
  for (int32_t i = 0; i < getEntryCount(); ++i) {
    PlaylistEntry& entry = *entries_[static_cast<size_t>(i)];
    // Must follow the reordering, since the title is looked up by the new index.
    entry.rowText = getDisplayTitle(i);
    rows.push_back({entry.rowText, {(entry.sortMark & kMarkSelected) != 0, (entry.sortMark & kMarkFocused) != 0}});
    entry.sortMark = 0;
  }
  // Sent once currentIndex_ and the row texts match the new order, so a listener that asks the
  // model back sees the sorted list.
  notify(&PlaylistListener::rowsReordered, rows);
  host_->refreshView();
  return true;
}

}  // namespace cadenzo::playlist
