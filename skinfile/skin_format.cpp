/*
 * Turns a skin file into the values the player uses. SkinValues starts out with the built-in
 * colours and flags, and readSkinValues replaces only what the file supplies in usable form, so an
 * early return still hands back a complete set. The colour table supplies both the key names and
 * the defaults, and skinColorKeyName shares its names with the skin builder.
 */
#include "skinfile/skin_format.h"

#include "skinfile/ini_reader.h"

namespace cadenzo::skinfile {

namespace {

// The rows of the table below must keep the order of SkinColorKey, because the enum value is the
// index.
struct ColorKeyInfo {
  std::string_view name;
  SkinColor defaultColor;
};

// Indexed by SkinColorKey.
constexpr std::array<ColorKeyInfo, kSkinColorCount> kColorKeys = {{
    {"DispColor", makeSkinColor(237, 237, 237)},
    {"InfoColor", makeSkinColor(15, 88, 139)},
    {"TitleColor", makeSkinColor(255, 255, 255)},
    {"SeekColor", makeSkinColor(24, 87, 166)},
    {"PeekColorL", makeSkinColor(185, 188, 21)},
    {"PeekColorR", makeSkinColor(159, 213, 27)},
    {"PlaylistBackColor", makeSkinColor(237, 237, 237)},
    {"PlaylistTextColor", makeSkinColor(0, 174, 239)},
    {"LyricsHighLightColor", makeSkinColor(246, 135, 6)},
    {"LyricsColor", makeSkinColor(46, 99, 165)},
    {"BMarkColor", makeSkinColor(248, 13, 118)},
    {"BMarkBackColor", makeSkinColor(243, 251, 11)},
}};

std::string bitmapPath(const IniFile& file, const std::string& folder, std::string_view key) {
  const auto value = readIniValue(file, kSkinSection, key);
  if (!value || value->empty()) return {};
  return folder + *value;
}

// A missing or empty value leaves flag as the caller set it. Text without a leading number, such
// as "yes", parses as 0 and so clears it.
void readFlag(const IniFile& file, std::string_view key, bool& flag) {
  const auto value = readIniValue(file, kSkinSection, key);
  if (value && !value->empty()) flag = parseIniInteger(*value) != 0;
}

}  // namespace

std::string_view skinColorKeyName(SkinColorKey key) { return kColorKeys[static_cast<size_t>(key)].name; }

SkinColor defaultSkinColor(SkinColorKey key) { return kColorKeys[static_cast<size_t>(key)].defaultColor; }

std::string sizedBackgroundKey(int screenWidth, int screenHeight) {
  return std::string(kBackgroundKey) + std::to_string(screenWidth) + "x" + std::to_string(screenHeight);
}

// The slash is kept so that a file name can be appended directly: "skins/blue.osk" gives "skins/".
std::string skinFolder(const std::string& skinPath) {
  const size_t slash = skinPath.rfind('/');
  return slash == std::string::npos ? std::string() : skinPath.substr(0, slash + 1);
}

SkinColor parseSkinColor(std::string_view text) {
  const size_t first = text.find(',');
  if (first == std::string_view::npos) return -1;
  const size_t second = text.find(',', first + 1);
  if (second == std::string_view::npos) return -1;
  // Parts out of range wrap instead of failing: "256,0,-1" becomes red 0, green 0, blue 255. In
  // "1,2,3,4" the blue part is "3,4", which reads as 3.
  return makeSkinColor(parseIniInteger(text.substr(0, first)),
                       parseIniInteger(text.substr(first + 1, second - first - 1)),
                       parseIniInteger(text.substr(second + 1)));
}

SkinValues::SkinValues() {
  for (size_t i = 0; i < kSkinColorCount; ++i) colors[i] = kColorKeys[i].defaultColor;
}

SkinColor SkinValues::panelColor(int index) const {
  return index >= 0 && index < static_cast<int>(kListColorBase) ? colors[static_cast<size_t>(index)] : 0;
}

// Counts from the first list colour: index 0 is colors[6], PlaylistBack, and index 5 is
// colors[11], BMarkBack.
SkinColor SkinValues::listColor(int index) const {
  return index >= 0 && index < static_cast<int>(kSkinColorCount - kListColorBase)
             ? colors[kListColorBase + static_cast<size_t>(index)]
             : 0;
}

SkinValues readSkinValues(const std::string& skinPath, int screenWidth, int screenHeight) {
  SkinValues skin;
  IniFile file;
  if (!file.open(skinPath)) return skin;
  const std::string folder = skinFolder(skinPath);
  // Both background paths are filled in independently, and no path is checked for existence here.
  skin.sizedBackgroundPath = bitmapPath(file, folder, sizedBackgroundKey(screenWidth, screenHeight));
  skin.backgroundPath = bitmapPath(file, folder, kBackgroundKey);
  skin.numberPath = bitmapPath(file, folder, kNumberKey);
  skin.statusPath = bitmapPath(file, folder, kStatusKey);
  skin.playOptionPath = bitmapPath(file, folder, kPlayOptionKey);
  readFlag(file, "Disp", skin.displayPanel);
  readFlag(file, "Playlist", skin.showPlaylist);
  for (size_t i = 0; i < kSkinColorCount; ++i) {
    const auto value = readIniValue(file, kSkinSection, kColorKeys[i].name);
    if (!value) continue;
    const SkinColor color = parseSkinColor(*value);
    // Without this test a malformed value would store -1 over the built-in colour.
    if (color != -1) skin.colors[i] = color;
  }
  return skin;
}

}  // namespace cadenzo::skinfile
