/*
 * Builds a fixed-size modal window from two nested frames that hold an icon, a product name and a
 * link, with an OK button below. The controls belong to their Qt parents, so nothing is deleted by
 * hand. A click on the link label arrives as its clicked signal and opens the address in the
 * desktop's browser; OK ends the dialog with result 1.
 */
#include "skinforge/about_box.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "skinforge/builtin_pictures.h"
#include "skinforge/kv_label.h"

#ifndef SKINFORGE_MAKER_URL
#error "SKINFORGE_MAKER_URL is set by the build"
#endif

namespace cadenzo::skinforge {

// QStringLiteral takes only a literal, so the macro must expand to a quoted string.
QString makerWebAddress() { return QStringLiteral(SKINFORGE_MAKER_URL); }

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About"));
  setObjectName(QStringLiteral("AboutBox"));
  setFixedSize(244, 153);
  setModal(true);

  // Raised outside, lowered inside.
  auto* outer = new QFrame(this);
  // Leaves 8 pixels left, top and right (8 + 228 + 8 = 244); the inner frame sits 2 pixels inside
  // it.
  outer->setGeometry(8, 8, 228, 105);
  outer->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* inner = new QFrame(outer);
  inner->setGeometry(2, 2, 224, 101);
  inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);

  auto* icon = new QLabel(inner);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  icon->setGeometry(8, 8, 32, 32);
  icon->setPixmap(programIcon().pixmap(32, 32));

  auto* product = new QLabel(QStringLiteral("Cadenzo Skin Builder "), inner);
  product->setObjectName(QStringLiteral("ProductName"));
  product->setGeometry(48, 14, 170, 20);
  QFont productFont = product->font();
  productFont.setBold(true);
  product->setFont(productFont);

  link_ = new TKvLabel(makerWebAddress(), inner);
  link_->setObjectName(QStringLiteral("KvLabel1"));
  link_->setGeometry(8, 60, 208, 20);
  link_->setAlignment(Qt::AlignHCenter);
  link_->setTransparent(true);
  // A TKvLabel starts with the lowered relief, so plain text has to be asked for.
  link_->setDrawType(TDrawType::dtNone);
  link_->setVCenter(true);
  link_->setLinkType(true);
  link_->setFontColor(QColor(0, 0, 128));
  connect(link_, &TKvLabel::clicked, this, &TAboutBox::KvLabel1Click);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setGeometry(86, 120, 72, 25);
  ok->setDefault(true);
  // 1 is the value of QDialog::Accepted, which exec() then returns.
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });

  // With a parent, QDialog places itself over it; only a box without one is centred here.
  if (parent == nullptr) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  }
}

void TAboutBox::KvLabel1Click() { QDesktopServices::openUrl(QUrl(makerWebAddress())); }

}  // namespace cadenzo::skinforge
