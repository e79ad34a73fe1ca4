#include "dialogs/file_browser_model.h"

#include "platform/paths.h"

#include <sys/stat.h>

#include <QString>
#include <cstdio>
#include <filesystem>

namespace cadenzo::dialogs {
namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * 1024;

std::string oneDecimal(double value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f%s", value, unit);
  return text;
}

std::uint64_t fileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool isFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "/a/b" and "/a//b/./" both become "/a/b/"; the result is only tested, never
// resolved, so symbolic links stay as the caller named them.
std::string startingFolder(std::string_view requested) {
  if (requested.empty() || requested.front() != '/') return "/";
  std::string folder = std::filesystem::path(requested).lexically_normal().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return isFolder(folder) ? folder : "/";
}

// The folder above; the root has none and stays.
std::string parentOf(const std::string& folder) {
  if (folder.size() < 2) return "/";
  const size_t slash = folder.rfind('/', folder.size() - 2);
  return slash == std::string::npos ? std::string("/") : folder.substr(0, slash + 1);
}

}  // namespace

std::string fileSizeText(std::uint64_t sizeBytes) {
  if (sizeBytes <= kKiB) return std::to_string(sizeBytes) + "B";
  if (sizeBytes <= kMiB) return oneDecimal(static_cast<double>(sizeBytes) / kKiB, "KB");
  return oneDecimal(static_cast<double>(sizeBytes) / kMiB, "MB");
}

std::string_view fileExtension(std::string_view name) {
  const size_t dot = name.find_last_of("./");
  if (dot == std::string_view::npos || dot == 0 || name[dot] == '/') return {};
  return name.substr(dot + 1);
}

std::string upperCased(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdString();
}

bool filterAllows(std::string_view upperFilter, std::string_view name) {
  const std::string_view extension = fileExtension(name);
  return !extension.empty() && upperFilter.find(upperCased(extension)) != std::string_view::npos;
}

FileBrowserModel::FileBrowserModel(BrowseMode mode, std::string_view filterText, std::string_view startFolder,
                                   bool multiSelect)
    : mode_(mode),
      fileImage_(mode == BrowseMode::Open && multiSelect ? RowImage::EmptyBox : RowImage::File),
      filterText_(upperCased(filterText)),
      folder_(startingFolder(startFolder)) {
  fill();
}

// Folders keep the listing order; each file goes in right behind the folders,
// so the files come after every folder, in the reverse of the listing order.
void FileBrowserModel::fill() {
  rows_.clear();
  if (folder_ != "/") rows_.push_back({BrowserRow::Kind::Parent, "..", "", RowImage::None});
  const size_t firstFolder = rows_.size();
  size_t folders = 0;
  for (platform::FolderEntry& entry : platform::listFolder(folder_)) {
    const auto behindFolders = rows_.begin() + static_cast<std::ptrdiff_t>(firstFolder + folders);
    if (entry.isFolder) {
      rows_.insert(behindFolders, {BrowserRow::Kind::Folder, std::move(entry.name), "Dir", RowImage::Folder});
      ++folders;
    } else if (mode_ != BrowseMode::Folder && filterAllows(filterText_, entry.name)) {
      std::string size = fileSizeText(fileSize(folder_ + entry.name));
      rows_.insert(behindFolders, {BrowserRow::Kind::File, std::move(entry.name), std::move(size), fileImage_});
    }
  }
}

BrowseStep FileBrowserModel::activate(int row) {
  if (!validRow(row)) return BrowseStep::None;
  BrowserRow& chosen = rows_[static_cast<size_t>(row)];
  switch (chosen.kind) {
    case BrowserRow::Kind::Parent:
      folder_ = parentOf(folder_);
      fill();
      return BrowseStep::Refilled;
    case BrowserRow::Kind::Folder:
      folder_ += chosen.name + "/";
      fill();
      return BrowseStep::Refilled;
    case BrowserRow::Kind::File: break;
  }
  switch (chosen.image) {
    case RowImage::EmptyBox: chosen.image = RowImage::TickedBox; return BrowseStep::Ticked;
    case RowImage::TickedBox: chosen.image = RowImage::EmptyBox; return BrowseStep::Ticked;
    default: break;
  }
  if (mode_ == BrowseMode::Save) {
    chosenName_ = chosen.name;
    return BrowseStep::NameChosen;
  }
  results_ = {folder_ + chosen.name};
  return BrowseStep::Finished;
}

BrowseStep FileBrowserModel::done(int selectedRow, std::string_view saveName) {
  results_.clear();
  switch (mode_) {
    case BrowseMode::Open:
      if (ticksFiles()) {
        for (const BrowserRow& row : rows_) {
          if (row.image == RowImage::TickedBox) results_.push_back(folder_ + row.name);
        }
        return BrowseStep::Finished;
      }
      // One file: only a plain file row is taken; folders open with Action.
      if (!validRow(selectedRow) || rows_[static_cast<size_t>(selectedRow)].image != RowImage::File) {
        return BrowseStep::None;
      }
      results_ = {folder_ + rows_[static_cast<size_t>(selectedRow)].name};
      return BrowseStep::Finished;
    case BrowseMode::Save:
      // The playlist extension is always added to a typed name, even to one
      // that already carries it; a picked file is overwritten as it is named.
      if (!saveName.empty()) {
        results_ = {folder_ + std::string(saveName) + ".m3u"};
        return BrowseStep::Finished;
      }
      // Nothing to save to: the user is asked for a name instead of the page
      // closing as if cancelled.
      if (!validRow(selectedRow) || rows_[static_cast<size_t>(selectedRow)].kind != BrowserRow::Kind::File) {
        return BrowseStep::NameMissing;
      }
      results_ = {folder_ + rows_[static_cast<size_t>(selectedRow)].name};
      return BrowseStep::Finished;
    case BrowseMode::Folder: results_ = {folder_}; return BrowseStep::Finished;
  }
  return BrowseStep::None;
}

BrowseStep FileBrowserModel::selectDirectory(int selectedRow) {
  if (mode_ != BrowseMode::Open || !validRow(selectedRow) ||
      rows_[static_cast<size_t>(selectedRow)].kind != BrowserRow::Kind::Folder) {
    return BrowseStep::None;
  }
  folder_ += rows_[static_cast<size_t>(selectedRow)].name + "/";
  results_.clear();
  // Subfolders are neither entered nor returned: the callers open files.
  for (const platform::FolderEntry& entry : platform::listFolder(folder_)) {
    if (!entry.isFolder && filterAllows(filterText_, entry.name)) results_.push_back(folder_ + entry.name);
  }
  return BrowseStep::Finished;
}

BrowseStep FileBrowserModel::tickAll(bool ticked) {
  const RowImage from = ticked ? RowImage::EmptyBox : RowImage::TickedBox;
  const RowImage to = ticked ? RowImage::TickedBox : RowImage::EmptyBox;
  bool changed = false;
  for (BrowserRow& row : rows_) {
    if (row.image == from) {
      row.image = to;
      changed = true;
    }
  }
  return changed ? BrowseStep::Ticked : BrowseStep::None;
}

BrowseStep FileBrowserModel::cancel() {
  results_.clear();
  return BrowseStep::Cancelled;
}

}  // namespace cadenzo::dialogs
