// Draws the items of a list with columns so that no text of one column is
// cut: a text too wide for it goes on in further lines, broken between words
// or, within a word longer than the column, anywhere. Rows grow to hold them;
// the list needs non-uniform row heights. The other columns draw as usual.
#pragma once

#include <QStyledItemDelegate>

class QTreeView;

namespace cadenzo::dialogs {

class WrappingItemDelegate : public QStyledItemDelegate {
 public:
  // view: the list it draws for (its parent); column widths come from it.
  WrappingItemDelegate(QTreeView* view, int wrappedColumn);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // The room of the item's text, in the item's coordinates, for a cell of
  // cellWidth; option is filled for index.
  QRect textRect(QStyleOptionViewItem& option, const QModelIndex& index, int cellWidth) const;

  QTreeView* view_;
  int wrappedColumn_;
};

}  // namespace cadenzo::dialogs
