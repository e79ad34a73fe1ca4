/*
 * Edits the caller's bookmark slots in place through a two-column list whose row index is also the
 * slot index. Keys pressed in the list are caught by eventFilter, which opens the file browser or
 * empties the slot; the soft-key menu swaps neighbours. Each change is made in slots_ first and
 * then copied to its row by showRow, so the list holds no data of its own.
 */
#include "dialogs/bookmark_page.h"

#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/file_browser.h"
#include "dialogs/page_keys.h"
#include "dialogs/phone_menu.h"
#include "dialogs/row_list.h"

namespace cadenzo::dialogs {
namespace {

constexpr int kNumberColumnWidth = 30;  // logical pixels

}  // namespace

// For the extensions mp3 and wav this gives "Audio and playlist files (*.mp3;*.wav;*.m3u;*.pls)";
// with no extensions the two playlist patterns remain.
std::string BookmarkPage::browserFilter(const std::vector<std::string>& audioExtensions) {
  std::string patterns;
  for (const std::string& extension : audioExtensions) patterns += "*." + extension + ";";
  return "Audio and playlist files (" + patterns + "*.m3u;*.pls)";
}

BookmarkPage::BookmarkPage(settings::BookmarkSlots& bookmarks, std::string& lastDir,
                           const std::vector<std::string>& audioExtensions, PageHost* host, QWidget* parent)
    : Page("Bookmark", parent),
      slots_(bookmarks),
      lastDir_(lastDir),
      filter_(browserFilter(audioExtensions)),
      host_(host),
      // A long file name takes more lines rather than being cut.
      list_(makeRowList({"No.", "File"}, 1, this)) {
  list_->setObjectName("slots");
  list_->installEventFilter(this);
  setFocusProxy(list_);
  for (int row = 0; row < settings::kBookmarkSlotCount; ++row) {
    // The constructor of the item appends it to the list, which must happen before showRow looks
    // the row up.
    new QTreeWidgetItem(list_, {QString::number(row + 1), QString()});
    showRow(row);
  }
  // Starts with a selection, so that the keys and the menu have a slot to act on from the
  // beginning.
  list_->setCurrentItem(list_->topLevelItem(0));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);

  auto* menu = new PhoneMenu("Menu", this);
  menu->addItem("Up", [this] { moveSelected(true); });
  menu->addItem("Down", [this] { moveSelected(false); });
  setSoftKeys({"Done", nullptr, [this] { finish(1); }}, {"Menu", menu, {}});
  zoomChanged();
}

void BookmarkPage::open(PageHost* host, settings::BookmarkSlots& bookmarks, std::string& lastDir,
                        const std::vector<std::string>& audioExtensions) {
  BookmarkPage page(bookmarks, lastDir, audioExtensions, host);
  page.exec(host);
}

void BookmarkPage::moveSelected(bool up) {
  const int row = selectedRow();
  const int other = up ? row - 1 : row + 1;
  // Both indices need the test: without a selection row is -1, and "Down" would then give other =
  // 0, which looks valid on its own.
  if (row < 0 || other < 0 || other >= settings::kBookmarkSlotCount) return;
  std::swap(slots_[static_cast<size_t>(row)], slots_[static_cast<size_t>(other)]);
  showRow(row);
  showRow(other);
  list_->setCurrentItem(list_->topLevelItem(other));
}

// Empties the slot but leaves its row in place, so the other bookmarks keep their numbers. The
// page stays open.
void BookmarkPage::backPressed() {
  const int row = selectedRow();
  if (row < 0) return;
  slots_[static_cast<size_t>(row)].clear();
  showRow(row);
}

void BookmarkPage::zoomChanged() { fitColumns(); }

bool BookmarkPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Returning true keeps the key from the list's own handling.
      if (isActionKey(key)) {
        pickFile(selectedRow());
        return true;
      }
      if (isBackKey(key)) {
        backPressed();
        return true;
      }
    }
    if (event->type() == QEvent::Resize) fitColumns();
  }
  return Page::eventFilter(watched, event);
}

void BookmarkPage::pickFile(int row) {
  if (row < 0) return;
  const auto chosen = FileBrowser::BrowseOpen(host_, filter_, lastDir_, false);
  // A cancelled browser leaves the slot as it was; of several chosen files only the first is kept.
  if (!chosen || chosen->empty()) return;
  slots_[static_cast<size_t>(row)] = chosen->front();
  showRow(row);
}

void BookmarkPage::showRow(int row) {
  list_->topLevelItem(row)->setText(
      1, QString::fromStdString(settings::bookmarkDisplayName(slots_[static_cast<size_t>(row)])));
}

int BookmarkPage::selectedRow() const {
  QTreeWidgetItem* item = list_->currentItem();
  return item ? list_->indexOfTopLevelItem(item) : -1;
}

void BookmarkPage::fitColumns() {
  const int width = rowListColumnsWidth(*list_);
  const int number = scaled(kNumberColumnWidth);
  // Until the list is wider than the number column, the file column would get a width of zero or
  // less, so the old widths stay. At a width of 240 and a number column of 30, the file column
  // gets 210.
  if (width <= number) return;
  list_->setColumnWidth(0, number);
  list_->setColumnWidth(1, width - number);
  list_->doItemsLayout();  // rows take their wrapped heights at the new widths
}

}  // namespace cadenzo::dialogs
