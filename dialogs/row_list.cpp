/*
 * Creates the pages' row lists with one common setup and tells a page how much width it can divide
 * among the columns.
 */
#include "dialogs/row_list.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include "dialogs/wrapping_item_delegate.h"

namespace cadenzo::dialogs {

QTreeWidget* makeRowList(const QStringList& headers, int wrappedColumn, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setColumnCount(static_cast<int>(headers.size()));
  list->setHeaderLabels(headers);
  list->setRootIsDecorated(false);
  list->setIndentation(0);
  list->setItemDelegate(new WrappingItemDelegate(list, wrappedColumn));
  // A wrapped text makes its row taller than the others, so the list must measure each row.
  list->setUniformRowHeights(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->header()->setStretchLastSection(false);
  list->header()->setSectionsMovable(false);
  return list;
}

int rowListColumnsWidth(const QTreeWidget& list) {
  // The scroll bar is subtracted even while hidden: 240 wide with a bar of 16 and a frame of 1
  // leaves 222.
  return list.width() - list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list) - 2 * list.frameWidth();
}

}  // namespace cadenzo::dialogs
