// What reaches the player window from the engine (posted PlayerEvents), from
// the playlist model (PlaylistHost) and from the lyrics timeline
// (TimelineListener).
#include "ui/main_view_elements.h"
#include "ui/main_window.h"
#include "ui/playlist_list_view.h"
#include "ui/zoomed_canvas.h"

namespace cadenzo::ui {

void MainWindow::customEvent(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != PlayerEvent::stateType() && type != PlayerEvent::levelsType() && type != PlayerEvent::titleType()) {
    PhoneWindow::customEvent(event);
    return;
  }
  // After the shutdown the player is closed; late messages mean nothing.
  if (shutDown_) return;
  const auto& message = static_cast<const PlayerEvent&>(*event);
  if (type == PlayerEvent::stateType()) {
    onPlayerState(static_cast<int32_t>(message.wParam()), message.lParam() != 0);
  } else if (type == PlayerEvent::levelsType()) {
    onPeakLevels(static_cast<int32_t>(message.wParam()), static_cast<int32_t>(message.lParam()));
  } else {
    onStreamTitle();
  }
}

void MainWindow::onPlayerState(int32_t state, bool failed) {
  // Read before the end-of-track rule opens the next entry, which clears it.
  if (state == PLAY_STOPPED && failed) showLastError();
  // Stopped: the end-of-track rule; Playing: the stream information and the
  // row text. Both redraw through refreshView.
  model_.handleStateMessage(state, failed);
  if (state == PLAY_STARTING && mapGetStreamPhase(engine_.get()) > STREAM_READY) startingTimer_.start(kStartingPollMs);
  refreshView();
  // The panes' message and the lines before the first one's time follow the
  // state, and no lyrics tick redraws them while nothing is looked up.
  lyricsPaneChanged();
  comparisonPaneChanged();
  // Paused, resumed, stopped or a new track: the next line comes at another moment.
  timeline_.reschedule();
}

void MainWindow::onPeakLevels(int32_t left, int32_t right) {
  peakLeft_ = left;
  peakRight_ = right;
  if (settings_.drawPeek != 0) refreshView();
}

void MainWindow::onStreamTitle() {
  // The text is fetched from the player when the view is gathered.
  const playlist::PlaylistEntry* entry = model_.getEntry(model_.getCurrentIndex());
  if (entry != nullptr && playlist::PlaylistModel::isStreamAddress(entry->path)) refreshView();
}

void MainWindow::showLastError() {
  char text[MAP_TEXT_BYTES] = {};
  if (mapGetLastError(engine_.get(), text, sizeof text) == MAP_ERROR_NONE) return;
  showFailure(QString::fromUtf8(text));
}

void MainWindow::showFailure(const QString& text) {
  failureText_ = text;
  failureShown_ = true;
  refreshView();
  failureEndTimer_.start(kFailureShownMs);
}

void MainWindow::endFailureDisplay() {
  failureShown_ = false;
  refreshView();
}

void MainWindow::onStartingTick() {
  if (mapGetState(engine_.get()) != PLAY_STARTING) {
    startingTimer_.stop();
    return;
  }
  refreshView();
}

// ---- PlaylistHost

void MainWindow::loadLyrics(const std::string& audioPath) {
  lyrics::LyricsSettings where;
  where.useFolder = settings_.useFolder != 0;
  where.folder = settings_.lyricsFolder;
  where.codePage = settings_.lyricsEncode;
  lyricsStore_.loadLyrics(audioPath, where);
  timeline_.lyricsReloaded();
  lyricsPaneChanged();
  comparisonPaneChanged();
}

bool MainWindow::lyricsLoaded() const { return lyricsStore_.loaded(); }

void MainWindow::dropLyrics() {
  lyricsStore_.clearLyrics();
  timeline_.lyricsReloaded();
  lyricsPaneChanged();
  comparisonPaneChanged();
}

void MainWindow::clearAbMarks() {
  timeline_.clearRepeat();
  markerAreasChanged();
}

void MainWindow::discardStateMessages() {
  events_.discardStateMessages();
  startingTimer_.stop();
  // The stop those messages told of reaches the timeline here instead.
  timeline_.reschedule();
}

void MainWindow::refreshView() {
  const MainViewState now = gatherViewState();
  const QRegion changed = changedRegion(drawn_, now, screenSize().width());
  drawn_ = now;
  for (const QRect& rect : changed) mainView()->invalidate(rect);
}

void MainWindow::hideVolumeIndication() {
  volumeEndTimer_.stop();
  if (!volumeShown_) return;
  volumeShown_ = false;
  refreshView();
}

void MainWindow::openFailed() { showLastError(); }

void MainWindow::playOptionsChanged() { refreshView(); }

playlist::RowState MainWindow::rowState(int32_t row) const { return list_->rowState(row); }

// ---- TimelineListener

void MainWindow::lyricsPaneChanged() {
  if (lyricsPane_ != nullptr) lyricsPane_->invalidateAll();
}

void MainWindow::comparisonPaneChanged() {
  if (comparisonPane_ != nullptr) comparisonPane_->invalidateAll();
}

void MainWindow::statusSymbolChanged() { refreshView(); }

void MainWindow::markerAreasChanged() { refreshView(); }

void MainWindow::timeDisplayChanged() { refreshView(); }

void MainWindow::panesRearranged() { applyShowMode(); }

void MainWindow::lineSwitched(int timing, int32_t lineMs) {
  if (onLineSwitched) onLineSwitched(timing, lineMs);
}

void MainWindow::returningToA(int32_t pointAMs) {
  if (onReturningToA) onReturningToA(pointAMs);
}

void MainWindow::repeatReturned(int32_t pointAMs) {
  if (onRepeatReturn) onRepeatReturn(pointAMs);
}

}  // namespace cadenzo::ui
