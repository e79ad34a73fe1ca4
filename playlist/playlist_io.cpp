// Filling the playlist from folders and playlist files, and saving it.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "playlist/folder_scan.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_model.h"

namespace cadenzo::playlist {

int32_t PlaylistModel::addFolder(const std::string& folder) {
  int32_t added = 0;
  for (const std::string& path : collectAudioFiles(folder, playableExtensions(), settings_.searchSubFolders != 0)) {
    // addFile refuses duplicates and files that cannot be added, so the result can be lower than
    // the number of files found.
    if (addFile(path)) ++added;
  }
  return added;
}

bool PlaylistModel::addPlaylistEntry(const std::string& folder, const std::string& entry,
                                     const std::optional<std::string>& title) {
  // With mustExist false a missing file is still added, but a folder is refused.
  return addEntry(resolvePlaylistEntry(folder, entry), title, false);
}

bool PlaylistModel::loadPlaylistFile(const std::string& path) {
  bool unreadable = false;
  return loadEntries(path, unreadable);
}

// An entry that is itself a playlist is added as an ordinary entry, not
// expanded, so a playlist naming itself cannot recurse.
bool PlaylistModel::loadEntries(const std::string& path, bool& unreadable, std::string_view consequence) {
  int error = 0;
  const std::optional<std::vector<PlaylistFileEntry>> entries = readPlaylistFile(path, &error);
  // Error 0 means an extension that is not a playlist's, and ENOENT a file that is not there. Both
  // return false without a message.
  unreadable = !entries && error != 0 && error != ENOENT;
  if (unreadable) {
    std::fprintf(stderr, "cadenzo: cannot read playlist %s: %s%.*s\n", path.c_str(), std::strerror(error),
                 static_cast<int>(consequence.size()), consequence.data());
  }
  if (!entries) return false;
  // Entries join those already in the list. A refused one does not change the result: true means
  // that the file was read, even when nothing was added.
  for (const PlaylistFileEntry& entry : *entries) addEntry(entry.path, entry.title, false);
  return true;
}

bool PlaylistModel::savePlaylistFile(const std::string& path) {
  std::vector<PlaylistFileEntry> out;
  out.reserve(entries_.size());
  for (int32_t i = 0; i < getEntryCount(); ++i) {
    const PlaylistEntry& entry = *entries_[static_cast<size_t>(i)];
    // getDisplayTitle may store a file's stem or a stream's name in the entry, so saving can fill
    // listTitle.
    out.push_back({entry.path, getDisplayTitle(i), m3uDurationSeconds(entry.streamInfo.duration)});
  }
  // An empty playlist makes saveM3u remove the file.
  return saveM3u(path, out);
}

std::string PlaylistModel::getDefaultPlaylistPath() {
  return platform::joinPath(platform::userFolder(), "cadenzo.m3u");
}

}  // namespace cadenzo::playlist
