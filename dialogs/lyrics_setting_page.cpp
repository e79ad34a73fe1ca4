/*
 * Builds a form over a settings object and writes the form back when the user confirms. The
 * constructor loads the widgets from settings_ and ties signals and soft keys to the methods;
 * done() reads the widgets back and finishes with 1. List rows stand in the same order as the
 * choice tables, and that is how a selected row becomes a stored value.
 */
#include "dialogs/lyrics_setting_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/file_browser.h"
#include "dialogs/page_keys.h"

namespace cadenzo::dialogs {
namespace {

constexpr int kMargin = 4;  // logical pixels around and between the lines

// What "Done" stores when the list has nothing selected.
constexpr int32_t kNoEncoding = 0;
// This is the value of "Align Center", so the fallback is not the first row here, as it is for the
// encodings.
constexpr int32_t kNoAlignment = 1;

// Turns the selected row into a value by position, so the list must have been filled from the same
// choices in the same order. The third encoding row, index 2, gives 950.
int32_t selectedValue(const QListWidget& list, const std::vector<LyricsSettingPage::Choice>& choices, int32_t none) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  if (selected.isEmpty()) return none;
  const int row = list.row(selected.front());
  return row >= 0 && row < static_cast<int>(choices.size()) ? choices[static_cast<size_t>(row)].value : none;
}

}  // namespace

const std::vector<LyricsSettingPage::Choice>& LyricsSettingPage::encodings() {
  static const std::vector<Choice> list = {{"Default", 0},   {"Simplified Chinese", 936}, {"Traditional Chinese", 950},
                                           {"Arabic", 1256}, {"Japanese", 932},           {"Korean", 949},
                                           {"Thai", 874}};
  return list;
}

const std::vector<LyricsSettingPage::Choice>& LyricsSettingPage::alignments() {
  static const std::vector<Choice> list = {{"Align Left", 0}, {"Align Center", 1}, {"Align Right", 2}};
  return list;
}

LyricsSettingPage::LyricsSettingPage(settings::Settings& settings, PageHost* host, QWidget* parent)
    : Page("Lyrics Setting", parent),
      settings_(settings),
      host_(host),
      layout_(new QVBoxLayout(this)),
      useFolder_(new QCheckBox("Put the lyrics into folder", this)),
      folder_(new QLineEdit(this)),
      browse_(new QPushButton("Browse...", this)) {
  useFolder_->setObjectName("useFolder");
  useFolder_->setChecked(settings_.useFolder != 0);
  useFolder_->installEventFilter(this);
  layout_->addWidget(useFolder_);
  folder_->setObjectName("lyricsFolder");
  folder_->setMaxLength(kMaxFolderLength);
  folder_->setText(QString::fromStdString(settings_.lyricsFolder));
  browse_->setObjectName("browse");
  auto* folderLine = new QHBoxLayout;
  folderLine->addWidget(folder_, 1);
  folderLine->addWidget(browse_);
  layout_->addLayout(folderLine);
  layout_->addWidget(new QLabel("Lyrics Encode", this));
  encoding_ = addList(encodings(), settings_.lyricsEncode);
  encoding_->setObjectName("lyricsEncode");
  layout_->setStretchFactor(encoding_, 1);
  layout_->addWidget(new QLabel("Lyrics Align", this));
  alignment_ = addList(alignments(), settings_.lyricsAlign);
  alignment_->setObjectName("lyricsAlign");

  connect(useFolder_, &QCheckBox::toggled, this, [this] { followCheckBox(); });
  connect(browse_, &QPushButton::clicked, this, [this] { browse(); });
  // The box got its state before toggled was connected, so the first update is made by hand.
  followCheckBox();
  setFocusProxy(useFolder_);
  setSoftKeys({"Done", nullptr, [this] { done(); }}, {"Cancel", nullptr, [this] { finish(0); }});
  zoomChanged();
}

// Appends the list to layout_, so the order of calls is the order on the page. The choice whose
// value equals selected becomes current: a stored 932 selects "Japanese". A value not in choices
// selects no row, and done() then stores the fallback unless the user picks one.
QListWidget* LyricsSettingPage::addList(const std::vector<Choice>& choices, int32_t selected) {
  auto* list = new QListWidget(this);
  for (const Choice& choice : choices) {
    auto* item = new QListWidgetItem(choice.text, list);
    if (choice.value == selected) list->setCurrentItem(item);
  }
  list->scrollToItem(list->currentItem());
  layout_->addWidget(list);
  return list;
}

void LyricsSettingPage::followCheckBox() {
  const bool on = useFolder_->isChecked();
  folder_->setEnabled(on);
  browse_->setEnabled(on);
}

void LyricsSettingPage::browse() {
  // browse() is public, so it can be called while the button is disabled and sends no clicks.
  if (!browse_->isEnabled()) return;
  const std::optional<std::string> chosen = FileBrowser::BrowseFolder(host_, settings_.lastDir);
  if (chosen) folder_->setText(QString::fromStdString(*chosen));
}

void LyricsSettingPage::done() {
  settings_.useFolder = useFolder_->isChecked() ? 1 : 0;
  // Stored even with the box unticked, so the path is still there when the option is turned on
  // again.
  settings_.lyricsFolder = folder_->text().left(kMaxFolderLength).toStdString();
  settings_.lyricsEncode = selectedValue(*encoding_, encodings(), kNoEncoding);
  settings_.lyricsAlign = selectedValue(*alignment_, alignments(), kNoAlignment);
  // Comes last because finish() lets exec() return, and the caller may then read the settings.
  finish(1);
}

// Runs at the end of the constructor, when both lists exist, and again from setZoom, which sets
// the new font first so that the row height is measured with it. Three rows of 15 pixels and a
// 1-pixel frame make the alignment list 47 high.
void LyricsSettingPage::zoomChanged() {
  const int margin = scaled(kMargin);
  layout_->setContentsMargins(margin, margin, margin, margin);
  layout_->setSpacing(scaled(kMargin));
  fitCheckBox(*useFolder_);
  // The short alignment list shows all its rows; the encoding list takes the
  // rest of the page and scrolls.
  alignment_->setFixedHeight(alignment_->sizeHintForRow(0) * alignment_->count() + 2 * alignment_->frameWidth());
}

bool LyricsSettingPage::eventFilter(QObject* watched, QEvent* event) {
  // toggle() emits toggled, which updates the folder fields; returning true keeps the same key
  // press from the box's own handling.
  if (watched == useFolder_ && event->type() == QEvent::KeyPress &&
      isActionKey(static_cast<QKeyEvent*>(event)->key())) {
    useFolder_->toggle();
    return true;
  }
  return Page::eventFilter(watched, event);
}

}  // namespace cadenzo::dialogs
