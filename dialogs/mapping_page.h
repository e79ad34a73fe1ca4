// The "Mapping" page: one row per mappable command with the key that sends
// it. Action on a row captures the next phone key for it, Back unmaps it,
// "Reset" puts the eight-key map in place and "Done" writes the rows back.
// User interface thread only.
#pragma once

#include <optional>
#include <vector>

#include "dialogs/page.h"
#include "settings/key_mapping.h"

class QLabel;
class QTreeWidget;

namespace cadenzo::dialogs {

class MappingPage : public Page {
  Q_OBJECT

 public:
  static constexpr char kHint[] = "Action = change, Back = unmap";
  static constexpr char kCaptureHint[] = "Press Key or Press Back to cancel";

  // map: the settings' key map, not owned, must outlive the page. "Reset"
  // replaces it at once; "Done" rebuilds it and finishes with 1. Back never
  // leaves the page: it cancels capturing or unmaps the selected row.
  explicit MappingPage(settings::KeyMap& map, QWidget* parent = nullptr);

  QTreeWidget* list() const { return list_; }
  bool isCapturing() const { return capturing_; }
  QString hintText() const;

  // The soft keys' actions.
  void resetMap();
  void done();

 protected:
  void backPressed() override;
  void zoomChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    int command;
    std::optional<settings::KeyMapping> key;
  };

  void showMap(const settings::KeyMap& map);
  void showRow(size_t index);
  int selectedRow() const;
  bool listKeyPressed(int qtKey, Qt::KeyboardModifiers modifiers);
  void setCapturing(bool capturing);
  void assignKey(size_t rowIndex, uint16_t code, uint8_t flags);
  void fitColumns();

  settings::KeyMap& map_;
  std::vector<Row> rows_;  // in list order
  QTreeWidget* list_;
  QLabel* hint_;
  bool capturing_ = false;
};

}  // namespace cadenzo::dialogs
