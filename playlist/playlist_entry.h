// One entry of the playlist: a local audio file or an internet stream address.
#pragma once

#include <cstdint>
#include <string>

#include "cadenzo/map.h"

namespace cadenzo::playlist {

struct PlaylistEntry {
  // Full local path (UTF-8), or a stream address beginning with "http://".
  std::string path;
  // Title a playlist file gave, or the display title cached for a file
  // without a tag title; empty when there is none.
  std::string listTitle;
  // Copied from the player each time the entry is opened, and again when it
  // starts playing; duration 0 when not known.
  StreamInfo streamInfo{};
  // Read with the file when it is added without a title, and again from the
  // player each time the entry is opened.
  TagInfo tags{};
  // Opened while shuffle was on, in this shuffle cycle.
  bool played = false;
  // Scratch of a sort only.
  int32_t sortMark = 0;

  // path lower-cased (see text_fold.h), for the duplicate test.
  std::string foldedPath;
  // The text the list row was last given, so a changed title is noticed.
  std::string rowText;
};

}  // namespace cadenzo::playlist
