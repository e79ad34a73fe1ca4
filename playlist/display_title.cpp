// The title an entry shows in the lists and in saved playlists.
#include <string_view>

#include "platform/text.h"
#include "playlist/playlist_model.h"

namespace cadenzo::playlist {
namespace {

// A tag that fills all MAP_TAG_TEXT_UNITS units has no terminator; find then gives npos and substr
// keeps the whole array, so the view never runs past its end.
std::string tagText(const char16_t (&text)[MAP_TAG_TEXT_UNITS]) {
  std::u16string_view units(text, MAP_TAG_TEXT_UNITS);
  units = units.substr(0, units.find(u'\0'));
  return platform::utf16ToUtf8(units);
}

// The file name after the last "/", cut at its last dot.
std::string fileStem(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // Only the last extension goes: "a.b.mp3" gives "a.b", and ".mp3" gives an empty stem.
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace

std::string PlaylistModel::getDisplayTitle(int32_t index) {
  PlaylistEntry* entry = entryAt(index);
  if (entry == nullptr) return {};
  if (isStreamAddress(entry->path)) {
    char title[MAP_TEXT_BYTES] = {};
    // Only the current entry asks the engine. The name it reports is stored in listTitle, so the
    // row keeps it after another entry becomes current.
    if (index == currentIndex_ && engine_ != nullptr && mapGetStreamTitle(engine_, title, sizeof title) != 0 &&
        title[0] != '\0') {
      entry->listTitle = title;
    }
    return entry->listTitle.empty() ? entry->path : entry->listTitle;
  }
  const std::string title = tagText(entry->tags.title);
  if (!title.empty()) {
    const std::string artist = tagText(entry->tags.artist);
    return artist.empty() ? title : artist + " - " + title;
  }
  // A title from a playlist file is already in listTitle and is kept.
  if (entry->listTitle.empty()) entry->listTitle = fileStem(entry->path);
  return entry->listTitle;
}

}  // namespace cadenzo::playlist
