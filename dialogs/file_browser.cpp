#include "dialogs/file_browser.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "dialogs/file_browser_icons.h"
#include "dialogs/page_keys.h"
#include "dialogs/phone_menu.h"
#include "dialogs/wrapping_item_delegate.h"

namespace cadenzo::dialogs {
namespace {

// In logical pixels: the Size column's narrowest width, and the room around
// the save fields.
constexpr int kSizeColumnWidth = 48;
constexpr int kFieldMargin = 2;
constexpr int kFieldSpacing = 1;

QString pageTitle(BrowseMode mode) { return mode == BrowseMode::Save ? "Save" : "Open"; }

bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// The widest text of column, its header's included, as the view draws it.
int widestInColumn(const QTreeWidget& list, int column) {
  int widest = list.header()->sectionSizeHint(column);
  for (int row = 0; row < list.topLevelItemCount(); ++row) {
    widest = std::max(widest, list.sizeHintForIndex(list.model()->index(row, column)).width());
  }
  return widest;
}

}  // namespace

std::string firstOpenFolder() {
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  const QString folder = isFolder(music) ? music : QDir::homePath();
  return folder.endsWith('/') ? folder.toStdString() : (folder + '/').toStdString();
}

FileBrowser::FileBrowser(BrowseMode mode, const std::string& filterText, const std::string& startFolder,
                         bool multiSelect, QWidget* parent)
    : Page(pageTitle(mode), parent),
      model_(mode, filterText, startFolder.empty() ? firstOpenFolder() : startFolder, multiSelect) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kFieldSpacing);

  if (mode == BrowseMode::Save) {
    fields_ = new QFormLayout;
    fields_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    fields_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName("name");
    typeList_ = new QComboBox(this);
    typeList_->setObjectName("type");
    typeList_->addItem(QString::fromStdString(filterText));
    typeList_->setCurrentIndex(0);
    fields_->addRow("Name:", nameEdit_);
    // The type text does not fit beside its label on a 176-pixel screen.
    fields_->addRow(new QLabel("Type:", this));
    fields_->addRow(typeList_);
    layout->addLayout(fields_);
    message_ = new QLabel(kNameMissingText, this);
    message_->setObjectName("message");
    message_->setWordWrap(true);
    message_->hide();
    layout->addWidget(message_);
    nameEdit_->installEventFilter(this);
    typeList_->installEventFilter(this);
    QObject::connect(nameEdit_, &QLineEdit::textEdited, message_, &QWidget::hide);
  }
  folderLabel_ = new QLabel(this);
  folderLabel_->setObjectName("folder");
  // The label shows what of the path fits; it never widens the page.
  folderLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  folderLabel_->installEventFilter(this);
  layout->addWidget(folderLabel_);

  list_ = new QTreeWidget(this);
  list_->setObjectName("files");
  list_->setColumnCount(2);
  list_->setHeaderLabels({"Filename", "Size"});
  list_->header()->setStretchLastSection(false);
  list_->setRootIsDecorated(false);
  // Long names take more lines instead of being cut.
  list_->setItemDelegate(new WrappingItemDelegate(list_, 0));
  list_->setUniformRowHeights(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->installEventFilter(this);
  layout->addWidget(list_, 1);
  // Typing a name is what the save page is for.
  setFocusProxy(nameEdit_ ? static_cast<QWidget*>(nameEdit_) : list_);

  buildSoftKeys();
  showFolder();
  zoomChanged();
}

FileBrowser::~FileBrowser() = default;

void FileBrowser::buildSoftKeys() {
  if (model_.mode() == BrowseMode::Open) {
    optionMenu_ = new PhoneMenu("Option", this);
    optionMenu_->addItem("Select Directory", [this] { follow(model_.selectDirectory(selectedRow())); });
    optionMenu_->addItem("Check All", [this] { follow(model_.tickAll(true)); });
    optionMenu_->addItem("Uncheck All", [this] { follow(model_.tickAll(false)); });
    optionMenu_->addItem("Cancel", [this] { follow(model_.cancel()); });
    setSoftKeys({"Done", nullptr, [this] { follow(model_.done(selectedRow())); }}, {"Option", optionMenu_, {}});
    return;
  }
  setSoftKeys({"Done", nullptr,
               [this] {
                 const std::string name = nameEdit_ ? nameEdit_->text().toStdString() : std::string();
                 follow(model_.done(selectedRow(), name));
               }},
              {"Cancel", nullptr, [this] { follow(model_.cancel()); }});
}

void FileBrowser::zoomChanged() {
  list_->setIconSize(QSize(kRowImageSide, kRowImageSide) * zoom());
  if (fields_) {
    const int margin = scaled(kFieldMargin);
    fields_->setContentsMargins(margin, margin, margin, 0);
    fields_->setSpacing(scaled(kFieldSpacing));
  }
  folderLabel_->setContentsMargins(scaled(kFieldMargin), 0, scaled(kFieldMargin), 0);
  if (message_) message_->setContentsMargins(scaled(kFieldMargin), 0, scaled(kFieldMargin), 0);
  refreshImages();
  fitColumns();
}

// Row i of the list is row i of the model: names are looked up there, so
// names that are not valid UTF-8 still reach the caller byte for byte.
void FileBrowser::showFolder() {
  showFolderName();
  list_->clear();
  for (const BrowserRow& row : model_.rows()) {
    new QTreeWidgetItem(list_, {QString::fromStdString(row.name), QString::fromStdString(row.sizeText)});
  }
  refreshImages();
  fitColumns();
  // Row 0 is focused and selected even when the folder is empty (it is then
  // the parent row, or nothing at the root).
  if (QTreeWidgetItem* first = list_->topLevelItem(0)) {
    list_->setCurrentItem(first);
    first->setSelected(true);
  }
}

// A long path keeps its end, where the folder the user is in is named.
void FileBrowser::showFolderName() {
  const QString folder = QString::fromStdString(model_.folder());
  const int room = folderLabel_->contentsRect().width();
  folderLabel_->setText(room > 0 ? folderLabel_->fontMetrics().elidedText(folder, Qt::ElideLeft, room) : folder);
  folderLabel_->setToolTip(folder);
}

void FileBrowser::refreshImages() {
  const std::vector<BrowserRow>& rows = model_.rows();
  const std::array<QIcon, 4> icons{rowIcon(RowImage::Folder, zoom()), rowIcon(RowImage::File, zoom()),
                                   rowIcon(RowImage::EmptyBox, zoom()), rowIcon(RowImage::TickedBox, zoom())};
  for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
    const RowImage image = rows[static_cast<size_t>(i)].image;
    list_->topLevelItem(i)->setIcon(0, image == RowImage::None ? QIcon() : icons[static_cast<size_t>(image)]);
  }
}

// The Size column is as wide as its widest text; the names take the rest,
// less room for the scroll bar so that its coming does not cut a column.
void FileBrowser::fitColumns() {
  const int width = list_->width() - 2 * list_->frameWidth() -
                    list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
  const int size = std::max(scaled(kSizeColumnWidth), widestInColumn(*list_, 1));
  list_->setColumnWidth(1, size);
  list_->setColumnWidth(0, std::max(0, width - size));
  list_->doItemsLayout();  // rows take their wrapped heights at the new widths
}

void FileBrowser::askForName() {
  message_->show();
  nameEdit_->setFocus();
}

int FileBrowser::selectedRow() const {
  QTreeWidgetItem* item = list_->currentItem();
  if (item == nullptr || !item->isSelected()) return -1;
  return list_->indexOfTopLevelItem(item);
}

void FileBrowser::follow(BrowseStep step) {
  switch (step) {
    case BrowseStep::None: break;
    case BrowseStep::Refilled:
      showFolder();
      list_->setFocus();
      break;
    case BrowseStep::Ticked: refreshImages(); break;
    case BrowseStep::NameChosen:
      if (nameEdit_) nameEdit_->setText(QString::fromStdString(model_.chosenName()));
      break;
    case BrowseStep::NameMissing: askForName(); break;
    case BrowseStep::Finished: finish(1); break;
    case BrowseStep::Cancelled: finish(0); break;
  }
}

// Keys the list would otherwise take for itself; true when handled.
bool FileBrowser::listKey(int key) {
  if (isActionKey(key)) {
    follow(model_.activate(selectedRow()));
    return true;
  }
  if (key == Qt::Key_Up && typeList_ && list_->currentIndex().row() <= 0) {
    typeList_->setFocus();
    return true;
  }
  if (isBackKey(key)) {
    backPressed();
    return true;
  }
  return false;
}

bool FileBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == list_) fitColumns();
    if (watched == folderLabel_) showFolderName();
  }
  if (event->type() != QEvent::KeyPress) return Page::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == list_) return listKey(key);
  // Up and Down walk the save fields as the phone's dialogs do: name, type, list.
  if (watched == nameEdit_ && key == Qt::Key_Down) {
    typeList_->setFocus();
    return true;
  }
  if (watched == typeList_ && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    if (key == Qt::Key_Up) {
      nameEdit_->setFocus();
    } else {
      list_->setFocus();
    }
    return true;
  }
  return Page::eventFilter(watched, event);
}

std::optional<std::vector<std::string>> FileBrowser::BrowseOpen(PageHost* host, const std::string& filterText,
                                                                std::string& folder, bool multiSelect) {
  FileBrowser page(BrowseMode::Open, filterText, folder, multiSelect);
  const int result = page.exec(host);
  folder = page.model().folder();
  if (result != 1) return std::nullopt;
  return page.model().results();
}

std::optional<std::string> FileBrowser::BrowseSave(PageHost* host, const std::string& filterText, std::string& folder) {
  FileBrowser page(BrowseMode::Save, filterText, folder);
  const int result = page.exec(host);
  folder = page.model().folder();
  if (result != 1 || page.model().results().empty()) return std::nullopt;
  return page.model().results().front();
}

std::optional<std::string> FileBrowser::BrowseFolder(PageHost* host, std::string& folder) {
  FileBrowser page(BrowseMode::Folder, "", folder);
  const int result = page.exec(host);
  folder = page.model().folder();
  if (result != 1 || page.model().results().empty()) return std::nullopt;
  return page.model().results().front();
}

}  // namespace cadenzo::dialogs
