// The player window from its construction to the start of playback, and its
// destruction after the event loop.
#include <QApplication>
#include <QMetaObject>

#include "commands/player_modes.h"
#include "platform/registry.h"
#include "ui/content_layout.h"
#include "ui/device_volume.h"
#include "ui/hot_keys.h"
#include "ui/main_view_geometry.h"
#include "ui/main_window.h"
#include "ui/playlist_list_view.h"
#include "ui/zoomed_canvas.h"

namespace cadenzo::ui {

MainWindow::MainWindow(QSize screen, int zoom)
    : PhoneWindow(screen, zoom),
      engine_(mapCreate()),
      settings_(engine_.get(), screen.width(), screen.height()),
      playerControl_(engine_.get()),
      lineSwitchTimer_([this] { timeline_.lineSwitchDue(); }),
      repeatEndTimer_([this] { timeline_.repeatEndDue(); }),
      timeline_(lyricsStore_, playerControl_, *this, {&lineSwitchTimer_, &repeatEndTimer_}),
      events_(this),
      model_(engine_.get(), settings_, this) {
  connect(&lyricsTimer_, &QTimer::timeout, this, [this] { onLyricsTick(); });
  connect(&volumePollTimer_, &QTimer::timeout, this, [this] { onVolumePoll(); });
  volumeEndTimer_.setSingleShot(true);
  connect(&volumeEndTimer_, &QTimer::timeout, this, [this] { endVolumeDisplay(); });
  failureEndTimer_.setSingleShot(true);
  connect(&failureEndTimer_, &QTimer::timeout, this, [this] { endFailureDisplay(); });
  connect(&titleTimer_, &QTimer::timeout, this, [this] { onTitleScrollTick(false); });
  connect(&secondLineTimer_, &QTimer::timeout, this, [this] { onTitleScrollTick(true); });
  connect(&startingTimer_, &QTimer::timeout, this, [this] { onStartingTick(); });
  onPagesChanged = [this] {
    // A close asked for while a page was up goes ahead once the pages are gone.
    if (closeWanted_ && !pageUp()) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  };
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  // The filters and menus call back into this object: they go first.
  delete hotKeys_;
  hotKeys_ = nullptr;
  delete menus_;
  menus_ = nullptr;
  // No engine thread may post to the bridge once it is gone.
  mapSetNotifyWindow(engine_.get(), nullptr);
  model_.removeListener(list_);
  model_.clearPlaylist();
}

bool MainWindow::create() {
  createMenus();
  createChildren();
  loadSettings();
  createDrawingObjects();
  mapSetNotifyWindow(engine_.get(), events_.target());
  startTimers();
  registerKeys();
  // The list has the focus; the display mode's layout shows it where it
  // belongs (the stand-in for the first WM_SIZE).
  list_->setFocus();
  list_->hide();
  applyShowMode();
  qApp->installEventFilter(this);
  refreshView();
  return true;
}

void MainWindow::start(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    model_.startWithDefaultPlaylist();
  } else {
    model_.startWithPaths(paths);
  }
  refreshView();
}

void MainWindow::openForwardedPaths(const std::vector<std::string>& paths) {
  if (shutDown_ || paths.empty()) return;
  model_.startWithPaths(paths);
  refreshView();
}

void MainWindow::createMenus() {
  SoftKeyMenuHooks hooks;
  // As a posted WM_COMMAND: the command runs after the menu has closed.
  hooks.command = [this](int command) {
    QMetaObject::invokeMethod(
        this, [this, command] { runCommand(command); }, Qt::QueuedConnection);
  };
  hooks.popupOpening = [this] {
    if (hotKeys_ != nullptr) hotKeys_->unregisterForMenu();
  };
  menus_ = new SoftKeyMenus(*this, std::move(hooks), this);
  setMainSoftKeys({kPlaylistSoftKeyText, menus_->playlistMenu(), {}}, {kMenuSoftKeyText, menus_->mainMenu(), {}});
}

void MainWindow::createChildren() {
  QFont listFont = textFont();
  listFont.setPixelSize(kTextFontPixelSize * zoom());
  list_ = new PlaylistListView(listFont, mainView());
  list_->onRowChosen = [this](int row) { model_.playEntry(row); };
  model_.addListener(list_);
  lyricsPane_ = new ZoomedCanvas(zoom(), mainView());
  lyricsPane_->setPaintFunction([this](QPainter& painter, const QRect&) { paintPane(painter, false); });
  comparisonPane_ = new ZoomedCanvas(zoom(), mainView());
  comparisonPane_->setPaintFunction([this](QPainter& painter, const QRect&) { paintPane(painter, true); });
  // Every child starts at its mode 3 place (the list view at its mode 0 one).
  const QSize screen = screenSize();
  const ContentLayout places = contentLayout(screen.width(), screen.height(), kSoftKeyBarHeight, 3);
  list_->setGeometry(mainView()->toDevice(places.playlist));
  lyricsPane_->setLogicalGeometry(places.lyricsPane);
  comparisonPane_->setLogicalGeometry(places.comparisonPane);
  mainView()->setPaintFunction([this](QPainter& painter, const QRect& dirty) { paintMainView(painter, dirty); });
}

void MainWindow::loadSettings() {
  settings_.load(platform::RegistryStore::user());
  timeline_.setDisplaySettings(settings_.showMode, settings_.sentenceMode);
  timeline_.setSeekBarWidth(kSeekBarWidthPx);
}

void MainWindow::createDrawingObjects() {
  const QSize screen = screenSize();
  skin_.loadSkin(settings_.skinFile, screen.width(), screen.height());
  painter_.createDrawingObjects(skin_, mainViewSize(screen.width(), screen.height(), kSoftKeyBarHeight));
  if (timeline_.showMode() == commands::kShowPlaylist || timeline_.showMode() == commands::kShowPlaylistAndLyrics)
    list_->setVisible(skin_.showPlaylist());
  list_->applyColours(skin_.listColor(0), skin_.listColor(1));
  mainView()->invalidateAll();
}

void MainWindow::releaseDrawingObjects() {
  painter_.releaseDrawingObjects();
  skin_.releaseSkin();
}

void MainWindow::startTimers() {
  lyricsTimer_.start(kLyricsTickMs);
  lastVolume_ = deviceVolume();
  volumePollTimer_.start(kVolumePollMs);
}

void MainWindow::registerKeys() {
  HotKeyHooks hooks;
  hooks.command = [this](int command) { runCommand(command); };
  hooks.modalPageUp = [this] { return pageUp(); };
  hotKeys_ = new HotKeys(this, std::move(hooks));
  hotKeys_->registerKeyMap(settings_.keyMap);
}

}  // namespace cadenzo::ui
