// The playlist list of the main view: one row per playlist entry, kept in
// step with the model through PlaylistListener, in the skin's list colours.
// Single selection; the selected row is the target of Play/Pause and the
// row commands. User-interface thread only.
#pragma once

#include <QListWidget>
#include <functional>
#include <vector>

#include "playlist/playlist_view.h"

namespace cadenzo::ui {

class PlaylistListView : public QListWidget, public playlist::PlaylistListener {
 public:
  // font: the row font at the window's zoom; the caller places the widget
  // in device pixels.
  PlaylistListView(const QFont& font, QWidget* parent);

  // "PlaylistBackColor" (background and text background), "PlaylistTextColor".
  void applyColours(const QColor& background, const QColor& text);
  // The selected row, -1 for none.
  int selectedRow() const;
  std::vector<int> selectedRows() const;
  playlist::RowState rowState(int row) const;
  // Selects the row and makes it the focused one.
  void selectRow(int row);
  std::vector<std::string> rowTexts() const;

  // PlaylistListener
  void rowAppended(int32_t row, const std::string& text) override;
  void rowsSwapped(int32_t a, int32_t b) override;
  void rowRemoved(int32_t row) override;
  void rowsCleared() override;
  void rowsReordered(const std::vector<playlist::SortedRow>& rows) override;
  void rowTextChanged(int32_t row, const std::string& text) override;
  void currentRowOpened(int32_t row) override;

  // A row was double-clicked.
  std::function<void(int row)> onRowChosen;
};

}  // namespace cadenzo::ui
