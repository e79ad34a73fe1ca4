// The "About..." page: the product name with its version and what it is.
// "Done", "Cancel" and Back all close it.
#pragma once

#include "dialogs/page.h"

namespace cadenzo::dialogs {

class AboutPage : public Page {
  Q_OBJECT

 public:
  explicit AboutPage(QWidget* parent = nullptr);

  // "Cadenzo V" and the build's version, e.g. "Cadenzo V0.1".
  static QString productText();
  // Runs the page modally over host until it is closed.
  static void open(PageHost* host);

 protected:
  void zoomChanged() override;
};

}  // namespace cadenzo::dialogs
