// The main view of the player window: the state it shows, its painting, the
// content zone's layout and the two marquees.
#include <QPainter>

#include "platform/wave_volume.h"
#include "ui/content_layout.h"
#include "ui/device_volume.h"
#include "ui/lyrics_pane_painter.h"
#include "ui/main_view_geometry.h"
#include "ui/main_window.h"
#include "ui/playlist_list_view.h"
#include "ui/zoomed_canvas.h"

namespace cadenzo::ui {

// Gathers what the main view shows into one snapshot, paints it, and runs the marquees and the
// layout of the list and lyrics panes. refreshView compares a new snapshot with drawn_, stores it
// and invalidates the areas that differ; paintMainView then draws from drawn_, not from live
// values. The lyrics panes stand apart: paintPane reads the player and timeline when it paints,
// using the height applyShowMode left in paneHeight_.
MainViewState MainWindow::gatherViewState() {
  PlayerEngine* engine = engine_.get();
  MainViewState state;
  state.playState = mapGetState(engine);
  state.currentIndex = model_.getCurrentIndex();
  state.positionMs = mapGetPosition(engine);
  state.durationMs = mapGetDuration(engine);
  const playlist::PlaylistEntry* entry = model_.getEntry(state.currentIndex);
  // No entry counts as no stream. seekToViewX relies on this flag in drawn_ to refuse seeks in a
  // stream.
  state.isStream = entry != nullptr && playlist::PlaylistModel::isStreamAddress(entry->path);
  state.timeReverse = settings_.timeReverse != 0;
  state.pointASet = timeline_.pointAMs() != lyrics::LyricsTimeline::kUnsetMs;
  state.repeatActive = timeline_.repeatActive();
  state.markerA = timeline_.markerA();
  state.markerB = timeline_.markerB();
  state.repeat = settings_.repeat;
  state.shuffle = settings_.shuffle != 0;
  state.drawPeek = settings_.drawPeek != 0;
  state.peakLeft = peakLeft_;
  state.peakRight = peakRight_;
  if (entry != nullptr) {
    state.bitrateKbps = entry->streamInfo.bitrate;
    state.channels = entry->streamInfo.channels;
    state.sampleRate = entry->streamInfo.sampleRate;
  }
  state.title = QString::fromStdString(model_.getDisplayTitle(state.currentIndex));
  if (mapGetStreamPhase(engine) == STREAM_PLAYING) {
    char title[MAP_TEXT_BYTES] = {};
    // A return of 0 leaves the second line empty.
    if (mapGetStreamTitle(engine, title, sizeof title) != 0) state.secondLine = QString::fromUtf8(title);
  }
  state.volumeShown = volumeShown_;
  // Read afresh for each snapshot, so onVolumePoll needs only to call refreshView.
  state.volumePercent = platform::waveVolumePercent(deviceVolume());
  state.failureShown = failureShown_;
  if (failureShown_) state.failureText = failureText_;
  state.scrollTitle = settings_.scrollTitle != 0;
  return state;
}

void MainWindow::paintMainView(QPainter& painter, const QRect& dirty) {
  painter_.paint(painter, dirty, drawn_, skin_);
  // Comes after the paint, so a timer restart asked for while painting takes effect at once.
  updateMarqueeTimers();
}

void MainWindow::updateMarqueeTimers() {
  const auto follow = [](Marquee& marquee, QTimer& timer) {
    // Without a restart request the running timer is left alone; otherwise frequent repaints would
    // keep resetting its interval.
    if (!marquee.takeTimerRestart()) return;
    timer.stop();
    if (marquee.wantsTimer()) timer.start(Marquee::kTickMs);
  };
  follow(painter_.titleMarquee(), titleTimer_);
  follow(painter_.secondLineMarquee(), secondLineTimer_);
}

void MainWindow::onTitleScrollTick(bool secondLine) {
  Marquee& marquee = secondLine ? painter_.secondLineMarquee() : painter_.titleMarquee();
  // The volume text stands in the title's place while it shows.
  const bool held = !secondLine && volumeShown_;
  // A false tick means nothing to redraw. The hold applies to the title alone, so the second line
  // scrolls on under a volume display.
  if (!marquee.tick(settings_.scrollTitle != 0, held)) return;
  const int width = screenSize().width();
  mainView()->invalidate(secondLine ? secondLineRect(width) : titleRect(width));
}

void MainWindow::paintPane(QPainter& painter, bool comparison) {
  LyricsPaneParams params;
  // A screen 240 wide gives a pane 229 wide.
  params.size = QSize(screenSize().width() - 11, paneHeight_);
  params.text = comparison ? PaneText::Comparison : PaneText::Lyric;
  params.sentenceMode = timeline_.sentenceMode();
  params.lyricsAlign = settings_.lyricsAlign;
  params.playing = mapGetState(engine_.get()) == PLAY_PLAYING;
  params.positionMs = mapGetPosition(engine_.get());
  paintLyricsPane(painter, lyricsStore_, skin_, painter_.fonts().lyrics, params);
}

void MainWindow::applyShowMode() {
  const QSize screen = screenSize();
  const int32_t mode = timeline_.showMode();
  const ContentLayout layout = contentLayout(screen.width(), screen.height(), kSoftKeyBarHeight, mode);
  // The list is placed in device pixels, hence toDevice; the panes take logical coordinates and
  // apply the zoom themselves.
  list_->setGeometry(mainView()->toDevice(layout.playlist));
  lyricsPane_->setLogicalGeometry(layout.lyricsPane);
  comparisonPane_->setLogicalGeometry(layout.comparisonPane);
  list_->setVisible(layout.playlistShown);
  lyricsPane_->setVisible(layout.lyricsShown);
  comparisonPane_->setVisible(layout.comparisonShown);
  // In other modes, such as 0, paneHeight_ keeps its last value. It is set before forceRedisplay
  // so that a redraw finds the new height.
  if (mode >= 1 && mode <= 3) {
    paneHeight_ = layout.paneHeight;
    timeline_.forceRedisplay();
  }
  // Hiding a focused widget can move the focus elsewhere, so the list takes it back in every mode.
  list_->setFocus();
  // A pane whose place did not change would get no repaint from the layout alone.
  lyricsPane_->invalidateAll();
  comparisonPane_->invalidateAll();
}

}  // namespace cadenzo::ui
