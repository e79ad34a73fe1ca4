/*
 * Edits the playlist through the model and shows the result in a list view. Menu items, keys and
 * drags turn the selected rows into model calls; the model then notifies the list view, which
 * changes the rows, and this page, which redraws the current-entry images. The list view must be
 * told first, since the page decorates rows that already exist. An event filter on the list takes
 * the keys, and one on its viewport turns a drag on a selected row into repeated row moves.
 * Playing a row or pressing Done finishes the page with 1, Escape with 0.
 */
#include "ui/playlist_editor_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include "dialogs/page_keys.h"
#include "dialogs/phone_menu.h"
#include "ui/playlist_list_view.h"

namespace cadenzo::ui {
namespace {

constexpr int kRowImageSide = 16;  // logical pixels
// Marks the row holding the current-entry image.
constexpr int kCurrentRole = Qt::UserRole + 1;

// Image 0 (an entry) and image 1 (the current entry), drawn in code so that
// no bitmap ships for them.
QIcon rowImage(bool current, int zoom) {
  // Drawn at the zoomed size rather than enlarged, so the images must be made again when the zoom
  // changes.
  const int side = kRowImageSide * zoom;
  QPixmap pixmap(side, side);
  // A new pixmap has undefined contents, so it is cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (current) {
    QPainterPath triangle;
    triangle.moveTo(side * 0.25, side * 0.15);
    triangle.lineTo(side * 0.85, side * 0.5);
    triangle.lineTo(side * 0.25, side * 0.85);
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(0, 128, 0));
  } else {
    painter.setBrush(QColor(128, 128, 128));
    painter.drawEllipse(QRectF(side * 0.35, side * 0.35, side * 0.3, side * 0.3));
  }
  return QIcon(pixmap);
}

}  // namespace

PlaylistEditorPage::PlaylistEditorPage(playlist::PlaylistModel& model, WindowActions actions, QWidget* parent)
    : Page("Playlist", parent),
      model_(model),
      actions_(std::move(actions)),
      list_(new PlaylistListView(font(), this)),
      menu_(new dialogs::PhoneMenu("Menu", this)) {
  // Replaces the single selection that PlaylistListView sets in its constructor. Uniform item
  // sizes are turned off below too, because wrapped titles give rows of different heights.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A long title takes more lines rather than being cut.
  list_->setWordWrap(true);
  list_->setUniformItemSizes(false);
  list_->setResizeMode(QListView::Adjust);
  // Key events reach the list itself, mouse events its viewport, so both need the filter.
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  list_->onRowChosen = [this](int) { playFirstSelected(); };
  setFocusProxy(list_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);

  menu_->addItem("Add", [this] { addFiles(); });
  menu_->addItem("Up", [this] { moveSelectedRows(true); });
  menu_->addItem("Down", [this] { moveSelectedRows(false); });
  menu_->addItem("Delete", [this] { deleteSelectedRows(); });
  dialogs::PhoneMenu* sortMenu = menu_->addSubmenu("Sort");
  sortMenu->addItem("By File Name", [this] { sort(playlist::kSortByFileName); });
  sortMenu->addItem("By File Path", [this] { sort(playlist::kSortByPath); });
  sortMenu->addItem("By Artist", [this] { sort(playlist::kSortByArtist); });
  sortMenu->addItem("Reverse", [this] { sort(playlist::kSortReverse); });
  menu_->addItem("Save", [this] { savePlaylist(); });
  setSoftKeys({"Done", nullptr, [this] { finish(1); }}, {"Menu", menu_, {}});

  // The list view follows the rows, the page its images after it.
  model_.addListener(list_);
  // Added after the list view, so that rowAppended() here finds the item the list view has just
  // added.
  model_.addListener(this);
  refill();
  zoomChanged();
}

// The model outlives the page and the list view is a child, so both leave the listener list before
// they are destroyed.
PlaylistEditorPage::~PlaylistEditorPage() {
  model_.removeListener(this);
  model_.removeListener(list_);
}

int PlaylistEditorPage::markedRow() const {
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->data(kCurrentRole).toBool()) return i;
  }
  return -1;
}

// Rebuilds the whole list whether or not files were added, which puts the selection back on the
// current entry.
void PlaylistEditorPage::addFiles() {
  if (actions_.addFiles) actions_.addFiles();
  refill();
}

void PlaylistEditorPage::moveSelectedRows(bool up) {
  if (!model_.moveRows(list_->selectedRows(), up)) return;
  // Read again, because the selection has moved with the rows. Scrolling goes to the leading edge:
  // the first selected row when moving up, the last when moving down.
  const std::vector<int> rows = list_->selectedRows();
  if (!rows.empty()) list_->scrollToItem(list_->item(up ? rows.front() : rows.back()));
}

void PlaylistEditorPage::deleteSelectedRows() {
  model_.deleteRows(list_->selectedRows());
  // Removing items leaves Qt's focus on a neighbouring row, which becomes the new selection. In an
  // empty list currentRow() is -1 and selectRow() does nothing.
  list_->selectRow(list_->currentRow());
}

void PlaylistEditorPage::sort(int32_t key) {
  if (model_.sortPlaylist(key)) refill();
}

void PlaylistEditorPage::savePlaylist() {
  if (actions_.savePlaylist) actions_.savePlaylist();
}

void PlaylistEditorPage::playFirstSelected() {
  const std::vector<int> rows = list_->selectedRows();
  if (rows.empty()) return;
  model_.playEntry(rows.front());
  finish(1);
}

void PlaylistEditorPage::rowAppended(int32_t row, const std::string&) {
  if (QListWidgetItem* item = list_->item(row)) {
    item->setData(kCurrentRole, row == model_.getCurrentIndex());
    item->setIcon(rowImage(row == model_.getCurrentIndex(), zoom()));
  }
}

// The current entry may have moved with the rows.
void PlaylistEditorPage::rowsSwapped(int32_t, int32_t) { markCurrentRow(); }

// Removing a row above the current entry shifts its index, so the marks are compared with the
// model again.
void PlaylistEditorPage::rowRemoved(int32_t) { markCurrentRow(); }

// The list view has only put new texts into the old items, whose images stay where they were;
// refilling gives each row the right one.
void PlaylistEditorPage::rowsReordered(const std::vector<playlist::SortedRow>&) { refill(); }

void PlaylistEditorPage::currentRowChanged(int32_t) { markCurrentRow(); }

void PlaylistEditorPage::zoomChanged() {
  list_->setFont(font());
  list_->setIconSize(QSize(scaled(kRowImageSide), scaled(kRowImageSide)));
  markCurrentRow();
}

// Returning true keeps an event from the list. Presses are recorded but passed on, so that the
// view still selects the row; moves and the release are withheld once a drag has begun.
bool PlaylistEditorPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    return listKeyPressed(key->key(), key->modifiers());
  }
  if (watched == list_->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        pressed_ = mouse->button() == Qt::LeftButton;
        dragging_ = false;
        pressPoint_ = mouse->position().toPoint();
        break;
      }
      case QEvent::MouseMove: {
        if (!pressed_) break;
        const QPoint pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (!dragging_) {
          // A drag begins on a selected row once the pointer left the press point.
          const QListWidgetItem* pressedItem = list_->itemAt(pressPoint_);
          if (pressedItem == nullptr || !pressedItem->isSelected() ||
              (pointer - pressPoint_).manhattanLength() < QApplication::startDragDistance()) {
            break;
          }
          dragging_ = true;
        }
        // Beyond the top or bottom edge each mouse move makes one step, so the list scrolls
        // gradually. Inside, steps repeat until dragStep() reports that the row has arrived or the
        // model cannot move the rows.
        if (pointer.y() < 0 || pointer.y() >= list_->viewport()->height()) {
          dragStep(pointer);
        } else {
          while (dragStep(pointer)) {
          }
        }
        return true;  // the view would widen the selection instead
      }
      case QEvent::MouseButtonRelease: {
        // Saved before the reset: the release that ends a drag is swallowed, while that of a plain
        // click still reaches the view.
        const bool dragged = dragging_;
        pressed_ = false;
        dragging_ = false;
        if (dragged) return true;
        break;
      }
      default: break;
    }
  }
  return Page::eventFilter(watched, event);
}

// Old items, selection and focus are discarded. The list view's rowAppended() must come before the
// page's own, which sets the image on the item just added; the empty text passed to the latter is
// unused.
void PlaylistEditorPage::refill() {
  list_->rowsCleared();
  for (int32_t i = 0; i < model_.getEntryCount(); ++i) {
    list_->rowAppended(i, model_.getDisplayTitle(i));
    rowAppended(i, {});
  }
  const int current = model_.getCurrentIndex();
  if (current >= 0) {
    list_->selectRow(current);
    list_->scrollToItem(list_->item(current));
  }
}

// Goes through all rows because a swap in the list view exchanges only text, selection and focus,
// leaving image and role with the old position.
void PlaylistEditorPage::markCurrentRow() {
  const int current = model_.getCurrentIndex();
  for (int i = 0; i < list_->count(); ++i) {
    list_->item(i)->setData(kCurrentRole, i == current);
    list_->item(i)->setIcon(rowImage(i == current, zoom()));
  }
}

bool PlaylistEditorPage::listKeyPressed(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (qtKey == Qt::Key_Escape) {
    finish(0);
    return true;
  }
  if (qtKey == Qt::Key_Delete) {
    deleteSelectedRows();
    return true;
  }
  if (qtKey == Qt::Key_A && (modifiers & Qt::ControlModifier)) {
    list_->selectAll();
    return true;
  }
  if (dialogs::isActionKey(qtKey)) {
    playFirstSelected();
    return true;
  }
  return false;  // moving through the rows
}

// With the focused row at 2 and the pointer over row 5, target is 5, up stays false and the rows
// move down; once the focused row is 5 the result is false. The selection is read afresh on each
// call, since the previous step moved it.
bool PlaylistEditorPage::dragStep(const QPoint& pointer) {
  const std::vector<int> rows = list_->selectedRows();
  if (rows.empty()) return false;
  QScrollBar* scroll = list_->verticalScrollBar();
  bool up = false;
  if (pointer.y() < 0) {
    scroll->setValue(scroll->value() - scroll->singleStep());
    up = true;
  } else if (pointer.y() >= list_->viewport()->height()) {
    scroll->setValue(scroll->value() + scroll->singleStep());
  } else {
    // The rows follow the pointer until the focused one stands under it.
    const QListWidgetItem* under = list_->itemAt(pointer);
    // Below the last row there is no item, so the last row is the target.
    const int target = under != nullptr ? list_->row(under) : list_->count() - 1;
    const QListWidgetItem* focusedItem = list_->currentItem();
    // Focus may be on an unselected row, which would not move with the others and so never reach
    // the target; the first selected row is used then.
    const int focused = focusedItem != nullptr && focusedItem->isSelected() ? list_->row(focusedItem) : rows.front();
    if (target == focused) return false;
    up = target < focused;
  }
  return model_.moveRows(rows, up);
}

}  // namespace cadenzo::ui
