/*
 * Measures and draws one column's text in wrapped lines and leaves the other columns to
 * QStyledItemDelegate. sizeHint works from the header's column width, paint from the rectangle it
 * is given. Both go through textRect and wrappedHeight, and the drawing uses the same wrap mode,
 * so that measured and drawn lines agree.
 */
#include "dialogs/wrapping_item_delegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTextLayout>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace cadenzo::dialogs {
namespace {

QTextOption wrapping(Qt::Alignment alignment) {
  QTextOption option(alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

// The height text takes in lines of width.
int wrappedHeight(const QFont& font, const QString& text, int width) {
  QTextLayout layout(text, font);
  layout.setTextOption(wrapping(Qt::AlignLeft));
  layout.beginLayout();
  qreal height = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width comes first: setting it lays out the line, and only then is its height known.
    line.setLineWidth(width);
    height += line.height();
  }
  layout.endLayout();
  // Rounded up, as a fraction cut off could cost the last line a pixel.
  return static_cast<int>(std::ceil(height));
}

// Qt keeps this much room at each side of an item's text.
int textMargin(const QWidget* widget) {
  const QStyle* style = widget ? widget->style() : QApplication::style();
  return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

}  // namespace

WrappingItemDelegate::WrappingItemDelegate(QTreeView* view, int wrappedColumn)
    : QStyledItemDelegate(view), view_(view), wrappedColumn_(wrappedColumn) {}

QRect WrappingItemDelegate::textRect(QStyleOptionViewItem& option, const QModelIndex& index, int cellWidth) const {
  // Puts the text, font and icon of index into option, which the style needs to place the text;
  // callers pass a copy because option is changed.
  initStyleOption(&option, index);
  option.rect.setWidth(cellWidth);
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const int margin = textMargin(widget);
  return style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).adjusted(margin, 0, -margin, 0);
}

QSize WrappingItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QSize line = QStyledItemDelegate::sizeHint(option, index);
  if (index.column() != wrappedColumn_) return line;
  const int cellWidth = view_->header()->sectionSize(index.column());
  // Text that fits on one line keeps the ordinary size, as does a column without width.
  if (cellWidth <= 0 || line.width() <= cellWidth) return line;
  QStyleOptionViewItem item = option;
  const QRect text = textRect(item, index, cellWidth);
  const int lines = wrappedHeight(item.font, item.text, std::max(1, text.width()));
  // The room above and below a single line: with a line hint of 22 and a font height of 16 it is
  // 6, so three lines of 16 make a row of 54.
  const int padding = line.height() - QFontMetrics(item.font).height();
  return {cellWidth, std::max(line.height(), lines + padding)};
}

void WrappingItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  if (index.column() != wrappedColumn_) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem item = option;
  const QRect text = textRect(item, index, option.rect.width());
  // Kept before the clearing below; textRect ran while the item still had its text.
  const QString words = item.text;
  // The style draws the background, the selection, the focus and the image;
  // the text is drawn here, wrapped.
  item.text.clear();
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  const bool selected = item.state & QStyle::State_Selected;
  const QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  painter->save();
  painter->setFont(item.font);
  painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  const int height = wrappedHeight(item.font, words, std::max(1, text.width()));
  // Vertically centred as the style centres one line.
  QRect box = text;
  // Text 32 high in a box of 54 starts 11 down. Text too high for the box starts at its top, so
  // the first lines stay visible.
  if (height < box.height()) box = QRect(text.left(), text.top() + (text.height() - height) / 2, text.width(), height);
  painter->drawText(QRectF(box), words, wrapping(Qt::AlignLeft | Qt::AlignTop));
  painter->restore();
}

}  // namespace cadenzo::dialogs
