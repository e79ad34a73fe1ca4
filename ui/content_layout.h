// The content zone below the top zone: where the playlist list view and the
// two lyrics panes sit for each display mode ("ShowMode"), in view pixels.
#pragma once

#include <QRect>
#include <cstdint>

namespace cadenzo::ui {

struct ContentLayout {
  // A hidden child keeps a place of its own (the list view its mode 0 place,
  // the panes their mode 3 places), so its geometry is always sound.
  QRect playlist;
  QRect lyricsPane;
  QRect comparisonPane;
  bool playlistShown = false;  // before the skin's "Playlist" flag, which the window applies in modes 0 and 1
  bool lyricsShown = false;
  bool comparisonShown = false;
  // Height P the panes are composed at (their width is the rectangles'); 0
  // in mode 0. In mode 3 it is one pixel taller than each pane.
  int32_t paneHeight = 0;
};

// Mode 0 playlist; 1 a short playlist above the lyrics pane; 2 the lyrics
// pane; 3 the lyrics and comparison panes. Another mode value lays out as 0.
// With A = H − M − 97, every child starts at x 6 and is W − 11 wide.
ContentLayout contentLayout(int screenWidth, int screenHeight, int menuHeight, int32_t showMode);

}  // namespace cadenzo::ui
