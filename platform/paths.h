// Where things live on disk.
#pragma once

#include <string>
#include <vector>

namespace cadenzo::platform {

// Folder of the running executable (from /proc/self/exe): what ships with the program.
std::string programFolder();
// Writable data: $CADENZO_HOME, else $XDG_DATA_HOME/cadenzo, else ~/.local/share/cadenzo.
std::string userFolder();
// Settings: $CADENZO_HOME, else $XDG_CONFIG_HOME/cadenzo, else ~/.config/cadenzo.
std::string configFolder();
// The registry store's file: configFolder()/registry.reg.
std::string registryFilePath();

// Creates the folder and its parents; true when it exists afterwards.
bool makeFolders(const std::string& path);

struct FolderEntry {
  std::string name;  // no folder part
  bool isFolder = false;
};
// Entries of a folder sorted by name (byte order), without "." and "..";
// empty when the folder cannot be read.
std::vector<FolderEntry> listFolder(const std::string& path);

// Joins with one "/" between the parts.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace cadenzo::platform
