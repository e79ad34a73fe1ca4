// The lists of rows with columns on the pages (Mapping, Bookmark): whole rows
// selected one at a time, no tree decoration, columns the page sizes itself,
// and one column whose long texts wrap instead of being cut.
#pragma once

#include <QStringList>

class QTreeWidget;
class QWidget;

namespace cadenzo::dialogs {

QTreeWidget* makeRowList(const QStringList& headers, int wrappedColumn, QWidget* parent);
// The width the columns share: the list less its vertical scroll bar and
// frame, so that no horizontal scroll bar is ever needed.
int rowListColumnsWidth(const QTreeWidget& list);

}  // namespace cadenzo::dialogs
