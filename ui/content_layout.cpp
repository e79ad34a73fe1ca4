/*
 * Computes the content zone's rectangles from plain numbers, without touching a widget. Default
 * places for the three children are set first, then the mode's case changes only what differs and
 * marks what is shown, so hidden children keep their defaults.
 */
#include "ui/content_layout.h"

#include <algorithm>

#include "commands/player_modes.h"
#include "ui/main_view_geometry.h"

namespace cadenzo::ui {

namespace {

constexpr int kChildX = 6;
constexpr int kShortPlaylistHeight = 40;
constexpr int kPaneBelowShortPlaylistY = 107;

}  // namespace

ContentLayout contentLayout(int screenWidth, int screenHeight, int menuHeight, int32_t showMode) {
  // Sizes are kept at 0 or more so that a screen too small for the layout
  // gives empty children, never rectangles of negative size.
  auto height = [](int value) { return std::max(value, 0); };
  const int width = std::max(screenWidth - 11, 0);
  const int a = screenHeight - menuHeight - 97;
  const int halfA = a / 2;
  const int y = kTopZoneHeight;

  ContentLayout layout;
  layout.playlist = QRect(kChildX, y, width, height(a));
  layout.lyricsPane = QRect(kChildX, y, width, height(halfA - 1));
  // For screen height 320 and menu height 26, a is 197 and halfA 98: this pane starts at y 164 and
  // is 97 high.
  layout.comparisonPane = QRect(kChildX, halfA + 66, width, height(halfA - 1));
  switch (showMode) {
    case commands::kShowPlaylistAndLyrics:
      // setHeight keeps the top edge, so only the bottom of the list moves up.
      layout.playlist.setHeight(kShortPlaylistHeight);
      layout.playlistShown = true;
      // With the same 320 and 26 the height is 157, ending at y 264.
      layout.lyricsPane = QRect(kChildX, kPaneBelowShortPlaylistY, width, height(screenHeight - menuHeight - 137));
      layout.lyricsShown = true;
      layout.paneHeight = height(screenHeight - menuHeight - 137);
      break;
    case commands::kShowLyrics:
      layout.lyricsPane = QRect(kChildX, y, width, height(a));
      layout.lyricsShown = true;
      layout.paneHeight = height(a);
      break;
    case commands::kShowLyricsAndComparison:
      layout.lyricsShown = true;
      layout.comparisonShown = true;
      layout.paneHeight = height(halfA);
      break;
    default: layout.playlistShown = true; break;
  }
  return layout;
}

}  // namespace cadenzo::ui
