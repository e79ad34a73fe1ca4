// PNG pictures of a window at its zoom, for demos and the README: a numbered
// series at a fixed period, and one picture taken just before a timed quit.
// Works on any platform plugin, "offscreen" included (the window renders
// itself; nothing is read from a screen). User-interface thread only.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QTimer;
class QWidget;

namespace cadenzo::ui {

// Renders the window and replaces the file at path atomically; false when
// it could not be written.
bool saveWindowPicture(QWidget& window, const QString& path);

// "cadenzo-00001.png", "cadenzo-00002.png", ... in folder.
QString seriesPicturePath(const QString& folder, int number);

class ScreenshotSeries : public QObject {
 public:
  // Creates the folder when missing; pictures start one period from now.
  // False when the folder cannot be made.
  ScreenshotSeries(QWidget& window, const QString& folder, double periodSeconds, QObject* parent = nullptr);
  bool ready() const { return ready_; }
  int taken() const { return taken_; }

 private:
  void takeOne();

  QWidget& window_;
  QString folder_;
  QTimer* timer_;
  int taken_ = 0;
  bool ready_ = false;
};

// After the delay: saves the picture at picturePath (when not empty), then
// calls quit (the window's normal close).
class TimedQuit : public QObject {
 public:
  TimedQuit(QWidget& window, double delaySeconds, QString picturePath, std::function<void()> quit,
            QObject* parent = nullptr);
  // Whether the last picture was written (false before it is taken).
  bool pictureSaved() const { return saved_; }

 private:
  QWidget& window_;
  QString picturePath_;
  std::function<void()> quit_;
  bool saved_ = false;
};

}  // namespace cadenzo::ui
