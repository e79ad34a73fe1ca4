// The player's own file browser page: open one or several files, save a
// playlist, or pick a folder. The entry points run it modally over the host
// and always write back the folder the user left in (the caller keeps it as
// "LastDir").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogs/file_browser_model.h"
#include "dialogs/page.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace cadenzo::dialogs {

class PhoneMenu;

// Where a browser starts when the caller has no folder yet (an empty
// "LastDir"): the user's music folder when there is one, else the home
// folder; ends with "/".
std::string firstOpenFolder();

class FileBrowser : public Page {
  Q_OBJECT

 public:
  // Shown when Done finds neither a typed name nor a picked file to save to.
  static constexpr char kNameMissingText[] = "Type a name to save.";

  // filterText: the caller's filter text as one string (e.g. "Playlist (*.m3u;*.pls)");
  // an empty startFolder starts in firstOpenFolder().
  FileBrowser(BrowseMode mode, const std::string& filterText, const std::string& startFolder, bool multiSelect = false,
              QWidget* parent = nullptr);
  ~FileBrowser() override;

  // Open mode. The chosen files, each a full path, in list order (empty when
  // Done found nothing ticked); nullopt when cancelled.
  static std::optional<std::vector<std::string>> BrowseOpen(PageHost* host, const std::string& filterText,
                                                            std::string& folder, bool multiSelect);
  // Save mode. The path to write (a typed name always gets ".m3u" added);
  // nullopt when cancelled.
  static std::optional<std::string> BrowseSave(PageHost* host, const std::string& filterText, std::string& folder);
  // Folder mode. The chosen folder, ending with "/"; nullopt when cancelled.
  static std::optional<std::string> BrowseFolder(PageHost* host, std::string& folder);

  const FileBrowserModel& model() const { return model_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void zoomChanged() override;

 private:
  void buildSoftKeys();
  void showFolder();
  void showFolderName();
  void refreshImages();
  void fitColumns();
  void askForName();
  int selectedRow() const;
  void follow(BrowseStep step);
  bool listKey(int key);

  FileBrowserModel model_;
  QTreeWidget* list_ = nullptr;
  QLabel* folderLabel_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;    // save mode only
  QComboBox* typeList_ = nullptr;    // save mode only
  QFormLayout* fields_ = nullptr;    // save mode only
  QLabel* message_ = nullptr;        // save mode only
  PhoneMenu* optionMenu_ = nullptr;  // open mode only
};

}  // namespace cadenzo::dialogs
