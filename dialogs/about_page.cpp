#include "dialogs/about_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/version.h"

namespace cadenzo::dialogs {
namespace {

constexpr int kMargin = 6;  // logical pixels around and between the lines

}  // namespace

AboutPage::AboutPage(QWidget* parent) : Page("About...", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* product = new QLabel(productText(), this);
  product->setObjectName("product");
  product->setAlignment(Qt::AlignCenter);
  // Only the weight is the label's own; the size follows the page's zoom.
  QFont bold;
  bold.setBold(true);
  product->setFont(bold);
  styleTitleLine(*product);
  auto* line = new QLabel("A music player that shows the lyrics in time with the song.", this);
  line->setObjectName("description");
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  layout->addStretch(1);
  layout->addWidget(product);
  layout->addWidget(line);
  layout->addStretch(2);
  setSoftKeys({"Done", nullptr, [this] { finish(1); }}, {"Cancel", nullptr, [this] { finish(0); }});
  zoomChanged();
}

void AboutPage::zoomChanged() {
  // The title line's style sheet keeps the page's font from reaching it.
  if (auto* product = findChild<QLabel*>("product")) {
    QFont bold = font();
    bold.setBold(true);
    product->setFont(bold);
  }
  const int margin = scaled(kMargin);
  layout()->setContentsMargins(margin, margin, margin, margin);
  layout()->setSpacing(scaled(kMargin));
}

QString AboutPage::productText() { return QStringLiteral("Cadenzo V") + QString::fromLatin1(kVersion); }

void AboutPage::open(PageHost* host) {
  AboutPage page;
  page.exec(host);
}

}  // namespace cadenzo::dialogs
