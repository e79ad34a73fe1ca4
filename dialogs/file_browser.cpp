#include "dialogs/file_browser.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>

#include "dialogs/file_browser_icons.h"
#include "dialogs/phone_menu.h"

namespace cadenzo::dialogs {
namespace {

// The name edit is this much narrower than the page; its label takes the room.
constexpr int kFieldLabelWidth = 50;
// Column 0 takes the list's width less this; column 1 is kSizeColumnWidth.
constexpr int kNameColumnMargin = 55;
constexpr int kSizeColumnWidth = 48;

QString pageTitle(BrowseMode mode) { return mode == BrowseMode::Save ? "Save" : "Open"; }

bool isAction(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
bool isBack(int key) { return key == Qt::Key_Escape || key == Qt::Key_Backspace; }

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFixedWidth(kFieldLabelWidth);
  return label;
}

}  // namespace

FileBrowser::FileBrowser(BrowseMode mode, const std::string& filterText, const std::string& startFolder,
                         bool multiSelect, QWidget* parent)
    : Page(pageTitle(mode), parent), model_(mode, filterText, startFolder, multiSelect) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);

  if (mode == BrowseMode::Save) {
    auto* fields = new QGridLayout;
    fields->setContentsMargins(2, 2, 2, 0);
    fields->setSpacing(1);
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName("name");
    typeList_ = new QComboBox(this);
    typeList_->setObjectName("type");
    typeList_->addItem(QString::fromStdString(filterText));
    typeList_->setCurrentIndex(0);
    fields->addWidget(fieldLabel("Name:", this), 0, 0);
    fields->addWidget(nameEdit_, 0, 1);
    fields->addWidget(fieldLabel("Type:", this), 1, 0);
    fields->addWidget(typeList_, 1, 1);
    layout->addLayout(fields);
    nameEdit_->installEventFilter(this);
    typeList_->installEventFilter(this);
  }
  // The folder is shown in save mode only, as on the phone.
  folderLabel_ = new QLabel(this);
  folderLabel_->setObjectName("folder");
  folderLabel_->setVisible(mode == BrowseMode::Save);
  layout->addWidget(folderLabel_);

  list_ = new QTreeWidget(this);
  list_->setObjectName("files");
  list_->setColumnCount(2);
  list_->setHeaderLabels({"Filename", "Size"});
  list_->header()->setStretchLastSection(false);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setIconSize(QSize(16, 16));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->installEventFilter(this);
  layout->addWidget(list_, 1);
  setFocusProxy(list_);

  buildSoftKeys();
  showFolder();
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

// Row i of the list is row i of the model: names are looked up there, so
// names that are not valid UTF-8 still reach the caller byte for byte.
void FileBrowser::showFolder() {
  const std::array<QIcon, 4> icons{rowIcon(RowImage::Folder), rowIcon(RowImage::File), rowIcon(RowImage::EmptyBox),
                                   rowIcon(RowImage::TickedBox)};
  folderLabel_->setText(QString::fromStdString(model_.folder()));
  list_->clear();
  for (const BrowserRow& row : model_.rows()) {
    auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(row.name), QString::fromStdString(row.sizeText)});
    if (row.image != RowImage::None) item->setIcon(0, icons[static_cast<size_t>(row.image)]);
  }
  // Row 0 is focused and selected even when the folder is empty (it is then
  // the parent row, or nothing at the root).
  if (QTreeWidgetItem* first = list_->topLevelItem(0)) {
    list_->setCurrentItem(first);
    first->setSelected(true);
  }
  list_->setFocus();
}

void FileBrowser::refreshImages() {
  const std::vector<BrowserRow>& rows = model_.rows();
  for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
    list_->topLevelItem(i)->setIcon(0, rowIcon(rows[static_cast<size_t>(i)].image));
  }
}

int FileBrowser::selectedRow() const {
  QTreeWidgetItem* item = list_->currentItem();
  if (item == nullptr || !item->isSelected()) return -1;
  return list_->indexOfTopLevelItem(item);
}

void FileBrowser::follow(BrowseStep step) {
  switch (step) {
    case BrowseStep::None: break;
    case BrowseStep::Refilled: showFolder(); break;
    case BrowseStep::Ticked: refreshImages(); break;
    case BrowseStep::NameChosen:
      if (nameEdit_) nameEdit_->setText(QString::fromStdString(model_.chosenName()));
      break;
    case BrowseStep::Finished: finish(1); break;
    case BrowseStep::Cancelled: finish(0); break;
  }
}

// Keys the list would otherwise take for itself; true when handled.
bool FileBrowser::listKey(int key) {
  if (isAction(key)) {
    follow(model_.activate(selectedRow()));
    return true;
  }
  if (key == Qt::Key_Up && typeList_ && list_->currentIndex().row() <= 0) {
    typeList_->setFocus();
    return true;
  }
  if (isBack(key)) {
    backPressed();
    return true;
  }
  return false;
}

bool FileBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::Resize) {
    list_->setColumnWidth(0, std::max(0, list_->width() - kNameColumnMargin));
    list_->setColumnWidth(1, kSizeColumnWidth);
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
