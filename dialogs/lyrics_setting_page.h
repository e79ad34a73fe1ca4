// The "Lyrics Setting" page: where lyrics files are looked for, how files
// without a byte-order mark are decoded, and how the lyrics panes align
// their lines. "Done" stores them all, "Cancel" nothing. User interface
// thread only.
#pragma once

#include <vector>

#include "dialogs/page.h"
#include "settings/settings.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace cadenzo::dialogs {

class LyricsSettingPage : public Page {
  Q_OBJECT

 public:
  // The longest "LyricsFolder" the page stores, in UTF-16 units.
  static constexpr int kMaxFolderLength = 259;

  // A list entry: its text and the value stored for it.
  struct Choice {
    const char* text;
    int32_t value;
  };
  static const std::vector<Choice>& encodings();
  static const std::vector<Choice>& alignments();

  // settings: not owned, must outlive the page. "Browse..." opens the folder
  // browser through host (may be null) at settings.lastDir, which then holds
  // the folder the user left in.
  LyricsSettingPage(settings::Settings& settings, PageHost* host, QWidget* parent = nullptr);

  QCheckBox* useFolderBox() const { return useFolder_; }
  QLineEdit* folderEdit() const { return folder_; }
  QPushButton* browseButton() const { return browse_; }
  QListWidget* encodingList() const { return encoding_; }
  QListWidget* alignmentList() const { return alignment_; }

  // The actions of "Browse..." and of the soft keys.
  void browse();
  void done();

 protected:
  void zoomChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QListWidget* addList(const std::vector<Choice>& choices, int32_t selected);
  void followCheckBox();

  settings::Settings& settings_;
  PageHost* host_;
  QVBoxLayout* layout_;
  QCheckBox* useFolder_;
  QLineEdit* folder_;
  QPushButton* browse_;
  QListWidget* encoding_;
  QListWidget* alignment_;
};

}  // namespace cadenzo::dialogs
