#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

// The folder functions read the environment on every call (tests change it);
// they are safe from any thread as long as nobody calls setenv at the same time.

namespace cadenzo::platform {
namespace {

std::string envValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string homeFolder() {
  std::string home = envValue("HOME");
  if (!home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return found->pw_dir;
  }
  return ".";
}

// $CADENZO_HOME, else $<xdgVariable>/cadenzo, else ~/<fallback>/cadenzo.
// A relative XDG value is ignored, as the XDG base directory rules ask.
std::string cadenzoFolder(const char* xdgVariable, const char* fallback) {
  std::string home = envValue("CADENZO_HOME");
  if (!home.empty()) return home;
  std::string xdg = envValue(xdgVariable);
  if (!xdg.empty() && xdg[0] == '/') return joinPath(xdg, "cadenzo");
  return joinPath(joinPath(homeFolder(), fallback), "cadenzo");
}

}  // namespace

std::string programFolder() {
  // The link's length is not known beforehand; grow until it fits (paths are never cut).
  std::string target(256, '\0');
  while (true) {
    ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < target.size()) {
      target.resize(static_cast<size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  size_t slash = target.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : target.substr(0, slash);
}

std::string userFolder() { return cadenzoFolder("XDG_DATA_HOME", ".local/share"); }

std::string configFolder() { return cadenzoFolder("XDG_CONFIG_HOME", ".config"); }

std::string registryFilePath() { return joinPath(configFolder(), "registry.reg"); }

bool makeFolders(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

std::vector<FolderEntry> listFolder(const std::string& path) {
  std::vector<FolderEntry> entries;
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return entries;
  const int folderFd = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat info;
    // Follows symbolic links: a link to a folder lists as a folder, a dangling one as a file.
    const bool isFolder = fstatat(folderFd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    entries.push_back({name, isFolder});
  }
  closedir(folder);
  // std::string compares like memcmp, i.e. by unsigned byte.
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

// Slashes at the seam collapse to one; an empty part gives the other unchanged,
// so an empty folder never turns a relative name into an absolute one.
std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  size_t folderEnd = folder.find_last_not_of('/');
  size_t nameStart = name.find_first_not_of('/');
  std::string joined = folderEnd == std::string::npos ? std::string() : folder.substr(0, folderEnd + 1);
  joined += '/';
  if (nameStart != std::string::npos) joined.append(name, nameStart, std::string::npos);
  return joined;
}

}  // namespace cadenzo::platform
