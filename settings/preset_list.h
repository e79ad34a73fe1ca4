// The effect presets a user can pick: the user's own "Presets" folder and the
// presets shipped with the program, merged into one list.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cadenzo::settings {

struct PresetFile {
  std::string name;  // file name without ".EQF"; what the list shows and "PresetName" stores
  std::string path;
};

// The presets shipped with the program: "Presets" beside the executable (the
// build tree), else <prefix>/share/cadenzo/Presets for an installed program.
// nullopt when neither exists.
std::optional<std::string> shippedPresetFolder();

// "*.EQF" files (extension in any letter case) of the given folders, sorted by
// name in byte order. A name found in an earlier folder hides the same name
// (ignoring letter case) in a later one, so a user's copy replaces a shipped
// preset. Folders that cannot be read add nothing.
std::vector<PresetFile> listPresets(const std::vector<std::string>& folders);

// The user's folder (created when missing), then the shipped one.
std::vector<PresetFile> listPresets();

// The entry whose name starts with prefix, ignoring letter case (how a stored
// "PresetName" is found again); nullopt for an empty prefix or no match.
std::optional<size_t> findPreset(const std::vector<PresetFile>& presets, const std::string& prefix);

}  // namespace cadenzo::settings
