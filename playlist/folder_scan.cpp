/*
 * Walks a folder tree and returns the files whose names end in one of the given extensions.
 * collectAudioFiles keeps a stack of folders to visit and a set of those already entered; for each
 * new one scanOne appends its sorted files to the shared result and hands back its subfolders.
 * audioExtensions builds a list of extensions that can be passed in. Matching and sorting work on
 * case-folded copies, while the returned paths keep their own spelling.
 */
#include "playlist/folder_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

#include "platform/paths.h"
#include "playlist/text_fold.h"

namespace cadenzo::playlist {
namespace {

using FolderId = std::pair<dev_t, ino_t>;

// stat follows symbolic links, so a link and its target give the same device and inode pair, which
// is how a loop is recognised.
bool folderId(const std::string& path, FolderId& id) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  id = {info.st_dev, info.st_ino};
  return true;
}

// One folder's matching files, sorted; its subfolders go to `subfolders` in
// listing order.
void scanOne(const std::string& folder, const std::vector<std::string>& foldedSuffixes, std::vector<std::string>& files,
             std::vector<std::string>* subfolders) {
  const std::vector<platform::FolderEntry> listing = platform::listFolder(folder);
  std::vector<std::string> foldedNames;
  foldedNames.reserve(listing.size());
  for (const platform::FolderEntry& entry : listing) foldedNames.push_back(foldCase(entry.name));

  std::vector<std::string> collected;
  std::vector<std::string> keys;
  for (const std::string& suffix : foldedSuffixes) {
    for (size_t i = 0; i < listing.size(); ++i) {
      if (listing[i].isFolder || !foldedNames[i].ends_with(suffix)) continue;
      collected.push_back(platform::joinPath(folder, listing[i].name));
      keys.push_back(foldCase(collected.back()));
    }
  }
  std::vector<size_t> order(collected.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Indexes are sorted so that keys and collected stay aligned. The sort must be stable, or files
  // with equal keys would lose the order in which the suffix loop found them.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  for (size_t i : order) files.push_back(std::move(collected[i]));

  if (subfolders == nullptr) return;
  for (const platform::FolderEntry& entry : listing) {
    if (entry.isFolder) subfolders->push_back(platform::joinPath(folder, entry.name));
  }
}

}  // namespace

std::vector<std::string> audioExtensions(const std::vector<std::string>& pluginExtensions) {
  std::vector<std::string> extensions(kBuiltInExtensions.begin(), kBuiltInExtensions.end());
  for (const std::string& extension : pluginExtensions) {
    // An empty extension would become the suffix "." and match names that end in a dot.
    if (extension.empty()) continue;
    // The search covers the growing list, so repeats among the plug-in extensions are dropped too.
    const bool listed = std::any_of(extensions.begin(), extensions.end(),
                                    [&](const std::string& e) { return compareFolded(e, extension) == 0; });
    if (!listed) extensions.push_back(extension);
  }
  return extensions;
}

std::vector<std::string> collectAudioFiles(const std::string& folder, const std::vector<std::string>& extensions,
                                           bool subfolders) {
  std::vector<std::string> foldedSuffixes;
  for (const std::string& extension : extensions) foldedSuffixes.push_back("." + foldCase(extension));

  std::vector<std::string> files;
  std::set<FolderId> visited;
  // Depth first without recursion: a deep tree cannot exhaust the stack.
  std::vector<std::string> pending{folder};
  while (!pending.empty()) {
    const std::string current = std::move(pending.back());
    pending.pop_back();
    FolderId id;
    // The id is recorded before the scan, so a link back to this folder found further down is
    // skipped.
    if (!folderId(current, id) || !visited.insert(id).second) continue;
    std::vector<std::string> children;
    scanOne(current, foldedSuffixes, files, subfolders ? &children : nullptr);
    // The stack is popped from its back, so children go on in reverse: a, b are pushed as b, a,
    // and a with everything below it comes before b.
    pending.insert(pending.end(), std::make_move_iterator(children.rbegin()), std::make_move_iterator(children.rend()));
  }
  return files;
}

}  // namespace cadenzo::playlist
