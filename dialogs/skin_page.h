// The "Skin Setting" page: the skin file's path, typed or found with
// "Browse...". Back empties the path (the built-in skin). "Done" writes it to
// the setting; "Cancel" writes nothing. The caller loads the skin again in
// either case.
#pragma once

#include <string>

#include "dialogs/page.h"

class QLineEdit;
class QPushButton;

namespace cadenzo::dialogs {

class SkinPage : public Page {
  Q_OBJECT

 public:
  // What the browser lists: every name with the skin extension in it.
  static constexpr char kSkinFilter[] = ".osk;";

  // skinFile is the "SkinFile" setting, lastDir "LastDir"; both must outlive
  // the page. Browse opens its browser over host (may be null).
  SkinPage(std::string& skinFile, std::string& lastDir, PageHost* host, QWidget* parent = nullptr);

  // Runs the page modally over host; true when it ended with "Done".
  static bool open(PageHost* host, std::string& skinFile, std::string& lastDir);

 protected:
  void backPressed() override;
  void zoomChanged() override;

 private:
  void browse();

  std::string& skinFile_;
  std::string& lastDir_;
  PageHost* host_;
  QLineEdit* pathEdit_;
  QPushButton* browseButton_;
};

}  // namespace cadenzo::dialogs
