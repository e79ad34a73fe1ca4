// The player window's commands: what a menu item, a mapped key or a later
// start asks for. The general table (command_dispatch) maps identifiers to
// these operations.
#include "dialogs/about_page.h"
#include "dialogs/bass_boost_page.h"
#include "dialogs/equalizer_page.h"
#include "dialogs/file_browser.h"
#include "dialogs/mapping_page.h"
#include "dialogs/reverb_page.h"
#include "dialogs/surround_page.h"
#include "dialogs/volume_page.h"
#include "ui/command_dispatch.h"
#include "ui/hot_keys.h"
#include "ui/main_window.h"
#include "ui/playlist_editor_page.h"
#include "ui/playlist_list_view.h"

namespace cadenzo::ui {

void MainWindow::runCommand(int command) {
  if (shutDown_) return;
  dispatchCommand(command, *this);
}

void MainWindow::openFiles(bool add) {
  if (openingFiles_) return;
  openingFiles_ = true;
  const std::optional<std::vector<std::string>> paths =
      dialogs::FileBrowser::BrowseOpen(this, kOpenFilesFilter, settings_.lastDir, true);
  if (paths && !shutDown_) {
    list_->setUpdatesEnabled(false);
    model_.openFiles(*paths, add);
    list_->setUpdatesEnabled(true);
  }
  openingFiles_ = false;
  refreshView();
}

void MainWindow::moveSelectedRows(bool up) {
  if (model_.moveRows(list_->selectedRows(), up)) refreshView();
}

void MainWindow::deleteSelectedRows() {
  model_.deleteRows(list_->selectedRows());
  list_->selectRow(list_->currentRow());
  refreshView();
}

void MainWindow::deleteAllRows() {
  for (int32_t row = model_.getEntryCount() - 1; row >= 0; --row) model_.deleteEntry(row);
  refreshView();
}

void MainWindow::savePlaylistAs() {
  const std::optional<std::string> path =
      dialogs::FileBrowser::BrowseSave(this, kSavePlaylistFilter, settings_.lastDir);
  if (path && !shutDown_) model_.savePlaylistFile(*path);
}

void MainWindow::playPause() { model_.playPause(list_->selectedRow()); }

void MainWindow::playStop() { model_.playStop(list_->selectedRow()); }

void MainWindow::stop() { model_.stop(); }

void MainWindow::previous() { model_.previous(); }

void MainWindow::next() { model_.next(); }

void MainWindow::rewind() {
  model_.rewind();
  timeline_.reschedule();
  refreshView();
}

void MainWindow::fastForward() {
  model_.fastForward();
  timeline_.reschedule();
  refreshView();
}

void MainWindow::cycleRepeat() { model_.cycleRepeat(); }

void MainWindow::setRepeat(int mode) { model_.setRepeat(mode); }

void MainWindow::toggleShuffle() { model_.toggleShuffle(); }

void MainWindow::lyricsCommand(int command) {
  timeline_.command(command);
  refreshView();
}

void MainWindow::showPlaylistEditor() {
  PlaylistEditorPage page(model_, {[this] { openFiles(true); }, [this] { savePlaylistAs(); }});
  page.exec(this);
  refreshView();
}

void MainWindow::showMapping() {
  dialogs::MappingPage page(settings_.keyMap);
  if (page.exec(this) == 1 && hotKeys_ != nullptr) {
    // The new map acts at once.
    hotKeys_->unregisterKeyMap();
    hotKeys_->registerKeyMap(settings_.keyMap);
  }
}

void MainWindow::showAbout() { dialogs::AboutPage::open(this); }

void MainWindow::showVolume() { dialogs::VolumePage::open(this); }

void MainWindow::showEqualizer() { dialogs::EqualizerPage::open(this, engine_.get(), settings_); }

void MainWindow::showBassBoost() { dialogs::BassBoostPage::open(this, engine_.get()); }

void MainWindow::showReverb() { dialogs::ReverbPage::open(this, engine_.get()); }

void MainWindow::showSurround() { dialogs::SurroundPage::open(this, engine_.get()); }

void MainWindow::quit() { close(); }

void MainWindow::showWindow() {
  if (shutDown_) return;
  if (isHidden() || isMinimized()) showNormal();
  raise();
  activateWindow();
}

// ---- MenuQueries

int32_t MainWindow::repeatMode() const { return settings_.repeat; }

bool MainWindow::shuffleOn() const { return settings_.shuffle != 0; }

bool MainWindow::lyricsItemChecked(int commandId) const { return timeline_.isChecked(commandId); }

}  // namespace cadenzo::ui
