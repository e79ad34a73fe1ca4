/*
 * Measures the texts of a shown widget tree against the space they are drawn in and records a
 * GoogleTest failure where one does not fit. expectTextsFit hands root and its visible descendants
 * to checkWidget, which picks the check by widget type. Most checks work out a text rectangle in
 * the widget's own coordinates, as the style lays it out, and pass it to expectFits, which also
 * uses shownRect to see whether parents clip it. Item views differ: checkItems compares each cell
 * with the size its delegate asks for. Geometry is read as it stands, so showing and layout must
 * come first.
 */
#include "tests/support/text_fit.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTreeView>

namespace cadenzo::test {
namespace {

// Builds the name that starts each failure message, such as QLabel "title": "Play"; the object
// name is left out when it is not set.
std::string describe(const QWidget& widget, const QString& text) {
  const QString name = widget.objectName().isEmpty() ? QString() : " \"" + widget.objectName() + "\"";
  return (QString(widget.metaObject()->className()) + name + ": \"" + text + "\"").toStdString();
}

// The part of widget (in its own coordinates) that its parents let show.
QRect shownRect(const QWidget& widget, const QWidget& root) {
  QRect shown = widget.rect();
  QPoint offset(0, 0);
  // offset is the widget's position inside the parent at hand, so shifting that parent's rect by
  // -offset puts it in widget coordinates. A widget 120 wide at x 10 in a parent 100 wide gets the
  // parent as x -10 to 89, so 0 to 89 is left. The walk ends at root: nothing above it clips.
  for (const QWidget* w = &widget; w != &root && w->parentWidget() != nullptr; w = w->parentWidget()) {
    offset += w->pos();
    shown &= w->parentWidget()->rect().translated(-offset);
  }
  return shown;
}

// text drawn with metrics into rect (widget coordinates); wrap allows breaking
// at spaces.
void expectFits(const QWidget& widget, const QWidget& root, const QFontMetrics& metrics, const QRect& rect,
                const QString& text, bool wrap) {
  // An empty text draws nothing, so it passes whatever the rectangle is; callers need not test for
  // a missing hint or title.
  if (text.isEmpty()) return;
  const std::string what = describe(widget, text);
  QSize needed(metrics.horizontalAdvance(text), metrics.height());
  // The width is held to the rectangle's and the height left practically open, so the result is as
  // high as the wrapped lines need. A single word wider than the rectangle still shows up as too
  // wide.
  if (wrap) {
    needed = metrics.boundingRect(QRect(0, 0, rect.width(), 1 << 20), Qt::TextWordWrap, text).size();
  } else if (text.contains('\n')) {
    needed = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, text).size();  // line by line
  }
  EXPECT_LE(needed.width(), rect.width()) << what << " is too wide";
  EXPECT_LE(needed.height(), rect.height()) << what << " is too high";
  const QRect shown = shownRect(widget, root);
  // Both areas are rectangles, so two opposite corners are enough. bottomRight() is the last pixel
  // inside, not one past it.
  EXPECT_TRUE(shown.contains(rect.topLeft()) && shown.contains(rect.bottomRight()))
      << what << " lies partly outside what its parents show";
}

void checkLabel(const QLabel& label, const QWidget& root) {
  // indent() is -1 while unset, which must not widen the rectangle: margin 4 with indent -1 gives
  // 4, with indent 6 it gives 10, taken off all four sides.
  const int margin = label.margin() + std::max(0, label.indent());
  const QRect rect = label.contentsRect().adjusted(margin, margin, -margin, -margin);
  expectFits(label, root, label.fontMetrics(), rect, label.text(), label.wordWrap());
}

// QLineEdit keeps two pixels at each side and one above and below its text.
void checkLineEdit(const QLineEdit& edit, const QWidget& root) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  // The style takes lineWidth off the contents rectangle, so it has to be set before
  // subElementRect is asked; a frameless edit loses nothing.
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  const QMargins margins = edit.textMargins();
  const QRect contents = edit.style()
                             ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                             .marginsRemoved(margins)
                             .adjusted(2, 1, -2, -1);
  // A typed text scrolls; only its height has to fit, and a hint must fit whole.
  expectFits(edit, root, edit.fontMetrics(), contents, QStringLiteral("Ag"), false);
  expectFits(edit, root, edit.fontMetrics(), contents, edit.placeholderText(), false);
}

// A check box draws its text beside the box, in the contents element.
void checkCheckBox(const QCheckBox& box, const QWidget& root) {
  QStyleOptionButton option;
  option.initFrom(&box);
  option.text = box.text();
  const QRect contents = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
  expectFits(box, root, box.fontMetrics(), contents, box.text(), false);
}

void checkComboBox(const QComboBox& combo, const QWidget& root) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  option.frame = combo.hasFrame();
  option.currentText = combo.currentText();
  option.subControls = QStyle::SC_All;
  const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  const QRect text = field.adjusted(1, 0, -1, 0);
  // Measures every entry, not just the current one, so that the field is wide enough whichever
  // gets chosen.
  for (int i = 0; i < combo.count(); ++i) expectFits(combo, root, combo.fontMetrics(), text, combo.itemText(i), false);
}

// Sections are placed in viewport coordinates, so the viewport is what expectFits gets and what a
// failure names. A section at 120, 80 wide, with margin 4 leaves x 124 to 195 for its text.
// Scrolling moves the position, so a titled section scrolled out of view fails.
void checkHeader(const QHeaderView& header, const QWidget& root) {
  const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  const QFontMetrics metrics(header.font());
  const bool across = header.orientation() == Qt::Horizontal;
  for (int i = 0; i < header.count(); ++i) {
    if (header.isSectionHidden(i)) continue;
    const int position = header.sectionViewportPosition(i);
    const QRect section = across ? QRect(position, 0, header.sectionSize(i), header.height())
                                 : QRect(0, position, header.width(), header.sectionSize(i));
    const QString text = header.model()->headerData(i, header.orientation()).toString();
    const QRect inner = section.adjusted(margin, 0, -margin, 0);
    expectFits(*header.viewport(), root, metrics, inner, text, false);
  }
}

// QAbstractItemView has no wordWrap() of its own, so each view class that has one is asked in
// turn; other views count as not wrapping.
bool wordWrapOf(const QAbstractItemView& view) {
  if (const auto* tree = qobject_cast<const QTreeView*>(&view)) return tree->wordWrap();
  if (const auto* list = qobject_cast<const QListView*>(&view)) return list->wordWrap();
  if (const auto* table = qobject_cast<const QTableView*>(&view)) return table->wordWrap();
  return false;
}

// An item fits when its cell is at least the size its delegate asks for
// (with the cell's width, so that wrapping items ask for the lines they take).
void checkItems(const QAbstractItemView& view, const QModelIndex& parent) {
  const QAbstractItemModel* model = view.model();
  const int small = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
  const QWidget& viewport = *view.viewport();
  for (int row = 0; row < model->rowCount(parent); ++row) {
    for (int column = 0; column < model->columnCount(parent); ++column) {
      const QModelIndex index = model->index(row, column, parent);
      const QRect cell = view.visualRect(index);
      if (cell.isEmpty()) continue;  // hidden
      QStyleOptionViewItem option;
      option.initFrom(&viewport);
      option.widget = &view;
      option.font = view.font();
      // An unset icon size is invalid; the style's small icon size then stands in, so that
      // sizeHint reserves room for the icon.
      option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(small, small);
      option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
      option.rect = cell;
      if (wordWrapOf(view)) option.features |= QStyleOptionViewItem::WrapText;
      const QSize needed = view.itemDelegateForIndex(index)->sizeHint(option, index);
      const std::string what = describe(view, index.data().toString());
      EXPECT_LE(needed.width(), cell.width()) << what << " is too wide";
      EXPECT_LE(needed.height(), cell.height()) << what << " is too high";
      // Rows scrolled out of sight count as if they were in sight.
      EXPECT_TRUE(cell.left() >= 0 && cell.right() < viewport.width())
          << what << " lies partly outside what its list shows";
    }
    // Only the children of an expanded tree row are on screen, and they hang below the row's first
    // column, so the recursion goes there once per row and not once per cell.
    const QModelIndex first = model->index(row, 0, parent);
    if (const auto* tree = qobject_cast<const QTreeView*>(&view); tree && tree->isExpanded(first)) {
      checkItems(view, first);
    }
  }
}

void checkWidget(const QWidget& widget, const QWidget& root) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) checkLabel(*label, root);
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
    // A combo box's own editor is the combo box's text.
    if (qobject_cast<const QComboBox*>(edit->parentWidget()) == nullptr) checkLineEdit(*edit, root);
  }
  if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) checkComboBox(*combo, root);
  if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) checkCheckBox(*box, root);
  if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) checkHeader(*header, root);
  // A header is itself an item view, so it is kept out here and left to checkHeader. checkItems
  // uses the model without testing it, so a view without one must stop here.
  if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget);
      view != nullptr && qobject_cast<const QHeaderView*>(view) == nullptr && view->model() != nullptr) {
    checkItems(*view, view->rootIndex());
  }
}

}  // namespace

// Call it after show(). On a hidden root the assertion leaves this function only, so the calling
// test runs on, marked as failed.
void expectTextsFit(QWidget& root) {
  ASSERT_TRUE(root.isVisible()) << "show the widget first";
  checkWidget(root, root);
  for (QWidget* child : root.findChildren<QWidget*>()) {
    // findChildren goes through all levels, so this also drops widgets that are not hidden
    // themselves but sit inside a hidden parent.
    if (child->isVisibleTo(&root)) checkWidget(*child, root);
  }
}

}  // namespace cadenzo::test
