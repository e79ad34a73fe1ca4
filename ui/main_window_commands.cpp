// The player window's commands: what a menu item, a mapped key or a later
// start asks for. The general table (command_dispatch) maps identifiers to
// these operations.
#include <unistd.h>

#include "dialogs/about_page.h"
#include "dialogs/bass_boost_page.h"
#include "dialogs/bookmark_page.h"
#include "dialogs/equalizer_page.h"
#include "dialogs/file_browser.h"
#include "dialogs/lyrics_setting_page.h"
#include "dialogs/mapping_page.h"
#include "dialogs/preferences_page.h"
#include "dialogs/reverb_page.h"
#include "dialogs/skin_page.h"
#include "dialogs/surround_page.h"
#include "dialogs/volume_page.h"
#include "platform/file_check.h"
#include "playlist/playlist_file.h"
#include "ui/command_dispatch.h"
#include "ui/hot_keys.h"
#include "ui/main_window.h"
#include "ui/playlist_editor_page.h"
#include "ui/playlist_list_view.h"

namespace cadenzo::ui {

// Turns a command identifier into work on the window. runCommand passes it with this object to
// dispatchCommand, whose table picks one of the operations below, and these act on the playlist
// model, the lyrics timeline, the settings or a dialog page. Operations that change what the main
// view draws end in refreshView, or leave the redraw to the model or timeline calling back. A page
// runs its own event loop inside the command, so several operations test shutDown_ again once it
// returns.
void MainWindow::runCommand(int command) {
  if (shutDown_) return;
  dispatchCommand(command, *this);
}

void MainWindow::openFiles(bool add) {
  // A second request made while the first is still browsing or adding is dropped.
  if (openingFiles_) return;
  openingFiles_ = true;
  const std::optional<std::vector<std::string>> paths =
      dialogs::FileBrowser::BrowseOpen(this, kOpenFilesFilter, settings_.lastDir, true);
  if (paths && !shutDown_) {
    // The list listens to the model, so its painting is held until all the paths are in.
    list_->setUpdatesEnabled(false);
    model_.openFiles(*paths, add);
    list_->setUpdatesEnabled(true);
  }
  // Cancelling comes through here too, otherwise no later request would get past the guard.
  openingFiles_ = false;
  refreshView();
}

void MainWindow::moveSelectedRows(bool up) {
  if (model_.moveRows(list_->selectedRows(), up)) refreshView();
}

void MainWindow::deleteSelectedRows() {
  model_.deleteRows(list_->selectedRows());
  // The rows move up after a deletion, so the selection is set again; playPause and playStop take
  // their row from it.
  list_->selectRow(list_->currentRow());
  refreshView();
}

void MainWindow::deleteAllRows() {
  // Going from the last row down keeps the remaining indexes valid: three entries go as 2, 1, 0.
  // An empty list starts at -1 and the loop never runs.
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
  // The position has jumped, so the line switch and repeat end timers set for the old one must be
  // worked out again.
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
  // The page calls back into this window to add files or save, so both work while it is up.
  PlaylistEditorPage page(model_, {[this] { openFiles(true); }, [this] { savePlaylistAs(); }});
  page.exec(this);
  refreshView();
}

void MainWindow::showMapping() {
  dialogs::MappingPage page(settings_.keyMap);
  // Only a result of 1 applies the map. closeEvent ends a page with 0, which counts as not
  // accepted.
  if (page.exec(this) == 1 && hotKeys_ != nullptr) {
    // The new map acts at once.
    hotKeys_->unregisterKeyMap();
    hotKeys_->registerKeyMap(settings_.keyMap);
  }
}

void MainWindow::showAbout() { dialogs::AboutPage::open(this); }

void MainWindow::showPreferences() {
  dialogs::PreferencesPage page(settings_, [this](bool on) { keepBacklightOn(on); });
  if (page.exec(this) != 1 || shutDown_) return;
  // Writing the same value back is deliberate: setDrawPeek also switches the engine's level meter
  // and clears the old peaks.
  setDrawPeek(settings_.drawPeek != 0);
  updateMarqueeTimers();
}

void MainWindow::keepBacklightOn(bool /*on*/) {}

void MainWindow::showLyricsSetting() {
  dialogs::LyricsSettingPage page(settings_, this);
  if (page.exec(this) != 1 || shutDown_) return;
  // The current track's lyrics are read again under the new folder and code
  // page; the panes pick up the alignment when they redraw.
  const playlist::PlaylistEntry* entry = model_.getEntry(model_.getCurrentIndex());
  // With no current entry, or a stream address, no lyrics file is looked up and the panes are only
  // redrawn.
  if (entry != nullptr && !playlist::PlaylistModel::isStreamAddress(entry->path)) {
    // loadLyrics invalidates both panes itself.
    loadLyrics(entry->path);
  } else {
    lyricsPaneChanged();
    comparisonPaneChanged();
  }
}

void MainWindow::showSkinSetting() {
  dialogs::SkinPage::open(this, settings_.skinFile, settings_.lastDir);
  if (shutDown_) return;
  // Done or Cancel: the skin file may have changed on disk either way.
  releaseDrawingObjects();
  createDrawingObjects();
}

void MainWindow::openBookmark(int slot) {
  // Slots run from 0 to kBookmarkSlotCount - 1; a slot outside that range or an empty one does
  // nothing.
  if (slot < 0 || slot >= settings::kBookmarkSlotCount) return;
  const std::string path = settings_.bookmarks[static_cast<size_t>(slot)];
  if (path.empty()) return;
  // A vanished file would otherwise leave the user with an emptied playlist.
  platform::FileCheck why;
  // The descriptor only proves that the file opens; it is closed again before the loading starts.
  const int fd = platform::openRegularFile(path, why);
  if (fd < 0) {
    showFailure(QString::fromStdString(settings::bookmarkDisplayName(path) + ": " + platform::fileProblemText(why)));
    return;
  }
  ::close(fd);
  // The old playlist is given up only here, after the check, so a failure above leaves it as it
  // was.
  model_.clearPlaylist();
  if (playlist::isPlaylistFile(path))
    model_.loadPlaylistFile(path);
  else
    model_.addFile(path);
  model_.ensureCurrent();
  refreshView();
}

void MainWindow::showBookmarks() {
  dialogs::BookmarkPage::open(this, settings_.bookmarks, settings_.lastDir, model_.playableExtensions());
}

void MainWindow::showVolume() { dialogs::VolumePage::open(this); }

void MainWindow::showEqualizer() { dialogs::EqualizerPage::open(this, engine_.get(), settings_); }

void MainWindow::showBassBoost() { dialogs::BassBoostPage::open(this, engine_.get()); }

void MainWindow::showReverb() { dialogs::ReverbPage::open(this, engine_.get()); }

void MainWindow::showSurround() { dialogs::SurroundPage::open(this, engine_.get()); }

// This goes through closeEvent, which ends an open page first and otherwise runs the shutdown
// steps.
void MainWindow::quit() { close(); }

void MainWindow::showWindow() {
  if (shutDown_) return;
  // showNormal is kept to a hidden or minimized window, because it would also undo a maximized
  // state.
  if (isHidden() || isMinimized()) showNormal();
  raise();
  activateWindow();
}

// ---- MenuQueries

int32_t MainWindow::repeatMode() const { return settings_.repeat; }

bool MainWindow::shuffleOn() const { return settings_.shuffle != 0; }

bool MainWindow::lyricsItemChecked(int commandId) const { return timeline_.isChecked(commandId); }

const settings::BookmarkSlots& MainWindow::bookmarks() const { return settings_.bookmarks; }

}  // namespace cadenzo::ui
