// The skin file format shared by the player and the skin builder: one section
// of keys naming bitmaps beside the skin file, colours and two flags.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cadenzo::skinfile {

inline constexpr std::string_view kSkinSection = "Cadenzo Skin SmartPhone";
inline constexpr std::string_view kSkinExtension = ".osk";

// A colour value: red + 256 × green + 65536 × blue, each 0..255.
using SkinColor = int32_t;

inline constexpr SkinColor makeSkinColor(int red, int green, int blue) {
  return (red & 0xff) | (green & 0xff) << 8 | (blue & 0xff) << 16;
}

// The twelve colour keys. The first six are the player's panel colours
// (index 0..5), the rest its list colours (index 0..5 after kListColorBase).
enum class SkinColorKey : size_t {
  Disp,
  Info,
  Title,
  Seek,
  PeekL,
  PeekR,
  PlaylistBack,
  PlaylistText,
  LyricsHighLight,
  Lyrics,
  BMark,
  BMarkBack,
};
inline constexpr size_t kSkinColorCount = 12;
inline constexpr size_t kListColorBase = 6;

std::string_view skinColorKeyName(SkinColorKey key);
SkinColor defaultSkinColor(SkinColorKey key);

// Bitmap keys and the cell sizes of the strips, in pixels.
inline constexpr std::string_view kBackgroundKey = "Background";
inline constexpr std::string_view kNumberKey = "Number";
inline constexpr std::string_view kStatusKey = "Status";
inline constexpr std::string_view kPlayOptionKey = "PlayOption";
inline constexpr int kNumberCellWidth = 8, kNumberCellHeight = 12;
inline constexpr int kStatusCellWidth = 23, kStatusCellHeight = 23;
inline constexpr int kPlayOptionCellWidth = 10, kPlayOptionCellHeight = 7;

// "Background" followed by the screen size, e.g. "Background176x220".
std::string sizedBackgroundKey(int screenWidth, int screenHeight);

// The folder part of a skin path, up to and including its last "/"; empty
// when the path has none.
std::string skinFolder(const std::string& skinPath);

// "r,g,b": the text up to the first comma is red, up to the second green, the
// rest blue, each read as a decimal number cut to its low 8 bits; -1 when the
// text has fewer than two commas.
SkinColor parseSkinColor(std::string_view text);

// What the player takes from a skin file; bitmaps are left to the caller to
// load, falling back to the built-in ones when a file does not load.
struct SkinValues {
  // Files to try for the background, in order: the screen-size key, then
  // "Background". Empty when the key is missing or empty.
  std::string sizedBackgroundPath;
  std::string backgroundPath;
  std::string numberPath;
  std::string statusPath;
  std::string playOptionPath;
  std::array<SkinColor, kSkinColorCount> colors{};  // indexed by SkinColorKey
  bool displayPanel = false;                        // "Disp"
  bool showPlaylist = true;                         // "Playlist"

  SkinValues();
  SkinColor color(SkinColorKey key) const { return colors[static_cast<size_t>(key)]; }
  // 0 (black) for an index outside 0..5.
  SkinColor panelColor(int index) const;
  SkinColor listColor(int index) const;
};

// Never fails: an empty path, an unreadable file, a missing key or a value
// that does not parse leaves the built-in value for that item.
SkinValues readSkinValues(const std::string& skinPath, int screenWidth, int screenHeight);

}  // namespace cadenzo::skinfile
