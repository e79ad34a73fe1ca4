// The file browser without widgets: the folder shown, its rows, and what each
// key and command does to them. The page (file_browser.h) is a thin view over
// it. Paths and names are UTF-8 (or whatever bytes the file system holds) and
// are never cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cadenzo::dialogs {

enum class BrowseMode { Open, Save, Folder };

// Numbered as in the row image strip; the parent row has none.
enum class RowImage { None = -1, Folder = 0, File = 1, EmptyBox = 2, TickedBox = 3 };

struct BrowserRow {
  enum class Kind { Parent, Folder, File };
  Kind kind = Kind::File;
  std::string name;      // ".." for the parent row
  std::string sizeText;  // "Dir" for folders, empty for the parent row
  RowImage image = RowImage::None;

  bool operator==(const BrowserRow&) const = default;
};

// "1024B", "1.0KB" (1025 bytes), "1024.0KB" (1 MiB), "1.0MB" (one byte more).
std::string fileSizeText(std::uint64_t sizeBytes);
// The text after the last dot; empty when there is no dot or the only one
// starts the name (".profile").
std::string_view fileExtension(std::string_view name);
// Unicode upper case of UTF-8 text.
std::string upperCased(std::string_view text);
// A file is listed when its extension is not empty and, upper-cased, occurs
// anywhere in the (already upper-cased) filter text.
bool filterAllows(std::string_view upperFilter, std::string_view name);

// What a key or command did; the page follows it.
enum class BrowseStep {
  None,         // nothing changed
  Refilled,     // another folder: show folder() and rows() anew, row 0 selected
  Ticked,       // row images changed
  NameChosen,   // save mode: chosenName() goes into the name edit
  NameMissing,  // save mode: Done with no name and no file picked; the page stays
  Finished,     // the browser ends with 1; results() holds the outcome
  Cancelled,    // the browser ends with 0
};

class FileBrowserModel {
 public:
  // startFolder must name an existing folder by an absolute path (a trailing
  // "/" is optional); anything else starts at the root. multiSelect matters in
  // open mode only.
  FileBrowserModel(BrowseMode mode, std::string_view filterText, std::string_view startFolder,
                   bool multiSelect = false);

  BrowseMode mode() const { return mode_; }
  bool ticksFiles() const { return fileImage_ == RowImage::EmptyBox; }
  // Always ends with "/"; "/" is the root. Also the folder to hand back to
  // the caller, whichever way the browser ended.
  const std::string& folder() const { return folder_; }
  const std::string& filterText() const { return filterText_; }  // upper-cased
  const std::vector<BrowserRow>& rows() const { return rows_; }

  // Action on a row; rows out of range do nothing.
  BrowseStep activate(int row);
  // Done. selectedRow is -1 when nothing is selected; saveName is the name
  // edit's text (save mode only).
  BrowseStep done(int selectedRow, std::string_view saveName = {});
  // Open mode: every matching file of the selected folder, in listing order.
  BrowseStep selectDirectory(int selectedRow);
  // Check All (true) / Uncheck All (false) on the rows with a tick box.
  BrowseStep tickAll(bool ticked);
  BrowseStep cancel();

  // After Finished. Open: the chosen files (none when Done found nothing
  // ticked); save: the one path to write; folder: the folder.
  const std::vector<std::string>& results() const { return results_; }
  // After NameChosen.
  const std::string& chosenName() const { return chosenName_; }

 private:
  void fill();
  bool validRow(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }

  BrowseMode mode_;
  RowImage fileImage_;
  std::string filterText_;
  std::string folder_;
  std::vector<BrowserRow> rows_;
  std::vector<std::string> results_;
  std::string chosenName_;
};

}  // namespace cadenzo::dialogs
