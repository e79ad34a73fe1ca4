/*
 * Edits a key map through a working copy, rows_, whose indexes match the top-level items of the
 * tree. The event filter sees the list's key presses first, and listKeyPressed uses them to start,
 * complete or cancel a capture, to unmap a row, or leaves them to the list. capturing_ decides
 * which meaning a press has. Edits to single rows stay in rows_ until done() rebuilds map_ from
 * them, while resetMap() replaces map_ directly.
 */
#include "dialogs/mapping_page.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/command_table.h"
#include "commands/key_codes.h"
#include "dialogs/page_keys.h"
#include "dialogs/row_list.h"
#include "dialogs/virtual_keys.h"

namespace cadenzo::dialogs {
namespace {

constexpr int kHintMargin = 2;  // logical pixels at each side of the hint

}  // namespace

MappingPage::MappingPage(settings::KeyMap& map, QWidget* parent)
    : Page("Mapping", parent),
      map_(map),
      // A command's name takes two lines rather than being cut.
      list_(makeRowList({"Action", "Key"}, 0, this)),
      hint_(new QLabel(kHint, this)) {
  list_->installEventFilter(this);
  setFocusProxy(list_);
  hint_->setObjectName("hint");
  hint_->setWordWrap(true);

  // Row and tree item are added in pairs; showRow and selectedRow rely on their equal indexes, so
  // the list must not be sorted or filled separately.
  for (const commands::CommandInfo& command : commands::mappableCommands()) {
    rows_.push_back({command.id, std::nullopt});
    new QTreeWidgetItem(list_, {QString::fromLatin1(command.mappingText), QString()});
  }
  showMap(map_);
  list_->setCurrentItem(list_->topLevelItem(0));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(list_);
  layout->addWidget(hint_);

  setSoftKeys({"Done", nullptr, [this] { done(); }}, {"Reset", nullptr, [this] { resetMap(); }});
  zoomChanged();
}

void MappingPage::zoomChanged() { hint_->setContentsMargins(scaled(kHintMargin), 0, scaled(kHintMargin), 0); }

QString MappingPage::hintText() const { return hint_->text(); }

// Row edits that done() has not written yet are lost, since every row is filled again from the new
// map.
void MappingPage::resetMap() {
  setCapturing(false);
  map_ = settings::resetKeyMap();
  showMap(map_);
}

// The new map follows row order and has no entry for an unmapped row. Entries of the old map whose
// command has no row are not carried over.
void MappingPage::done() {
  setCapturing(false);
  settings::KeyMap rebuilt;
  for (const Row& row : rows_) {
    if (row.key) rebuilt.push_back(*row.key);
  }
  map_ = std::move(rebuilt);
  finish(1);
}

void MappingPage::backPressed() {
  if (capturing_) {
    setCapturing(false);
    return;
  }
  const int row = selectedRow();
  // With no current item the row is -1, which must not index rows_.
  if (row < 0) return;
  rows_[row].key.reset();
  showRow(row);
}

bool MappingPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      return listKeyPressed(key->key(), key->modifiers());
    }
    // The resize is still passed on below, so the list handles it as well.
    if (event->type() == QEvent::Resize) fitColumns();
  }
  return Page::eventFilter(watched, event);
}

void MappingPage::showMap(const settings::KeyMap& map) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    rows_[i].key.reset();
    // A command mapped twice shows its first key; "Done" keeps only that one.
    for (const settings::KeyMapping& entry : map) {
      if (entry.command == rows_[i].command) {
        rows_[i].key = entry;
        break;
      }
    }
    showRow(i);
  }
}

void MappingPage::showRow(size_t index) {
  const auto& key = rows_[index].key;
  list_->topLevelItem(static_cast<int>(index))
      ->setText(1, QString::fromStdString(key ? commands::keyName(key->keyCode) : commands::kNoKeyText));
}

int MappingPage::selectedRow() const {
  QTreeWidgetItem* item = list_->currentItem();
  return item ? list_->indexOfTopLevelItem(item) : -1;
}

// Returns true when the press is used up and must not reach the list. Back is tested before
// capturing, so it can cancel a capture but never be assigned to a command.
bool MappingPage::listKeyPressed(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (isBackKey(qtKey)) {
    backPressed();
    return true;
  }
  // A modifier is held down before the key it modifies.
  if (qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt || qtKey == Qt::Key_Meta ||
      qtKey == Qt::Key_AltGr) {
    return false;
  }
  const PhoneKey key = phoneKey(qtKey, modifiers);
  if (capturing_) {
    const int row = selectedRow();
    if (row >= 0 && commands::isCapturableKey(key.code)) {
      assignKey(row, key.code, key.flags);
    } else {
      // A key that cannot be captured ends the capture and leaves the row's old key in place.
      setCapturing(false);
    }
    return true;
  }
  if (key.code == commands::kVkAction) {
    // This press is not captured itself; the next one is.
    setCapturing(true);
    return true;
  }
  return false;  // moving through the rows
}

// Flag and hint change together here, so the text shown matches what the next key will do.
void MappingPage::setCapturing(bool capturing) {
  capturing_ = capturing;
  hint_->setText(capturing ? kCaptureHint : kHint);
}

// Takes the key away from other rows first, so that one press does not stand for two commands.
// Code and flags must both match: giving a row code 50 with flags 0 clears another row holding
// exactly that, but not one holding code 50 with flags 4.
void MappingPage::assignKey(size_t rowIndex, uint16_t code, uint8_t flags) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    auto& key = rows_[i].key;
    if (i != rowIndex && key && key->keyCode == code && key->flags == flags) {
      key.reset();
      showRow(i);
    }
  }
  rows_[rowIndex].key = settings::KeyMapping{flags, code, static_cast<uint16_t>(rows_[rowIndex].command)};
  showRow(rowIndex);
  setCapturing(false);
}

void MappingPage::fitColumns() {
  const int width = rowListColumnsWidth(*list_);
  if (width <= 0) return;
  // Integer division leaves at most one pixel unused: a width of 200 gives columns of 133 and 66.
  list_->setColumnWidth(0, width * 2 / 3);
  list_->setColumnWidth(1, width / 3);
  list_->doItemsLayout();  // rows take their wrapped heights at the new widths
}

}  // namespace cadenzo::dialogs
