// The end of the player window: the shutdown steps on close, which save the
// resume position, the default playlist and the settings once.
#include <QCloseEvent>

#include "platform/registry.h"
#include "ui/hot_keys.h"
#include "ui/main_window.h"

namespace cadenzo::ui {

void MainWindow::closeEvent(QCloseEvent* event) {
  if (shutDown_) {
    event->accept();
    return;
  }
  // A page runs its own event loop inside a command: end it first and close
  // once it has gone (onPagesChanged).
  if (dialogs::Page* page = topPage()) {
    closeWanted_ = true;
    page->finish(0);
    event->ignore();
    return;
  }
  shutDown();
  event->accept();
  if (onShutDown) onShutDown();
}

void MainWindow::shutDown() {
  shutDown_ = true;
  if (hotKeys_ != nullptr) hotKeys_->unregisterKeyMap();
  // Resume position, closing the player and the default playlist.
  model_.shutdown();
  hide();
  settings_.windowLeft = x();
  settings_.windowTop = y();
  settings_.showMode = timeline_.showMode();
  settings_.sentenceMode = timeline_.sentenceMode();
  settings_.save(platform::RegistryStore::user());
  releaseDrawingObjects();
  for (QTimer* timer : {&lyricsTimer_, &volumeEndTimer_, &failureEndTimer_, &volumePollTimer_, &titleTimer_,
                        &secondLineTimer_, &startingTimer_}) {
    timer->stop();
  }
  lineSwitchTimer_.cancel();
  repeatEndTimer_.cancel();
  mapSetNotifyWindow(engine_.get(), nullptr);
  events_.discardStateMessages();
}

}  // namespace cadenzo::ui
