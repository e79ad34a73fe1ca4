/*
 * Renders a widget to PNG files, on a repeating timer or once before a quit callback. Both classes
 * save through saveWindowPicture from event-loop timers and hold the window by reference, so it
 * must outlive them. A failed write is reported on stderr and stops neither the series nor the
 * quit.
 */
#include "ui/screenshots.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>

namespace cadenzo::ui {
namespace {

int toMs(double seconds) { return static_cast<int>(std::lround(seconds * 1000)); }

}  // namespace

bool saveWindowPicture(QWidget& window, const QString& path) {
  // grab() renders the widget tree itself, so no display is needed.
  const QImage picture = window.grab().toImage();
  QSaveFile file(path);
  if (picture.isNull() || !file.open(QIODevice::WriteOnly)) return false;
  if (!picture.save(&file, "PNG")) {
    file.cancelWriting();
    return false;
  }
  // Until commit() succeeds, an older picture at path stays as it was.
  return file.commit();
}

QString seriesPicturePath(const QString& folder, int number) {
  // Five digits are a minimum: 42 gives cadenzo-00042.png, while 100000 keeps all six.
  return QDir(folder).filePath(QStringLiteral("cadenzo-%1.png").arg(number, 5, 10, QLatin1Char('0')));
}

ScreenshotSeries::ScreenshotSeries(QWidget& window, const QString& folder, double periodSeconds, QObject* parent)
    : QObject(parent), window_(window), folder_(folder), timer_(new QTimer(this)) {
  ready_ = QDir().mkpath(folder_);
  if (!ready_) {
    std::fprintf(stderr, "cadenzo: cannot create screenshot folder %s\n", folder_.toLocal8Bit().constData());
    return;
  }
  connect(timer_, &QTimer::timeout, this, &ScreenshotSeries::takeOne);
  timer_->start(toMs(periodSeconds));
}

void ScreenshotSeries::takeOne() {
  const QString path = seriesPicturePath(folder_, taken_ + 1);
  if (!saveWindowPicture(window_, path)) {
    std::fprintf(stderr, "cadenzo: cannot write screenshot %s\n", path.toLocal8Bit().constData());
    return;
  }
  // Counts successful writes only, so a failed number is tried again next period.
  ++taken_;
}

TimedQuit::TimedQuit(QWidget& window, double delaySeconds, QString picturePath, std::function<void()> quit,
                     QObject* parent)
    : QObject(parent), window_(window), picturePath_(std::move(picturePath)), quit_(std::move(quit)) {
  // With this as context, destroying the object first cancels the shot.
  QTimer::singleShot(toMs(delaySeconds), this, [this] {
    if (!picturePath_.isEmpty()) {
      saved_ = saveWindowPicture(window_, picturePath_);
      if (!saved_)
        std::fprintf(stderr, "cadenzo: cannot write screenshot %s\n", picturePath_.toLocal8Bit().constData());
    }
    if (quit_) quit_();
  });
}

}  // namespace cadenzo::ui
