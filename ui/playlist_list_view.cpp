/*
 * Keeps a list widget in step with the playlist by applying each row notification to the item at
 * the same index. Swaps and sorts rewrite the existing items in place instead of moving them,
 * carrying text, selection and focus across. Focus and selection are set separately, because Qt
 * would otherwise change the selection along with the current row. Calls that look up a row ignore
 * one that does not exist.
 */
#include "ui/playlist_list_view.h"

#include <QScrollBar>

namespace cadenzo::ui {
namespace {

QString fromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PlaylistListView::PlaylistListView(const QFont& font, QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextElideMode(Qt::ElideRight);
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setFont(font);
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (onRowChosen) onRowChosen(row(item));
  });
}

void PlaylistListView::applyColours(const QColor& background, const QColor& text) {
  QPalette colours = palette();
  // Base colours the viewport behind the rows, Window the surrounding widget.
  colours.setColor(QPalette::Base, background);
  colours.setColor(QPalette::Window, background);
  colours.setColor(QPalette::Text, text);
  setPalette(colours);
  viewport()->update();
}

int PlaylistListView::selectedRow() const {
  const std::vector<int> rows = selectedRows();
  return rows.empty() ? -1 : rows.front();
}

// Scanning by index gives ascending order, so callers can take front() and back() as the topmost
// and lowest selected rows.
std::vector<int> PlaylistListView::selectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < count(); ++i) {
    if (item(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

playlist::RowState PlaylistListView::rowState(int row) const {
  const QListWidgetItem* rowItem = item(row);
  if (rowItem == nullptr) return {};
  return {rowItem->isSelected(), currentRow() == row};
}

// ClearAndSelect leaves this row as the only selected one, even in extended selection mode.
void PlaylistListView::selectRow(int row) {
  if (item(row) == nullptr) return;
  setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

std::vector<std::string> PlaylistListView::rowTexts() const {
  std::vector<std::string> texts;
  for (int i = 0; i < count(); ++i) texts.push_back(item(i)->text().toStdString());
  return texts;
}

void PlaylistListView::rowAppended(int32_t, const std::string& text) { addItem(fromUtf8(text)); }

void PlaylistListView::rowsSwapped(int32_t a, int32_t b) {
  QListWidgetItem* first = item(a);
  QListWidgetItem* second = item(b);
  if (first == nullptr || second == nullptr) return;
  const QString text = first->text();
  // Saved before the first item is changed: in single selection mode, selecting one row deselects
  // the other.
  const bool selected = first->isSelected();
  const int focused = currentRow();
  first->setText(second->text());
  first->setSelected(second->isSelected());
  second->setText(text);
  second->setSelected(selected);
  // The focus moves with its row.
  if (focused == a || focused == b) setCurrentRow(focused == a ? b : a, QItemSelectionModel::NoUpdate);
}

// takeItem() gives up ownership, so the item is deleted here; for a row out of range it returns
// null, and deleting that does nothing.
void PlaylistListView::rowRemoved(int32_t row) { delete takeItem(row); }

void PlaylistListView::rowsCleared() { clear(); }

void PlaylistListView::rowsReordered(const std::vector<playlist::SortedRow>& rows) {
  int lastFocused = -1;
  // The selection belongs to the old positions, so it is dropped before the texts change and
  // rebuilt from the sorted rows.
  clearSelection();
  for (int i = 0; i < count() && i < static_cast<int>(rows.size()); ++i) {
    const playlist::SortedRow& sorted = rows[static_cast<size_t>(i)];
    item(i)->setText(fromUtf8(sorted.text));
    if (sorted.state.focused) lastFocused = i;
  }
  // NoUpdate moves the focus alone; the loop below then sets the selection from each row's saved
  // state. If several rows are flagged as focused, the last one wins.
  if (lastFocused >= 0) setCurrentRow(lastFocused, QItemSelectionModel::NoUpdate);
  for (int i = 0; i < count() && i < static_cast<int>(rows.size()); ++i) {
    item(i)->setSelected(rows[static_cast<size_t>(i)].state.selected);
  }
  if (lastFocused >= 0) scrollToItem(item(lastFocused));
}

void PlaylistListView::rowTextChanged(int32_t row, const std::string& text) {
  if (QListWidgetItem* rowItem = item(row)) rowItem->setText(fromUtf8(text));
}

// The opened row replaces any earlier selection and is scrolled into view.
void PlaylistListView::currentRowOpened(int32_t row) {
  if (item(row) == nullptr) return;
  selectRow(row);
  scrollToItem(item(row));
}

}  // namespace cadenzo::ui
