/*
 * Builds the list of presets to pick from and finds an entry in it by the start of its name.
 * Folders are scanned in the order given, and the first file to claim a name keeps it, so folder
 * order decides which copy wins. Sorting comes after that choice and affects only the order of the
 * result. Names are compared through lowerAscii, but stored and sorted in their original spelling.
 */
#include "settings/preset_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/paths.h"
#include "settings/effect_preset.h"

namespace cadenzo::settings {

namespace {

// stat follows symbolic links, so a link to a folder counts as one; a path that cannot be examined
// counts as no folder.
bool isFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes of non-ASCII UTF-8 text can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The name without the preset extension, or nullopt when the file is no preset.
std::optional<std::string> presetName(const std::string& fileName) {
  const std::string_view extension = kPresetExtension;
  // Refuses a file called just ".EQF", which would have an empty name, and keeps the subtraction
  // below from wrapping. "Rock.eqf" passes with 8 characters, giving a stem of 4 and the name
  // "Rock".
  if (fileName.size() <= extension.size()) return std::nullopt;
  const size_t stem = fileName.size() - extension.size();
  if (lowerAscii(std::string_view(fileName).substr(stem)) != lowerAscii(extension)) return std::nullopt;
  return fileName.substr(0, stem);
}

}  // namespace

std::optional<std::string> shippedPresetFolder() {
  const std::string program = platform::programFolder();
  if (program.empty()) return std::nullopt;
  for (const std::string& folder :
       {platform::joinPath(program, "Presets"), platform::joinPath(program, "../share/cadenzo/Presets")}) {
    if (isFolder(folder)) return folder;
  }
  return std::nullopt;
}

std::vector<PresetFile> listPresets(const std::vector<std::string>& folders) {
  std::vector<PresetFile> presets;
  std::vector<std::string> seen;  // lower-cased names
  for (const std::string& folder : folders) {
    for (const platform::FolderEntry& entry : platform::listFolder(folder)) {
      if (entry.isFolder) continue;
      auto name = presetName(entry.name);
      if (!name) continue;
      std::string key = lowerAscii(*name);
      // This also applies within one folder: of "Rock.EQF" and "rock.eqf" side by side, the one
      // listFolder returns first is kept.
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(std::move(key));
      presets.push_back({*name, platform::joinPath(folder, entry.name)});
    }
  }
  // The comparison is case-sensitive, so "Zoo" comes before "alpha".
  std::sort(presets.begin(), presets.end(), [](const PresetFile& a, const PresetFile& b) { return a.name < b.name; });
  return presets;
}

std::vector<PresetFile> listPresets() {
  std::vector<std::string> folders;
  // The user's folder has to be added first, since the earlier folder wins when names clash.
  if (auto user = presetFolder()) folders.push_back(*user);
  if (auto shipped = shippedPresetFolder()) folders.push_back(*shipped);
  return listPresets(folders);
}

std::optional<size_t> findPreset(const std::vector<PresetFile>& presets, const std::string& prefix) {
  // Every name starts with an empty string, so without this check an empty prefix would select the
  // first preset.
  if (prefix.empty()) return std::nullopt;
  const std::string wanted = lowerAscii(prefix);
  for (size_t i = 0; i < presets.size(); ++i) {
    // The first match in list order wins. With "Rock" and "Rock 2" in a sorted list, "rock" finds
    // "Rock", as the shorter name sorts first.
    if (lowerAscii(presets[i].name).starts_with(wanted)) return i;
  }
  return std::nullopt;
}

}  // namespace cadenzo::settings
