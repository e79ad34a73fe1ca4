// The player's skin: the background and image strips of the main view, its
// colours and two flags, read from a skin file with the built-in skin standing
// in for whatever is missing or cannot be read. Owned by the main window;
// user-interface thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <array>
#include <optional>
#include <string>

#include "skinfile/skin_format.h"
#include "ui/image_strip.h"

namespace cadenzo::ui {

// Strip indices; 1 to 3 (buttons), 6 and 7 (volume track and knob) are never
// provided by a skin file and stay absent.
inline constexpr int kNumberStrip = 0;
inline constexpr int kStatusStrip = 4;
inline constexpr int kPlayOptionStrip = 5;
inline constexpr int kStripSlots = 8;

// Cells of the number strip after the digits 0 to 9.
inline constexpr int kColonCell = 10;

// Cells of the status strip.
enum StatusCell : int {
  kStatusStopped = 0,
  kStatusPlaying = 1,
  kStatusPaused = 2,
  kStatusNext = 3,      // shown while the player is starting
  kStatusPrevious = 4,  // not shown by the player
  kStatusAB = 5,        // instead of playing or next while point A is set
};

// Cells of the play option strip.
enum PlayOptionCell : int {
  kRepeatAllCell = 0,
  kShuffleCell = 1,
  kRepeatOneCell = 2,
};

// The cell that shows "repeat one": a strip of fewer than three cells has
// none of its own and shows the repeat-all cell.
int repeatOneCell(const ImageStrip& playOptions);

// Largest bitmaps taken from a skin file; a larger one counts as unreadable.
inline constexpr QSize kMaxBackgroundSize{4096, 4096};
inline constexpr QSize kMaxStripSize{4096, 1024};

// The built-in bitmaps, compiled into the library.
inline constexpr const char* kBuiltinBackground = ":/builtin-skin/background.bmp";
inline constexpr const char* kBuiltinNumber = ":/builtin-skin/number.bmp";
inline constexpr const char* kBuiltinStatus = ":/builtin-skin/status.bmp";
inline constexpr const char* kBuiltinPlayOption = ":/builtin-skin/playoption.bmp";

class Skin {
 public:
  // Holds the default colours and flags and no bitmaps until loadSkin().
  Skin() = default;

  // Releases the current skin, then reads the skin file at path (UTF-8 on
  // disk as the file system has it) for a screen of the given size. Never
  // fails: an empty path, an unreadable file, a missing key, an unreadable
  // bitmap or a malformed colour leaves the built-in value for that item.
  void loadSkin(const std::string& path, int screenWidth, int screenHeight);

  // Drops the background and the strips and resets colours and flags to the
  // defaults.
  void releaseSkin();

  // Never null after loadSkin(); null after releaseSkin(). Format_RGB32.
  const QImage& background() const { return background_; }

  // Null for an index that holds no strip, one outside 0..7 included, and
  // for every index after releaseSkin(). Valid until the next loadSkin() or
  // releaseSkin().
  const ImageStrip* strip(int index) const;

  // Panel colours 0..5: "DispColor", "InfoColor", "TitleColor", "SeekColor",
  // "PeekColorL", "PeekColorR". List colours 0..5: "PlaylistBackColor",
  // "PlaylistTextColor", "LyricsHighLightColor", "LyricsColor", "BMarkColor",
  // "BMarkBackColor". Black for an index outside 0..5.
  QColor panelColor(int index) const;
  QColor listColor(int index) const;
  QColor color(skinfile::SkinColorKey key) const;

  bool displayPanel() const { return values_.displayPanel; }  // "Disp"
  bool showPlaylist() const { return values_.showPlaylist; }  // "Playlist"

 private:
  QImage background_;
  std::array<std::optional<ImageStrip>, kStripSlots> strips_;
  skinfile::SkinValues values_;  // colours and flags; its paths are not kept
};

}  // namespace cadenzo::ui
