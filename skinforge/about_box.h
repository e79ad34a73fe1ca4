// The skin builder's About box: the program's name and a link to its maker's
// web page.
#pragma once

#include <QDialog>
#include <QString>

namespace cadenzo::skinforge {

class TKvLabel;

// The maker's web page, a build setting.
QString makerWebAddress();

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  TKvLabel* link() const { return link_; }

 private:
  void KvLabel1Click();

  TKvLabel* link_;
};

}  // namespace cadenzo::skinforge
