// Collecting the audio files of a folder for the playlist's Add Folder.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace cadenzo::playlist {

// The built-in audio extensions, in the order a folder is searched for them.
inline constexpr std::array<std::string_view, 6> kBuiltInExtensions = {"rmp", "mp3", "mp2", "mpa", "ogg", "wav"};

// kBuiltInExtensions, then each plug-in extension in the order given, leaving
// out empty ones and those already listed (letter case aside), so no file is
// collected twice.
std::vector<std::string> audioExtensions(const std::vector<std::string>& pluginExtensions);

// The files of folder whose names end in "." and one of extensions (letter
// case aside), as folder + "/" + name, sorted case-insensitively (ties keep
// the extension order, then byte order). With subfolders, the files of each
// subfolder follow, depth first, the subfolders of a folder taken by name in
// byte order. A folder already reached (a link loop) is not entered again; a
// folder that cannot be listed gives nothing.
std::vector<std::string> collectAudioFiles(const std::string& folder, const std::vector<std::string>& extensions,
                                           bool subfolders);

}  // namespace cadenzo::playlist
