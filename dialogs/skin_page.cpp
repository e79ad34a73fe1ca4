/*
 * Lets the user type or browse for a skin file and hands the path back through the caller's
 * string. The edit line holds the working copy: browsing only fills it, and "Done" alone stores
 * it.
 */
#include "dialogs/skin_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/file_browser.h"

namespace cadenzo::dialogs {
namespace {

constexpr int kMargin = 6;  // logical pixels around and between the controls

}  // namespace

// Both strings are kept by reference and must outlive the page.
SkinPage::SkinPage(std::string& skinFile, std::string& lastDir, PageHost* host, QWidget* parent)
    : Page("Skin Setting", parent),
      skinFile_(skinFile),
      lastDir_(lastDir),
      host_(host),
      pathEdit_(new QLineEdit(QString::fromStdString(skinFile), this)),
      browseButton_(new QPushButton("Browse...", this)) {
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel("Skin file:", this);
  label->setBuddy(pathEdit_);
  pathEdit_->setObjectName("skinFile");
  browseButton_->setObjectName("browse");
  layout->addWidget(label);
  layout->addWidget(pathEdit_);
  layout->addWidget(browseButton_, 0, Qt::AlignLeft);
  layout->addStretch(1);
  connect(browseButton_, &QPushButton::clicked, this, [this] { browse(); });
  setSoftKeys({"Done", nullptr,
               [this] {
                 skinFile_ = pathEdit_->text().toStdString();
                 finish(1);
               }},
              {"Cancel", nullptr, [this] { finish(0); }});
  zoomChanged();
}

bool SkinPage::open(PageHost* host, std::string& skinFile, std::string& lastDir) {
  SkinPage page(skinFile, lastDir, host);
  // Blocks until the page closes. The result is 1 only after "Done", so false means skinFile was
  // not written by the page.
  return page.exec(host) == 1;
}

// Empties the whole line rather than removing one character.
void SkinPage::backPressed() { pathEdit_->clear(); }

void SkinPage::zoomChanged() {
  const int margin = scaled(kMargin);
  layout()->setContentsMargins(margin, margin, margin, margin);
  layout()->setSpacing(scaled(kMargin));
}

void SkinPage::browse() {
  const auto chosen = FileBrowser::BrowseOpen(host_, kSkinFilter, lastDir_, false);
  // A browse without a result leaves the typed path as it was. Only the first file is used.
  if (chosen && !chosen->empty()) pathEdit_->setText(QString::fromStdString(chosen->front()));
}

}  // namespace cadenzo::dialogs
