// The "Bookmark" page: the eight bookmark slots, one row each. Action on a
// row picks its file in the file browser, Back empties it, "Up" and "Down"
// of "Menu" swap it with its neighbour. The slots change at once; they reach
// the settings file with the next save. User interface thread only.
#pragma once

#include <string>
#include <vector>

#include "dialogs/page.h"
#include "settings/bookmark_slots.h"

class QTreeWidget;

namespace cadenzo::dialogs {

class BookmarkPage : public Page {
  Q_OBJECT

 public:
  // What the browser lists: files with any of audioExtensions (without
  // dots) and playlist files.
  static std::string browserFilter(const std::vector<std::string>& audioExtensions);

  // bookmarks and lastDir are the settings' "Bookmark" slots and "LastDir", not
  // owned; the browser starts in lastDir and leaves its folder there. The
  // browser opens over host (may be null).
  BookmarkPage(settings::BookmarkSlots& bookmarks, std::string& lastDir,
               const std::vector<std::string>& audioExtensions, PageHost* host, QWidget* parent = nullptr);

  // Runs the page modally over host until "Done".
  static void open(PageHost* host, settings::BookmarkSlots& bookmarks, std::string& lastDir,
                   const std::vector<std::string>& audioExtensions);

  QTreeWidget* list() const { return list_; }
  // "Up" and "Down": the selected slot trades places with its neighbour and
  // the selection follows it; nothing at the ends.
  void moveSelected(bool up);

 protected:
  void backPressed() override;
  void zoomChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pickFile(int row);
  void showRow(int row);
  int selectedRow() const;
  void fitColumns();

  settings::BookmarkSlots& slots_;
  std::string& lastDir_;
  std::string filter_;
  PageHost* host_;
  QTreeWidget* list_;
};

}  // namespace cadenzo::dialogs
