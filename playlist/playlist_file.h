// Playlist files on disk: M3U read and write, PLS read. Pure functions over a
// list of entries; the playlist model adds what they return through its own
// AddFile, which applies the duplicate and playability rules. Paths and
// titles here are UTF-8; files are read as legacy "ANSI" text and written as
// UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadenzo::playlist {

struct PlaylistFileEntry {
  // Full local path, a path relative to the current folder, or a stream
  // address ("http://...") kept as written.
  std::string path;
  // The title the file gives; nullopt when it gives none (the model then
  // reads the file's tags). On save, the display title to write.
  std::optional<std::string> title;
  // Whole seconds, -1 when unknown. Files are not trusted for it: always -1
  // after reading; on save, the value written in "#EXTINF".
  int32_t durationSeconds = -1;
};

// True when the file name's extension (after its last dot), cut to three
// characters and lower-cased, is "m3u" or "pls"; "list.M3U8" counts as M3U.
bool isPlaylistFile(std::string_view path);

// "http://" at the start, exactly.
bool isStreamAddress(std::string_view path);

// The folder entries of the playlist at playlistPath are relative to: the
// path up to its last "/" (empty for a file in "/"), "." when it has none.
std::string playlistFolder(std::string_view playlistPath);

// The path for one entry of a playlist file in folder: a stream address as
// written; a "file://" URI as the path it names; an absolute path as written;
// anything else relative to folder (never to the working folder, which has
// nothing to do with the playlist). An entry written with "\" separators
// takes "/" instead unless the file exists as written. The result need not
// exist: an entry whose file is missing stays in the playlist.
std::string resolvePlaylistEntry(std::string_view folder, std::string_view entry);

// Reads an M3U: "#EXTINF:<seconds>,<title>" gives the next entry's title, any
// other "#" line is ignored, every other non-empty line is an entry. Lines end
// with LF or CR LF; trailing spaces are removed; a leading byte-order mark is
// skipped. nullopt when the file cannot be read, with the system's error code
// in systemError when given.
std::optional<std::vector<PlaylistFileEntry>> readM3u(const std::string& path, int* systemError = nullptr);

// Reads a PLS: "File1", "File2", ... (ending at the first number missing) with
// their optional "Title<n>", from the first section "[playlist]"; names are
// case-sensitive. nullopt when the file cannot be read (systemError as above).
std::optional<std::vector<PlaylistFileEntry>> readPls(const std::string& path, int* systemError = nullptr);

// readM3u or readPls by isPlaylistFile's extension; nullopt for any other
// extension (systemError 0) or an unreadable file.
std::optional<std::vector<PlaylistFileEntry>> readPlaylistFile(const std::string& path, int* systemError = nullptr);

// The duration to write for an entry whose stream duration is durationMs
// (0 when unknown): whole seconds, truncated, or -1.
int32_t m3uDurationSeconds(int32_t durationMs);

// The M3U text for entries saved into folder: "#EXTM3U", then per entry its
// "#EXTINF:<seconds>,<title>" line and its path, relative to folder when the
// path begins with folder and "/" (case-sensitive). A path that cannot stand
// on one UTF-8 line is written as a "file://" URI, and line breaks in a title
// become spaces. Every line ends with LF.
std::string formatM3u(std::string_view folder, const std::vector<PlaylistFileEntry>& entries);

// Replaces the file at path with the M3U of entries (whatever its extension),
// atomically: a failed save leaves the old file whole. With no entries the
// file is removed instead. False when the file could not be written (or, for
// no entries, an existing file could not be removed).
bool saveM3u(const std::string& path, const std::vector<PlaylistFileEntry>& entries);

}  // namespace cadenzo::playlist
