// The "Playlist" page, the playlist editor: the playlist in one column with
// the current entry marked, several rows selectable, moved (from the menu or
// by dragging them), deleted and sorted; Action or a double click plays the
// first selected row and leaves. The list follows the playlist while the page
// is open. User-interface thread only.
#pragma once

#include <QPoint>
#include <functional>
#include <vector>

#include "dialogs/page.h"
#include "playlist/playlist_model.h"

namespace cadenzo::dialogs {
class PhoneMenu;
}

namespace cadenzo::ui {

class PlaylistListView;

class PlaylistEditorPage : public dialogs::Page, public playlist::PlaylistListener {
  Q_OBJECT

 public:
  // What the window does for the menu's "Add" and "Save" (its Add File and
  // Save PlayList commands).
  struct WindowActions {
    std::function<void()> addFiles;
    std::function<void()> savePlaylist;
  };

  // model is not owned and must outlive the page.
  PlaylistEditorPage(playlist::PlaylistModel& model, WindowActions actions, QWidget* parent = nullptr);
  ~PlaylistEditorPage() override;

  PlaylistListView* list() const { return list_; }
  dialogs::PhoneMenu* menu() const { return menu_; }
  // The row showing the current-entry image, -1 for none.
  int markedRow() const;

  // The menu's items.
  void addFiles();
  void moveSelectedRows(bool up);
  void deleteSelectedRows();
  void sort(int32_t key);
  void savePlaylist();
  // Plays the first selected row and leaves; nothing selected does nothing.
  void playFirstSelected();

  // PlaylistListener: the list view follows the rows itself; the page keeps
  // the images and refills after a sort.
  void rowAppended(int32_t row, const std::string& text) override;
  void rowsSwapped(int32_t a, int32_t b) override;
  void rowRemoved(int32_t row) override;
  void rowsReordered(const std::vector<playlist::SortedRow>& rows) override;
  void currentRowChanged(int32_t row) override;

 protected:
  void zoomChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refill();
  void markCurrentRow();
  bool listKeyPressed(int qtKey, Qt::KeyboardModifiers modifiers);
  // One drag step toward the pointer; false when the rows are there.
  bool dragStep(const QPoint& pointer);

  playlist::PlaylistModel& model_;
  WindowActions actions_;
  PlaylistListView* list_;
  dialogs::PhoneMenu* menu_;
  bool pressed_ = false;
  bool dragging_ = false;
  QPoint pressPoint_;
};

}  // namespace cadenzo::ui
